#include "platform/IcuTimeZone.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <unicode/unistr.h>

using namespace ploxen;

namespace {

// The zone's whole offset from UTC at `at`, in seconds, daylight saving included.
int icuOffsetSeconds(const icu::TimeZone& zone, Date at)
{
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(at.unixSeconds() * 1000.0, false, raw, dst, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return (raw + dst) / 1000;
}

QString icuId(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    zone.getID(id);
    return QString(reinterpret_cast<const QChar*>(id.getBuffer()), id.length());
}

}  // namespace

TEST(IcuTimeZone, NamedZonesKeepTheirRulesAndOffsetsAndInvalidOnesBecomeFixed)
{
    const Date summer = Date::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC));
    const Date winter = Date::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    const struct {
        const char* name;
        QTimeZone zone;
        QString id;
        int summerOffset, winterOffset;
    } cases[] = {
        // ICU's own zone, so its daylight-saving rules apply at every moment.
        {"named zone", QTimeZone("Europe/Berlin"), QStringLiteral("Europe/Berlin"), 7200, 3600},
        {"bare offset", QTimeZone(19800), QStringLiteral("UTC+05:30"), 19800, 19800},
        {"invalid zone", QTimeZone(), QString(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto summerZone = icuTimeZone(c.zone, summer);
        ASSERT_NE(summerZone, nullptr);
        EXPECT_EQ(icuId(*summerZone), c.id);
        EXPECT_EQ(icuOffsetSeconds(*summerZone, summer), c.summerOffset);
        EXPECT_EQ(icuOffsetSeconds(*summerZone, winter), c.winterOffset);
    }
}
