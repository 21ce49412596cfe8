/*
 * Each answer is worked out from the arguments alone, with no state kept between calls, so the
 * caller passes in the clock and the history size.
 */
#include "ui/home/HomeHistoryPolicy.h"

#include "ui/theme/CountText.h"
#include "ui/theme/RelativeTimeText.h"

namespace ploxen::HomeHistoryPolicy {

int displayedCount(int total, bool expanded)
{
    if (total < 0)
        return 0;
    // A total of 3 stays 3; 9 gives 4 collapsed and 9 expanded.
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
    // msecsTo() is positive for a past `when`, so the sign is turned: five minutes ago becomes
    // -300.0 seconds.
    return relativeTimeText(-double(when.msecsTo(now)) / 1000.0, locale, RelativeTimeStyle::abbreviatedNumeric);
}

}  // namespace ploxen::HomeHistoryPolicy
