#pragma once

// Limits on real work (a page that waits for a worker, a web view, a reply) are measured on the
// optimised build. The sanitizer build runs everything two to five times slower, as scripts/test
// knows when it gives each test binary 900 s instead of 300 s: such a limit is scaled by the same
// factor there, and stays as written elsewhere.

#include <chrono>

namespace ploxen::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kBuildSlowdown = 3;
#else
inline constexpr int kBuildSlowdown = 1;
#endif

template <typename Rep, typename Period>
constexpr std::chrono::duration<Rep, Period> forThisBuild(std::chrono::duration<Rep, Period> limit)
{
    return limit * kBuildSlowdown;
}

}  // namespace ploxen::test
