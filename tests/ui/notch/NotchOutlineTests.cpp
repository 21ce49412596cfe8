/*
 * Checks the numbers behind the notch's look: the outline path, the scale, offset and opacity for
 * a retract phase, and the conversion between a phase and its name. The tests share no state, so
 * their order does not matter. The transform cases all pass through one parameterised test, which
 * compares four results with a tolerance of 1e-9.
 */
#include "ui/notch/GooeyScaleEffect.h"
#include "ui/notch/TopAttachedNotchShape.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Keeps the end points of moves and straight lines and drops the curve elements, so a rounded
// corner shows as a jump: the left side ends at (6, 26) and the next point is (180, 40), the far
// end of the bottom edge.
QList<QPointF> corners(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || e.isLineTo())
            points << QPointF(e.x, e.y);
    }
    return points;
}

TEST(TopAttachedNotchShape, FlaresIntoTheTopEdgeAndNarrowsTheBodyByTwiceTheTopRadius)
{
    const QPainterPath shape = TopAttachedNotchShape::path(QRectF(0, 0, 200, 40));
    // The sides run from y = 6 to 26, the bottom edge from x = 20 to 180; the top spans 0 to 200.
    EXPECT_EQ(corners(shape), (QList<QPointF>{{0, 0}, {6, 26}, {180, 40}, {194, 6}, {0, 0}}));
    EXPECT_TRUE(shape.contains(QPointF(100, 1)));
    EXPECT_TRUE(shape.contains(QPointF(5, 0.5))) << "the shoulder widens the top";
    EXPECT_FALSE(shape.contains(QPointF(5, 5))) << "under the shoulder";
    EXPECT_FALSE(shape.contains(QPointF(3, 20))) << "beside the body";
    EXPECT_FALSE(shape.contains(QPointF(8, 39))) << "outside the rounded bottom corner";
    // With both radii zero there is no flare and no rounding, and the outline must still fill the
    // given rectangle exactly.
    EXPECT_EQ(TopAttachedNotchShape::path(QRectF(0, 0, 200, 40), 0, 0).boundingRect(), QRectF(0, 0, 200, 40));
}

struct GooeyCase {
    const char* name;
    GooeyScaleEffect effect;
    GooeyScaleEffect::Transform expected;
};

class GooeyScale : public ::testing::TestWithParam<GooeyCase> {};

TEST_P(GooeyScale, ScalesOffsetsAndFadesByPhase)
{
    const auto t = GetParam().effect.transform();
    const auto& e = GetParam().expected;
    EXPECT_NEAR(t.scaleX, e.scaleX, 1e-9);
    EXPECT_NEAR(t.scaleY, e.scaleY, 1e-9);
    EXPECT_NEAR(t.offsetY, e.offsetY, 1e-9);
    EXPECT_NEAR(t.opacity, e.opacity, 1e-9);
}

using RetractPhase = NotchRetractPhase;
using G = GooeyTransitionProfile;
// The expanding profile multiplies the phase's own width by 1.03: settled gives 1 * 1.03, and the
// end of the snap gives 0.74 * 1.03 = 0.7622.
INSTANTIATE_TEST_SUITE_P(
    Cases, GooeyScale,
    ::testing::Values(GooeyCase{"settledIgnoresProgress", {1, RetractPhase::settled, 0.7, G::expandedToCompact}, {1, 1, 0, 1}},
                      GooeyCase{"settledExpanding", {1, RetractPhase::settled, 0.7, G::compactToExpanded}, {1.03, 1, 0, 1}},
                      GooeyCase{"collapsed", {0, RetractPhase::settled, 0, G::expandedToCompact}, {1, 0.84, -8, 0.8}},
                      GooeyCase{"preStretchSags", {1, RetractPhase::preStretch, 1, G::expandedToCompact}, {1.03, 0.96, 2, 1}},
                      GooeyCase{"neckPullHalf", {1, RetractPhase::neckPull, 0.5, G::expandedToCompact}, {0.95, 0.91, -8, 0.94}},
                      GooeyCase{"snapEnd", {1, RetractPhase::notchSnap, 1, G::compactToExpanded}, {0.74 * 1.03, 0.56, -24, 0.55}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchRetractPhase, IsBuiltFromItsExactNameOnly)
{
    // The match is exact in case and spacing; a near miss gives nullopt rather than a default
    // phase.
    EXPECT_EQ(notchRetractPhaseFromString(QStringLiteral("neckPull")), RetractPhase::neckPull);
    EXPECT_EQ(notchRetractPhaseFromString(QStringLiteral("NeckPull")), std::nullopt);
    EXPECT_EQ(notchRetractPhaseFromString(QStringLiteral(" neckPull")), std::nullopt);
    EXPECT_EQ(toString(RetractPhase::retractStretch), QStringLiteral("retractStretch"));
}

}  // namespace
}  // namespace ploxen
