/*
 * Checks which desktop settings commands SystemSettingsNavigator tries, in what order and when,
 * without starting a program. A fake launcher records each attempt and accepts just the command
 * lines a test lists, so the navigator's fallback from one command to the next can be read from
 * the attempts. A fake trust decides how an accessibility request ends, and virtual time exposes
 * the delay before the pane opens after a refusal.
 */
#include "app/SystemSettingsNavigator.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <set>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Starts only the programs "installed" here, and remembers every attempt.
class FakeLauncher final : public CommandLauncher {
public:
    // Keys are the program and its arguments joined by spaces, so one program can open one pane
    // and fail on another: "gnome-control-center privacy" may be listed while
    // "gnome-control-center keyboard" is not.
    std::set<QString> installed;
    QList<SettingsCommand> attempts;
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        attempts.push_back({program, arguments});
        return installed.count(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))) > 0;
    }
};

class FakeTrust final : public AccessibilityTrust {
public:
    bool trusted = false;
    bool grantOnRequest = false;
    int requests = 0;
    bool isTrusted() const override { return trusted; }
    void requestTrust() override
    {
        ++requests;
        // The answer replaces the current state: with grantOnRequest false, a request leaves
        // trusted false whatever it was before.
        trusted = grantOnRequest;
    }
};

TEST(SystemSettingsNavigatorTests, KeyboardPaneTriesEachDesktopBeforeThePrivacyFallback)
{
    test::VirtualTime time;
    FakeLauncher launcher;
    SystemSettingsNavigator navigator(launcher, nullptr, time.scheduler());
    launcher.installed = {QStringLiteral("systemsettings kcm_keyboard")};
    EXPECT_TRUE(navigator.openKeyboardSettings());
    // The first command fails, the second starts, and the search stops there without reaching the
    // privacy pane.
    EXPECT_EQ(launcher.attempts, (QList<SettingsCommand>{{QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}},
                                                          {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keyboard")}}}));

    launcher.attempts.clear();
    launcher.installed = {QStringLiteral("gnome-control-center privacy")};
    EXPECT_TRUE(navigator.openKeyboardSettings());
    // Every keyboard command fails first, then the first privacy command succeeds, hence the
    // pane's size plus one.
    EXPECT_EQ(launcher.attempts.size(), SystemSettingsNavigator::keyboardPane().size() + 1);
    EXPECT_EQ(launcher.attempts.back(), SystemSettingsNavigator::privacyPane().front());

    launcher.attempts.clear();
    launcher.installed.clear();
    EXPECT_FALSE(navigator.openMicrophoneSettings());
    // With nothing installed, both panes are tried to their ends, the specific one first, and the
    // call reports failure.
    EXPECT_EQ(launcher.attempts, SystemSettingsNavigator::microphonePane() + SystemSettingsNavigator::privacyPane());
}

TEST(SystemSettingsNavigatorTests, ApprovalFlowOpensTheAccessibilityPaneTrustedOrNot)
{
    test::VirtualTime time;
    FakeLauncher launcher;
    launcher.installed = {QStringLiteral("gnome-control-center universal-access")};
    FakeTrust trust;
    SystemSettingsNavigator navigator(launcher, &trust, time.scheduler());

    // Already trusted: no request, no delay.
    trust.trusted = true;
    // The one installed command is the first of the accessibility pane, so each opening adds
    // exactly one attempt, and the sizes below count openings.
    navigator.beginAccessibilityApprovalFlow();
    EXPECT_EQ(trust.requests, 0);
    ASSERT_EQ(launcher.attempts.size(), 1);
    EXPECT_EQ(launcher.attempts.front(), SystemSettingsNavigator::accessibilityPane().front());

    // Refused: the pane opens 0.2 s later.
    launcher.attempts.clear();
    trust.trusted = false;
    navigator.beginAccessibilityApprovalFlow();
    EXPECT_EQ(trust.requests, 1);
    EXPECT_TRUE(launcher.attempts.isEmpty());
    time.advance(199ms);
    EXPECT_TRUE(launcher.attempts.isEmpty());
    // Completes the 200 ms; the check at 199 ms shows the pane does not open early.
    time.advance(1ms);
    EXPECT_EQ(launcher.attempts.size(), 1);

    // Granted by the request: at once.
    launcher.attempts.clear();
    trust.grantOnRequest = true;
    navigator.beginAccessibilityApprovalFlow();
    // The clock has not moved since the request, so this opening cannot have come from the delayed
    // path.
    EXPECT_EQ(launcher.attempts.size(), 1);
    EXPECT_TRUE(navigator.requestAccessibilityListingIfNeeded());
    // The second request was the flow's own. Trust is now granted, so the listing call returns
    // true without asking again.
    EXPECT_EQ(trust.requests, 2);
}

}  // namespace
