#include "platform/LocaleDateText.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace ploxen {
namespace {

// The formatters are kept for the process: a change of the application's locale must reach them.
TEST(LocaleDateText, FollowsTheApplicationsLocaleInEachStyle)
{
    const QLocale before;
    const Date afternoon = Date::fromDateTime(QDateTime(QDate(2026, 12, 18), QTime(15, 7), Qt::LocalTime));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const std::optional<QString> englishTime = localeDateText(afternoon, LocaleDateStyle::shortTime);
    const std::optional<QString> englishDate = localeDateText(afternoon, LocaleDateStyle::mediumDateShortTime);
    const std::optional<QString> englishDay = localeDateText(afternoon, LocaleDateStyle::mediumDate);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const std::optional<QString> germanDay = localeDateText(afternoon, LocaleDateStyle::mediumDate);
    const std::optional<QString> germanTime = localeDateText(afternoon, LocaleDateStyle::shortTime);
    const std::optional<QString> germanDate = localeDateText(afternoon, LocaleDateStyle::mediumDateShortTime);
    QLocale::setDefault(before);

    ASSERT_TRUE(englishTime && englishDate && germanTime && germanDate && englishDay && germanDay);
    EXPECT_EQ(*englishDay, QStringLiteral("Dec 18, 2026"));
    EXPECT_EQ(*germanDay, QStringLiteral("18.12.2026"));
    EXPECT_TRUE(englishTime->contains(QStringLiteral("3:07")) && englishTime->contains(QStringLiteral("PM"))) << qPrintable(*englishTime);
    EXPECT_EQ(*germanTime, QStringLiteral("15:07"));
    EXPECT_TRUE(englishDate->contains(QStringLiteral("Dec 18, 2026"))) << qPrintable(*englishDate);
    EXPECT_TRUE(germanDate->contains(QStringLiteral("18.12.2026")) && germanDate->contains(QStringLiteral("15:07")))
        << qPrintable(*germanDate);
}

}  // namespace
}  // namespace ploxen
