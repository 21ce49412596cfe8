/*
 * Pins the wall-time limit as a clamped line, ten seconds plus three for each recorded second,
 * together with two fixed limits.
 */
#include "diagnostics/ProcessingWatchdogPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;

TEST(ProcessingWatchdogPolicy, WallTimeGrowsWithTheRecordingBetween30And120Seconds)
{
    // 6.67 s gives 10 + 3 × 6.67 = 30.01, just above the floor, while 36.67 s would give 120.01
    // and is capped.
    const struct {
        double recordingSeconds;
        double limitSeconds;
    } cases[] = {
        {0, 30}, {5, 30}, {6.67, 30.01}, {10, 40}, {20, 70}, {30, 100}, {36.67, 120}, {40, 120}, {600, 120}, {-5, 30},
        {std::numeric_limits<double>::quiet_NaN(), 30}, {std::numeric_limits<double>::infinity(), 120},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ProcessingWatchdogPolicy::maxWallTimeSeconds(c.recordingSeconds), c.limitSeconds, 1e-9) << c.recordingSeconds;
}

TEST(ProcessingWatchdogPolicy, FixedLimits)
{
    EXPECT_EQ(ProcessingWatchdogPolicy::stallTimeoutSeconds, 20.0);
    EXPECT_EQ(ProcessingWatchdogPolicy::managedCloudWallTimeSeconds, 180.0);
}
