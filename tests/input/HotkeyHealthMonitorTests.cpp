#include "input/HotkeyHealthMonitor.h"

#include "settings/ShortcutCaptions.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

class HotkeyHealthMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HotkeyHealthMonitor::Operations ops;
        ops.isRecording = [this] { return recording; };
        ops.cancelArmedChords = [this] { ++chordCancels; };
        ops.isAccessibilityTrusted = [this] { return trusted; };
        ops.inputState = [this] { return state; };
        ops.isRunning = [this] { return listenerRunning; };
        ops.eventTapCreated = [this] { return listenerRunning; };
        ops.microphoneAuthorizationStatus = [] { return 3; };
        // As the manager's: stopped at once, started again 0.1 s later.
        ops.restartHotkeyManager = [this] {
            ++restarts;
            listenerRunning = false;
            state = HotkeyInputState::fallbackLocalOnly;
            if (restartMakesReady) {
                time.scheduler().schedule(100ms, [this] {
                    listenerRunning = true;
                    state = HotkeyInputState::readyEventTap;
                });
            }
        };
        ops.refreshInputState = [this] {
            ++refreshes;
            if (listenerRunning)
                state = trusted ? HotkeyInputState::readyEventTap : HotkeyInputState::missingAccessibility;
        };
        ops.requestAccessibilityPermissions = [this](bool, const QString& trigger) { prompts << trigger; };
        ops.hasCompletedOnboarding = [] { return true; };
        ops.isOnboardingPromptOwnerActive = [this] { return onboardingOwnsPrompts; };
        ops.showPermissionHint = [this](PermissionIssueKind issue, const std::optional<QString>& detail) {
            hints << toString(issue) + (detail ? QStringLiteral(": ") + *detail : QString());
        };
        ops.updateRuntimeHealthFile = [this](const QString& trigger) { healthFile << trigger; };
        monitor = std::make_unique<HotkeyHealthMonitor>(time.scheduler(), ops);
    }

    LogCapture logs;
    VirtualTime time;
    bool recording = false;
    bool trusted = true;
    bool onboardingOwnsPrompts = false;
    bool restartMakesReady = false;
    HotkeyInputState state = HotkeyInputState::fallbackLocalOnly;
    bool listenerRunning = false;
    int restarts = 0;
    int refreshes = 0;
    int chordCancels = 0;
    QStringList prompts;
    QStringList hints;
    QStringList healthFile;
    std::unique_ptr<HotkeyHealthMonitor> monitor;
};

TEST_F(HotkeyHealthMonitorTest, RetryTimerOpensTheCircuitAtTheSeventhRestartRequestAndStops)
{
    monitor->startAccessibilityRetryTimer();
    time.advance(18s);  // six ticks: six restarts allowed
    EXPECT_EQ(restarts, 6);
    EXPECT_FALSE(monitor->isCircuitOpen());
    time.advance(3s);  // the seventh request
    EXPECT_EQ(restarts, 6);
    EXPECT_TRUE(monitor->isCircuitOpen());
    EXPECT_FALSE(monitor->isRetryTimerRunning());
    EXPECT_EQ(logs.count({"🚫 [Ploxen] Hotkey recovery circuit opened | attempts=7 window=120s | trigger=retryTimer"}), 1);
    EXPECT_EQ(logs.count({"🚫 [Ploxen] Hotkey retry timer stopped - recovery circuit is open"}), 1);
    const QString key = ShortcutCaptions::action(ShortcutAction::pushToTalk);
    EXPECT_EQ(hints.filter(QStringLiteral("recovery paused")),
              QStringList({QStringLiteral("unknown: %1 recovery paused after repeated failures. Press %1 once to recover.").arg(key)}));
    EXPECT_TRUE(healthFile.contains(QStringLiteral("retryTimer:circuitOpened")));
    EXPECT_TRUE(healthFile.contains(QStringLiteral("retryTimer:circuitBlocked:degraded")));

    // While open, becoming active only reports.
    healthFile.clear();
    monitor->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));
    EXPECT_EQ(restarts, 6);
    EXPECT_EQ(healthFile, QStringList({"didBecomeActive:circuitOpen:degraded", "didBecomeActive:circuitOpen"}));
    // Armed chords are dropped only with a restart, which forgets the keys held.
    EXPECT_EQ(chordCancels, 6);
}

TEST_F(HotkeyHealthMonitorTest, PressAndReleaseCloseTheCircuitAndReArmTheOneTimeHint)
{
    for (int i = 0; i < 7; ++i)
        monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    ASSERT_TRUE(monitor->isCircuitOpen());
    // A release without a press seen while open proves nothing.
    monitor->hotkeyReleased();
    EXPECT_TRUE(monitor->isCircuitOpen());
    monitor->hotkeyPressed();
    monitor->hotkeyReleased();
    EXPECT_FALSE(monitor->isCircuitOpen());
    EXPECT_EQ(monitor->recoveryAttemptCount(), 0);
    EXPECT_TRUE(healthFile.contains(QStringLiteral("hotkeyCycle:circuitClosed")));
    EXPECT_EQ(logs.count({"✅ [Ploxen] Hotkey recovery circuit closed | trigger=hotkeyCycle"}), 1);

    for (int i = 0; i < 7; ++i)
        monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    EXPECT_TRUE(monitor->isCircuitOpen());
    EXPECT_EQ(hints.filter(QStringLiteral("recovery paused")).size(), 2);
}

TEST_F(HotkeyHealthMonitorTest, AttemptsOlderThanTheWindowDoNotCount)
{
    for (int i = 0; i < 6; ++i)
        monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    time.advance(121s);
    for (int i = 0; i < 6; ++i)
        monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    EXPECT_EQ(restarts, 12);
    EXPECT_FALSE(monitor->isCircuitOpen());
    // Exactly at the window's edge an attempt still counts.
    time.advance(120s);
    monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    EXPECT_TRUE(monitor->isCircuitOpen());
}

TEST_F(HotkeyHealthMonitorTest, RestartsThatEndReadyDoNotAccumulate)
{
    restartMakesReady = true;
    for (int i = 0; i < 10; ++i) {
        monitor->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));
        time.advance(250ms);
        listenerRunning = false;  // breaks again before the next trigger
        state = HotkeyInputState::fallbackLocalOnly;
    }
    EXPECT_EQ(restarts, 10);
    EXPECT_FALSE(monitor->isCircuitOpen());
    EXPECT_EQ(chordCancels, 10);
    EXPECT_TRUE(healthFile.contains(QStringLiteral("didBecomeActive:postRestart:ready")));
    EXPECT_EQ(logs.count({"✅ [Ploxen] Hotkey input recovered to ready_event_tap | trigger=didBecomeActive:postRestart"}), 1);
}

TEST_F(HotkeyHealthMonitorTest, RetryTimerStopsOnceItsRestartHasMadeCaptureReady)
{
    restartMakesReady = true;
    monitor->startAccessibilityRetryTimer();
    // The first tick restarts; the restart is still under way when that tick looks at the state.
    time.advance(60s);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(monitor->isRetryTimerRunning());
    EXPECT_EQ(logs.count({"✅ [Ploxen] Hotkey manager healthy - stopping retry timer"}), 1);
}

// The start-up of a desktop session: the listener runs, but the accessibility bus had not
// answered yet when the manager worked out its state.
TEST_F(HotkeyHealthMonitorTest, ARunningListenerIsReadAgainNeverRestarted)
{
    listenerRunning = true;
    state = HotkeyInputState::missingAccessibility;
    monitor->startAccessibilityRetryTimer();
    time.advance(60s);
    monitor->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));
    monitor->evaluateHotkeyHealth(QStringLiteral("fnDispatchWatchdog"));
    EXPECT_EQ(restarts, 0);
    // A chord held meanwhile still starts its command: only a restart forgets the keys held.
    EXPECT_EQ(chordCancels, 0);
    EXPECT_EQ(state, HotkeyInputState::readyEventTap);
    EXPECT_FALSE(monitor->isRetryTimerRunning());
    EXPECT_EQ(healthFile, QStringList({"retryTimer:ready", "didBecomeActive:ready", "fnDispatchWatchdog:ready"}));
    EXPECT_EQ(monitor->recoveryAttemptCount(), 0);
    EXPECT_TRUE(hints.isEmpty());

    // Still untrusted: the prompt, and still no restart.
    trusted = false;
    monitor->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(chordCancels, 0);
    EXPECT_EQ(prompts, QStringList({"hotkeyHealth:didBecomeActive"}));
}

TEST_F(HotkeyHealthMonitorTest, NothingHappensWhileRecording)
{
    recording = true;
    monitor->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(chordCancels, 0);
    EXPECT_TRUE(healthFile.isEmpty());
}

TEST_F(HotkeyHealthMonitorTest, UntrustedPromptsOrDefersToOnboarding)
{
    trusted = false;
    monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(prompts, QStringList({"hotkeyHealth:retryTimer"}));
    EXPECT_EQ(healthFile, QStringList({"retryTimer:degraded", "retryTimer"}));

    onboardingOwnsPrompts = true;
    healthFile.clear();
    monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(healthFile, QStringList({"retryTimer:onboardingPending:onboardingOwned", "retryTimer:onboardingPending"}));
}

TEST_F(HotkeyHealthMonitorTest, RetryTicksLogWhatTheySeeOnceForEachChange)
{
    // Onboarding owns the prompts and the trust is missing: every tick finds the same state until
    // the listener stops, and again when it runs once more.
    trusted = false;
    onboardingOwnsPrompts = true;
    state = HotkeyInputState::missingAccessibility;
    for (const bool running : {true, false, true}) {
        listenerRunning = running;
        for (int tick = 0; tick < 4; ++tick)
            monitor->evaluateHotkeyHealth(QStringLiteral("retryTimer"));
    }
    EXPECT_EQ(logs.count({"🩺 [Ploxen] Hotkey health | trigger=retryTimer:onboardingPending | trusted=false | running=true"}), 2);
    EXPECT_EQ(logs.count({"🩺 [Ploxen] Hotkey health | trigger=retryTimer:onboardingPending | trusted=false | running=false"}), 1);
    EXPECT_EQ(logs.count({"🧭 [Ploxen] Fn issue classified as ", " | trigger=retryTimer:onboardingPending"}), 3);
    EXPECT_EQ(logs.count({"Skipping accessibility prompt during onboarding ownership | trigger=retryTimer"}), 1);
    EXPECT_EQ(healthFile.size(), 24) << "the health file still hears of every tick";
}

TEST_F(HotkeyHealthMonitorTest, SameHintIsRepeatedOnlyAfterEightSeconds)
{
    monitor->updateHotkeyHealthUI(QStringLiteral("a"));
    time.advance(5s);
    monitor->updateHotkeyHealthUI(QStringLiteral("b"));
    EXPECT_EQ(hints, QStringList({"inputMonitoringLikelyMissing"}));
    time.advance(4s);
    monitor->updateHotkeyHealthUI(QStringLiteral("c"));
    EXPECT_EQ(hints.size(), 2);
    time.advance(1s);
    state = HotkeyInputState::fnConflictDegraded;
    monitor->updateHotkeyHealthUI(QStringLiteral("d"));
    EXPECT_EQ(hints.last(), "fnConflictLikely");
}

TEST(PermissionIssueKindTest, InputStatesMapToTheirIssuesAndHints)
{
    EXPECT_EQ(resolveHotkeyIssue(HotkeyInputState::readyEventTap, true), std::nullopt);
    EXPECT_EQ(resolveHotkeyIssue(HotkeyInputState::readyEventTap, false), PermissionIssueKind::accessibilityMissing);
    EXPECT_EQ(resolveHotkeyIssue(HotkeyInputState::fallbackLocalOnly, true), PermissionIssueKind::inputMonitoringLikelyMissing);
    EXPECT_EQ(resolveHotkeyIssue(HotkeyInputState::fnConflictDegraded, true), PermissionIssueKind::fnConflictLikely);
    EXPECT_EQ(resolveHotkeyIssue(HotkeyInputState::missingAccessibility, true), PermissionIssueKind::accessibilityMissing);
    // The hints say what to do on this desktop, never where a setting lives on another system.
    for (PermissionIssueKind kind : {PermissionIssueKind::accessibilityMissing, PermissionIssueKind::inputMonitoringLikelyMissing,
                                     PermissionIssueKind::fnConflictLikely, PermissionIssueKind::fnSystemActionConflict,
                                     PermissionIssueKind::microphoneMissing, PermissionIssueKind::unknown}) {
        const QString text = hintText(kind);
        EXPECT_FALSE(text.isEmpty());
        for (const char* foreign : {"macOS", "Input Monitoring", "System Settings", "Keyboard Settings", "Press fn key", "Enable Accessibility"})
            EXPECT_FALSE(text.contains(QLatin1String(foreign))) << qPrintable(text);
    }
    // Without the accessibility bus the paste still goes; what is lost is seeing the field.
    EXPECT_EQ(hintText(PermissionIssueKind::accessibilityMissing), "Turn on accessibility so Ploxen can see where you type.");
    EXPECT_EQ(hintText(PermissionIssueKind::inputMonitoringLikelyMissing),
              "The trigger key works only in Ploxen's own windows. Use an X11 session to dictate everywhere.");
}

}  // namespace
