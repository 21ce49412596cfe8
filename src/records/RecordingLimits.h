#pragma once

namespace ploxen {

// How long a hands-free recording may run when its caller asks for a limit, and how early the
// user hears that the end is near.
namespace RecordingLimits {

inline constexpr double currentMaxSeconds = 600.0;
inline constexpr double warningBeforeEndSeconds = 10.0;

}  // namespace RecordingLimits
}  // namespace ploxen
