#include "app/AppDelegateFakes.h"
#include "dictation/RecordingCyclePresentation.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

// A delegate with one cycle opened the way a recording stop opens it.
struct CycleFixture {
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    DictationCycleID cycle;

    CycleFixture()
    {
        delegate.mutableStateForTesting().currentDictationCycleID = cycle;
        delegate.beginOverlayCompletionCycle();
        h.journal.clear();
    }
    int resets() const { return int(h.journal.calls.count(QStringLiteral("Hotkeys.setProcessing(false)"))); }
};

TEST(AppDelegateCycle, OpeningKeepsTheCurrentCycleAndNeverReopensAnEndedOne)
{
    CycleFixture f;
    EXPECT_EQ(f.delegate.currentDictationCycleID(), f.cycle);
    EXPECT_EQ(f.delegate.state().overlayCompletionState, OverlayCompletionState::pending);
    ASSERT_TRUE(f.delegate.finishCycle(DictationCycleOutcome::cancelled(QStringLiteral("too_short"))));

    f.delegate.beginOverlayCompletionCycle();
    EXPECT_EQ(f.delegate.currentDictationCycleID(), f.cycle);
    EXPECT_FALSE(f.delegate.apply({}, f.cycle));  // still ended

    // Without a current cycle a fresh one is made.
    AppDelegateHarness h;
    AppDelegate& fresh = h.make();
    fresh.beginOverlayCompletionCycle();
    ASSERT_TRUE(fresh.currentDictationCycleID());
    EXPECT_TRUE(fresh.apply({}, *fresh.currentDictationCycleID()));
}

TEST(AppDelegateCycle, ACycleFinishesOnceAndResetsItsStateOnce)
{
    LogCapture log;
    CycleFixture f;
    AppDelegateState& s = f.delegate.mutableStateForTesting();
    s.capturedHadEditableFocusAtRecordingStart = true;
    s.capturedPreferredExternalAppForInjection = RunningApplicationInfo{QStringLiteral("org.example.Edit"), QStringLiteral("Edit"), 9};
    s.processing.stage = DictationLifecycleStage::postProcessing;
    s.processingStartedAt = SteadyTime{};

    EXPECT_TRUE(f.delegate.finishCycle(DictationCycleOutcome::delivered(), f.cycle));
    EXPECT_FALSE(f.delegate.finishCycle(DictationCycleOutcome::failed(QStringLiteral("late")), f.cycle));
    EXPECT_EQ(f.resets(), 1);
    EXPECT_EQ(log.count({QStringLiteral("Cycle finish ignored decision=duplicate cycle=") + f.cycle.logText()}), 1);
    EXPECT_EQ(f.delegate.state().dictationCycleFinalizer.terminalOutcome, DictationCycleOutcome::delivered());
    EXPECT_EQ(s.overlayCompletionState, OverlayCompletionState::injectedCollapsed);
    EXPECT_FALSE(s.capturedHadEditableFocusAtRecordingStart);
    EXPECT_FALSE(s.capturedPreferredExternalAppForInjection);
    EXPECT_EQ(s.processing.stage, DictationLifecycleStage::idle);
    EXPECT_FALSE(s.processingStartedAt);
    // Finishing leaves the cycle current, so its end can still be presented.
    EXPECT_EQ(f.delegate.currentDictationCycleID(), f.cycle);
}

TEST(AppDelegateCycle, FinishWithoutAnyCycleOrForAnEndedOne)
{
    LogCapture log;
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    EXPECT_FALSE(delegate.finishCycle(DictationCycleOutcome::failed(QStringLiteral("x"))));
    EXPECT_EQ(log.count({QStringLiteral("Cycle finish ignored: missing cycle identity")}), 1);

    CycleFixture f;
    EXPECT_EQ(f.delegate.finishActiveCycleIfPending(DictationCycleOutcome::failed(QStringLiteral("recording_failed"))), f.cycle);
    EXPECT_EQ(f.delegate.state().overlayCompletionState, OverlayCompletionState::finished);
    const int linesBefore = log.count({QStringLiteral("Cycle finish ignored")});
    EXPECT_FALSE(f.delegate.finishActiveCycleIfPending(DictationCycleOutcome::cancelled(QStringLiteral("system_sleep"))));
    EXPECT_EQ(log.count({QStringLiteral("Cycle finish ignored")}), linesBefore);
}

TEST(AppDelegateCycle, GuardsOfLateEffects)
{
    struct Case {
        const char* name;
        std::function<void(CycleFixture&)> arrange;
        bool cancelledTask;
        bool applies;
        bool postTerminalApplies;
    };
    const std::vector<Case> cases = {
        {"running cycle", [](CycleFixture&) {}, false, true, true},
        {"ended cycle", [](CycleFixture& f) { f.delegate.finishCycle(DictationCycleOutcome::delivered()); }, false, false, true},
        {"cancelled task", [](CycleFixture&) {}, true, false, true},
        {"next cycle opened",
         [](CycleFixture& f) {
             f.delegate.finishCycle(DictationCycleOutcome::delivered());
             f.delegate.mutableStateForTesting().currentDictationCycleID = DictationCycleID();
             f.delegate.beginOverlayCompletionCycle();
         },
         false, false, false},
        {"account switched", [](CycleFixture& f) { f.h.settingsHarness.scope.transition(QUuid::createUuid()); }, false, false,
         false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        CycleFixture f;
        c.arrange(f);
        int ran = 0;
        EXPECT_EQ(f.delegate.apply([&] { ++ran; }, f.cycle, c.cancelledTask), c.applies) << c.name;
        EXPECT_EQ(f.delegate.applyPostTerminalEffect([&] { ++ran; }, f.cycle), c.postTerminalApplies) << c.name;
        EXPECT_EQ(ran, int(c.applies) + int(c.postTerminalApplies)) << c.name;
        EXPECT_EQ(log.count({QStringLiteral("Deferred cycle effect ignored cycle=") + f.cycle.logText()}), c.applies ? 0 : 1)
            << c.name;
        EXPECT_EQ(log.count({QStringLiteral("Deferred terminal cycle effect ignored cycle=") + f.cycle.logText()}),
                  c.postTerminalApplies ? 0 : 1)
            << c.name;
    }
}

TEST(AppDelegateCycle, ContextualToastsStayLongerForSavedNotes)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.showContextualToast(QStringLiteral("  Note SAVED "));
    delegate.showContextualToast(QStringLiteral("Added to your list"));
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.showToast(  Note SAVED ,4)")));
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.showToast(Added to your list,1.15)")));
}

TEST(AppDelegateCycle, ATransientHintReturnsThePillToRestOnlyWhenNothingIsRecordedOrProcessed)
{
    struct Case {
        const char* name;
        bool recording;
        bool processing;
        bool toRest;
    };
    const Case cases[] = {
        {"nothing running", false, false, true},
        {"a dictation being processed keeps its processing pill", false, true, false},
        {"a recording keeps its pill", true, false, false},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        delegate.mutableStateForTesting().isRecording = c.recording;
        h.hotkeys.processing = c.processing;
        h.journal.clear();
        delegate.recordingCyclePresentation().showTransientProcessingInfo(
            QStringLiteral("Virtual audio input detected. Checking for speech…"), 2.2, RecordingCyclePresentation::HintStyle::notice);
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Overlay.resetToMini(false)")), c.toRest) << c.name;
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.showToast(Virtual audio input detected. Checking for speech…,2.2)")))
            << c.name;
    }
}

}  // namespace
