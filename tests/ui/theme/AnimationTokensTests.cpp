/*
 * Checks the animation pieces from the bottom up: the cubic Bezier solver against a brute-force
 * reading of the same curve, AnimatedValue stepped by hand, and the frame timer, springs and timed
 * values driven by a virtual clock. Springs and timed values take their frames from a scheduler
 * set globally through setUiFrameSchedulerForTesting. Their tests set it before creating a value
 * and reset it after an inner block has destroyed the value, because the clock is local to the
 * test.
 */
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/CubicBezier.h"
#include "ui/theme/DesignTokens.h"
#include "ui/theme/FrameTimer.h"
#include "ui/theme/SpringValue.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

// The curve's y at the x nearest `x`, found by walking its parameter finely: an independent
// reading of the same curve.
double sampledBezier(const CubicBezier& c, double x)
{
    double best = 0;
    // Larger than any distance between two x in 0..1, so the first sample is taken.
    double bestError = 2;
    for (int i = 0; i <= 200000; ++i) {
        const double t = i / 200000.0;
        const double u = 1 - t;
        // The ends are fixed at (0,0) and (1,1), so the first Bernstein term drops out and the
        // last needs no factor. At t = 0.5 the weights are 0.375, 0.375 and 0.125.
        const double bx = 3 * u * u * t * c.x1 + 3 * u * t * t * c.x2 + t * t * t;
        if (std::abs(bx - x) < bestError) {
            bestError = std::abs(bx - x);
            best = 3 * u * u * t * c.y1 + 3 * u * t * t * c.y2 + t * t * t;
        }
    }
    return best;
}

TEST(CubicBezier, AnswersTheCurveItselfNotAnApproximation)
{
    const CubicBezier curves[] = {CubicBezier::easeInOut(), CubicBezier::easeOut(), CubicBezier::easeIn(),
                                  {0.16, 1, 0.3, 1}, {0.4, 0, 0.2, 1}, {0.2, 0.9, 0.25, 1.0}};
    for (const CubicBezier& curve : curves) {
        // With control y in 0..1, y moves by at most 3/200000 = 1.5e-5 from one sample to the
        // next, which the tolerance of 2e-5 covers.
        for (double x : {0.05, 0.25, 0.5, 0.7, 0.93})
            EXPECT_NEAR(curve.valueAt(x), sampledBezier(curve, x), 2e-5) << curve.x1 << "," << curve.y1 << " x=" << x;
        EXPECT_EQ(curve.valueAt(0), 0);
        EXPECT_EQ(curve.valueAt(1), 1);
        EXPECT_EQ(curve.valueAt(1.5), 1);
    }
    EXPECT_NEAR(CubicBezier::easeInOut().valueAt(0.5), 0.5, 1e-9);
    EXPECT_NEAR(easeOutCubic(0.5), 0.875, 1e-12);
}

// Steps one animation from 0 to 1 at 60 frames a second and returns the seconds it took, with the
// highest value seen in peak. The cap of 1200 frames, 20 seconds, ends the loop for a spring that
// does not come to rest; the exact comparison with 1.0 then catches it unless it happens to stand
// on the target.
double settleSeconds(const AnimationStyle& style, double* peak)
{
    AnimatedValue value(0);
    value.animateTo(1, style);
    int frames = 0;
    *peak = 0;
    while (value.step(1.0 / 60) && frames < 1200) {
        *peak = std::max(*peak, value.value());
        ++frames;
    }
    EXPECT_EQ(value.value(), 1.0);
    return frames / 60.0;
}

TEST(PloxenAnimation, SpringsSettleAndOvershootInTheirOrder)
{
    double snappyPeak = 0, smoothPeak = 0, gentlePeak = 0, bouncyPeak = 0;
    const double snappy = settleSeconds(PloxenAnimation::snappy, &snappyPeak);
    const double smooth = settleSeconds(PloxenAnimation::smooth, &smoothPeak);
    const double gentle = settleSeconds(PloxenAnimation::gentle, &gentlePeak);
    settleSeconds(PloxenAnimation::bouncy, &bouncyPeak);
    EXPECT_LT(snappy, smooth);
    EXPECT_LT(smooth, gentle);
    // A peak above 1 is overshoot. Bouncy is compared by its peak alone, so its settling time is
    // left open.
    EXPECT_GT(bouncyPeak, smoothPeak);
    EXPECT_GT(bouncyPeak, snappyPeak);
    EXPECT_GT(bouncyPeak, gentlePeak);
    EXPECT_EQ(PloxenAnimation::fast.duration, AnimationDuration::fast);
    EXPECT_EQ(AnimationDuration::slow, AnimationDuration::micButtonRing2);
}

TEST(AnimatedValue, TimingCurveFollowsItsBezierAndEndsOnTime)
{
    AnimatedValue value(10);
    value.curveTo(20, 0.2, CubicBezier{0.16, 1, 0.3, 1});
    // 0.05 s of 0.2 s is a quarter of the way, hence valueAt(0.25) below. The second step
    // completes the 0.2 s, and step() returns false on the very frame that lands on the target.
    EXPECT_TRUE(value.step(0.05));
    const CubicBezier curve{0.16, 1, 0.3, 1};
    EXPECT_NEAR(value.value(), 10 + 10 * curve.valueAt(0.25), 1e-9);
    EXPECT_FALSE(value.step(0.15));
    EXPECT_EQ(value.value(), 20);
}

TEST(FrameTimer, TicksAtItsIntervalInVirtualTimeAndStopsLeavingNothingScheduled)
{
    test::VirtualTime time;
    FrameTimer timer(time.scheduler());
    int ticks = 0;
    timer.start(1.0 / 60, [&] {
        // Stops the timer from inside its own tick. 45 ticks take 0.75 s, so the 2 s advance
        // leaves plenty of room for a stray 46th to show.
        if (++ticks == 45)
            timer.stop();
    });
    time.advance(std::chrono::seconds(2));
    EXPECT_EQ(ticks, 45);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(time.scheduler().pendingCount(), 0);

    timer.start(1.0, [&] { ++ticks; });
    // Ticks fall at 1 s and 2 s, so the count goes from 45 to 47; a stopped timer can be started
    // again with another interval.
    time.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(ticks, 47);
}

TEST(SpringValue, FollowsItsTargetOnTheFrameClockAndRests)
{
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        SpringValue spring;
        spring.setResponse(0.3);
        spring.setDampingFraction(0.7);
        spring.setTo(0);  // the first value is taken at once
        EXPECT_FALSE(spring.isRunning());
        spring.setTo(180);
        EXPECT_TRUE(spring.isRunning());
        time.advance(std::chrono::milliseconds(100));
        EXPECT_GT(spring.value(), 0);
        EXPECT_LT(spring.value(), 180);
        time.advance(std::chrono::seconds(2));
        EXPECT_EQ(spring.value(), 180);
        EXPECT_FALSE(spring.isRunning());
        EXPECT_EQ(time.scheduler().pendingCount(), 0);
    }
    setUiFrameSchedulerForTesting(nullptr);
}

// A delay holds a new target back: the value stays until it is out, then sets off; a target
// changed during the delay replaces it. A disabled value jumps whatever its delay.
TEST(SpringValue, ADelayHoldsEachNewTargetBackThenMoves)
{
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        SpringValue spring;
        spring.setResponse(0.6);
        spring.setDampingFraction(0.8);
        spring.setDelay(0.4);
        spring.setTo(0);
        spring.setTo(1);
        // Waiting out the delay already counts as running, though the value has not moved.
        EXPECT_TRUE(spring.isRunning());
        time.advance(std::chrono::milliseconds(390));
        EXPECT_EQ(spring.value(), 0);
        // 500 ms in all, 100 ms past the delay: on the way but not there.
        time.advance(std::chrono::milliseconds(110));
        EXPECT_GT(spring.value(), 0);
        EXPECT_LT(spring.value(), 1);
        time.advance(std::chrono::seconds(3));
        EXPECT_EQ(spring.value(), 1);
        EXPECT_FALSE(spring.isRunning());

        spring.setTo(0);
        time.advance(std::chrono::milliseconds(200));
        // The wait starts again here and ends at 600 ms. At 500 ms the value still rests at 1; had
        // the first delay of 400 ms stayed in force, it would have moved by then.
        spring.setTo(0.5);
        time.advance(std::chrono::milliseconds(300));
        EXPECT_EQ(spring.value(), 1) << "the first target's delay was not replaced";
        time.advance(std::chrono::seconds(3));
        EXPECT_EQ(spring.value(), 0.5);

        spring.setEnabled(false);
        spring.setTo(2);
        EXPECT_EQ(spring.value(), 2);
        EXPECT_FALSE(spring.isRunning());
        EXPECT_EQ(time.scheduler().pendingCount(), 0);
    }
    setUiFrameSchedulerForTesting(nullptr);
}

// A timed value follows its curve for exactly its duration; jumpTo puts value and target
// somewhere at once, so the next motion starts from there.
TEST(TimedValue, FollowsItsCurveForItsDurationAndJumps)
{
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        const struct {
            const char* easing;
            CubicBezier curve;
        } cases[] = {{"easeOut", CubicBezier::easeOut()}, {"easeInOut", CubicBezier::easeInOut()}, {"linear", CubicBezier::linear()}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.easing);
            TimedValue timed;
            timed.setDuration(2.5);
            timed.setEasing(QString::fromLatin1(c.easing));
            timed.setTo(0);
            timed.setTo(10);
            time.advance(std::chrono::milliseconds(500));
            // Within a frame of the curve.
            EXPECT_NEAR(timed.value(), 10 * c.curve.valueAt(0.2), 0.2);
            // 2460 ms in all, just short of the 2500 ms duration; the next 60 ms go past it.
            time.advance(std::chrono::milliseconds(1960));
            EXPECT_LT(timed.value(), 10);
            time.advance(std::chrono::milliseconds(60));
            EXPECT_EQ(timed.value(), 10);
            EXPECT_FALSE(timed.isRunning());

            timed.jumpTo(-4);
            EXPECT_EQ(timed.value(), -4);
            EXPECT_EQ(timed.to(), -4);
            // Starts from the jumped value: after half the duration the linear case stands at -4 +
            // 4 * 0.5 = -2.
            timed.setTo(0);
            time.advance(std::chrono::milliseconds(1250));
            EXPECT_NEAR(timed.value(), -4 + 4 * c.curve.valueAt(0.5), 0.1);
            time.advance(std::chrono::seconds(2));
        }
        EXPECT_EQ(time.scheduler().pendingCount(), 0);
    }
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
