// The start-up sequence: every long-lived service comes up in one fixed order on the main thread,
// plus the deferral of launch prompts, the launch intro and the suppression of start-up visuals
// as soon as the user acts.

#include "app/AppDelegate.h"

#include "app/StartupWarmupCoordinator.h"

#include "dictation/completion/DictationProcessingPolicy.h"
#include "records/AppNotifications.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "records/SoundScope.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/Unbound.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "records/STTProviderType.h"
#include "account/AccountSessionService.h"
#include "agent/AgentRuntimeService.h"
#include "app/UpdateService.h"
#include "app/shell/MenuBarService.h"
#include "app/shell/PermissionPromptService.h"
#include "app/shell/WindowService.h"
#include "audio/DictationAudioService.h"
#include "diagnostics/AutomationHooksService.h"
#include "diagnostics/ProcessingWatchdogPolicy.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "llm/LocalLLMWarmupService.h"
#include "notes/ReminderService.h"
#include "notes/timers/TimerPresentationService.h"
#include "speech/SpeechService.h"
#include "ui/notch/NotchPresentationService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace ploxen {

namespace {

void appDelegateStartUpLog(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

// A start-up step whose service was never bound: a fault of the wiring, never said as set up.
void logStartUpServiceUnavailable(const QString& service)
{
    logUnbound(service);
}

// Long enough to read at launch.
constexpr double kRestoredValuesNoticeSeconds = 6.0;

// Exactly 1 takes the singular sentence; every other count goes through the plural, so 3 restored
// keys read "Restored 3 changes that could not be saved when Ploxen last quit."
QString restoredValuesNotice(qsizetype count)
{
    return count == 1 ? QStringLiteral("Restored 1 change that could not be saved when Ploxen last quit.")
                      : QStringLiteral("Restored %1 changes that could not be saved when Ploxen last quit.").arg(count);
}

}  // namespace

// The answer changes during launch: it turns false once scheduleLaunchNotchIntroIfNeeded sets
// didShowStartupNotchIntro. The launch asks it three times (for the overlay, for the prompt
// deferral and for the intro itself), and the first two must come before that flag is set, or they
// would plan for a launch without an intro.
bool AppDelegate::launchIntroExpected() const
{
    // The intro plays once per launch, only after onboarding and never under a test host.
    return settings_.hasCompletedOnboarding() && !state_.didShowStartupNotchIntro && !options_.isTestHost;
}

// Runs the whole bootstrap in one synchronous pass. Steps depend on earlier ones, chiefly on the
// overlay: later steps use it without a null check. Work handed to the scheduler runs after this
// method has returned, so it sees the state left by the complete sequence.
void AppDelegate::applicationDidFinishLaunching()
{
    appDelegateStartUpLog(QStringLiteral("🚀"), QStringLiteral("applicationDidFinishLaunching called"));
    // A test host leaves before any service is touched: no overlay is made, no observer is added
    // and no timer is started, so tests must not count on any of them.
    if (options_.isTestHost) {
        appDelegateStartUpLog(QStringLiteral("🧪"), QStringLiteral("Unit test environment detected - skipping app launch bootstrap"));
        return;
    }
    // The hook is optional, so it is tested for being set before it is called. When it answers
    // true the launch ends here, ahead of the session restore and the menu bar, and this instance
    // brings nothing up.
    if (options_.shouldTerminateAsDuplicateInstance && options_.shouldTerminateAsDuplicateInstance())
        return;

    services_.accountSession->beginSavedSessionRestoreIfNeeded();

    services_.diagnostics->bump(QStringLiteral("applicationDidFinishLaunching"), std::nullopt, std::nullopt);
    services_.diagnostics->startSnapshotTimerIfNeeded();
    services_.diagnostics->emitSnapshotNow(QStringLiteral("launch"));

    services_.menuBar->setupMenuBar();
    services_.timers->startWorkTimerPulseTimer();
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Menu bar setup complete"));

    // Two deferred prewarms. The settings-window prewarm holds the delegate; nothing here can
    // outlive it, since the scheduler's timers belong to the same main thread. Before them, once
    // the launch has run, the main window's QML starts loading in the background: asked for
    // sooner than the prewarm, the window is then made without waiting for it.
    WindowService* windows = services_.windows;
    // The three tasks capture the window service pointer and not the delegate, so that service has
    // to exist for as long as they can still fire.
    scheduler_.schedule(Duration::zero(), [windows] { windows->prepareSettingsWindow(); });
    scheduler_.schedule(summaryWorkspacePrewarmDelay, [windows] { windows->prewarmSummaryWorkspace(); });
    scheduler_.schedule(settingsWindowPrewarmDelay, [windows] { windows->prewarmSettingsWindowIfIdle(); });

    // Monitoring is registered before the rest comes up, so its periodic callback must cope with a
    // launch that is only partly done. The health file is written here as launchBootstrap and
    // again as launchComplete near the end of the sequence.
    startRuntimeHealthMonitoring();
    services_.health->updateRuntimeHealthFile(QStringLiteral("launchBootstrap"));
    services_.agentRuntime->stop();

    const bool introExpected = launchIntroExpected();
    // Set before the overlay, the warm-up and the prompts are started, because it tells later code
    // that the intro and not the overlay speaks first. It is cleared when the intro hides, when
    // the notch turns out to be busy, or when the user acts.
    state_.launchIntroOwnsStartupVisuals = introExpected;
    // Has to stay ahead of scheduleLaunchNotchIntroIfNeeded, which dereferences overlayWindow_
    // directly. It also precedes the restored-values handler, whose toast is dropped when there is
    // no overlay.
    createOverlayWindow(introExpected);
    tellOfRestoredValues();

    startupWarmup().startStartupWarmupIfNeeded();
    services_.speech->startMicrophoneNameMonitoringIfNeeded();
    subscribeToSettingsAndUpdates();
    scheduleDeferredLaunchPrompts();
    startHotkeyCapture();

    // The delegate is set whether or not the prewarm is skipped: a QA environment loses only the
    // early engine start, not the audio callbacks.
    services_.audio->setDelegate(this);
    if (QAAutomationAutorunPolicy::shouldSkipAudioPrewarm(options_.environment)) {
        appDelegateStartUpLog(QStringLiteral("🧪"), QStringLiteral("QA audio prewarm skipped | reason=explicit_qa_environment"));
    } else {
        services_.audio->prewarm();
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Audio engine prewarmed"));
    }

    services_.reminders->startNoteReminderManager();
    services_.reminders->startReminderNotificationScheduler();
    services_.timers->refreshWorkTimerUI();

    if (services_.speech->setTranscriptionDelegate(this))
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Transcription manager setup"));
    else
        logStartUpServiceUnavailable(QStringLiteral("Transcription manager"));
    services_.speech->setWakeWordDelegate(this);
    services_.speech->updateWakeWordListeningState(QStringLiteral("launch"));

    // The debug-panel shortcut watches the key events of the application's own windows.
    if (!debugKeyMonitorInstalled_ && QCoreApplication::instance()) {
        // A filter on the application object sees events for every object in the main thread, so
        // the event filter runs very often and should reject unrelated events early. The flag
        // keeps a second pass from installing it again, and stays false while there is no
        // application object.
        QCoreApplication::instance()->installEventFilter(this);
        debugKeyMonitorInstalled_ = true;
    }
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Debug panel shortcut registered (Ctrl+Shift+D)"));

    // The stored sound settings are pushed into the service once here. The volume is held as a
    // double and narrowed to the float the service takes.
    services_.sound->setEnabled(settings_.soundEnabled());
    services_.sound->setSoundEffect(settings_.soundEffect());
    services_.sound->setOutputVolume(static_cast<float>(settings_.soundEffectsVolume()));
    services_.sound->setScopeEnabled(SoundScope::recording, settings_.soundRecordingEnabled());

    // The memory manager exists from here on (it is handed in built).
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Memory manager initialized"));
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Sound manager initialized"));

    services_.automation->logBetaParityRuntimeContext(QStringLiteral("launch"));

    if (services_.recordingCycle->setupEscKeyMonitor())
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("ESC key monitor setup"));
    else
        logStartUpServiceUnavailable(QStringLiteral("ESC key monitor"));
    if (services_.recordingCycle->setupTextEditingKeyMonitor())
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Text editing key monitor setup"));
    else
        logStartUpServiceUnavailable(QStringLiteral("Text editing key monitor"));

    // Observers hear only what is posted from here on; a notification posted by an earlier step of
    // this sequence does not reach these handlers. A step that must be heard through them belongs
    // below this call.
    addNotificationObservers();

    // A finished countdown left unanswered by the last run rings again: it still waits for its answer.
    services_.timers->presentCountdownCompletionAlert(true);
    services_.health->updateRuntimeHealthFile(QStringLiteral("launchComplete"));
    scheduleLaunchNotchIntroIfNeeded();

    // Without completed onboarding there is no intro, so handleLaunchIntroHidden, the other place
    // that asks for the settings reveal, will not run. The reveal is therefore asked for here, on
    // a later turn of the main loop.
    if (!settings_.hasCompletedOnboarding()) {
        QPointer<AppDelegate> self(this);
        scheduler_.schedule(Duration::zero(), [self] {
            if (self)
                self->services_.windows->scheduleStartupSettingsRevealIfAppropriate();
        });
    }

    services_.automation->scheduleQAAutomationAutorunIfNeeded();
    appDelegateStartUpLog(QStringLiteral("🎉"), QStringLiteral("Started successfully!"));
}

// Registers the periodic health callback. Each tick first revives the key event tap, then runs the
// three recovery guards, and writes the health file last so that it describes the state after the
// guards have acted.
void AppDelegate::startRuntimeHealthMonitoring()
{
    QPointer<AppDelegate> self(this);
    HotkeyService* hotkeys = services_.hotkeys;
    services_.health->start([self, hotkeys] {
        // Comes before the delegate check and uses the captured pointer, so the tap is looked
        // after even when the delegate is gone. The hotkey service must therefore outlive the
        // monitoring.
        hotkeys->ensureEventTapAlive();
        if (!self)
            return;
        self->services_.health->runPlainFnDispatchWatchdogIfNeeded();
        self->services_.health->runRecordingReleaseRecoveryGuardIfNeeded();
        self->services_.health->runAIUIRecoveryGuardIfNeeded();
        self->services_.health->updateRuntimeHealthFile(QStringLiteral("periodic"));
    });
}

// Builds the overlay and wires its callbacks. It can be called again: a previous overlay is closed
// and released first, so two never stand side by side. Each callback holds a QPointer, so an event
// arriving after the delegate is destroyed does nothing.
void AppDelegate::createOverlayWindow(bool introExpected)
{
    if (overlayWindow_) {
        overlayWindow_->close();
        overlayWindow_.reset();
    }
    // The result is used at once, so makeOverlay must return an object even where no overlay can
    // be shown. Such an object reports itself through isAvailable, which here only decides the log
    // line.
    overlayWindow_ = services_.overlays->makeOverlay(introExpected, introExpected);
    QPointer<AppDelegate> self(this);
    overlayWindow_->setOnPassiveInputFocusChanged([self](bool focused) {
        if (self)
            self->services_.recordingCycle->syncPassiveInputFocusState(
                focused ? QStringLiteral("accessibilityInputFocused") : QStringLiteral("accessibilityInputBlurred"));
    });
    // While an intro is expected the overlay starts muted, before its first state is set, so that
    // it does not show up ahead of the intro. The AI presentation is unhidden later by
    // handleLaunchIntroHidden, by the busy-notch path or by the suppression for user interaction.
    if (introExpected) {
        overlayWindow_->setDetachedProcessingPillEnabled(false);
        overlayWindow_->setAIPresentationHidden(true);
    }
    overlayWindow_->setState(OverlaySurface::State::mini);
    overlayWindow_->setOnClicked([self] {
        if (self)
            self->overlayClicked();
    });
    overlayWindow_->setOnCancelRecording([self] {
        if (!self)
            return;
        appDelegateStartUpLog(QStringLiteral("❌"), QStringLiteral("Cancel button clicked - cancelling recording"));
        self->services_.recordingCycle->cancelRecording();
    });
    overlayWindow_->setOnStopRecording([self] {
        if (!self)
            return;
        appDelegateStartUpLog(QStringLiteral("⏹️"), QStringLiteral("Stop button clicked - finishing recording"));
        self->services_.recordingCycle->stopRecording();
    });
    if (overlayWindow_->isAvailable())
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Overlay window initialized"));
    else
        logStartUpServiceUnavailable(QStringLiteral("Overlay window"));
}

// Registers a handler that turns restored settings into a toast on the overlay.
void AppDelegate::tellOfRestoredValues()
{
    // Domains are opened on any thread, and the settings' own before this delegate exists: their
    // restorations wait for the handler and come here then.
    QPointer<AppDelegate> self(this);
    // The handler may run on any thread, so it only builds the text there. Both the delegate and
    // the overlay are looked at inside the posted task: they live on the main thread, and a
    // QPointer tested elsewhere could go null between the test and the use.
    accountScope_.defaultsDomain().setRestoredValuesHandler([self](const DefaultsDomain::RestoredValues& restored) {
        const QString notice = restoredValuesNotice(restored.keys.size());
        postToMainThread([self, notice] {
            if (self && self->overlayWindow_)
                self->overlayWindow_->showToast(notice, kRestoredValuesNoticeSeconds);
        });
    });
}

// A click means the first case that fits: retry a recoverable dictation, lock a running recording,
// stop a locked one, or open the settings. The order matters, since the retry is offered before
// the recording state is even looked at.
void AppDelegate::overlayClicked()
{
    // Both parts are needed. A recoverable look without a cached audio id has nothing to retry,
    // and the click falls through to the cases below.
    if (overlayWindow_->isShowingRecoverableState() && state_.currentAudioFileId) {
        appDelegateStartUpLog(QStringLiteral("🛟"), QStringLiteral("Recoverable overlay clicked - retrying cached dictation"));
        services_.recordingCycle->retryTranscription(*state_.currentAudioFileId);
        return;
    }
    if (state_.isRecording && !state_.isLockedRecording) {
        // With the key still down the recording belongs to that press, so the click is refused and
        // the recording stays unlocked. The user can click again after letting go.
        if (services_.hotkeys->isHotkeyDown()) {
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Overlay click ignored - hotkey currently held down"));
            return;
        }
        appDelegateStartUpLog(QStringLiteral("🔒"), QStringLiteral("Overlay clicked during recording - entering lock mode"));
        // The lock is held in four places that must agree: the hotkey service, the audio service,
        // state_ and the overlay. They are all updated before postRecordingStateChanged, so its
        // listeners find the new mode everywhere. Code that adds another holder of the lock should
        // update it ahead of that post.
        services_.hotkeys->enterLockedMode();
        services_.audio->setHotkeyHeld(true);
        state_.isLockedRecording = true;
        overlayWindow_->setLockedMode(true);
        services_.menuBar->setRecordingMenuItemTitle(state_.isRecording ? QStringLiteral("Stop Recording")
                                                                        : QStringLiteral("Start Recording"));
        services_.timers->refreshWorkTimerUI();
        postRecordingStateChanged(true, true);
        return;
    }
    if (state_.isRecording) {
        appDelegateStartUpLog(QStringLiteral("🔓"), QStringLiteral("Overlay clicked in locked mode - stopping recording"));
        // A locked recording is ended through the hotkey service, which was put into locked mode
        // by the earlier click, and not by calling the recording cycle directly. That lets the
        // service leave its own locked mode as well.
        services_.hotkeys->stopLockedRecording();
        return;
    }
    services_.windows->openSettings(WindowService::Presentation::standard);
}

// Connects settings and update state to the running services. The handles go into
// appSubscriptions_, so dropping that container ends the subscriptions.
void AppDelegate::subscribeToSettingsAndUpdates()
{
    QPointer<AppDelegate> self(this);

    // Update state: every value, the current one included, retitles the menu entries.
    appSubscriptions_.push_back(services_.updates->observeState([self] {
        if (self)
            self->services_.menuBar->refreshUpdateMenuItems();
    }));

    // The pill preview: only changes count (the value at launch triggers nothing), and only
    // turning it off acts here. Observers hear a value before it is stored, so it is delivered on
    // a later turn of the main loop, like every subscription here.
    auto lastPreview = std::make_shared<bool>(settings_.enablePillComponentPreview());
    // The last value is shared memory because it must survive between calls. Starting from true:
    // another true is ignored, false is remembered and hides the preview, a second false is
    // ignored, and the next true is only remembered.
    const quint64 previewObserver = settings_.enablePillComponentPreview.observe([self, lastPreview](const bool& value) {
        if (value == *lastPreview)
            return;
        *lastPreview = value;
        if (!self || value)
            return;
        self->scheduler_.schedule(Duration::zero(), [self] {
            if (self)
                self->services_.menuBar->hidePillComponentPreview();
        });
    });

    // The transcription route: the latest of (provider, temporary fallback), each without
    // repeats, without the value present at launch.
    struct Route {
        STTProviderType provider;
        bool fallback;
    };
    // Seeded with the current settings so that the value present at launch counts as already seen
    // and starts no preparation.
    auto route = std::make_shared<Route>(Route{settings_.selectedProvider(), settings_.temporaryCloudTranscriptionFallback()});
    auto routeChanged = [self, route] {
        if (!self)
            return;
        // The pair is copied at the moment of the change, so each task judges the route that
        // caused it even if another change follows before it runs. If the provider and then the
        // fallback change in one turn, two tasks run: the first with the new provider and old
        // fallback, the second with both new.
        const Route current = *route;
        self->scheduler_.schedule(Duration::zero(), [self, current] {
            if (!self)
                return;
            if (DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(
                    current.provider == STTProvider::canonicalLocalProvider, current.fallback)) {
                // Stamped only when a preparation is really asked for; a change to a route that
                // needs no local model leaves the earlier time as it was.
                self->state_.lastDidBecomeActiveWarmupAt = self->now();
                self->services_.speech->startBackgroundLocalTranscriptionPreparationIfNeeded(
                    QStringLiteral("transcription_route_change"));
            }
        });
    };
    // Compared with the shared route and not with settings_, because an observer is told the value
    // before it is stored and the setting would still give the old one. The route is updated
    // before routeChanged copies it, for the same reason.
    const quint64 providerObserver = settings_.selectedProvider.observe([route, routeChanged](const STTProviderType& value) {
        if (value == route->provider)
            return;
        route->provider = value;
        routeChanged();
    });
    const quint64 fallbackObserver = settings_.temporaryCloudTranscriptionFallback.observe([route, routeChanged](const bool& value) {
        if (value == route->fallback)
            return;
        route->fallback = value;
        routeChanged();
    });

    // The store outlives the delegate: the observers are removed with it.
    SettingsStore* settings = &settings_;
    // A shared_ptr made from nullptr with a deleter still runs that deleter when its last owner
    // goes, so this entry serves as a scope guard. It captures the store and the three observer
    // ids and not the delegate, which may already be in destruction. Any new settings observer
    // here needs its id added to this list.
    appSubscriptions_.push_back(std::shared_ptr<void>(nullptr, [settings, previewObserver, providerObserver, fallbackObserver](void*) {
        settings->enablePillComponentPreview.removeObserver(previewObserver);
        settings->selectedProvider.removeObserver(providerObserver);
        settings->temporaryCloudTranscriptionFallback.removeObserver(fallbackObserver);
    }));
}

// Wires the hotkey service to the delegate and starts it. The delegate and all three hooks are set
// before start, so the first key press already finds them in place.
void AppDelegate::startHotkeyCapture()
{
    // A QA autorun leaves before setDelegate, so in such a run the service has neither delegate
    // nor hooks from here, and is not started here.
    if (QAAutomationAutorunPolicy::isRequested(options_.environment)) {
        appDelegateStartUpLog(QStringLiteral("🧪"), QStringLiteral("QA autorun host - skipping global hotkey registration"));
        return;
    }
    HotkeyService& hotkeys = *services_.hotkeys;
    appDelegateStartUpLog(QStringLiteral("🔧"), QStringLiteral("Setting HotkeyManager delegate to AppDelegate..."));
    hotkeys.setDelegate(this);
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("HotkeyManager delegate set! Delegate is: ")
                                  + (hotkeys.hasDelegate() ? QStringLiteral("SET") : QStringLiteral("NIL")));
    appDelegateStartUpLog(QStringLiteral("🚀"), QStringLiteral("Starting HotkeyManager (will request permission if needed)..."));

    QPointer<AppDelegate> self(this);
    // Asked at the moment of a blocked press, so the answer follows the live state. With the
    // delegate gone it is false and the block stands.
    hotkeys.setCanOverrideProcessingBlock([self] { return self && self->canOverrideProcessingBlock(); });
    // True only when nothing is being recorded or transcribed and the processing watchdog is held,
    // which is the case where a command just waits for the user's answer.
    hotkeys.setProcessingOnlyWaitsForTheUser([self] {
        return self && !self->state_.isRecording && !self->services_.speech->isTranscriptionInProgress()
               && self->cycleControl_.isProcessingWatchdogHeld();
    });
    hotkeys.setOnProcessingLockedAttempt([self] {
        if (!self)
            return;
        // The hint is put off to a later turn of the main loop, so the hotkey service finishes
        // handling the blocked press before the overlay is changed.
        self->scheduler_.schedule(Duration::zero(), [self] {
            if (self)
                self->services_.recordingCycle->showStillProcessingHintIfNeeded(QStringLiteral("hotkey_blocked"));
        });
    });
    hotkeys.start();

    if (hotkeys.isRunning()) {
        appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Hotkey manager started successfully!"));
        hotkeys.updateHotkeyHealthUI(QStringLiteral("initialStart"));
        // Running does not mean fully working: the manager can be up while its event tap is not
        // ready. The retry timer is started in that case as well as after a failed start, so only
        // a ready tap goes without it.
        if (hotkeys.inputState() != HotkeyInputState::readyEventTap) {
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Hotkey manager is running, but EventTap is not healthy yet - starting accessibility retry timer"));
            hotkeys.startAccessibilityRetryTimer();
        }
    } else {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Hotkey manager failed to start - will retry when permissions are granted"));
        hotkeys.updateHotkeyHealthUI(QStringLiteral("unknown"));
        hotkeys.startAccessibilityRetryTimer();
    }
}

// Decides whether a new press may break into processing that is still under way. The checks run
// from the strongest reason to the weakest, and the first that applies settles it; the elapsed
// time is consulted only when no other check has decided.
bool AppDelegate::canOverrideProcessingBlock() const
{
    // Comes first so that a live recording or transcription can never be overridden, not even by a
    // held watchdog or a long stall.
    if (state_.isRecording || services_.speech->isTranscriptionInProgress())
        return false;
    // A command that only waits for the user's answer to its confirmation does no work: the new
    // press is taken, and the question stays up until the user answers it.
    if (cycleControl_.isProcessingWatchdogHeld())
        return true;
    // A token alone does not block. It does so while its command is running or presenting, or
    // while a research session is active, and then even a long stall opens nothing. In any other
    // presentation state the checks below decide.
    if (state_.aiInteractionToken) {
        if (state_.aiCommandPresentationState == AICommandPresentationState::running
            || state_.aiCommandPresentationState == AICommandPresentationState::presenting || state_.activeResearchSessionId)
            return false;
    }
    // Anything but pending means the overlay already has its outcome, so there is no processing
    // left to protect.
    if (state_.overlayCompletionState != OverlayCompletionState::pending)
        return true;
    // With no progress ever noted there is no time to measure from, and the press is let through
    // rather than blocked without end.
    if (!state_.processingLastProgressAt)
        return true;
    // Time is counted from the last progress and not from the start of processing, so slow work
    // that keeps reporting stays protected. The comparison is strict: a stall of exactly the limit
    // still blocks, and anything beyond it opens.
    const double stalledFor = std::chrono::duration<double>(now() - *state_.processingLastProgressAt).count();
    return stalledFor > ProcessingWatchdogPolicy::stallTimeoutSeconds;
}

void AppDelegate::addNotificationObservers()
{
    QPointer<AppDelegate> self(this);
    RecordingCycleService* cycle = services_.recordingCycle;
    MenuBarService* menu = services_.menuBar;
    PermissionPromptService* permissions = services_.permissions;
    // Every handler acts only while the delegate exists; the tokens go with it anyway.
    auto observe = [this, self](const QString& name, const void* sender, std::function<void(const Notification&)> handler) {
        // The wrapper tests the delegate before calling the handler. That is why the handlers
        // below may use this, self and the captured service pointers without a check of their own;
        // one registered without this helper would need its own. The services must live at least
        // as long as the delegate.
        observers_.push_back(notifications_.addObserver(
            name, sender,
            [self, handler = std::move(handler)](const Notification& notification) {
                if (self)
                    handler(notification);
            },
            this));
    };

    // The one observer tied to a sender: it is meant for this delegate's own account scope, where
    // the others pass no sender.
    observe(AccountDataScope::tuskelAccountDataDidChange, &accountScope_, [cycle](const Notification&) { cycle->handleAccountDataChanged(); });
    // The sign-in's popover closes as the sign-in completes: the pill says it to a screen reader.
    observe(QString(AppNotifications::tuskelAuthDidComplete), nullptr, [this](const Notification&) {
        if (overlayWindow_)
            overlayWindow_->announce(QStringLiteral("Signed in!"));
    });
    observe(QString(AppNotifications::toggleRecording), nullptr, [cycle](const Notification&) { cycle->handleToggleRecording(); });
    observe(QString(AppNotifications::stopLockedRecording), nullptr, [cycle](const Notification&) { cycle->handleStopLockedRecording(); });
    observe(QString(AppNotifications::cancelRecording), nullptr, [cycle](const Notification&) { cycle->handleCancelRecording(); });
    observe(showPillComponentPreview, nullptr, [menu](const Notification&) { menu->handleShowPillComponentPreview(); });
    observe(transcriptionRetryRequested, nullptr, [menu](const Notification& n) { menu->handleTranscriptionRetryRequested(n); });
    observe(transientProcessingInfoRequested, nullptr, [menu](const Notification& n) { menu->handleTransientProcessingInfoRequested(n); });
    observe(QString(AppNotifications::tuskelOnboardingPromptOwnerActivated), nullptr,
            [permissions](const Notification&) { permissions->handleOnboardingPromptOwnerActivated(); });
    observe(QString(AppNotifications::tuskelOnboardingPromptOwnerDeactivated), nullptr,
            [permissions](const Notification&) { permissions->handleOnboardingPromptOwnerDeactivated(); });
    observe(QString(AppNotifications::tuskelOnboardingDidComplete), nullptr, [menu](const Notification&) { menu->handleOnboardingDidComplete(); });
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("Recording notification observers added"));

    // The application's active state comes from the GUI application object.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Seeded before the signals are connected, so the first change is compared with the real
        // state. In a process without a GUI application object the cast gives null and neither
        // signal is connected.
        lastApplicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        // Both signals end in the same handler, and the focus signal passes the current state even
        // when it has not changed. The handler must therefore accept the same state several times
        // in a row.
        applicationConnections_.push_back(
            connect(app, &QGuiApplication::applicationStateChanged, this, &AppDelegate::handleApplicationStateChanged));
        // Focus passing from a panel of ours to one of our windows activates without a state change.
        applicationConnections_.push_back(connect(app, &QGuiApplication::focusWindowChanged, this,
                                                  [this] { handleApplicationStateChanged(QGuiApplication::applicationState()); }));
    }
    appDelegateStartUpLog(QStringLiteral("✅"), QStringLiteral("App resign active observer added"));

    observe(QString(AppNotifications::countdownTimerCompleted), nullptr, [self](const Notification&) { self->handleCountdownCompleted(); });
    observe(proxyAuthStateChanged, nullptr, [self](const Notification&) { self->handleProxyAuthStateChanged(); });
    observe(QString(AppNotifications::assistantChatInputFocusChanged), nullptr,
            [cycle](const Notification& n) { cycle->handleAssistantChatInputFocusChanged(n); });
    observe(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
            [cycle](const Notification& n) { cycle->handlePloxenTextInputFocusChanged(n); });
}

// Holds back permission prompts and key warnings for a while after launch. Cancelling the earlier
// work item first means a repeated call restarts the wait instead of prompting twice.
void AppDelegate::scheduleDeferredLaunchPrompts()
{
    deferredStartupPromptWorkItem_.cancel();
    if (!settings_.hasCompletedOnboarding()) {
        // A time in the distant past means no deferral is in force. It is used here, where no
        // prompts are planned, and again once the wait is over.
        state_.startupPromptDeferralUntil = kDistantPast;
        appDelegateStartUpLog(QStringLiteral("⏱️"), QStringLiteral("Skipping launch prompts until onboarding completes"));
        return;
    }
    // The length of the wait depends on the intro, so this has to run before
    // scheduleLaunchNotchIntroIfNeeded marks the intro as done for this launch.
    const bool introExpected = launchIntroExpected();
    const Duration deferral = introExpected ? launchPromptDeferralWithIntro : launchPromptDeferral;
    state_.startupPromptDeferralUntil = now() + deferral;
    LogLine("[Ploxen]", QStringLiteral("⏱️"))
        .text(QStringLiteral("Deferring disruptive startup prompts for %1s | introExpected=%2")
                  .arg(std::chrono::duration<double>(deferral).count(), 0, 'f', 1)
                  .arg(introExpected ? 1 : 0));

    QPointer<AppDelegate> self(this);
    deferredStartupPromptWorkItem_ = scheduler_.schedule(deferral, [self] {
        if (!self)
            return;
        // Cleared before the checks below, so that whatever they set off no longer finds the
        // deferral in force.
        self->state_.startupPromptDeferralUntil = kDistantPast;
        // Read when the wait ends and not when it is planned. While the intro still owns the
        // visuals, or the overlay is hidden, the check runs with false; handleLaunchIntroHidden
        // repeats it with true once the overlay is visible again.
        const bool warnNow = !self->state_.launchIntroOwnsStartupVisuals && self->overlayWindow_
                             && !self->overlayWindow_->isAIPresentationHidden();
        self->services_.permissions->checkFnSystemActionIfNeeded(warnNow, [self](const QString& text) {
            if (self)
                self->showFnSystemActionWarning(text);
        });
        self->services_.permissions->requestAccessibilityPermissionsIfNeeded(true, QStringLiteral("launchDeferred"));
    });
}

void AppDelegate::showFnSystemActionWarning(const QString& text)
{
    if (!overlayWindow_)
        return;
    // The warm-up status is cancelled before the hint goes up, so that its flow does not go on to
    // replace the warning.
    overlayWindow_->cancelStartupWarmupStatusFlow(QStringLiteral("fn_system_action_conflict"));
    overlayWindow_->showPermissionHint(OverlaySurface::PermissionIssueKind::fnSystemActionConflict, text);
}

// Either plans the intro for shortly after launch or, when the notch is already in use, hands the
// start-up visuals back to the overlay at once. It does nothing when no intro is expected.
void AppDelegate::scheduleLaunchNotchIntroIfNeeded()
{
    if (!launchIntroExpected())
        return;
    QPointer<AppDelegate> self(this);
    auto warning = [self](const QString& text) {
        if (self)
            self->showFnSystemActionWarning(text);
    };
    if (services_.notch->isNotchPresentationHidden()) {
        // Marked when the intro is planned and not when it appears, so a launch gets one attempt
        // even if the delayed task then decides against showing it.
        state_.didShowStartupNotchIntro = true;
        overlayWindow_->setDetachedProcessingPillEnabled(false);
        overlayWindow_->setAIPresentationHidden(true);
        // Set before the show is scheduled, because this callback is what returns the visuals to
        // the overlay when the intro goes.
        services_.notch->setLaunchIntroOnHide([self] {
            if (self)
                self->handleLaunchIntroHidden();
        });
        scheduler_.schedule(notchIntroStartDelay, [self] {
            if (!self)
                return;
            // Everything is checked again because the user may have acted during the delay. A
            // hotkey held down, a recording running or about to start, or a notch taken by
            // something else each keeps the intro from appearing. Suppression needs no handle to
            // this task: it clears the ownership flag, and the task then does nothing.
            const AppDelegateState& s = self->state_;
            if (s.launchIntroOwnsStartupVisuals && !s.isRecording && !s.pendingRecordingStart
                && !self->services_.hotkeys->isHotkeyDown() && self->services_.notch->isNotchPresentationHidden())
                self->services_.notch->showLaunchIntroIfNeeded();
        });
        return;
    }
    // The notch is busy: the overlay keeps the start-up visuals.
    state_.launchIntroOwnsStartupVisuals = false;
    overlayWindow_->setDetachedProcessingPillEnabled(true);
    overlayWindow_->setAIPresentationHidden(false);
    services_.permissions->checkFnSystemActionIfNeeded(true, warning);
}

// Gives the start-up visuals back to the overlay when the intro has gone. Ownership is released
// and the overlay unhidden first, so that the key warning and the loading pill that may follow can
// be seen.
void AppDelegate::handleLaunchIntroHidden()
{
    state_.launchIntroOwnsStartupVisuals = false;
    overlayWindow_->setDetachedProcessingPillEnabled(true);
    overlayWindow_->setAIPresentationHidden(false);
    services_.windows->scheduleStartupSettingsRevealIfAppropriate();
    QPointer<AppDelegate> self(this);
    services_.permissions->checkFnSystemActionIfNeeded(true, [self](const QString& text) {
        if (self)
            self->showFnSystemActionWarning(text);
    });
    // The loading pill appears only if the warm-up status is active, the overlay can present it,
    // and speech or the language model is still preparing. If both finished during the intro, this
    // is passed over and the pill goes back to its mini form.
    if (state_.startupWarmupStatusActive && overlayWindow_->canPresentStartupWarmupStatus()
        && (services_.speech->isEffectiveProviderPreparing() || services_.localLLM->isSelectedModelPreparing())) {
        overlayWindow_->showProcessingPill(StartupWarmupCoordinator::kLoadingText);
        return;
    }
    // The intro goes as the first press starts recording (or once that recording is being
    // transcribed): the pill shows the recording then, and a reset would take its look away.
    if (!state_.isRecording && !services_.hotkeys->isProcessing())
        overlayWindow_->resetToMini(false);
}

// Clears away intro, warm-up status and hints as soon as the user does something. With neither an
// intro nor a warm-up pending it returns at once, so it can be called on every interaction and
// later calls cost little.
void AppDelegate::suppressStartupVisualNoiseForUserInteraction(const QString& reason)
{
    // Both are read before anything is cleared, since the log line at the end reports what was
    // actually suppressed.
    const bool intro = state_.launchIntroOwnsStartupVisuals;
    const bool warmup = state_.startupWarmupStatusActive || hasStartupWarmupHintTask();
    if (!intro && !warmup)
        return;
    state_.launchIntroOwnsStartupVisuals = false;
    cancelStartupWarmupTasks();
    // A pending settings reveal is dropped too, so that no window opens over what the user has
    // just begun. The empty item replaces the cancelled one.
    startupSettingsRevealWorkItem_.cancel();
    startupSettingsRevealWorkItem_ = {};

    services_.notch->hideLaunchIntroIfVisible(true);
    if (overlayWindow_) {
        overlayWindow_->setDetachedProcessingPillEnabled(false);
        overlayWindow_->dismissHintPill(false);
        overlayWindow_->setAIPresentationHidden(false);
        overlayWindow_->resetTransientHintSurfaces(false, true);
        // A running recording keeps its look; going back to mini would hide it from the user who
        // has just started it.
        if (!state_.isRecording)
            overlayWindow_->resetToMini(false);
    }
    LogLine("[Ploxen]", QStringLiteral("🧊"))
        .text(QStringLiteral("Suppressed startup visuals for user interaction reason=%1 intro=%2 warmup=%3")
                  .arg(reason)
                  .arg(intro ? 1 : 0)
                  .arg(warmup ? 1 : 0));
}

}  // namespace ploxen
