/*
 * Rounds a duration to whole seconds within the 64-bit range, then splits it into clock fields.
 */
#include "notes/timers/TimerDuration.h"

#include <cmath>
#include <limits>

namespace ploxen::TimerDuration {

namespace {

// std::llround is undefined past the 64-bit range, so such durations are capped first.
qint64 nearestWholeSeconds(double seconds)
{
    // Not-a-number fails both comparisons below and would reach llround, so it is answered first.
    if (std::isnan(seconds))
        return 0;
    constexpr double kLimit = 9.2e18;  // just inside qint64
    if (seconds >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return std::llround(seconds);
}

}  // namespace

QString formatDuration(double seconds)
{
    const qint64 whole = nearestWholeSeconds(seconds);
    const qint64 total = whole < 0 ? 0 : whole;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 secs = total % 60;
    // Tested on the rounded value: 3599.4 gives "59:59", while 3599.5 rounds to 3600 and gives
    // "01:00:00".
    if (whole < 3600)
        return QString::asprintf("%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(secs));
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                             static_cast<long long>(secs));
}

}  // namespace ploxen::TimerDuration
