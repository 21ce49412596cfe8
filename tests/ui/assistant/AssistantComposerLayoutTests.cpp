// The composer's height from its measured text, the deferred hand-over of heights to the page,
// the selection held inside the text, and the placeholder's visibility.

#include "ui/assistant/AssistantComposerLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;

TEST(AssistantComposerLayout, HeightIsClampedBetweenOneLineAnd108)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct ComposerHeightCase {
        double content;
        double line;
        double height;
    };
    const ComposerHeightCase cases[] = {
        {0, 17, 44},  {60, 17, 60},   {200, 17, 108}, {30, 17, 44}, {60, 30, 60},  {40, 30, 48},
        {nan, 30, 48}, {inf, 30, 48}, {-5, 30, 48},   {50, 0, 50},  {40, -1, 44}, {40, nan, 44},
        {40, inf, 44}, {40, 29.2, 48},
    };
    for (const ComposerHeightCase& c : cases)
        EXPECT_EQ(AssistantComposerLayout::clampedMeasuredHeight(c.content, c.line), c.height) << c.content << " " << c.line;
}

TEST(AssistantComposerLayout, SelectionIsHeldInsideTheText)
{
    using R = AssistantComposerRange;
    EXPECT_EQ(AssistantComposerRangePolicy::clampedSelectionRange(R{3, 10}, 5), (R{3, 2}));
    EXPECT_EQ(AssistantComposerRangePolicy::clampedSelectionRange(R{9, 4}, 5), (R{5, 0}));
    EXPECT_EQ(AssistantComposerRangePolicy::clampedSelectionRange(R{0, 0}, 0), (R{0, 0}));
    EXPECT_FALSE(AssistantComposerRangePolicy::clampedSelectionRange(R{1, -1}, 5));
    EXPECT_FALSE(AssistantComposerRangePolicy::clampedSelectionRange(R{-1, 1}, 5));
    EXPECT_FALSE(AssistantComposerRangePolicy::clampedSelectionRange(R{0, 1}, -1));
}

TEST(AssistantComposerLayout, PlaceholderHidesWhenFocusedOrFilled)
{
    EXPECT_FALSE(AssistantComposerLayout::shouldHidePlaceholder(false, QStringLiteral(" \n ")));
    EXPECT_TRUE(AssistantComposerLayout::shouldHidePlaceholder(true, QString()));
    EXPECT_TRUE(AssistantComposerLayout::shouldHidePlaceholder(false, QStringLiteral("a")));
}

TEST(AssistantComposerLayout, HeightsReachThePageOnceWithTheNewest)
{
    double bound = 44;
    int sets = 0;
    std::vector<std::function<void()>> queue;
    auto handOver = std::make_unique<AssistantComposerHeightHandOver>(
        [&] { return bound; }, [&](double h) { bound = h; ++sets; }, [&](std::function<void()> step) { queue.push_back(std::move(step)); });

    handOver->schedule(44.4);
    EXPECT_TRUE(queue.empty());

    handOver->schedule(60);
    handOver->schedule(80);
    handOver->schedule(80);  // already pending
    ASSERT_EQ(queue.size(), 2u);
    for (auto& step : queue)
        step();
    queue.clear();
    EXPECT_EQ(bound, 80);
    EXPECT_EQ(sets, 1);

    // A step that runs after its composer is gone changes nothing.
    handOver->schedule(100);
    handOver.reset();
    ASSERT_EQ(queue.size(), 1u);
    queue.front()();
    EXPECT_EQ(bound, 80);
}
