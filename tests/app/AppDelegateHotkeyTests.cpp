#include "app/AppDelegateFakes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

using LifecycleMode = CommandHotkeyLifecycleCoordinator::Mode;

// A running hotkey dictation, as the recording cycle leaves it after its start.
void beginHotkeyDictation(AppDelegateHarness& h, AppDelegate& delegate)
{
    delegate.recordingSessionCoordinator().begin(InputMode::dictation, RecordingTriggerSource::hotkey, false, true, QUuid::createUuid(),
                                                 h.settingsHarness.time.clock().now());
    AppDelegateState& s = delegate.mutableStateForTesting();
    s.isRecording = true;
    s.currentInputMode = InputMode::dictation;
    s.currentRecordingTrigger = RecordingTriggerSource::hotkey;
}

TEST(AppDelegateHotkeys, APressStartsADictationWithTheManagersLockOverride)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyPressed();
    h.hotkeys.nextPressLocked = true;
    delegate.hotkeyPressed();
    EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.")),
              (QStringList{QStringLiteral("Cycle.startRecording(false,dictation,hotkey)"), QStringLiteral("Cycle.startRecording(true,dictation,hotkey)")}));
    EXPECT_EQ(h.audio.hotkeyHeld, std::optional<bool>(true));

    // While an AI chord arms, a plain press starts nothing.
    h.journal.clear();
    delegate.commandHotkeyLifecycle().armStart(LifecycleMode::aiCommand, 220'000'000, [] {});
    delegate.hotkeyPressed();
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Cycle.")).isEmpty());
}

// Waiting for the user's answer to a confirmation is no processing: a press then is taken (the
// question stays up beside what it begins); the same press while the command works is not.
TEST(AppDelegateHotkeys, APressIsTakenWhileACommandOnlyWaitsForItsConfirmation)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    ASSERT_TRUE(h.hotkeys.canOverride);
    AppDelegateState& s = delegate.mutableStateForTesting();
    const DictationCycleID cycle;
    s.currentDictationCycleID = cycle;
    s.aiInteractionToken = QUuid::createUuid();
    s.aiCommandPresentationState = AICommandPresentationState::running;
    EXPECT_FALSE(h.hotkeys.canOverride()) << "a command at work was taken over";
    const std::function<void()> answered = delegate.cycleControl().holdProcessingWatchdog(cycle);
    EXPECT_TRUE(h.hotkeys.canOverride());
    answered();
    EXPECT_FALSE(h.hotkeys.canOverride());
}

TEST(AppDelegateHotkeys, AnEarlyReleaseOfAStartUpDictationWaitsForTheGrace)
{
    struct Case {
        const char* name;
        bool firstBuffer;
        int attempts;
        Duration launchAge;
        bool fnStillDown;
        bool chordHeld;
        bool stopsAtOnce;
        bool stopsAfterGrace;
    };
    const std::vector<Case> cases = {
        {"microphone already delivering", true, 0, 1s, false, false, true, false},
        {"no buffer yet", false, 0, 1s, false, false, false, true},
        {"no buffer, Fn still held", false, 0, 1s, true, false, false, false},
        // The meeting chord ended the dictation its trigger key began: Fn is held for the chord.
        {"no buffer, Fn held for a chord", false, 0, 1s, true, true, true, false},
        {"third attempt", false, 3, 1s, false, false, true, false},
        {"long after launch", false, 0, 91s, false, false, true, false},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        h.advance(c.launchAge);
        h.journal.clear();
        beginHotkeyDictation(h, delegate);
        delegate.mutableStateForTesting().startupDictationAttemptCount = c.attempts;
        h.audio.firstBuffer = c.firstBuffer;
        h.hotkeys.fnDown = c.fnStillDown;
        h.hotkeys.chord = c.chordHeld;
        delegate.hotkeyReleased();
        EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.stopRecording")).size(), c.stopsAtOnce ? 1 : 0) << c.name;
        h.advance(310ms);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.stopRecording")).size(), c.stopsAtOnce ? 1 : 0) << c.name;
        h.advance(10ms);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.stopRecording")).size(), (c.stopsAtOnce || c.stopsAfterGrace) ? 1 : 0) << c.name;
    }
}

TEST(AppDelegateHotkeys, ReleasesCancelAQueuedStartAndKeepALockedRecording)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.mutableStateForTesting().pendingRecordingStart.emplace();
    delegate.hotkeyReleased();
    delegate.mutableStateForTesting().pendingRecordingStart.reset();
    beginHotkeyDictation(h, delegate);
    delegate.mutableStateForTesting().isLockedRecording = true;
    delegate.hotkeyReleased();
    h.advance(1s);
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Cycle.cancelPendingRecordingStart(fn_released_before_start)")});
}

TEST(AppDelegateHotkeys, ADoublePressLocksTheRunningRecordingOrStartsALockedOne)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyDoublePressed();
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Overlay.setLockedMode(true)"), QStringLiteral("Cycle.startRecording(true,dictation,hotkey)")}));

    h.journal.clear();
    beginHotkeyDictation(h, delegate);
    delegate.hotkeyDoublePressed();
    EXPECT_TRUE(delegate.state().isLockedRecording);
    EXPECT_FALSE(delegate.state().currentRecordingRequiresPhysicalHotkeyRelease);
    EXPECT_TRUE(delegate.recordingSessionCoordinator().isLocked());
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Overlay.setLockedMode(true)"), QStringLiteral("Audio.enableLockedMode(false,false)")}));

    // A recording started from the tray runs hands-free without the key's listener knowing: the
    // listener reads the first tap as a lock, and that tap stops it.
    AppDelegateHarness tray;
    AppDelegate& fromTray = tray.launched();
    beginHotkeyDictation(tray, fromTray);
    fromTray.mutableStateForTesting().isLockedRecording = true;
    tray.journal.clear();
    fromTray.hotkeyDoublePressed();
    EXPECT_EQ(tray.journal.calls, QStringList{QStringLiteral("Cycle.stopRecording")});

    // The 60 s hold locks only an unlocked dictation.
    AppDelegateHarness held;
    AppDelegate& other = held.launched();
    beginHotkeyDictation(held, other);
    other.mutableStateForTesting().currentInputMode = InputMode::translate;
    other.hotkeyHeldLong();
    EXPECT_FALSE(other.state().isLockedRecording);
    other.mutableStateForTesting().currentInputMode = InputMode::dictation;
    other.hotkeyHeldLong();
    EXPECT_TRUE(other.state().isLockedRecording);
}

TEST(AppDelegateHotkeys, AnArmedChordStartsItsCommandOnlyIfStillHeldAfterTheDelay)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyFnControlPressed();
    h.advance(219ms);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Cycle.startRecording")).isEmpty());
    h.advance(1ms);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.startRecording")), QStringList{QStringLiteral("Cycle.startRecording(false,aiCommand,hotkey)")});
    EXPECT_TRUE(delegate.state().aiInteractionToken.has_value());
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.dismissResearchPanelForNewCommand")));

    // Released before the delay: nothing starts, the dictation badge comes back.
    h.journal.clear();
    delegate.mutableStateForTesting().aiInteractionToken.reset();
    delegate.hotkeyFnOptionPressed();
    h.advance(100ms);
    delegate.hotkeyFnOptionReleased();
    h.advance(1s);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Cycle.startRecording")).isEmpty());
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.setModeBadge(Local · Dictation)")));
    EXPECT_EQ(delegate.state().currentInputMode, InputMode::dictation);
}

// The main thread busy when the chord is pressed or released hears both key events late: the
// chord's start and its tap-or-hold reading go by the times the events themselves carry. A chord
// held past the activation delay starts and stops after the release grace, wherever the handling
// of its release fell; a quick tap heard late starts nothing; a press heard late while the chord
// is still held starts when its delay, counted from the press, has passed.
TEST(AppDelegateHotkeys, AnArmedChordIsReadByItsKeyEventsTimesNotByWhenTheyWereHeard)
{
    struct Case {
        const char* name;
        Duration pressedAgo;                    // how long before it was heard the press happened
        std::optional<Duration> releasedAfter;  // the release, after the press by the events' times
        bool releaseHeardBeforePressTurn;       // heard before the press's later turn ran
        Duration busyBeforeRelease;             // the main thread busy after the start was armed
        bool starts;
        Duration startsAfter;                   // once the events were heard
    };
    const std::vector<Case> cases = {
        {"held 2 s, both heard after a 3 s stall", 3s, 2s, true, 0s, true, 0s},
        {"held 0.5 s, the release heard after a 1 s stall", 0s, 500ms, false, 1s, true, 0s},
        {"a quick tap heard 3 s late", 3s, 100ms, true, 0s, false, 0s},
        {"a press heard 150 ms late, still held", 150ms, std::nullopt, false, 0s, true, 70ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        h.journal.clear();
        VirtualClock& clock = h.settingsHarness.time.clock();
        const SteadyTime pressedAt = clock.now() - c.pressedAgo;
        const auto release = [&] {
            h.hotkeys.eventTime = pressedAt + *c.releasedAfter;
            delegate.hotkeyFnControlReleased();
        };
        h.hotkeys.eventTime = pressedAt;
        delegate.hotkeyFnControlPressed();
        if (c.releasedAfter && c.releaseHeardBeforePressTurn)
            release();
        h.settle();
        if (c.releasedAfter && !c.releaseHeardBeforePressTurn) {
            clock.advance(c.busyBeforeRelease);  // busy: no timer runs meanwhile
            release();
        }
        h.hotkeys.eventTime.reset();
        const auto starts = [&] { return h.journal.matching(QStringLiteral("Cycle.startRecording")).size(); };
        if (c.startsAfter > 0s) {
            h.advance(c.startsAfter - 1ms);
            EXPECT_EQ(starts(), 0);
            h.advance(1ms);
        }
        EXPECT_EQ(starts(), c.starts ? 1 : 0);
        if (!c.releasedAfter)
            continue;
        // A held chord stops after the release grace; nothing is left recording.
        h.advance(1s);
        EXPECT_EQ(starts(), c.starts ? 1 : 0);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.stopRecording")).size(), c.starts ? 1 : 0);
    }
}

TEST(AppDelegateHotkeys, AnAICommandReleasedBeforeActivationLogsTheCancelOfItsArmedStart)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyFnControlPressed();
    h.settle();
    ASSERT_TRUE(delegate.commandHotkeyLifecycle().pendingStartToken(LifecycleMode::aiCommand));
    LogCapture log;
    delegate.hotkeyFnControlReleased();
    // The token itself is masked by the log redaction.
    EXPECT_EQ(log.count({QStringLiteral("🧭 [Ploxen][AI_CYCLE] pending_start_cancel reason=released_before_activation token=")}), 1)
        << log.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(delegate.commandHotkeyLifecycle().hasPendingStart(LifecycleMode::aiCommand));
}

TEST(AppDelegateHotkeys, AChordDuringAHeldDictationPromotesItAndItsReleaseStopsAfterTheGrace)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    beginHotkeyDictation(h, delegate);
    LogCapture ownerLog;
    delegate.hotkeyFnControlPressed();
    h.settle();
    EXPECT_EQ(delegate.state().currentInputMode, InputMode::aiCommand);
    EXPECT_EQ(delegate.recordingSessionCoordinator().mode(), InputMode::aiCommand);
    EXPECT_EQ(delegate.state().aiCommandPresentationState, AICommandPresentationState::running);
    EXPECT_FALSE(delegate.commandHotkeyLifecycle().hasPendingStart(LifecycleMode::aiCommand));
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.setModeBadge(AI Research)")));
    EXPECT_TRUE(ownerLog.contains({QStringLiteral("[Ploxen][AI_UI] owner=overlay phase=hold_listening_promoted_ai")}))
        << ownerLog.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(delegate.state().aiUIOwner, AIUIOwner::overlay);

    h.journal.clear();
    delegate.hotkeyFnControlReleased();
    h.advance(200ms);
    delegate.hotkeyFnControlPressed();  // pressed again within the grace: keeps recording
    h.settle();
    h.advance(1s);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Cycle.stopRecording")).isEmpty());
    delegate.hotkeyFnControlReleased();
    h.advance(240ms);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.stopRecording")).size(), 1);

    // A translate chord promotes with the frozen target in the hint.
    AppDelegateHarness t;
    AppDelegate& translating = t.launched();
    beginHotkeyDictation(t, translating);
    translating.hotkeyFnCommandPressed();
    t.settle();
    EXPECT_EQ(translating.state().currentInputMode, InputMode::translate);
    EXPECT_TRUE(t.journal.calls.contains(QStringLiteral("Overlay.setListeningHint(Release to translate to German)")));
}

TEST(AppDelegateHotkeys, TheUnrecoverableHintShowsAtMostEveryFiveMinutesAndWakeResetsTheKey)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyEventTapUnrecoverable();
    h.advance(299s);
    delegate.hotkeyEventTapUnrecoverable();
    h.advance(1s);
    delegate.hotkeyEventTapUnrecoverable();
    EXPECT_EQ(h.journal.matching(QStringLiteral("Notch.showCommandHintBanner(The trigger key isn't responding — quit and reopen Ploxen to fix it.,6)")).size(), 2);

    h.journal.clear();
    delegate.hotkeySystemWillSleep();
    delegate.hotkeySystemDidWake();
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Cycle.prepareForSystemSleep"),
                                            QStringLiteral("Speech.updateWakeWordListeningState(system_wake)"),
                                            QStringLiteral("Health.updateRuntimeHealthFile(systemWakeRecovery)")}));
    EXPECT_EQ(h.audio.hotkeyHeld, std::optional<bool>(false));

    h.journal.clear();
    delegate.hotkeyFnShiftPressed();
    EXPECT_EQ(delegate.state().currentInputMode, InputMode::meeting);
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Windows.openSettings(withoutTheKeyboard)")});
}

// A chord or a spoken command brings the main window up beside the field the user types in and
// leaves the keyboard there; the user's own ways of opening it (a click on the pill, a second
// launch) give it the keyboard.
TEST(AppDelegateHotkeys, AWindowAChordOrACommandBringsUpLeavesTheKeyboardWhereTheUsersOwnOpenTakesIt)
{
    struct Row {
        const char* name;
        std::function<void(AppDelegateHarness&, AppDelegate&)> open;
        QString opened;
    };
    const std::vector<Row> rows{
        {"the meeting chord", [](AppDelegateHarness&, AppDelegate& d) { d.hotkeyFnShiftPressed(); }, QStringLiteral("Windows.openSettings(withoutTheKeyboard)")},
        {"a command's answer in the chat", [](AppDelegateHarness&, AppDelegate& d) { d.recordingCyclePresentation().openAssistantChat(); },
         QStringLiteral("Windows.openAssistantChat(withoutTheKeyboard)")},
        {"a click on the pill", [](AppDelegateHarness& h, AppDelegate&) { h.overlay().onClicked(); }, QStringLiteral("Windows.openSettings(standard)")},
        {"a second launch", [](AppDelegateHarness&, AppDelegate& d) { d.applicationShouldHandleReopen(false); }, QStringLiteral("Windows.openSettings(standard)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        h.journal.clear();
        row.open(h, delegate);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Windows.open")), QStringList{row.opened});
    }
}

}  // namespace
