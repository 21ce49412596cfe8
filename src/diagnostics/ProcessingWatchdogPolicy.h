#pragma once

#include <algorithm>

namespace ploxen {

// How long the processing of a finished recording may take before the dictation cycle gives up on
// it: without progress, in the managed cloud phase, and in all.
namespace ProcessingWatchdogPolicy {

// The longest time without processing progress before processing counts as stalled.
inline constexpr double stallTimeoutSeconds = 20.0;
// The longest time the managed cloud phase may run, whatever the recording's length.
inline constexpr double managedCloudWallTimeSeconds = 180.0;

// min(120, max(30, 3 d + 10)) seconds for a recording of `d` seconds: short recordings get 30 s,
// from about 36.7 s on the limit stays at 120 s. A duration that is not a number gets 30 s.
inline double maxWallTimeSeconds(double recordingDurationSeconds)
{
    const double scaled = 3.0 * recordingDurationSeconds + 10.0;
    if (!(scaled > 30.0))
        return 30.0;
    return std::min(120.0, scaled);
}

}  // namespace ProcessingWatchdogPolicy
}  // namespace ploxen
