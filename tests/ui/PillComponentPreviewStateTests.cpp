/*
 * Checks the preview pill's frames and timing against a virtual clock, so that no test waits in
 * real time. The static geometry() gives the frame of a settled state and is checked by table,
 * while displayedGeometry() gives the frame shown at this moment, which may still be moving. Each
 * fixture test calls appear() first, because the entrance and the teaser's wait both start there,
 * and then advances the clock between clicks. The last two tests step PillAnimatedValue by hand,
 * without a scheduler.
 */
#include "ui/overlay/PillComponentPreviewState.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The tolerance only absorbs floating-point rounding. A value that is still on its way to its
// target fails, so calling this also asserts that the motion has ended.
void expectGeometry(const PillComponentGeometry& actual, const PillComponentGeometry& expected)
{
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
    EXPECT_NEAR(actual.offsetY, expected.offsetY, 1e-9);
    EXPECT_NEAR(actual.scale, expected.scale, 1e-9);
    EXPECT_NEAR(actual.cornerRadius, expected.cornerRadius, 1e-9);
}

// The braces of expected follow the order width, height, offsetY, scale, cornerRadius.
struct GeometryCase {
    bool expanded;
    bool teaser;
    double reveal;
    PillComponentGeometry expected;
};

class PillComponentGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PillComponentGeometryTable, SettledStatesHaveTheirFrames)
{
    const GeometryCase& c = GetParam();
    expectGeometry(PillComponentPreviewState::geometry(c.expanded, c.teaser, c.reveal), c.expected);
}

// Reveal moves a collapsed pill linearly: at 0.5 the width is 48 + 0.5 × (74 − 48) = 61 and the
// offset is half of 8. The teaser fixes the width at 292 but still takes offset and scale from
// reveal. An expanded pill ignores reveal, as the rows with 0 and 1 share one frame.
INSTANTIATE_TEST_SUITE_P(States, PillComponentGeometryTable,
                         ::testing::Values(GeometryCase{false, false, 0, {48, 32, 8, 0.975, 26}},
                                           GeometryCase{false, false, 0.5, {61, 32, 4, 0.9875, 26}},
                                           GeometryCase{false, false, 1, {74, 32, 0, 1, 26}},
                                           GeometryCase{false, true, 0, {292, 32, 8, 0.975, 26}},
                                           GeometryCase{false, true, 1, {292, 32, 0, 1, 26}},
                                           GeometryCase{true, true, 0, {292, 164, 0, 1, 40}},
                                           GeometryCase{true, false, 1, {292, 164, 0, 1, 40}}));

class PillComponentPreviewStateTest : public ::testing::Test {
protected:
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    PillComponentGeometry settled() const
    {
        return PillComponentPreviewState::geometry(state.isExpanded(), state.isTeaserVisible(),
                                                   state.collapsedRevealProgress());
    }

    // Must be declared before state, which is built from this clock's scheduler. Members are
    // destroyed in reverse order, so the scheduler also outlives the state.
    test::VirtualTime time;
    PillComponentPreviewState state{time.scheduler()};
};

TEST_F(PillComponentPreviewStateTest, EntranceGrowsFromTheStartFrameToTheReadyFrame)
{
    state.appear();
    expectGeometry(state.displayedGeometry(), {48, 32, 8, 0.975, 26});
    EXPECT_DOUBLE_EQ(state.borderMotionPhase(), -0.18);
    advance(0.11);  // the spring starts after 0.12 s
    expectGeometry(state.displayedGeometry(), {48, 32, 8, 0.975, 26});
    // Now at 0.21 s, so the spring has run for about 0.09 s and the pill must have begun to widen.
    advance(0.1);
    EXPECT_GT(state.pillWidth(), 48);
    advance(0.75);  // just before the teaser: nearly at rest
    EXPECT_NEAR(state.pillWidth(), 74, 0.5);
    EXPECT_NEAR(state.pillScale(), 1, 0.001);
    EXPECT_NEAR(state.pillOffsetY(), 0, 0.2);
}

TEST_F(PillComponentPreviewStateTest, TeaserShowsOneSecondAfterAppearingForFiveSeconds)
{
    state.appear();
    advance(0.99);
    EXPECT_FALSE(state.isTeaserVisible());
    advance(0.02);
    EXPECT_TRUE(state.isTeaserVisible());
    // At 3.01 s the widening has come to rest. The next two steps reach 5.99 s and 6.01 s, either
    // side of the end at 1 + 5 seconds.
    advance(2);
    expectGeometry(state.displayedGeometry(), {292, 32, 0, 1, 26});
    advance(2.98);
    EXPECT_TRUE(state.isTeaserVisible());
    advance(0.02);
    EXPECT_FALSE(state.isTeaserVisible());
    EXPECT_FALSE(state.isTeaserTaskRunning());
    advance(0.3);
    expectGeometry(state.displayedGeometry(), {74, 32, 0, 1, 26});
    advance(30);
    EXPECT_FALSE(state.isTeaserVisible());  // once only
}

TEST_F(PillComponentPreviewStateTest, ClickInTheFirstSecondExpandsAndTheTeaserTaskLeavesItAlone)
{
    state.appear();
    advance(0.5);
    state.click();
    EXPECT_TRUE(state.isExpanded());
    EXPECT_TRUE(state.isTeaserVisible());
    EXPECT_DOUBLE_EQ(state.pillWidth(), 292);  // the width jumps at once
    // At 1.1 s the teaser's wait is over. The task finds the pill expanded and ends without
    // starting the five-second countdown, so the flag set by the click is still true at 8.1 s.
    advance(0.6);
    EXPECT_FALSE(state.isTeaserTaskRunning());
    advance(7);
    EXPECT_TRUE(state.isExpanded());
    EXPECT_TRUE(state.isTeaserVisible());
    expectGeometry(state.displayedGeometry(), {292, 164, 0, 1, 40});
}

TEST_F(PillComponentPreviewStateTest, CollapseHidesTheTeaserAfterASixtiethAndRestartsIt)
{
    state.appear();
    advance(1.5);
    ASSERT_TRUE(state.isTeaserVisible());
    state.click();  // expand directly from the teaser
    advance(1);
    state.click();  // collapse
    EXPECT_FALSE(state.isExpanded());
    // The teaser flag outlives the collapse briefly: it still holds after 0.05 s and is gone by
    // 0.07 s.
    advance(0.05);
    EXPECT_TRUE(state.isTeaserVisible());
    advance(0.02);
    EXPECT_FALSE(state.isTeaserVisible());
    advance(0.92);  // 0.99 s after the collapse
    EXPECT_FALSE(state.isTeaserVisible());
    advance(0.02);
    EXPECT_TRUE(state.isTeaserVisible());
    advance(5);
    EXPECT_FALSE(state.isTeaserVisible());
    advance(1);
    expectGeometry(state.displayedGeometry(), {74, 32, 0, 1, 26});
}

TEST_F(PillComponentPreviewStateTest, DisappearingWhileTheTeaserWaitsCancelsIt)
{
    state.appear();
    advance(0.5);
    state.disappear();
    EXPECT_FALSE(state.isTeaserTaskRunning());
    advance(10);
    EXPECT_FALSE(state.isTeaserVisible());
    // Counts everything on the scheduler, so a leftover animation frame would fail here as well as
    // a leftover teaser timer.
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST_F(PillComponentPreviewStateTest, DisplayedFrameMatchesTheSettledStateOnceNothingMoves)
{
    state.appear();
    // The clicks alternate between expanding and collapsing, starting with an expansion. The
    // fourth one collapses, so three seconds later the teaser is back and the final comparison
    // uses its 292-wide frame.
    for (double step : {0.5, 1.0, 3.0, 6.0}) {
        advance(step);
        if (!state.isAnimating()) {
            expectGeometry(state.displayedGeometry(), settled());
        }
        state.click();
    }
    advance(3);
    // The check inside the loop is skipped while something moves. This assertion makes sure that
    // at least one comparison takes place.
    ASSERT_FALSE(state.isAnimating());
    expectGeometry(state.displayedGeometry(), settled());
}

TEST(PillAnimatedValue, SpringOvershootsALittleAndRestsExactlyOnTarget)
{
    PillAnimatedValue value(0);
    value.springTo(1, 0.58, 0.82);
    double peak = 0;
    int frames = 0;
    // step() returns false once the value rests. The limit of 600 frames, ten seconds, turns a
    // spring that never settles into a failure instead of an endless loop.
    while (value.step(1.0 / 60) && frames < 600) {
        peak = std::max(peak, value.value());
        ++frames;
    }
    EXPECT_LT(frames, 120);  // settles within two seconds
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.05);
    // Exact equality on purpose: the value must land on the target itself, not merely close to it.
    EXPECT_EQ(value.value(), 1.0);
}

TEST(PillAnimatedValue, EaseInOutPassesTheMidpointHalfwayAndEndsOnTime)
{
    PillAnimatedValue value(1);
    value.easeInOutTo(0, 0.24);
    EXPECT_TRUE(value.step(0.12));
    EXPECT_NEAR(value.value(), 0.5, 1e-9);
    // The two steps add up to the full 0.24 s, so this one reports the end and leaves exactly 0.
    EXPECT_FALSE(value.step(0.12));
    EXPECT_EQ(value.value(), 0.0);
}

}  // namespace
}  // namespace ploxen
