/*
 * Tests the arithmetic that chooses a screen and places the notch on it, using made-up screens and
 * no real display. A screen yields its deadspace settings and the notch rectangle, and from those
 * come the panel that covers the notch and the segments to its right and left.
 */
#include "ui/notch/NotchGeometry.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace NotchGeometry;

// Two side-by-side screens: the left one with a 24-point top panel, the right one with none.
const Screen kLeft{QStringLiteral("DP-1"), QRectF(0, 0, 1280, 800), QRectF(0, 24, 1280, 776)};
// It begins at 1280, just where the left screen ends, so a point on that line tests which of the
// two owns a shared edge.
const Screen kRight{QStringLiteral("HDMI-1"), QRectF(1280, 0, 1920, 1080), QRectF(1280, 0, 1920, 1080)};
// Its 46-point top panel is taller than the usual 38-point strip, which makes the strip grow with
// it.
const Screen kTallPanel{QStringLiteral("DP-2"), QRectF(0, 0, 1024, 768), QRectF(0, 46, 1024, 722)};

struct ActiveCase {
    const char* name;
    std::optional<QString> preferred;
    std::optional<QPointF> pointer;
    // An index into the list of screens: 0 is the left one, 1 the right one.
    int primary;
    QString expected;
};

class NotchActiveScreen : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(NotchActiveScreen, PrefersTheRememberedScreenThenThePointerThenThePrimary)
{
    const ActiveCase& c = GetParam();
    const Screens screens{{kLeft, kRight}, c.pointer, c.primary};
    const std::optional<Screen> active = activeScreen(screens, c.preferred);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->name, c.expected);
}

// The first case puts both the pointer and the primary on the left screen, so only the remembered
// name can lead to the right one. A screen owns its top and left edges but not its bottom and
// right ones: (100, 800) is on neither screen and falls through to the primary.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchActiveScreen,
    ::testing::Values(ActiveCase{"preferred", QStringLiteral("HDMI-1"), QPointF(10, 10), 0, QStringLiteral("HDMI-1")},
                      ActiveCase{"disconnectedPreferredFallsToPointer", QStringLiteral("DP-9"), QPointF(1500, 500), 0,
                                 QStringLiteral("HDMI-1")},
                      ActiveCase{"pointerOnTopEdgeIsInside", std::nullopt, QPointF(1300, 0), 0, QStringLiteral("HDMI-1")},
                      ActiveCase{"pointerOnRightEdgeIsOutside", std::nullopt, QPointF(1280, 100), 0,
                                 QStringLiteral("HDMI-1")},
                      ActiveCase{"pointerOnBottomEdgeIsOutside", std::nullopt, QPointF(100, 800), 1,
                                 QStringLiteral("HDMI-1")},
                      ActiveCase{"noPointerTakesPrimary", std::nullopt, std::nullopt, 1, QStringLiteral("HDMI-1")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchGeometry, NoScreensGiveNoActiveScreen)
{
    // A remembered name cannot help when the list is empty; the result is nullopt and not a
    // default screen.
    EXPECT_EQ(activeScreen(Screens{}, QStringLiteral("DP-1")), std::nullopt);
}

struct DeadspaceCase {
    const char* name;
    Screen screen;
    QRectF rect;
    double compactHeight;
};

class NotchDeadspace : public ::testing::TestWithParam<DeadspaceCase> {};

TEST_P(NotchDeadspace, IsA300WideStripCentredOnTheScreenUnderItsTopPanel)
{
    const DeadspaceCase& c = GetParam();
    const DeadspaceConfig d = resolvedDeadspace(c.screen);
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.sideGap, 12);
    EXPECT_EQ(notchDeadspaceRect(c.screen), c.rect);
    EXPECT_EQ(compactHeight(d), c.compactHeight);
}

// The left edge is the screen's centre less 150: 640 - 150 = 490, 2240 - 150 = 2090 and 512 - 150
// = 362. The strip is 38 high, or 46 under the 46-point panel, and the compact height is 8 less:
// 30 or 38.
INSTANTIATE_TEST_SUITE_P(Cases, NotchDeadspace,
                         ::testing::Values(DeadspaceCase{"panel24", kLeft, QRectF(490, 24, 300, 38), 30},
                                           DeadspaceCase{"noPanel", kRight, QRectF(2090, 0, 300, 38), 30},
                                           DeadspaceCase{"panel46", kTallPanel, QRectF(362, 46, 300, 46), 38}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotchGeometry, PanelsCoverTheNotchAndTheSegmentsSitBesideIt)
{
    const QRectF notch = notchDeadspaceRect(kLeft);
    const DeadspaceConfig d = resolvedDeadspace(kLeft);
    EXPECT_EQ(notchPanelFrame(notch, 100), notch) << "narrower content gets exactly the notch";
    // Stays centred on the notch: 640 - 250 = 390, with a height of 38 + 26 = 64.
    EXPECT_EQ(notchPanelFrame(notch, 500, 26), QRectF(390, 24, 500, 64)) << "grows downwards from the notch's top";
    // Starts the side gap past the notch, 490 + 300 + 12 = 802, and is centred in its height: 24 +
    // (38 - 30) / 2 = 28.
    EXPECT_EQ(compactFrame(notch, d, 50), QRectF(802, 28, 88, 30));
    EXPECT_EQ(compactFrame(notch, d, 200).width(), 116);
    // The left segment ends the same gap before the notch: 445 + 33 = 478 = 490 - 12.
    EXPECT_EQ(leftCompactFrame(notch, d, 10), QRectF(445, 28, 33, 30));
}

}  // namespace
}  // namespace ploxen
