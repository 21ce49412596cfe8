#include "ui/home/HomeHistoryPolicy.h"

#include "ui/theme/CountText.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace ploxen::HomeHistoryPolicy {

int displayedCount(int total, bool expanded)
{
    if (total < 0)
        return 0;
    return expanded || total < kToggleFrom ? total : kCollapsedCount;
}

bool showsToggle(int total)
{
    return total >= kToggleFrom;
}

bool showsFade(int total, bool expanded)
{
    return total > (expanded ? 7 : kCollapsedCount);
}

QString metaLine(qint64 words, const QDateTime& when, const QDateTime& now, const QLocale& locale)
{
    return countText(words, QStringLiteral("word"), QStringLiteral("words")) + QStringLiteral(" • ") + relativeTime(when, now, locale);
}

QString relativeTime(const QDateTime& when, const QDateTime& now, const QLocale& locale)
{
    // The largest unit that is at least one, as the platform's abbreviated style reads.
    const double seconds = double(when.msecsTo(now)) / 1000.0;
    const double magnitude = std::abs(seconds);
    struct Step {
        double size;
        UDateRelativeUnit unit;
    };
    const Step steps[] = {{365.0 * 86400, UDAT_RELATIVE_YEARS}, {30.0 * 86400, UDAT_RELATIVE_MONTHS}, {7.0 * 86400, UDAT_RELATIVE_WEEKS},
                          {86400, UDAT_RELATIVE_DAYS},          {3600, UDAT_RELATIVE_HOURS},          {60, UDAT_RELATIVE_MINUTES}};
    double amount = std::floor(magnitude);
    UDateRelativeUnit unit = UDAT_RELATIVE_SECONDS;
    for (const Step& step : steps) {
        if (magnitude >= step.size) {
            amount = std::floor(magnitude / step.size);
            unit = step.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    formatter.format(amount, seconds >= 0 ? UDAT_DIRECTION_LAST : UDAT_DIRECTION_NEXT, unit, out, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace ploxen::HomeHistoryPolicy
