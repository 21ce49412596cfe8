#include "diagnostics/RuntimeHealthGuards.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class RuntimeHealthGuardsTest : public ::testing::Test {
protected:
    RuntimeHealthGuards& guards()
    {
        if (!guards_) {
            RuntimeHealthGuards::Operations ops;
            ops.fnWatchdogInputs = [this] { return fn; };
            ops.releaseGuardInputs = [this] { return release; };
            ops.aiPresentationInputs = [this] { return ai; };
            ops.markDelegateDispatchMissing = [this] { actions << QStringLiteral("markMissing"); };
            ops.evaluateHotkeyHealth = [this](const QString& trigger) { actions << QStringLiteral("evaluate:") + trigger; };
            ops.updateRuntimeHealthFile = [this](const QString& trigger) { actions << QStringLiteral("health:") + trigger; };
            ops.stopRecording = [this] { actions << QStringLiteral("stop"); };
            ops.recoverAIUIPresentation = [this](const QString& reason) { actions << QStringLiteral("recover:") + reason; };
            guards_ = std::make_unique<RuntimeHealthGuards>(clock, ops);
        }
        return *guards_;
    }

    // A raw Fn key-down `ago` before now, never dispatched.
    void keyDown(Duration ago)
    {
        fn.triggerKeyIsFn = true;
        fn.lastRawFnDownObservedAt = clock.now() - ago;
    }

    VirtualClock clock;
    test::LogCapture logs;
    RuntimeHealthGuards::FnWatchdogInputs fn;
    RuntimeHealthGuards::ReleaseGuardInputs release;
    RuntimeHealthGuards::AIPresentationInputs ai;
    QStringList actions;
    std::unique_ptr<RuntimeHealthGuards> guards_;
};

}  // namespace

TEST_F(RuntimeHealthGuardsTest, FnWatchdogRecoversOncePerKeyDownInsideItsWindow)
{
    clock.advance(100s);
    keyDown(2s);
    guards().runPlainFnDispatchWatchdogIfNeeded();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("markMissing"), QStringLiteral("evaluate:fnDispatchWatchdog")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("🩺 [Ploxen] Fn watchdog: down observed without delegate dispatch - triggering one recovery cycle")));

    actions.clear();
    clock.advance(15s);  // the same key-down, now 17 s old
    guards().runPlainFnDispatchWatchdogIfNeeded();
    EXPECT_TRUE(actions.isEmpty());

    for (const Duration age : {Duration(1s), Duration(1200ms), Duration(4500ms)}) {
        keyDown(age);
        guards().runPlainFnDispatchWatchdogIfNeeded();
        EXPECT_TRUE(actions.isEmpty()) << age.count();
    }
}

TEST_F(RuntimeHealthGuardsTest, FnWatchdogKeepsTenSecondsBetweenRecoveriesAndIgnoresWhatWasDispatched)
{
    clock.advance(100s);
    keyDown(2s);
    guards().runPlainFnDispatchWatchdogIfNeeded();
    ASSERT_EQ(actions.size(), 2);
    actions.clear();
    clock.advance(6s);
    keyDown(2s);
    guards().runPlainFnDispatchWatchdogIfNeeded();
    EXPECT_TRUE(actions.isEmpty()) << "6 s after a recovery";
    clock.advance(5s);
    keyDown(2s);
    guards().runPlainFnDispatchWatchdogIfNeeded();
    EXPECT_EQ(actions.size(), 2) << "11 s after a recovery";

    actions.clear();
    clock.advance(30s);
    keyDown(2s);
    fn.lastHotkeyDelegateDispatchAt = clock.now() - 1s;
    guards().runPlainFnDispatchWatchdogIfNeeded();
    fn.lastHotkeyDelegateDispatchAt.reset();
    fn.isRecording = true;
    guards().runPlainFnDispatchWatchdogIfNeeded();
    fn.isRecording = false;
    fn.triggerKeyIsFn = false;
    guards().runPlainFnDispatchWatchdogIfNeeded();
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(RuntimeHealthGuardsTest, ReleaseGuardStopsOnlyAnOrphanedHoldToTalkRecording)
{
    clock.advance(100s);
    release = {true, false, true, true, false, true, false, clock.now() - 37400ms};
    guards().runRecordingReleaseRecoveryGuardIfNeeded();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("health:recordingReleaseRecovery"), QStringLiteral("stop")}))
        << "the health file shows the recovery before the stop";
    EXPECT_TRUE(logs.contains(QStringLiteral("Recording release recovery: stopping orphaned push-to-talk capture | age=37.4s")));

    const auto orphan = release;
    const struct {
        const char* name;
        std::function<void(RuntimeHealthGuards::ReleaseGuardInputs&)> change;
    } healthy[] = {
        {"locked", [](auto& in) { in.isLockedRecording = true; }},
        {"wake phrase", [](auto& in) { in.isHotkeyTrigger = false; }},
        {"not hold-to-talk", [](auto& in) { in.requiresPhysicalHotkeyRelease = false; }},
        {"manager has the key down", [](auto& in) { in.managerReportsKeyDown = true; }},
        {"engine busy", [](auto& in) { in.engineIsIdle = false; }},
        {"key physically down", [](auto& in) { in.hotkeyIsPhysicallyDown = true; }},
        {"nothing recording", [](auto& in) { in.isRecording = false; }},
    };
    for (const auto& c : healthy) {
        auto in = orphan;
        c.change(in);
        EXPECT_FALSE(RuntimeHealthGuards::shouldRecoverRelease(in)) << c.name;
    }
}

TEST_F(RuntimeHealthGuardsTest, AIPresentationGuardRecoversOnTheHeartbeatAfterTheBreachWasSeen)
{
    ai.overlayAIPresentationHidden = true;
    ai.aiOwnerIsNotch = true;
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_TRUE(actions.isEmpty()) << "the first sighting only records the breach";
    clock.advance(1s);
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_TRUE(actions.isEmpty()) << "one second is not yet a breach";
    clock.advance(14s);
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_EQ(actions, QStringList{QStringLiteral("recover:health_guard")});
    EXPECT_FALSE(guards().aiUIRecoveryBreachStartedAt());

    actions.clear();
    guards().runAIUIRecoveryGuardIfNeeded();
    ai.hasActiveResearchSession = true;
    clock.advance(15s);
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_FALSE(guards().aiUIRecoveryBreachStartedAt()) << "a research session in between clears the breach";
    ai.hasActiveResearchSession = false;
    clock.advance(15s);
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_TRUE(actions.isEmpty());

    ai.compactNotchPresentationEnabled = true;
    ai.notchOwnsAIPresentation = true;
    clock.advance(15s);
    guards().runAIUIRecoveryGuardIfNeeded();
    clock.advance(15s);
    guards().runAIUIRecoveryGuardIfNeeded();
    EXPECT_TRUE(actions.isEmpty()) << "the notch shows the presentation";
}
