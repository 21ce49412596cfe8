#include "input/HotkeyHealthMonitor.h"
#include "ui/overlay/OverlayHintPillContent.h"
#include "ui/overlay/OverlayWindowTestSupport.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::OverlayWindowHarness;
using S = OverlayState;
using Style = OverlayHintPillStyle;

struct HintCase {
    const char* label;
    Style style;
    const char* text;
    OverlayState look;
    const char* shown;  // the status text during the hint; empty for the error look
};

class OverlayHintPillLooks : public ::testing::TestWithParam<HintCase> {};

TEST_P(OverlayHintPillLooks, AHintBorrowsThePillAndGivesItBackAfterItsDuration)
{
    const HintCase& c = GetParam();
    OverlayWindowHarness h;
    h.window->showDetachedStatusPill(QString::fromUtf8(c.text), c.style, 3.0);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), c.look);
    EXPECT_TRUE(h.window->isHintPillShowing());
    if (c.look == S::processing) {
        EXPECT_EQ(h.view().processingStatusText(), QString::fromUtf8(c.shown));
    }
    if (c.look == S::success) {
        EXPECT_EQ(h.view().successStatusText(), QString::fromUtf8(c.shown));
    }
    h.advance(2.9);
    EXPECT_EQ(h.window->runtimeState(), c.look);
    h.advance(0.2);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_FALSE(h.window->isHintPillShowing());
    EXPECT_EQ(h.view().successStatusText(), QStringLiteral("Done"));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, OverlayHintPillLooks,
    ::testing::Values(HintCase{"processing", Style::processing, "Thinking...", S::processing, "Planning"},
                      HintCase{"notice_blank", Style::notice, "  ", S::processing, "Heads up"},
                      HintCase{"success_blank", Style::success, "", S::success, "Done"},
                      HintCase{"failure", Style::failure, "Connect a microphone", S::error, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A hint in the result looks is no result to dismiss; the owner's result after it is.
TEST(OverlayHintPill, AHintInTheResultLooksIsNoTransientResult)
{
    for (const Style style : {Style::failure, Style::success}) {
        OverlayWindowHarness h;
        h.window->showPermissionHint(PermissionIssueKind::microphoneMissing, QStringLiteral("Connect a microphone"));
        if (style == Style::success)
            h.window->showDetachedStatusPill(QStringLiteral("Saved"), style, 2.8);
        h.settle();
        EXPECT_TRUE(h.window->isHintPillShowing());
        EXPECT_FALSE(h.window->isShowingTransientResultState()) << int(style);
        h.window->setState(style == Style::failure ? S::success : S::error);
        h.settle();
        EXPECT_FALSE(h.window->isHintPillShowing());
        EXPECT_TRUE(h.window->isShowingTransientResultState()) << int(style);
    }
}

TEST(OverlayHintPill, TheOwnersStateDuringAHintStaysAfterIt)
{
    OverlayWindowHarness h;
    h.window->showDetachedStatusPill(QStringLiteral("Working on it"), Style::processing, 1.0);
    h.settle();
    h.window->setState(S::success);
    EXPECT_FALSE(h.window->isHintPillShowing());
    h.advance(2);
    EXPECT_EQ(h.window->runtimeState(), S::success);
}

TEST(OverlayHintPill, ASecondHintReplacesTheFirstWhoseEndThenDoesNothing)
{
    OverlayWindowHarness h;
    h.window->showDetachedStatusPill(QStringLiteral("first"), Style::notice, 1.0);
    h.settle();
    h.advance(0.5);
    h.window->showDetachedStatusPill(QStringLiteral("second hint"), Style::success, 1.0);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::success);
    h.advance(0.6);  // the first hint's end passes without effect
    EXPECT_EQ(h.window->runtimeState(), S::success);
    h.advance(0.5);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
}

TEST(OverlayHintPill, AZeroDurationEndsAfterATenthAndHiddenPillsTakeNoHint)
{
    OverlayWindowHarness h;
    h.window->showDetachedStatusPill(QStringLiteral("quick"), Style::notice, 0);
    h.settle();
    h.advance(0.09);
    EXPECT_EQ(h.window->runtimeState(), S::processing);
    h.advance(0.02);
    EXPECT_EQ(h.window->runtimeState(), S::mini);

    h.window->setAIPresentationHidden(true);
    h.window->showDetachedStatusPill(QStringLiteral("dropped"), Style::notice, 3);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_FALSE(h.window->isHintPillShowing());
}

TEST(OverlayHintPill, AHintDuringALockedRecordingDropsTheLockedLook)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setLockedMode(true);
    h.settle();
    ASSERT_TRUE(h.view().isInLockedMode());
    h.window->showDetachedStatusPill(QStringLiteral("note saved"), Style::notice, 1.0);
    h.settle();
    EXPECT_FALSE(h.view().isInLockedMode());
    EXPECT_EQ(h.window->runtimeState(), S::processing);  // from locked the switch is direct
    h.advance(1.1);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
}

TEST(OverlayHintPill, AShortHintWhileListeningNeverLeavesThePillShowingProcessingMidRecording)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->showDetachedStatusPill(QStringLiteral("Heads up"), Style::notice, 0.3);
    h.settle();
    EXPECT_TRUE(h.window->isPendingProcessingTransition());
    h.advance(0.31);  // the hint ends before its switch would land
    EXPECT_FALSE(h.window->isPendingProcessingTransition());
    h.advance(1);
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    EXPECT_EQ(h.view().state(), S::listening);
    EXPECT_FALSE(h.view().isBorderDissolving());
}

TEST(OverlayHintPill, PermissionHintsShowTheirTextInTheirStyleForTwoPointEightSeconds)
{
    OverlayWindowHarness h;
    h.window->showPermissionHint(PermissionIssueKind::microphoneMissing, std::nullopt);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::error);
    EXPECT_TRUE(h.window->isShaking());
    h.advance(2.79);
    EXPECT_EQ(h.window->runtimeState(), S::error);
    h.advance(0.02);
    EXPECT_EQ(h.window->runtimeState(), S::mini);

    h.window->showPermissionHint(PermissionIssueKind::accessibilityMissing, QStringLiteral("Turn on assistive technologies"));
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::processing);
    EXPECT_EQ(h.view().processingStatusText(), QStringLiteral("Turn on assistive technologies"));
    h.window->showHotkeyPermissionMissingToast();
    h.settle();
    EXPECT_EQ(h.view().processingStatusText(), OverlayHintPillContent::displayText(hintText(PermissionIssueKind::accessibilityMissing),
                                                                                   Style::notice));
}

TEST(OverlayHintPill, EndingAHintRestoresTheBadgeForTheLookInForce)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setModeBadge(QStringLiteral("Agent"), std::nullopt);
    h.settle();
    h.window->showDetachedStatusPill(QStringLiteral("Heads up"), Style::success, 5);
    h.settle();
    EXPECT_TRUE(h.view().suppressModeBadgeWrites());
    h.window->resetTransientHintSurfaces(false, true);
    h.settle();
    EXPECT_FALSE(h.window->isHintPillShowing());
    EXPECT_FALSE(h.view().modeBadgeText().has_value());
    EXPECT_FALSE(h.view().suppressModeBadgeWrites());

    h.window->showDetachedStatusPill(QStringLiteral("again"), Style::notice, 5);
    h.window->setDetachedProcessingPillEnabled(false);
    h.settle();
    EXPECT_FALSE(h.window->isHintPillShowing());
}

}  // namespace
}  // namespace ploxen
