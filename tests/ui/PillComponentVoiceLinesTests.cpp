/*
 * Checks the bar heights of the voice lines as a pure function of scale, level, base heights and
 * time, which makes every result repeatable. displayLevel() first turns the raw level into the one
 * drawn, barHeights() and items() build on it, and VoiceLinesGeometry offers the same heights to
 * QML as a variant list.
 */
#include "ui/overlay/PillComponentVoiceLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

using VoiceLines::barHeights;
using VoiceLines::componentLineHeights;

struct KnownRow {
    double level;
    QList<double> heights;  // at scale 1 and t = 0
};

class VoiceLinesKnownRows : public ::testing::TestWithParam<KnownRow> {};

// The expected heights are rounded to two decimals, an error of up to 0.005, which the tolerance
// of 0.006 just covers.
TEST_P(VoiceLinesKnownRows, SevenBarsAtTimeZeroHaveTheWorkedHeights)
{
    const KnownRow& row = GetParam();
    const QList<double> heights = barHeights(1, row.level, componentLineHeights, 0);
    ASSERT_EQ(heights.size(), row.heights.size());
    for (qsizetype i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i], row.heights[i], 0.006) << "bar " << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, VoiceLinesKnownRows,
                         ::testing::Values(KnownRow{0, {5.10, 7.45, 5.86, 9.10, 6.62, 5.79, 5.00}},
                                           KnownRow{1, {10.22, 13.69, 12.15, 12.74, 11.43, 10.28, 9.84}}));

TEST(VoiceLines, LevelsOutsideTheRangeAreClampedAndSilenceDrawsAtTheSilentLevel)
{
    const double t = 1234.5;
    EXPECT_EQ(barHeights(1, 3.0, componentLineHeights, t), barHeights(1, 1.0, componentLineHeights, t));
    EXPECT_EQ(barHeights(1, -0.5, componentLineHeights, t), barHeights(1, 0.06, componentLineHeights, t));
    EXPECT_EQ(barHeights(1, 0.029, componentLineHeights, t), barHeights(1, 0.06, componentLineHeights, t));
    // The threshold itself counts as sound: 0.03 keeps its own level, while 0.029 is raised to
    // 0.06.
    EXPECT_NE(barHeights(1, 0.03, componentLineHeights, t), barHeights(1, 0.06, componentLineHeights, t));
}

// Both functions have to switch at the same level, or a row would stand still at a sounding level
// or be redrawn in silence.
TEST(VoiceLines, RedrawsPeriodicallyOnlyFromTheThreshold)
{
    EXPECT_FALSE(VoiceLines::isAnimating(0.029));
    EXPECT_TRUE(VoiceLines::isAnimating(0.03));
    EXPECT_DOUBLE_EQ(VoiceLines::displayLevel(0.029), 0.06);
    EXPECT_DOUBLE_EQ(VoiceLines::displayLevel(0.03), 0.03);
}

TEST(VoiceLines, BarsStayBetweenTheirFloorAndNinetyNinePercentOfTheMaximum)
{
    for (double scale : {0.74, 0.78, 1.0, 2.0}) {
        for (double level : {0.0, 0.03, 0.4, 1.0}) {
            for (double t = 0; t < 5; t += 0.37) {
                const QList<double> heights = barHeights(scale, level, componentLineHeights, t);
                for (qsizetype i = 0; i < heights.size(); ++i) {
                    // For a base height of 22 at scale 1 this is max(2, 9.68) × 0.94 = 9.10, the
                    // height of the middle bar in the silent row above. The upper limit at that
                    // scale is 19.8.
                    const double floor = std::max(2 * scale, 0.44 * componentLineHeights[i] * scale) * 0.94;
                    EXPECT_LE(heights[i], 0.99 * 20 * scale + 1e-9);
                    EXPECT_GE(heights[i], floor - 1e-9);
                }
            }
        }
    }
}

TEST(VoiceLines, BaseHeightsBelowEighteenPercentShareOneShape)
{
    // Both rows lie under 18 % of the 20-point maximum and under the 2-point floor's reach, so
    // only the bar positions tell them apart.
    EXPECT_EQ(barHeights(1, 0.5, {1, 3, 2}, 7.25), barHeights(1, 0.5, {3.5, 0.5, 3}, 7.25));
    EXPECT_NE(barHeights(1, 0.5, {1, 3, 2}, 7.25), barHeights(1, 0.5, {1, 12, 2}, 7.25));
}

TEST(VoiceLines, AnEmptyRowHasNoBarsButKeepsItsHeight)
{
    EXPECT_TRUE(barHeights(0.74, 0.5, {}, 3).isEmpty());
    EXPECT_DOUBLE_EQ(VoiceLines::rowHeight(0.74), 20 * 0.74);
}

TEST(VoiceLines, ItemsCarryScaledBasesAndTheRowSize)
{
    const auto items = VoiceLines::items(0.5, 0.01, componentLineHeights, 9);
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[3].index, 3);
    // The middle base of 22, halved by the scale. It may exceed maxHeight, since items carry the
    // base unclamped.
    EXPECT_DOUBLE_EQ(items[3].baseHeight, 11);
    EXPECT_DOUBLE_EQ(items[3].maxHeight, 10);
    EXPECT_DOUBLE_EQ(items[3].level, 0.06);
    EXPECT_EQ(items[3].barCount, 7);
}

TEST(VoiceLinesGeometry, ConvertsJavaScriptTimeToReferenceSeconds)
{
    VoiceLinesGeometry geometry;
    // The input is in milliseconds: 978307201.5 s less the offset of 978307200 s leaves 1.5.
    EXPECT_DOUBLE_EQ(geometry.referenceSeconds(978307200.0 * 1000 + 1500), 1.5);
    const QVariantList heights = geometry.heights(1, 0, geometry.componentLineHeights(), 0);
    ASSERT_EQ(heights.size(), 7);
    EXPECT_NEAR(heights[3].toDouble(), 9.10, 0.006);
}

}  // namespace
}  // namespace ploxen
