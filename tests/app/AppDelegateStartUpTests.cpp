/*
 * Checks how an AppDelegate starts its services, what it leaves for later, and how the callbacks
 * it installs behave afterwards. Tests of the launch itself build the delegate with h.make() and
 * call applicationDidFinishLaunching(), which keeps the launch calls in the journal; tests of
 * later behaviour use h.launched(). Fakes expose the installed callbacks as members, such as
 * canOverride, onHide and periodic, and the tests invoke these directly in place of the real
 * service. Options, settings and fake states that affect the launch must be set before it runs,
 * and deferred work appears once h.advance() moves the clock.
 */
#include "app/AppDelegateFakes.h"
#include "records/AppNotifications.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// Builds the sound part of the start-up list from the settings themselves, so the expectation
// follows their default values instead of repeating them.
QStringList soundConfiguration(const SettingsStore& settings)
{
    // The volume is narrowed to float before it is printed, so the expected text is that of the
    // float nearest to the setting, not of the full double.
    return {QStringLiteral("Sound.setEnabled(%1)").arg(flag(settings.soundEnabled())),
            QStringLiteral("Sound.setSoundEffect(%1)").arg(settings.soundEffect()),
            QStringLiteral("Sound.setOutputVolume(%1)").arg(double(float(settings.soundEffectsVolume()))),
            QStringLiteral("Sound.setScopeEnabled(%1,%2)").arg(int(SoundScope::recording)).arg(flag(settings.soundRecordingEnabled()))};
}

// The start-up order is pinned by one comparison of the whole journal, from the session restore to
// the last permission prompt. A service that is added, dropped or moved in the launch needs the
// same change here.
TEST(AppDelegateStartUp, BringsEveryServiceUpInOneOrderAndThenRunsTheDeferredWork)
{
    AppDelegateHarness h;
    // Completed onboarding together with a free notch leads to the intro, and that decides several
    // entries below: the hidden overlay, the onHide callback and the later prompts.
    h.settings.hasCompletedOnboarding = true;
    h.make().applicationDidFinishLaunching();

    // Some calls occur more than once, for example the two overlay visibility settings after the
    // overlay is made and again near the end, so the position of an entry matters and not just its
    // presence. Overlay states are written as the number of the enum value, in the form the fake
    // records.
    QStringList expected = {
        QStringLiteral("Auth.beginSavedSessionRestoreIfNeeded"),
        QStringLiteral("Diagnostics.bump(applicationDidFinishLaunching)"),
        QStringLiteral("Diagnostics.startSnapshotTimerIfNeeded"),
        QStringLiteral("Diagnostics.emitSnapshotNow(launch)"),
        QStringLiteral("MenuBar.setupMenuBar"),
        QStringLiteral("Timers.startWorkTimerPulseTimer"),
        QStringLiteral("Health.start"),
        QStringLiteral("Health.updateRuntimeHealthFile(launchBootstrap)"),
        QStringLiteral("AgentRuntime.stop"),
        // The intro is expected: the overlay starts hidden, without its AI presentation.
        QStringLiteral("Overlays.makeOverlay(true,true)"),
        QStringLiteral("Overlay.setDetachedProcessingPillEnabled(false)"),
        QStringLiteral("Overlay.setAIPresentationHidden(true)"),
        QStringLiteral("Overlay.setState(%1)").arg(int(OverlaySurface::State::mini)),
        // The warm-up looks for a hint to show; its preparation runs once the start-up has.
        QStringLiteral("Diagnostics.bump(presentStartupWarmupHintIfNeeded)"),
        QStringLiteral("Speech.startMicrophoneNameMonitoringIfNeeded"),
        QStringLiteral("Updates.observeState"),
        QStringLiteral("MenuBar.refreshUpdateMenuItems"),
        QStringLiteral("Hotkeys.setDelegate"),
        QStringLiteral("Hotkeys.setCanOverrideProcessingBlock"),
        QStringLiteral("Hotkeys.setOnProcessingLockedAttempt"),
        QStringLiteral("Hotkeys.start"),
        QStringLiteral("Hotkeys.updateHotkeyHealthUI(initialStart)"),
        QStringLiteral("Audio.setDelegate"),
        QStringLiteral("Audio.prewarm"),
        QStringLiteral("Reminders.startNoteReminderManager"),
        QStringLiteral("Reminders.startReminderNotificationScheduler"),
        QStringLiteral("Timers.refreshWorkTimerUI"),
        QStringLiteral("Speech.setTranscriptionDelegate"),
        QStringLiteral("Speech.setWakeWordDelegate"),
        QStringLiteral("Speech.updateWakeWordListeningState(launch)"),
    };
    expected << soundConfiguration(h.settings);
    // From here the list goes from the rest of the launch into work that runs after it. Entries
    // follow the order in which they run, so the timed ones come last, sorted by their delay.
    expected << QStringList{
        QStringLiteral("Automation.logBetaParityRuntimeContext(launch)"),
        QStringLiteral("Cycle.setupEscKeyMonitor"),
        QStringLiteral("Cycle.setupTextEditingKeyMonitor"),
        QStringLiteral("Timers.presentCountdownCompletionAlert(true)"),
        QStringLiteral("Health.updateRuntimeHealthFile(launchComplete)"),
        QStringLiteral("Overlay.setDetachedProcessingPillEnabled(false)"),
        QStringLiteral("Overlay.setAIPresentationHidden(true)"),
        QStringLiteral("Notch.setLaunchIntroOnHide"),
        QStringLiteral("Automation.scheduleQAAutomationAutorunIfNeeded"),
        // The warm-up's preparation, with nothing preparing: no hint, the pill at rest.
        QStringLiteral("Speech.startStartupWarmupIfNeeded"),
        QStringLiteral("Diagnostics.bump(presentStartupWarmupHintIfNeeded)"),
        QStringLiteral("Health.updateRuntimeHealthFile(startupWarmupQueued)"),
        QStringLiteral("Overlay.setState(%1)").arg(int(OverlaySurface::State::mini)),
        // Deferred: the intro at 0.9 s, the prewarms at 1.2 s and 2.5 s, the launch prompts at
        // 4.8 s (no warning while the intro owns the visuals).
        QStringLiteral("Notch.showLaunchIntroIfNeeded"),
        QStringLiteral("Windows.prewarmSummaryWorkspace"),
        QStringLiteral("Windows.prewarmSettingsWindowIfIdle"),
        QStringLiteral("Permissions.checkFnSystemActionIfNeeded(false)"),
        QStringLiteral("Permissions.requestAccessibilityPermissionsIfNeeded(true,launchDeferred)"),
    };
    // Stops 100 ms short of the prompts at 4.8 s, so a prompt that came too early is caught here
    // and not hidden by the full comparison.
    h.advance(4700ms);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Permissions.")).isEmpty()) << "the prompts wait 4.8 s with the intro";
    // The total is now 4.9 s, just past the last deferred step, and the journal is complete.
    h.advance(200ms);
    EXPECT_EQ(h.journal.calls, expected);
    // The journal shows that a delegate was set but not which one, so the pointers are checked
    // separately.
    EXPECT_EQ(h.hotkeys.delegate, h.delegate.get());
    EXPECT_EQ(h.audio.delegate, h.delegate.get());
}

// Changes the disk refused when Ploxen last quit come back from their rescue files when their
// domain opens: the settings' own before the delegate exists, an account's at sign-in. Each is
// told on the pill.
TEST(AppDelegateStartUp, SaysHowManyChangesCameBackFromTheLastRunsRescueFiles)
{
    AppDelegateHarness h;
    // Reported before the delegate exists, so there is no pill yet to show it. The report has to
    // be kept until the start-up has made the overlay.
    h.settingsHarness.domain.reportRestoredValues({QString(), {QStringLiteral("soundEnabled")}});
    h.make().applicationDidFinishLaunching();
    // This one arrives while the application runs. Its two keys give "2 changes", while the single
    // key above gives "1 change".
    h.settingsHarness.domain.reportRestoredValues({QStringLiteral("com.tuskel.account.v1.3f2a"), {QStringLiteral("notes"), QStringLiteral("reminders")}});
    h.settle();
    // Each report gets its own toast, in order of arrival; the counts 1 and 2 are not added up to
    // 3.
    EXPECT_EQ(h.journal.matching(QStringLiteral("Overlay.showToast(")),
              (QStringList{QStringLiteral("Overlay.showToast(Restored 1 change that could not be saved when Ploxen last quit.,6)"),
                           QStringLiteral("Overlay.showToast(Restored 2 changes that could not be saved when Ploxen last quit.,6)")}));
}

// Both early exits must come before any service is touched, which is why the journal has to be
// empty and not merely shorter.
TEST(AppDelegateStartUp, StopsAtOnceUnderATestHostOrAsADuplicate)
{
    {
        // The capture is created before the harness, so it is already listening when the launch
        // writes its two messages.
        LogCapture logs;
        AppDelegateHarness h;
        h.options.isTestHost = true;
        h.make().applicationDidFinishLaunching();
        // Ten seconds go well beyond the last deferred step of a normal launch at 4.8 s. An empty
        // journal therefore also shows that nothing was scheduled before the exit.
        h.advance(10s);
        EXPECT_TRUE(h.journal.calls.isEmpty()) << h.journal.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(logs.count({QStringLiteral("applicationDidFinishLaunching called")}), 1);
        EXPECT_EQ(logs.count({QStringLiteral("Unit test environment detected - skipping app launch bootstrap")}), 1);
        EXPECT_EQ(h.delegate->overlayWindow(), nullptr);
    }
    {
        AppDelegateHarness h;
        int checks = 0;
        // The increment makes the answer true from the first call on and counts the calls, so the
        // check below can require that the question was asked exactly once.
        h.options.shouldTerminateAsDuplicateInstance = [&checks] { return ++checks > 0; };
        h.make().applicationDidFinishLaunching();
        h.advance(10s);
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(h.journal.calls.isEmpty());
    }
}

// Three environment variables act together: the master switch enables the other two, autorun keeps
// the trigger key out, and skip removes the audio prewarm.
TEST(AppDelegateStartUp, AnAutomationRunNeverStartsTheTriggerKeyAndSkipsThePrewarmOnlyWhenAsked)
{
    struct Case {
        const char* name;
        QMap<QString, QString> environment;
        bool hotkeysStarted;
        bool audioPrewarmed;
    };
    const QString master = QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION");
    const QString autorun = QStringLiteral("TUSKEL_QA_AUTORUN_RECORDING");
    const QString skip = QStringLiteral("TUSKEL_QA_SKIP_AUDIO_PREWARM");
    // The last case shows that the comparison is with the text "1": a master switch of "true"
    // counts as off, so autorun and skip are ignored and the launch is a plain one.
    const std::vector<Case> cases = {
        {"plain launch", {}, true, true},
        {"autorun", {{master, QStringLiteral("1")}, {autorun, QStringLiteral("1")}}, false, true},
        {"autorun skipping the prewarm", {{master, QStringLiteral("1")}, {autorun, QStringLiteral("1")}, {skip, QStringLiteral("1")}}, false, false},
        {"skip without the master switch", {{skip, QStringLiteral("1")}}, true, true},
        {"master switch not exactly 1", {{master, QStringLiteral("true")}, {autorun, QStringLiteral("1")}, {skip, QStringLiteral("1")}}, true, true},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        for (auto it = c.environment.begin(); it != c.environment.end(); ++it)
            h.options.environment.insert(it.key(), it.value());
        h.make().applicationDidFinishLaunching();
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Hotkeys.start")), c.hotkeysStarted) << c.name;
        // An autorun leaves out the whole hookup of the trigger key, not just its start, so the
        // delegate must not be set either.
        EXPECT_EQ(h.journal.matching(QStringLiteral("Hotkeys.setDelegate")).size(), c.hotkeysStarted ? 1 : 0) << c.name;
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Audio.prewarm")), c.audioPrewarmed) << c.name;
        // The audio delegate is set in every case, since a run without the prewarm still needs the
        // recorder to report back.
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Audio.setDelegate"))) << c.name;
    }
}

// The trigger key counts as healthy only if it is running and its state is ready. Either one
// failing starts the retry timer.
TEST(AppDelegateStartUp, AnUnhealthyTriggerKeyStartsTheRetryTimer)
{
    struct Case {
        const char* name;
        bool running;
        HotkeyInputState state;
        QStringList expected;
    };
    // In the last case the state reads ready although nothing runs. It shows that the state alone
    // is not enough, and the reason passed to the health display changes to unknown.
    const std::vector<Case> cases = {
        {"healthy", true, HotkeyInputState::readyEventTap, {QStringLiteral("Hotkeys.updateHotkeyHealthUI(initialStart)")}},
        {"running without the listener", true, HotkeyInputState::fallbackLocalOnly,
         {QStringLiteral("Hotkeys.updateHotkeyHealthUI(initialStart)"), QStringLiteral("Hotkeys.startAccessibilityRetryTimer")}},
        {"not started", false, HotkeyInputState::readyEventTap,
         {QStringLiteral("Hotkeys.updateHotkeyHealthUI(unknown)"), QStringLiteral("Hotkeys.startAccessibilityRetryTimer")}},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        h.hotkeys.startsRunning = c.running;
        h.hotkeys.state = c.state;
        h.make().applicationDidFinishLaunching();
        // The two searches are joined one after the other, so display updates come before timer
        // starts in this list whatever their real order was. The test fixes which calls happen,
        // not how they interleave.
        QStringList health = h.journal.matching(QStringLiteral("Hotkeys.updateHotkeyHealthUI"));
        health << h.journal.matching(QStringLiteral("Hotkeys.startAccessibilityRetryTimer"));
        EXPECT_EQ(health, c.expected) << c.name;
    }
}

// With onboarding still open, the launch leaves the visuals and the permission prompts alone and
// brings up the settings window instead.
TEST(AppDelegateStartUp, BeforeOnboardingThereIsNoIntroNoPromptDeferralAndTheSettingsRevealIsScheduled)
{
    AppDelegateHarness h;
    h.settings.hasCompletedOnboarding = false;
    AppDelegate& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    // Both arguments are false here, against true and true in the launch with an intro, so the
    // overlay is visible from the start.
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlays.makeOverlay(false,false)")));
    EXPECT_FALSE(delegate.state().launchIntroOwnsStartupVisuals);
    // The distant past is a deadline that has already expired, which means that no prompt is being
    // held back.
    EXPECT_EQ(delegate.state().startupPromptDeferralUntil, kDistantPast);
    // The wait covers every deferred step of a normal launch, so the missing notch and permission
    // calls are truly absent and not just late.
    h.advance(10s);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Windows.scheduleStartupSettingsRevealIfAppropriate")).size(), 1);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Notch.")).isEmpty());
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Permissions.")).isEmpty()) << "onboarding owns the prompts";
}

TEST(AppDelegateStartUp, ABusyNotchHandsTheStartUpVisualsBackToTheOverlay)
{
    AppDelegateHarness h;
    h.settings.hasCompletedOnboarding = true;
    // A notch that is not hidden is already in use, so the intro cannot have it.
    h.notch.hidden = false;
    h.permissions.fnWarning = QStringLiteral("Set fn to Do Nothing");
    AppDelegate& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(delegate.state().launchIntroOwnsStartupVisuals);
    EXPECT_FALSE(delegate.state().didShowStartupNotchIntro);
    // The argument is true here and false in the launch with an intro. With no intro owning the
    // visuals, the warning may be shown, and the text set above reaches the overlay straight away.
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Permissions.checkFnSystemActionIfNeeded(true)")));
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Overlay.showPermissionHint(%1,Set fn to Do Nothing)")
                                             .arg(int(OverlaySurface::PermissionIssueKind::fnSystemActionConflict))));
    // The intro would have been due at 0.9 s. Waiting past that shows that it was given up and not
    // just postponed.
    h.advance(10s);
    EXPECT_FALSE(h.journal.calls.contains(QStringLiteral("Notch.showLaunchIntroIfNeeded")));
}

// A press has to do two things: take away an intro that may be showing and cancel one that is
// still waiting for its delay.
TEST(AppDelegateStartUp, APressDuringTheIntroRemovesItAndTheIntroNeverStartsAfterwards)
{
    LogCapture logs;
    AppDelegateHarness h;
    h.settings.hasCompletedOnboarding = true;
    AppDelegate& delegate = h.launched();
    delegate.hotkeyPressed();
    // The message names what was suppressed: intro=1 says the intro still owned the visuals at the
    // press, warmup=0 that no warm-up status was showing.
    EXPECT_EQ(logs.count({QStringLiteral("Suppressed startup visuals for user interaction reason=hotkey_pressed intro=1 warmup=0")}), 1);
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.hideLaunchIntroIfVisible(true)")));
    EXPECT_FALSE(delegate.state().launchIntroOwnsStartupVisuals);
    // Two seconds pass the 0.9 s at which the intro would start, so a timer that still fired would
    // show up in the journal.
    h.advance(2s);
    EXPECT_FALSE(h.journal.calls.contains(QStringLiteral("Notch.showLaunchIntroIfNeeded")));
    // Nothing left to suppress: a second press logs nothing.
    delegate.hotkeyPressed();
    EXPECT_EQ(logs.count({QStringLiteral("Suppressed startup visuals")}), 1);
}

// When the intro leaves, something must take over the pill: the loading text if the local model is
// still preparing, otherwise the resting pill.
TEST(AppDelegateStartUp, TheIntroHidingShowsTheLoadingPillOnlyWhileSomethingWarmsUp)
{
    for (const bool preparing : {false, true}) {
        AppDelegateHarness h;
        h.settings.hasCompletedOnboarding = true;
        AppDelegate& delegate = h.launched();
        // The status flag is on in both rounds, so the flag alone does not bring up the loading
        // pill; whether the model is preparing decides.
        delegate.mutableStateForTesting().startupWarmupStatusActive = true;
        h.localLLM.preparing = preparing;
        // The callback is installed during the launch. Calling it below stands in for the intro
        // ending, without running its animation.
        ASSERT_TRUE(h.notch.onHide);
        h.notch.onHide();
        EXPECT_FALSE(delegate.state().launchIntroOwnsStartupVisuals);
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Windows.scheduleStartupSettingsRevealIfAppropriate")));
        // Exactly one of these two calls is expected in each round, since a reset after the
        // loading pill would wipe it out.
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Overlay.showProcessingPill(Ploxen Loading)")), preparing);
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Overlay.resetToMini(false)")), !preparing);
    }
}

// The intro that goes while the first press records, or while that recording is transcribed,
// leaves the pill showing it; gone at rest, it puts the resting pill back.
TEST(AppDelegateStartUp, TheIntroHidingDuringTheFirstRecordingLeavesThePillShowingIt)
{
    enum class Now { rest, recording, transcribing };
    for (const Now now : {Now::rest, Now::recording, Now::transcribing}) {
        AppDelegateHarness h;
        h.settings.hasCompletedOnboarding = true;
        AppDelegate& delegate = h.launched();
        // The two busy states are found in different places: a recording in the delegate's own
        // state, a transcription in the processing flag of the trigger key service. The reset has
        // to respect both.
        delegate.mutableStateForTesting().isRecording = now == Now::recording;
        h.hotkeys.processing = now == Now::transcribing;
        ASSERT_TRUE(h.notch.onHide);
        h.journal.calls.clear();
        h.notch.onHide();
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Overlay.resetToMini(false)")), now == Now::rest) << int(now);
    }
}

// Subscribing to a setting must not replay its current value, and setting the same value again
// must not count as a change.
TEST(AppDelegateStartUp, SettingSubscriptionsReactToChangesOnlyNotToTheLaunchValues)
{
    AppDelegateHarness h;
    h.settings.enablePillComponentPreview = true;
    h.settings.selectedProvider = STTProviderType::groqCloud;
    h.settings.temporaryCloudTranscriptionFallback = false;
    AppDelegate& delegate = h.launched();
    h.settle();
    // The settings above were given values before the launch, so any reaction to them as initial
    // values would appear here.
    EXPECT_TRUE(h.journal.calls.isEmpty()) << h.journal.calls.join(QLatin1Char('\n')).toStdString();

    h.settings.enablePillComponentPreview = true;  // unchanged: nothing
    h.settings.enablePillComponentPreview = false;
    // Of the three assignments, the first repeats the value, the second turns the preview off and
    // the third turns it on. Only the second hides the preview, hence one call.
    h.settings.enablePillComponentPreview = true;  // turning it on does nothing here
    h.settle();
    EXPECT_EQ(h.journal.matching(QStringLiteral("MenuBar.hidePillComponentPreview")).size(), 1);

    h.settings.selectedProvider = STTProviderType::groqCloud;  // a repeat: nothing
    h.settle();
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Speech.")).isEmpty());
    // Turning the fallback on makes local transcription needed, which is the first preparation.
    // The settle after each change keeps the steps apart, so they are not seen as one combined
    // change.
    h.settings.temporaryCloudTranscriptionFallback = true;
    h.settle();
    h.settings.temporaryCloudTranscriptionFallback = false;  // cloud without fallback: nothing
    h.settle();
    // Moving to the local provider is the second preparation. Turning the fallback off in between
    // added none, so the total is 2.
    h.settings.selectedProvider = STTProviderType::sonvaleParakeet;
    h.settle();
    EXPECT_EQ(h.journal.matching(QStringLiteral("Speech.startBackgroundLocalTranscriptionPreparationIfNeeded(transcription_route_change)")).size(), 2);
    // A preparation started by a route change records its time as well, not just one started by an
    // activation.
    EXPECT_TRUE(delegate.state().lastDidBecomeActiveWarmupAt.has_value());

    // The update state: every value retitles the menu.
    h.journal.clear();
    h.updates.onState();
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("MenuBar.refreshUpdateMenuItems")});
    // The settings, the update service and the journal belong to the harness and outlive the
    // delegate, so whatever they still hold after this reset could call into a destroyed object.
    h.delegate.reset();
    EXPECT_FALSE(h.updates.onState) << "the subscription ends with the delegate";
    h.settings.enablePillComponentPreview = false;
    h.settle();
    EXPECT_TRUE(h.journal.matching(QStringLiteral("MenuBar.hidePillComponentPreview")).isEmpty());
}

// A click on the pill has one meaning for each state. A retry needs both a recoverable result and
// its audio; without the audio the click falls through to the idle meaning and opens the window.
TEST(AppDelegateStartUp, OverlayClicksRetryLockStopOrOpenTheWindow)
{
    struct Case {
        const char* name;
        bool recoverable;
        bool hasAudio;
        bool recording;
        bool locked;
        bool keyDown;
        QStringList expected;
    };
    // The second recording case is the longest: with the key released, the click turns the
    // recording into a locked one, and the key service, the overlay, the menu title and the timer
    // display are told in that order.
    const std::vector<Case> cases = {
        {"recoverable with cached audio", true, true, false, false, false, {QStringLiteral("Cycle.retryTranscription")}},
        {"recoverable without audio, idle", true, false, false, false, false, {QStringLiteral("Windows.openSettings(standard)")}},
        {"recording while the key is held", false, false, true, false, true, {}},
        {"recording, key released",
         false,
         false,
         true,
         false,
         false,
         {QStringLiteral("Hotkeys.enterLockedMode"), QStringLiteral("Overlay.setLockedMode(true)"),
          QStringLiteral("MenuBar.setRecordingMenuItemTitle(Stop Recording)"), QStringLiteral("Timers.refreshWorkTimerUI")}},
        {"locked recording", false, false, true, true, false, {QStringLiteral("Hotkeys.stopLockedRecording")}},
        {"idle", false, false, false, false, false, {QStringLiteral("Windows.openSettings(standard)")}},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        h.overlay().recoverable = c.recoverable;
        AppDelegateState& state = delegate.mutableStateForTesting();
        if (c.hasAudio)
            state.currentAudioFileId = QUuid::createUuid();
        state.isRecording = c.recording;
        state.isLockedRecording = c.locked;
        h.hotkeys.keyDown = c.keyDown;
        int stateChanges = 0;
        auto token = h.settingsHarness.notifications.addObserver(QString(AppNotifications::recordingStateChanged), nullptr,
                                                                 [&stateChanges](const Notification& n) {
                                                                     // Counts only notifications that carry isLocked as
                                                                     // true, so a state change announced without the lock
                                                                     // would leave the count at 0.
                                                                     stateChanges += n.userInfo.value(QStringLiteral("isLocked")).toBool() ? 1 : 0;
                                                                 });
        h.overlay().onClicked();
        EXPECT_EQ(h.journal.calls, c.expected) << c.name;
        // True in one case alone: recording, not yet locked and with the key released. An already
        // locked recording is stopped by the click, and a held key makes the click do nothing.
        const bool locksNow = c.recording && !c.locked && !c.keyDown;
        EXPECT_EQ(stateChanges, locksNow ? 1 : 0) << c.name;
        // The flag also stays true in the locked case, because the fake key service records the
        // stop without ending the recording.
        EXPECT_EQ(delegate.state().isLockedRecording, c.locked || locksNow) << c.name;
        if (locksNow) {
            // The recorder is told that the key is held although it is up, because a locked
            // recording has to go on as if it were.
            EXPECT_EQ(h.audio.hotkeyHeld, std::optional<bool>(true)) << c.name;
        }
    }
    // The other overlay callbacks need no prepared state, so they share one fresh harness and are
    // checked as a single sequence.
    AppDelegateHarness h;
    h.launched();
    h.overlay().onCancel();
    h.overlay().onStop();
    h.overlay().onFocus(true);
    h.overlay().onFocus(false);
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Cycle.cancelRecording"), QStringLiteral("Cycle.stopRecording"),
                                            QStringLiteral("Cycle.syncPassiveInputFocusState(accessibilityInputFocused)"),
                                            QStringLiteral("Cycle.syncPassiveInputFocusState(accessibilityInputBlurred)")}));
}

// While a result is being processed, a new press is normally blocked. The callback lifts that
// block only if nothing is really under way any more, so that a stuck state cannot lock the user
// out.
TEST(AppDelegateStartUp, APressMayOverrideTheProcessingBlockOnlyWhenProcessingIsDoneOrStalled)
{
    struct Case {
        const char* name;
        std::function<void(AppDelegateState&, AppDelegateHarness&)> arrange;
        bool expected;
    };
    // Two pairs mark the limits. A finished cycle allows the press, but not while an AI command is
    // still presenting, even with the same finished state. Progress 10 s ago still blocks and
    // progress 21 s ago does not, while a missing progress time counts as stalled.
    const std::vector<Case> cases = {
        {"processing without a progress mark", [](AppDelegateState&, AppDelegateHarness&) {}, true},
        {"recording", [](AppDelegateState& s, AppDelegateHarness&) { s.isRecording = true; }, false},
        {"transcription running", [](AppDelegateState&, AppDelegateHarness& h) { h.speech.transcribing = true; }, false},
        {"AI command presenting",
         [](AppDelegateState& s, AppDelegateHarness&) {
             s.aiInteractionToken = QUuid::createUuid();
             s.aiCommandPresentationState = AICommandPresentationState::presenting;
             s.overlayCompletionState = OverlayCompletionState::finished;
         },
         false},
        {"cycle finished", [](AppDelegateState& s, AppDelegateHarness&) { s.overlayCompletionState = OverlayCompletionState::finished; }, true},
        {"progress 10 s ago", [](AppDelegateState& s, AppDelegateHarness& h) { s.processingLastProgressAt = h.settingsHarness.time.clock().now() - 10s; }, false},
        {"progress 21 s ago", [](AppDelegateState& s, AppDelegateHarness& h) { s.processingLastProgressAt = h.settingsHarness.time.clock().now() - 21s; }, true},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        // The state is arranged after the launch, because the callback must read it at the moment
        // of the press and not when it was installed.
        c.arrange(delegate.mutableStateForTesting(), h);
        ASSERT_TRUE(h.hotkeys.canOverride);
        EXPECT_EQ(h.hotkeys.canOverride(), c.expected) << c.name;
    }
}

// One health tick first makes sure the key listener is alive, then runs the three guards and
// writes the health file last, so the file describes the state the guards left behind.
TEST(AppDelegateStartUp, HealthTicksKeepTheListenerAliveAndRunTheGuardsInOrder)
{
    AppDelegateHarness h;
    h.launched();
    ASSERT_TRUE(h.health.periodic);
    h.health.periodic();
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Hotkeys.ensureEventTapAlive"),
                                            QStringLiteral("Health.runPlainFnDispatchWatchdogIfNeeded"),
                                            QStringLiteral("Health.runRecordingReleaseRecoveryGuardIfNeeded"),
                                            QStringLiteral("Health.runAIUIRecoveryGuardIfNeeded"),
                                            QStringLiteral("Health.updateRuntimeHealthFile(periodic)")}));
    // Once the delegate is gone only the listener is kept alive.
    auto tick = h.health.periodic;
    // The callback was copied first, so the tick can still be run after the delegate is destroyed.
    // It must notice that the delegate is gone and skip the guards, which need it.
    h.delegate.reset();
    h.journal.clear();
    tick();
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Hotkeys.ensureEventTapAlive")});

    AppDelegateHarness blocked;
    blocked.launched();
    // A press that is refused during processing ends up as a hint to the user. The check comes
    // after a settle, so the hint need not appear within the callback itself.
    blocked.hotkeys.onLockedAttempt();
    blocked.settle();
    EXPECT_EQ(blocked.journal.calls, QStringList{QStringLiteral("Cycle.showStillProcessingHintIfNeeded(hotkey_blocked)")});
}

TEST(AppDelegateStartUp, ObserversReachTheirHandlersAndTheAccountObserverListensToTheScopeOnly)
{
    AppDelegateHarness h;
    h.launched();
    NotificationCenter& center = h.settingsHarness.notifications;
    // The sender is null here, while the account observer accepts the notification from the scope
    // object alone. The transition on the next line is the one that must get through.
    center.post(AccountDataScope::tuskelAccountDataDidChange, nullptr);  // not from the scope
    h.settingsHarness.scope.transition(QUuid::createUuid());
    // Each pair joins a notification to the one service call it must cause. An observer added to
    // the delegate can be covered by adding a pair here.
    const std::vector<std::pair<QString, QString>> routes = {
        {QString(AppNotifications::toggleRecording), QStringLiteral("Cycle.handleToggleRecording")},
        {QString(AppNotifications::stopLockedRecording), QStringLiteral("Cycle.handleStopLockedRecording")},
        {QString(AppNotifications::cancelRecording), QStringLiteral("Cycle.handleCancelRecording")},
        {AppDelegate::showPillComponentPreview, QStringLiteral("MenuBar.handleShowPillComponentPreview")},
        {AppDelegate::transcriptionRetryRequested, QStringLiteral("MenuBar.handleTranscriptionRetryRequested")},
        {AppDelegate::transientProcessingInfoRequested, QStringLiteral("MenuBar.handleTransientProcessingInfoRequested")},
        {QString(AppNotifications::tuskelOnboardingPromptOwnerActivated), QStringLiteral("Permissions.handleOnboardingPromptOwnerActivated")},
        {QString(AppNotifications::tuskelOnboardingPromptOwnerDeactivated), QStringLiteral("Permissions.handleOnboardingPromptOwnerDeactivated")},
        {QString(AppNotifications::tuskelOnboardingDidComplete), QStringLiteral("MenuBar.handleOnboardingDidComplete")},
        {QString(AppNotifications::countdownTimerCompleted), QStringLiteral("Timers.presentCountdownCompletionAlert(true)")},
        {QString(AppNotifications::assistantChatInputFocusChanged), QStringLiteral("Cycle.handleAssistantChatInputFocusChanged")},
        {QString(AppNotifications::ploxenTextInputFocusChanged), QStringLiteral("Cycle.handlePloxenTextInputFocusChanged")},
    };
    // The list starts with a single account change. Had the post without a sender been accepted
    // too, this entry would occur twice and the comparison would fail.
    QStringList expected = {QStringLiteral("Cycle.handleAccountDataChanged")};
    for (const auto& [name, call] : routes) {
        center.post(name, nullptr);
        expected << call;
    }
    EXPECT_EQ(h.journal.calls, expected);
    h.delegate.reset();
    // Destroying the delegate must also remove its observers. The notification centre lives on in
    // the harness, and a later post would otherwise reach a destroyed object.
    EXPECT_EQ(center.observerCount(QString(AppNotifications::toggleRecording)), 0);
}

}  // namespace
