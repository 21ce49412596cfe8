/*
 * Checks what the capsule's model works out from its plain fields, with no window involved: the
 * width of its text area, whether it looks paused, active or shimmering, and the key that tells a
 * real change from a tick of the clock. Each case builds a model and compares the result directly.
 */
#include "ui/notch/NotchCompactModel.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The wave level starts above zero so that the key test can move it to another value and see that
// it does not count.
NotchCompactModel withText(const QString& text, bool cancelable = false, std::optional<NotchProgressPhase> phase = std::nullopt)
{
    NotchCompactModel m;
    m.trailingText = text;
    m.isTimerCancelable = cancelable;
    m.progressPhase = phase;
    m.leadingWaveLevel = 0.5;
    return m;
}

TEST(NotchCompactModel, TheTextAreaStaysWithin60And148PointsWithOrWithoutTheCancelButton)
{
    EXPECT_EQ(notchTrailingWidth(withText(QString())), 60);
    EXPECT_EQ(notchTrailingWidth(withText(QStringLiteral("x"))), 60);
    const QString longText(80, QLatin1Char('W'));
    EXPECT_EQ(notchTrailingWidth(withText(longText)), 148);
    EXPECT_EQ(notchTrailingWidth(withText(longText, true)), 148);
    const double plain = notchTrailingWidth(withText(QStringLiteral("Countdown 01:00")));
    // The text has to be wider than the lower limit, or the 26 for the button would be added to a
    // padded width. A text of 100 would give 126, while one of 130 stops at 148.
    EXPECT_GT(plain, 60);
    EXPECT_EQ(notchTrailingWidth(withText(QStringLiteral("Countdown 01:00"), true)), std::min(plain + 26, 148.0));
}

// In these cases the orb needs a phase and a text that does not say paused, in whatever case it is
// written. The highlight stays on with a phase even when paused, and without one it depends on the
// words or a closing ellipsis.
struct LookCase {
    const char* name;
    NotchCompactModel model;
    bool paused;
    bool orbActive;
    bool shimmer;
};

class NotchCompactLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(NotchCompactLook, OrbAndHighlightFollowThePhaseAndTheWords)
{
    const LookCase& c = GetParam();
    EXPECT_EQ(c.model.isPaused(), c.paused);
    EXPECT_EQ(c.model.isOrbActive(), c.orbActive);
    EXPECT_EQ(c.model.isShimmerActive(), c.shimmer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotchCompactLook,
    ::testing::Values(LookCase{"phase", withText(QStringLiteral("Collecting…"), false, NotchProgressPhase::collecting()), false, true, true},
                      LookCase{"pausedAnyCase", withText(QStringLiteral("Timer PAUSED"), false, NotchProgressPhase::finding()), true, false, true},
                      LookCase{"researchWordWithoutPhase", withText(QStringLiteral("Research")), false, false, true},
                      LookCase{"ellipsisWithoutPhase", withText(QStringLiteral("Hold on…")), false, false, true},
                      LookCase{"plainText", withText(QStringLiteral("Done")), false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchCompactModel, OnlyTheIconHintFlagsAndPhaseChangeTheAnimationKey)
{
    const NotchCompactModel base = withText(QStringLiteral("Countdown 01:00"));
    NotchCompactModel ticked = base;
    ticked.trailingText = QStringLiteral("Countdown 00:59");
    ticked.elapsedMs = 59000;
    ticked.leadingWaveLevel = 0.1;
    EXPECT_EQ(ticked.changeKey(), base.changeKey());
    NotchCompactModel cancelable = base;
    cancelable.isTimerCancelable = true;
    EXPECT_NE(cancelable.changeKey(), base.changeKey());
    NotchCompactModel phased = base;
    // Both phases are tool calls and differ only in the tool's name, so the key has to include the
    // name and not just the kind of phase.
    phased.progressPhase = NotchProgressPhase::agentToolCall(QStringLiteral("a"));
    NotchCompactModel otherTool = phased;
    otherTool.progressPhase = NotchProgressPhase::agentToolCall(QStringLiteral("b"));
    EXPECT_NE(phased.changeKey(), otherTool.changeKey());
}

}  // namespace
}  // namespace ploxen
