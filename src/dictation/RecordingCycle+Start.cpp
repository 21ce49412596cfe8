// Starting a recording: the start gate, the start itself with its presentation, the abort of a
// start that cannot proceed, the translation target picker, the start queued until the speech
// provider is ready with its background warm-up, and the warm-ups of a dictation start.

#include "dictation/RecordingCycle.h"

#include "audio/DictationAudioService.h"
#include "dictation/ListeningHints.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "input/HotkeyService.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "records/RecordingStateChange.h"
#include "settings/AccountDataScope.h"
#include "records/SoundScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "speech/SonvaleRecognitionModes.h"

#include <QPointer>

namespace ploxen {

namespace {

using HintStyle = RecordingCyclePresentation::HintStyle;

// Recording time after which a dictation counts as long enough to warm the clean-up model (with
// the on-device recognizer, no sooner than its live preview may start).
constexpr double kLongDictationPrewarmLeadSeconds = 10.0;

void logRecordingCycleStart(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

double seconds(Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

EffectiveProviderHealth providerHealth(const STTProviderStatus& status)
{
    if (status.isUsable())
        return EffectiveProviderHealth::usable;
    if (status.isPreparing())
        return EffectiveProviderHealth::preparing;
    if (status.kind() == STTProviderStatus::Kind::error)
        return EffectiveProviderHealth::error;
    return EffectiveProviderHealth::otherwise;
}

}  // namespace

void RecordingCycle::startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger)
{
    if (!ready())
        return;
    const std::optional<QUuid> traceToken = operations_.currentLatencyToken ? operations_.currentLatencyToken() : std::nullopt;
    if (operations_.latencyTrace)
        operations_.latencyTrace(QStringLiteral("startRecording_entry"), traceToken,
                                 {{QStringLiteral("locked"), locked ? QStringLiteral("1") : QStringLiteral("0")},
                                  {QStringLiteral("mode"), toString(mode)},
                                  {QStringLiteral("trigger"), toString(trigger)}});

    // The command before waits for the user's answer to its confirmation: this recording takes the
    // pipeline it held, and the question stays up until the user answers it (the command then
    // goes on by itself).
    if (!s().isRecording && control_->isProcessingWatchdogHeld()) {
        logRecordingCycleStart(QStringLiteral("🛡️"), QStringLiteral("startRecording begins beside a command waiting for its confirmation"));
        control_->handOverFromWaitingCommand();
    }

    RecordingStartGateCoordinator::Operations gate;
    gate.isRecording = [this] { return s().isRecording; };
    gate.isPipelineBusy = [this] { return control_->isTranscriptionPipelineBusy(); };
    gate.microphonePermissionIsUndetermined = [this] {
        return services_.audio->microphoneAuthorizationStatus() == MicrophoneAuthorizationStatus::notDetermined;
    };
    gate.accessibilityIsTrusted = [this] { return !operations_.accessibilityIsTrusted || operations_.accessibilityIsTrusted(); };
    gate.providerSnapshot = [this] { return services_.registry->effectiveProviderSnapshot(); };
    const RecordingStartGateOutcome outcome = RecordingStartGateCoordinator::evaluate(RecordingStartGateRequest::make(mode, trigger), gate);

    using Kind = RecordingStartGateOutcome::Kind;
    switch (outcome.kind) {
    case Kind::rejectAlreadyRecording:
        logRecordingCycleStart(QStringLiteral("🧭"), QStringLiteral("startRecording ignored | reason=already_recording mode=%1 trigger=%2 locked=%3")
                                                        .arg(toString(mode), toString(trigger))
                                                        .arg(locked ? 1 : 0));
        return;
    case Kind::rejectPipelineBusy:
        logRecordingCycleStart(QStringLiteral("🧭"), QStringLiteral("startRecording blocked | reason=pipeline_busy mode=%1 trigger=%2")
                                                        .arg(toString(mode), toString(trigger)));
        showStillProcessingHintIfNeeded(mode == InputMode::aiCommand ? QStringLiteral("startRecording_ai")
                                                                     : QStringLiteral("startRecording_dictation"));
        if (outcome.resetCommandState) {
            s().aiInteractionToken.reset();
            s().aiCommandCycleStartedAt.reset();
            s().currentInputMode = InputMode::dictation;
            ui().setModeBadge(dictationBadgeLabel(), s().capturedFrontAppIcon);
        }
        return;
    case Kind::requestMicrophonePermission:
    case Kind::queueProvider:
    case Kind::start:
        break;
    }

    later(Duration::zero(), [this] { ui().cancelStartupWarmupStatusFlow(QStringLiteral("recording_start")); });
    if (outcome.kind == Kind::requestMicrophonePermission) {
        logRecordingCycleStart(QStringLiteral("🧭"), QStringLiteral("startRecording blocked | reason=mic_permission_not_determined mode=%1 trigger=%2")
                                                        .arg(toString(mode), toString(trigger)));
        ui().requestMicrophonePermissionsIfNeeded(QStringLiteral("dictation_hotkey_start"));
        later(Duration::zero(), [this] {
            abortBlockedRecordingStart(QStringLiteral("Startup complete. Press %1 again.").arg(ShortcutCaptions::action(ShortcutAction::pushToTalk)), 2.8, HintStyle::notice, true);
        });
        return;
    }
    if (outcome.kind == Kind::queueProvider) {
        const bool setupOnScreen = operations_.isFirstRunSetupOnScreen && operations_.isFirstRunSetupOnScreen();
        if (PendingRecordingStartPolicy::startWouldDownloadDuringSetup(*outcome.provider, services_.settings->hasCompletedOnboarding(),
                                                                       setupOnScreen)) {
            logRecordingCycleStart(QStringLiteral("🧭"), QStringLiteral("startRecording blocked | reason=speech_model_not_set_up mode=%1 trigger=%2")
                                                            .arg(toString(mode), toString(trigger)));
            later(Duration::zero(), [this] {
                abortBlockedRecordingStart(PendingRecordingStartPolicy::kStillSettingUpNotice,
                                           PendingRecordingStartPolicy::kStillSettingUpNoticeSeconds, HintStyle::processing, true);
            });
            return;
        }
        queuePendingRecordingStart(locked, mode, trigger, *outcome.provider);
        return;
    }

    const EffectiveSTTProviderSnapshot& provider = *outcome.provider;
    if (outcome.warnAccessibility) {
        LogLine("[InjectionRoute]").text(QStringLiteral("Accessibility unavailable at recording start; delivery will be copy-only"));
        later(Duration::zero(), [this] {
            ui().showTransientProcessingInfo(QStringLiteral("Accessibility is off. Your result will be copied, not pasted."), 4.0,
                                             HintStyle::notice);
        });
    }
    if (outcome.warmPreparingProvider) {
        logRecordingCycleStart(QStringLiteral("🧭"),
                               QStringLiteral("Starting dictation capture while provider finishes warming | selected=%1 effective=%2 status=%3")
                                   .arg(STTProvider::persistedRawValue(provider.selectedProviderType), provider.effectiveProviderID,
                                        provider.status.displayText()));
        s().pendingRecordingStart.reset();
        warmEffectiveTranscriptionProviderIfNeeded(provider);
    }
    ui().suppressStartupVisualNoise(QStringLiteral("recording_start"));

    const bool requiresRelease = trigger == RecordingTriggerSource::hotkey && !locked;
    const DictationCycleID cycle;
    const SteadyTime startedAt = now();
    if (!s().recordingSessionCoordinator.begin(mode, trigger, locked, requiresRelease, cycle.rawValue(), startedAt)) {
        logRecordingCycleStart(QStringLiteral("🧭"), QStringLiteral("startRecording rejected by session coordinator phase=%1 mode=%2 trigger=%3")
                                                        .arg(toString(s().recordingSessionCoordinator.phase()), toString(mode),
                                                             toString(trigger)));
        abortBlockedRecordingStart(QStringLiteral("Still processing. Try again in a moment."), 1.8, HintStyle::notice, true);
        return;
    }
    s().currentRecordingTrigger = trigger;
    s().currentInputMode = mode;
    s().processing.activeTranscriptionInputMode = mode;
    s().isRecording = true;
    if (mode == InputMode::dictation && trigger != RecordingTriggerSource::qaAutomation && operations_.prepareWordDeletionEditor)
        operations_.prepareWordDeletionEditor();

    s().isLockedRecording = locked;
    s().currentRecordingRequiresPhysicalHotkeyRelease = requiresRelease;
    s().recordingStartTime = startedAt;
    s().currentDictationCycleID = cycle;
    s().dictationAccountLease = services_.accountScope->current();
    s().dictationCycleFinalizer.begin(cycle);

    setRecordingMenuItem();
    ui().updateWakeWordListeningState(QStringLiteral("startRecording"));

    s().audioLevelSamples.clear();
    s().lastAudioCaptureEvidence = AudioCaptureEvidence::empty();
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->beginCycle();
    s().didPrewarmRepairDictationCleanupForCurrentRecording = false;
    captureRecordingTimeDeliveryContext();

    // Capture diagnostics for the first dictations after launch.
    if (mode == InputMode::dictation && trigger == RecordingTriggerSource::hotkey) {
        const int attemptIndex = s().startupDictationAttemptCount + 1;
        if (StartupDictationDiagnostics::shouldTrackAttempt(attemptIndex, seconds(now() - s().appLaunchDate))) {
            s().startupDictationAttemptCount = attemptIndex;
            services_.audio->configureStartupDictationDiagnostics(attemptIndex, seconds(now() - s().appLaunchDate));
        } else {
            services_.audio->clearStartupDictationDiagnostics();
        }
    } else {
        services_.audio->clearStartupDictationDiagnostics();
    }

    ui().setTranscribedText(QString());
    // An earlier notice (the words of a failure just before) never covers the new recording.
    ui().dismissToast();
    ui().setPillState(RecordingCyclePresentation::PillState::listening);
    ui().clearPartialText();
    ui().setLockedLook(locked);

    if (mode == InputMode::translate) {
        s().aiCommandPresentationState = AICommandPresentationState::idle;
        ui().setAIPresentationHidden(false);
        const TranslationTargetLanguage target = configureTranslationTargetPickerForRecording();
        ui().setListeningHint(ListeningHints::text(mode, locked, target.name));
        later(Duration::zero(), [this] { ui().hideNotch(false); });
    } else {
        ui().setListeningHint(ListeningHints::text(mode, locked, QString()));
        s().translateTargetAtRecordingStart.reset();
        ui().clearTranslationTargetPicker();
        if (mode == InputMode::aiCommand || mode == InputMode::agentCommand) {
            const bool agent = mode == InputMode::agentCommand;
            s().aiCommandPresentationState = AICommandPresentationState::running;
            ui().setModeBadge(agent ? QStringLiteral("Agent") : QStringLiteral("AI Research"), std::nullopt);
            ui().setNotchAIPresentationPinned(false, agent ? QStringLiteral("agent_hold_overlay_only")
                                                           : QStringLiteral("ai_hold_overlay_only"));
            ui().hideNotch(true);
            later(Duration::zero(), [this] {
                ui().handAIPresentationToOverlay(QStringLiteral("hold_listening"), s().aiInteractionToken);
            });
        } else {
            s().aiCommandPresentationState = AICommandPresentationState::idle;
            ui().setAIPresentationHidden(false);
            ui().setModeBadge(mode == InputMode::meeting ? QStringLiteral("Meeting") : QStringLiteral("Dictating"), std::nullopt);
            if (mode == InputMode::dictation && operations_.resetAgentSession)
                operations_.resetAgentSession();
            later(Duration::zero(), [this] { ui().hideNotch(false); });
        }
    }

    if (operations_.latencyTrace)
        operations_.latencyTrace(QStringLiteral("overlay_requested"), traceToken,
                                 {{QStringLiteral("locked"), locked ? QStringLiteral("1") : QStringLiteral("0")},
                                  {QStringLiteral("mode"), toString(mode)}});
    schedulePostVisualRecordingHydration(mode, s().recordingStartTime, traceToken);
    startLivePreviewAndWarmups(outcome, mode, locked, trigger);
}

void RecordingCycle::startLivePreviewAndWarmups(const RecordingStartGateOutcome& outcome, InputMode mode, bool locked,
                                                RecordingTriggerSource trigger)
{
    SettingsStore& settings = *services_.settings;
    if (services_.sound) {
        services_.sound->setEnabled(settings.soundEnabled());
        services_.sound->setSoundEffect(settings.soundEffect());
        services_.sound->setOutputVolume(float(settings.soundEffectsVolume()));
        services_.sound->setScopeEnabled(SoundScope::recording, settings.soundRecordingEnabled());
    }
    if (trigger == RecordingTriggerSource::hotkey)
        ui().logRuntimeContext(QStringLiteral("recording_start"));
    if (operations_.playStartSound)
        operations_.playStartSound();
    logRecordingCycleStart(QStringLiteral("🎤"), QStringLiteral("Starting recording... (locked: %1)").arg(locked ? QStringLiteral("true") : QStringLiteral("false")));
    setRecordingMenuItem();
    if (operations_.pauseMedia)
        operations_.pauseMedia();

    AppNotifications::RecordingStateChange change;
    change.isRecording = true;
    change.isLocked = locked;
    // The application the user came from names the badge; its icon arrives with the hydration.
    if (s().capturedPreferredExternalAppForInjection)
        change.badgeAppName = s().capturedPreferredExternalAppForInjection->localizedName;
    if (s().capturedFrontAppIcon)
        change.badgeAppIcon = *s().capturedFrontAppIcon;
    AppNotifications::post(*services_.notifications, AppNotifications::recordingStateChanged, change.userInfo());

    services_.audio->setCaptureProfile(mode == InputMode::aiCommand || mode == InputMode::agentCommand
                                           ? DictationAudioService::CaptureProfile::aiCommand
                                           : DictationAudioService::CaptureProfile::dictation);
    // Without a signed-in account the engine records nothing and tells no one; the cycle must not
    // go on as if it were listening until the watchdog gives up.
    if (services_.audio->startRecording().status == DictationAudioService::StartResult::Status::notSignedIn) {
        logRecordingCycleStart(QStringLiteral("⚠️"), QStringLiteral("startRecording blocked | reason=not_signed_in mode=%1 trigger=%2")
                                                        .arg(toString(mode), toString(trigger)));
        if (operations_.resumeMedia)
            operations_.resumeMedia();
        abortBlockedRecordingStart(signInNotice(), 2.8, HintStyle::notice, true);
        AppNotifications::RecordingStateChange stopped;
        stopped.isRecording = false;
        AppNotifications::post(*services_.notifications, AppNotifications::recordingStateChanged, stopped.userInfo());
        return;
    }

    const bool usesAdminSonvale = outcome.provider && outcome.provider->usesAdminSonvale;
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->startLivePreviewIfNeeded(LocalDictationFastLanePolicy::livePreviewDelay(usesAdminSonvale));
    if (mode == InputMode::dictation) {
        if (operations_.beginLiveSentenceSession)
            operations_.beginLiveSentenceSession();
        prewarmDeterministicDictationPipelineOnRecordingStartIfNeeded(mode);
    }
    prewarmDictationCleanupOnRecordingStartIfNeeded(mode, usesAdminSonvale);
    scheduleLongDictationCleanupPrewarmIfNeeded(mode, s().recordingStartTime, usesAdminSonvale);
    // A hands-free recording ends at the capture limit instead of growing for ever.
    if (locked)
        services_.audio->enableLockedMode(true, false);
    logRecordingCycleStart(QStringLiteral("🎤"), QStringLiteral("Recording started"));
}

void RecordingCycle::abortBlockedRecordingStart(const QString& message, double durationSeconds, HintStyle style, bool showHint)
{
    if (!ready())
        return;
    const std::optional<DictationCycleID> finished =
        control_->finishActiveCycleIfPending(DictationCycleOutcome::failed(QStringLiteral("recording_start_blocked")));
    s().recordingSessionCoordinator.cancel();
    if (!finished)
        control_->resetWithoutFinishing(false);
    s().isRecording = false;
    s().isLockedRecording = false;
    setRecordingMenuItem();
    services_.audio->setHotkeyHeld(false);
    ui().setModeBadge(std::nullopt, std::nullopt);
    ui().clearPartialText();
    ui().setAIPresentationHidden(false);
    ui().resetPillToMini(false);
    if (showHint)
        ui().showTransientProcessingInfo(message, durationSeconds, style);
}

TranslationTargetLanguage RecordingCycle::configureTranslationTargetPickerForRecording()
{
    const TranslationTargetLanguage target = services_.settings->activeTranslationTargetLanguage();
    if (!ready())
        return target;
    s().translateTargetAtRecordingStart = target;
    QPointer<RecordingCycle> self(this);
    SettingsStore* settings = services_.settings;
    ui().showTranslationTargetPicker(settings->translationTargetLanguages(), target.code, [self, settings](const QString& code) {
        // The choice is the user's preference even when the recording is gone.
        settings->selectTranslationTargetLanguage(code);
        if (!self || !self->ready())
            return;
        const TranslationTargetLanguage chosen = settings->activeTranslationTargetLanguage();
        self->s().translateTargetAtRecordingStart = chosen;
        self->ui().setListeningHint(ListeningHints::text(InputMode::translate, self->s().isLockedRecording, chosen.name));
    });
    return target;
}

// --- The start that waits for the provider ------------------------------------------------------------

void RecordingCycle::queuePendingRecordingStart(bool locked, InputMode mode, RecordingTriggerSource trigger,
                                                const EffectiveSTTProviderSnapshot& snapshot)
{
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(PendingRecordingStartPolicy::queuedLogText(toString(mode), toString(trigger),
                                                         STTProvider::persistedRawValue(snapshot.selectedProviderType),
                                                         snapshot.effectiveProviderID, snapshot.status.displayText()));
    const QUuid requestID = newUuid();
    const QString waiting = PendingRecordingStartPolicy::waitingPillText(snapshot);
    s().pendingRecordingStart = PendingRecordingStart<InputMode, RecordingTriggerSource>{
        requestID, locked, mode, trigger, wallDate(), waiting};
    ui().showProcessingPill(waiting);
    const bool ownsReloadFlag = s().modelReload.tryAcquire(wallDate());
    services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kPendingRecordingQueued);
    startDetached(waitForPendingRecordingStart(requestID, ownsReloadFlag), QStringLiteral("pendingRecordingStart"));
}

QCoro::Task<void> RecordingCycle::waitForPendingRecordingStart(QUuid requestID, bool ownsReloadFlag)
{
    QPointer<RecordingCycle> self(this);
    TranscriptionRegistryService::ReadinessProgress progress = [self, requestID](double, const QString& message) {
        postToMainThread([self, requestID, message] {
            if (!self || !self->ready())
                return;
            const auto& pending = self->s().pendingRecordingStart;
            const std::optional<QUuid> pendingID = pending ? std::optional<QUuid>(pending->id) : std::nullopt;
            if (ProviderReadinessPresentationPolicy::mayApplyRecordingStart(requestID, pendingID, self->s().isRecording))
                self->ui().showProcessingPill(message);
        });
    };
    TranscriptionRegistryService* registry = services_.registry;
    const Result<EffectiveSTTProviderSnapshot, SpeechError> readiness =
        co_await registry->ensureEffectiveProviderReady(std::move(progress), CancellationToken());
    if (!self || !self->ready())
        co_return;

    const auto& pending = s().pendingRecordingStart;
    const std::optional<QUuid> pendingID = pending ? std::optional<QUuid>(pending->id) : std::nullopt;
    if (readiness.ok() && readiness.value().status.isUsable()) {
        switch (PendingRecordingStartPolicy::resumption(requestID, pendingID,
                                                        pending && pending->trigger == RecordingTriggerSource::wakeWord,
                                                        pending && pending->locked, services_.hotkeys->isHotkeyDown())) {
        case PendingRecordingStartResumption::ignore:
            break;
        case PendingRecordingStartResumption::cancelKeyReleased:
            cancelPendingRecordingStart(PendingRecordingStartPolicy::kKeyReleasedReason);
            break;
        case PendingRecordingStartResumption::start: {
            // While a start is pending the gate refuses every start, this one included.
            const PendingRecordingStart<InputMode, RecordingTriggerSource> start = *pending;
            s().pendingRecordingStart.reset();
            ui().resetPillToMini(false);
            startRecording(start.locked, start.mode, start.trigger);
            break;
        }
        }
    } else if (PendingRecordingStartPolicy::failureApplies(requestID, pendingID)) {
        const SpeechError error = readiness.ok()
                                      ? SpeechError(ProviderError::providerNotReady(readiness.value().status.displayText()))
                                      : readiness.error();
        s().lastTranscriptionFailureAt = wallDate();
        s().lastTranscriptionFailureMessage = error.localizedDescription();
        s().pendingRecordingStart.reset();
        presentProviderReadinessFailure();
        services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kPendingRecordingFailed);
    }
    if (ownsReloadFlag) {
        s().modelReload.release(true);
        services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kPendingRecordingWarmupFinished);
    }
}

QString RecordingCycle::signInNotice() const
{
    const QString hint = operations_.signInRequiredHint ? operations_.signInRequiredHint() : QString();
    return hint.isEmpty() ? QStringLiteral("Sign in to start dictating.") : hint;
}

void RecordingCycle::presentProviderReadinessFailure()
{
    const auto failed = PendingRecordingStartPolicy::failedLocalSetup(services_.registry->effectiveProviderSnapshot());
    // With nobody signed in the cloud never gets ready and nothing would be recorded anyway: what
    // the user needs is an account, not more patience.
    if (!failed && services_.accountScope && !services_.accountScope->current().accountID) {
        ui().showTransientProcessingInfo(signInNotice(), 2.8, HintStyle::notice);
        return;
    }
    if (!failed) {
        ui().showTransientProcessingInfo(PendingRecordingStartPolicy::kStillSettingUpNotice,
                                         PendingRecordingStartPolicy::kStillSettingUpNoticeSeconds, HintStyle::processing);
        return;
    }
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(PendingRecordingStartPolicy::localSetupFailedLogText(failed->subtitle()));
    // The pill first: showing it clears the other transient surfaces.
    ui().showTransientProcessingInfo(PendingRecordingStartPolicy::failedLocalSetupPillText(*failed),
                                     PendingRecordingStartPolicy::kLocalSetupFailureSeconds, HintStyle::failure);
    QPointer<RecordingCycle> self(this);
    ui().showCommandHintBanner(failed->subtitle(), PendingRecordingStartPolicy::kLocalSetupFailureSeconds,
                               PendingRecordingStartPolicy::kRetryLocalSetupTitle, [self] {
                                   if (self)
                                       self->retryLocalTranscriptionSetup();
                               });
}

void RecordingCycle::retryLocalTranscriptionSetup()
{
    if (!ready() || s().isRecording || s().pendingRecordingStart)
        return;
    logRecordingCycleStart(QStringLiteral("🔁"), QStringLiteral("Retrying local transcription setup"));
    ui().showProcessingPill(PendingRecordingStartPolicy::waitingPillText(services_.registry->effectiveProviderSnapshot()));
    startDetached(retryLocalSetup(), QStringLiteral("localTranscriptionSetupRetry"));
}

QCoro::Task<void> RecordingCycle::retryLocalSetup()
{
    QPointer<RecordingCycle> self(this);
    TranscriptionRegistryService::ReadinessProgress progress = [self](double, const QString& message) {
        postToMainThread([self, message] {
            // Progress only while nothing else took the pill.
            if (self && self->ready() && !self->s().isRecording && !self->s().pendingRecordingStart)
                self->ui().showProcessingPill(message);
        });
    };
    TranscriptionRegistryService* registry = services_.registry;
    const Result<EffectiveSTTProviderSnapshot, SpeechError> readiness =
        co_await registry->ensureEffectiveProviderReady(std::move(progress), CancellationToken());
    if (!self || !self->ready() || s().isRecording || s().pendingRecordingStart)
        co_return;
    if (readiness.ok() && readiness.value().status.isUsable()) {
        LocalTranscriptionSetupSnapshot done;
        done.state = LocalTranscriptionSetupState::ready();
        ui().showTransientProcessingInfo(done.title(), PendingRecordingStartPolicy::kStillSettingUpNoticeSeconds, HintStyle::success);
        services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kTranscriptionWarmupReady);
        co_return;
    }
    s().lastTranscriptionFailureAt = wallDate();
    s().lastTranscriptionFailureMessage = readiness.ok() ? readiness.value().status.displayText() : readiness.error().localizedDescription();
    presentProviderReadinessFailure();
    services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kTranscriptionWarmupFailed);
}

void RecordingCycle::cancelPendingRecordingStart(const QString& reason)
{
    if (!ready() || !s().pendingRecordingStart)
        return;
    logRecordingCycleStart(QStringLiteral("🎙️"), PendingRecordingStartPolicy::cancelledLogText(reason));
    s().pendingRecordingStart.reset();
    if (PendingRecordingStartPolicy::cancellationResetsOverlay(s().isRecording, services_.hotkeys->isProcessing()))
        ui().resetPillToMini(false);
    services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kPendingRecordingCancelled);
}

void RecordingCycle::warmEffectiveTranscriptionProviderIfNeeded(const EffectiveSTTProviderSnapshot& snapshot)
{
    if (snapshot.status.isUsable())
        return;
    // One warm-up at a time: whoever holds the flag owns the warm-up.
    if (!s().modelReload.tryAcquire(wallDate()))
        return;
    services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kTranscriptionWarmupQueued);
    startDetached(warmProvider(), QStringLiteral("transcriptionWarmup"));
}

QCoro::Task<void> RecordingCycle::warmProvider()
{
    QPointer<RecordingCycle> self(this);
    TranscriptionRegistryService* registry = services_.registry;
    const Result<EffectiveSTTProviderSnapshot, SpeechError> readiness =
        co_await registry->ensureEffectiveProviderReady({}, CancellationToken());
    if (!self || !self->ready())
        co_return;
    if (readiness.ok()) {
        logRecordingCycleStart(QStringLiteral("✅"), PendingRecordingStartPolicy::warmupCompletedLogText(
                                                        readiness.value().effectiveProviderID, readiness.value().status.displayText()));
        services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kTranscriptionWarmupReady);
    } else {
        s().lastTranscriptionFailureAt = wallDate();
        s().lastTranscriptionFailureMessage = readiness.error().localizedDescription();
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(PendingRecordingStartPolicy::warmupFailedLogText(readiness.error().localizedDescription()));
        services_.health->updateRuntimeHealthFile(RuntimeHealthTriggers::kTranscriptionWarmupFailed);
    }
    s().modelReload.release(true);
}

RuntimeHealthTranscriptionState RecordingCycle::resolveRuntimeTranscriptionState() const
{
    RuntimeTranscriptionInputs inputs;
    if (state_) {
        inputs.isRecording = state_->isRecording;
        inputs.hasPendingRecordingStart = state_->pendingRecordingStart.has_value();
        inputs.lastTranscriptionFailureAt = state_->lastTranscriptionFailureAt;
    }
    inputs.hotkeyManagerIsProcessing = services_.hotkeys->isProcessing();
    inputs.providerHealth = providerHealth(services_.registry->effectiveProviderSnapshot().status);
    return RuntimeHealthTranscription::resolve(inputs, wallDate());
}

// --- Warm-ups of a dictation start ----------------------------------------------------------------

void RecordingCycle::prewarmDeterministicDictationPipelineOnRecordingStartIfNeeded(InputMode mode)
{
    if (mode == InputMode::dictation && operations_.prewarmDeterministicPipeline)
        operations_.prewarmDeterministicPipeline(QStringLiteral("recording_start"));
}

void RecordingCycle::prewarmDictationCleanupOnRecordingStartIfNeeded(InputMode mode, bool usesAdminSonvale)
{
    if (mode != InputMode::dictation || !services_.settings->useLocalLLM() || usesAdminSonvale)
        return;
    later(Duration::zero(), [this] {
        if (operations_.prepareSelectedCleanupModel)
            operations_.prepareSelectedCleanupModel(QStringLiteral("dictation_start"));
    });
}

void RecordingCycle::scheduleLongDictationCleanupPrewarmIfNeeded(InputMode mode, const std::optional<SteadyTime>& recordingStartedAt,
                                                                 bool usesAdminSonvale)
{
    if (mode != InputMode::dictation || !recordingStartedAt)
        return;
    const double delay = LocalDictationFastLanePolicy::longCleanupWarmupDelay(usesAdminSonvale, kLongDictationPrewarmLeadSeconds);
    const SteadyTime startedAt = *recordingStartedAt;
    later(secondsToDuration(delay), [this, startedAt] {
        // Only while the same dictation is still running.
        if (!s().isRecording || s().currentInputMode != InputMode::dictation || s().recordingStartTime != startedAt)
            return;
        if (operations_.prepareSelectedCleanupModel)
            operations_.prepareSelectedCleanupModel(QStringLiteral("long_dictation_cleanup"));
    });
}

void RecordingCycle::prewarmRepairDictationCleanupIfNeeded(const QString& partialText)
{
    if (!ready() || !s().isRecording || s().currentInputMode != InputMode::dictation)
        return;
    if (s().didPrewarmRepairDictationCleanupForCurrentRecording || !services_.settings->useLocalLLM())
        return;
    if (!operations_.containsRepairMarker || !operations_.containsRepairMarker(partialText))
        return;
    s().didPrewarmRepairDictationCleanupForCurrentRecording = true;
    later(Duration::zero(), [this] {
        if (!s().isRecording || s().currentInputMode != InputMode::dictation)
            return;
        if (operations_.prepareSelectedCleanupModel)
            operations_.prepareSelectedCleanupModel(QStringLiteral("repair_dictation_cleanup"));
    });
}

}  // namespace ploxen
