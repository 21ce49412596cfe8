#pragma once

#include <QString>

namespace ploxen::TimerDuration {

// The text every timer shows for a duration: the nearest whole second (halves away from zero)
// as "MM:SS" below an hour and "HH:MM:SS" from an hour on, hours unbounded. A negative or
// not-a-number duration reads "00:00"; one too large for a 64-bit count of seconds reads as the
// largest such count.
QString formatDuration(double seconds);

}  // namespace ploxen::TimerDuration
