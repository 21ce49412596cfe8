// The transcription task of a cycle with its in-task retry, route events and progress, the pending
// job that waits for the provider, the classification and retries of dictation failures, the final
// failure and the retry from the retry cache.

#include "dictation/RecordingCycle.h"

#include "audio/AudioRetryCache.h"
#include "audio/DictationAudioService.h"
#include "dictation/DictationLatencyFacts.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "dictation/completion/TranscriptionCompletionService.h"
#include "input/HotkeyService.h"
#include "platform/Unbound.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WavFile.h"
#include "records/AppNotifications.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "speech/TranscriptText.h"

#include <QPointer>

namespace ploxen {

namespace {

using PillState = RecordingCyclePresentation::PillState;

// Long enough to read the sentence, as a saved note's toast.
constexpr double kShortenedNoticeSeconds = 4.0;

void logRecordingCycleTranscription(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

// Runs `work` on the main thread: at once there, else posted.
void onMainThread(std::function<void()> work)
{
    if (isMainThread())
        work();
    else
        postToMainThread(std::move(work));
}

// The length of a 16 kHz mono recording; 0 when the image is not one.
double recordingSeconds(const QByteArray& wav)
{
    const Result<WavAudio, QString> audio = WavFile::decode(wav);
    if (!audio.ok() || audio.value().sampleRate != 16000.0 || audio.value().channelCount() != 1)
        return 0.0;
    return double(audio.value().frameCount()) / 16000.0;
}

QString idPrefix(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().left(8);
}

}  // namespace

void RecordingCycle::cancelActiveSTTTask()
{
    if (!state_)
        return;
    if (s().activeSTTTask)
        s().activeSTTTask->cancel();
    s().activeSTTTask.reset();
    s().activeSTTTaskToken.reset();
    s().managedCloudPhaseStartedAt.reset();
}

void RecordingCycle::transcribeAudio(const QByteArray& audioData, const std::optional<DictationCycleID>& cycleID)
{
    if (!ready())
        return;
    const std::optional<DictationCycleID> cycle = cycleID ? cycleID : s().currentDictationCycleID;
    if (!cycle) {
        logRecordingCycleTranscription(QStringLiteral("🧭"), QStringLiteral("Ignoring transcription without cycle identity"));
        return;
    }
    const QDateTime startedAt = services_.scheduler->clock().wallNow();
    // Audio that reached the managed cloud route is never sent a second time.
    if (s().managedSTTCycleID == cycle)
        return;
    cancelActiveSTTTask();
    const QUuid taskToken = newUuid();
    s().activeSTTTaskToken = taskToken;
    const auto& job = s().processing.pendingTranscriptionJob;
    const double duration = job && job->cycleID == *cycle ? job->recordingDurationSeconds : s().lastRecordingDuration;
    logRecordingCycleTranscription(QStringLiteral("🎯"), QStringLiteral("transcribeAudio() called with %1 bytes").arg(audioData.size()));
    logRecordingCycleTranscription(QStringLiteral("⏱️"), QStringLiteral("[TIMING] Transcription START at %1")
                                                            .arg(double(startedAt.toMSecsSinceEpoch()) / 1000.0, 0, 'f', 3));
    services_.telemetry->noteTranscriptionStarted();
    const DictationCycleContext context = DictationCycleContext::make(*cycle);
    s().activeSTTTask = context.token;
    startDetached(runTranscription(audioData, context, duration, taskToken), QStringLiteral("transcribeAudio"));
}

QCoro::Task<void> RecordingCycle::runTranscription(QByteArray audioData, DictationCycleContext context, double duration,
                                                   QUuid taskToken)
{
    QPointer<RecordingCycle> self(this);
    logRecordingCycleTranscription(QStringLiteral("🎯"), QStringLiteral("transcribeAudio Task started on MainActor"));
    if (control_->apply([this] { control_->stampProgress(); }, context)) {
        const InputMode mode =
            TranscriptionCompletionModePolicy::resolvedInputMode(s().processing.activeTranscriptionInputMode, s().currentInputMode);
        logRecordingCycleTranscription(QStringLiteral("🎯"), QStringLiteral("Calling ProviderManager.shared.transcribe()..."));

        TranscriptionRegistryService::Request request;
        request.audioData = audioData;
        request.cycleID = context.cycleID.rawValue();
        request.recordingDurationSeconds = duration;
        request.dictatedText = mode == InputMode::dictation;
        std::optional<RunningApplicationInfo> app = s().capturedPreferredExternalAppForInjection;
        if (!app && operations_.preferredExternalAppForInjection)
            app = operations_.preferredExternalAppForInjection();
        request.vocabularyContext = DictationVocabularyResolutionContext(
            app && !app->bundleIdentifier.isEmpty() ? std::optional<QString>(app->bundleIdentifier) : std::nullopt);

        auto routeEvent = [self, context, duration](TranscriptionRegistryService::RouteEvent event) {
            onMainThread([self, context, duration, event] {
                if (!self || !self->ready() || self->s().currentDictationCycleID != context.cycleID)
                    return;
                if (event == TranscriptionRegistryService::RouteEvent::managedCloudStarted) {
                    self->s().managedSTTCycleID = context.cycleID;
                    self->s().managedCloudPhaseStartedAt = self->now();
                } else {
                    self->s().managedCloudPhaseStartedAt.reset();
                    self->startProcessingWatchdog(duration);
                }
                self->control_->stampProgress();
            });
        };
        auto progress = [self, context](const QString& partialText, float fraction) {
            postToMainThread([self, context, partialText, fraction] {
                if (!self || !self->ready())
                    return;
                self->control_->apply(
                    [self, partialText, fraction] {
                        self->control_->stampProgress();
                        if (DictationPresentationCoordinator* preview = self->ui().dictationPresentation())
                            preview->handlePostReleasePartialResult(partialText, fraction);
                    },
                    context);
            });
        };
        TranscriptionRegistryService* registry = services_.registry;
        const Result<STTTranscriptionResult, SpeechError> outcome =
            co_await registry->transcribe(std::move(request), std::move(routeEvent), std::move(progress), context.token);
        if (!self || !self->ready())
            co_return;

        if (outcome.ok()) {
            if (!context.isCancelled()) {
                if (s().managedCloudPhaseStartedAt) {
                    s().managedCloudPhaseStartedAt.reset();
                    startProcessingWatchdog(duration);
                }
                const STTTranscriptionResult& recognized = outcome.value();
                logRecordingCycleTranscription(QStringLiteral("✅"), QStringLiteral("ProviderManager.shared.transcribe() returned chars=%1")
                                                                        .arg(recognized.text.size()));
                // A runaway answer was cut where it entered; the user hears of it, not only the log.
                if (recognized.shortened)
                    ui().showToast(TranscriptText::shortenedNotice, kShortenedNoticeSeconds);
                PloxenTranscriptionResult result;
                result.text = recognized.text;
                result.language = recognized.language;
                result.latencyMs = recognized.latencyMs;
                result.isLocal = recognized.providerInfo.isLocal;
                result.provider = recognized.providerInfo.provider;
                result.model = recognized.providerInfo.model;
                result.latencyDiagnostics = recognized.latencyDiagnostics;
                result.recordingDurationSeconds = s().lastRecordingDuration;
                result.heardText = recognized.heardText;
                control_->apply(
                    [this, mode, result, context] {
                        s().retryCount = 0;
                        s().lastAudioData.reset();
                        auto& job = s().processing.pendingTranscriptionJob;
                        if (mode == InputMode::dictation && job)
                            job = job->transitioning(DictationLifecycleStage::postProcessing, std::nullopt);
                        handOffTranscript(result, context);
                    },
                    context);
            }
        } else if (!context.isCancelled() && !outcome.error().isCancellation()) {
            const DictationError error = DictationError::from(outcome.error());
            logRecordingCycleTranscription(QStringLiteral("❌"), QStringLiteral("Transcription failed (attempt %1/1): %2")
                                                                    .arg(s().retryCount + 1)
                                                                    .arg(error.localizedDescription()));
            control_->apply([this, context, mode, error] { routeTranscriptionFailure(context, mode, error); }, context);
        }
    }
    if (self && self->ready() && s().activeSTTTaskToken == taskToken) {
        s().activeSTTTask.reset();
        s().activeSTTTaskToken.reset();
        s().managedCloudPhaseStartedAt.reset();
    }
}

void RecordingCycle::routeTranscriptionFailure(const DictationCycleContext& context, InputMode mode, const DictationError& error)
{
    const DictationCycleTaskContext::Binding bound(context.cycleID);
    if (mode != InputMode::dictation && !s().processing.pendingTranscriptionJob) {
        const bool managedRouteStarted = s().managedSTTCycleID == context.cycleID;
        if (s().retryCount < DictationCycleState::maxRetries
            && TranscriptionFailurePolicy::allowsAutomaticRetry(managedRouteStarted, error)) {
            ++s().retryCount;
            const double delay = 2.0 * s().retryCount;
            logRecordingCycleTranscription(QStringLiteral("🔄"), QStringLiteral("Retrying in %1s... (attempt %2/1)").arg(delay).arg(s().retryCount));
            ui().setPillState(PillState::processing);
            later(secondsToDuration(delay), [this, context] {
                if (!s().lastAudioData)
                    return;
                control_->apply([this, context] { transcribeAudio(*s().lastAudioData, context.cycleID); }, context);
            });
            return;
        }
        logRecordingCycleTranscription(QStringLiteral("❌"), QStringLiteral("All 1 retries exhausted"));
        transcriptionFailed(error);
        return;
    }
    handleRetryableDictationFailure(classifyDictationFailureReason(error, std::nullopt), error);
}

void RecordingCycle::handOffTranscript(const PloxenTranscriptionResult& result, const DictationCycleContext& context)
{
    if (services_.completion && services_.completion->transcriptionCompleted(result, context))
        return;
    // No completion takes it: the hand-off is logged (its length, never its text) and the
    // dictation ends without delivering anything.
    logRecordingCycleTranscription(QStringLiteral("📝"),
                                   QStringLiteral("Transcript ready for completion (%1 chars, provider=%2, cycle=%3); no "
                                                  "completion is bound, nothing is delivered")
                                       .arg(result.text.size())
                                       .arg(result.provider.value_or(QStringLiteral("unknown")), context.cycleID.logText()));
    services_.telemetry->noteTranscriptionCompleted(dictationLatencyTranscription(result));
    services_.telemetry->finishLatencyAttemptWithoutInjection(false, QStringLiteral("completion_unavailable"));
    logUnbound(QStringLiteral("transcription completion"));
    completeOverlayWithoutInjection(false, QStringLiteral("Transcribed, but the text could not be inserted."), false,
                                    context.cycleID);
}

void RecordingCycle::transcriptionPartialResult(const QString& text, float progress)
{
    if (!ready())
        return;
    control_->stampProgress();
    if (!s().isRecording)
        return;
    prewarmRepairDictationCleanupIfNeeded(text);
    if (s().isLockedRecording) {
        logRecordingCycleTranscription(QStringLiteral("🎤"), QStringLiteral("Locked mode - checking for 'stop' command"));
        if (VoiceStopCommand::isTerminalVoiceStopCommand(text)) {
            logRecordingCycleTranscription(QStringLiteral("🛑"), QStringLiteral("Voice command 'Stop' detected!"));
            logRecordingCycleTranscription(QStringLiteral("🛑"), QStringLiteral("Ending locked recording in 0.5s..."));
            const std::optional<DictationCycleID> cycle = s().currentDictationCycleID;
            later(std::chrono::milliseconds(500), [this, cycle] {
                if (!cycle)
                    return;
                control_->apply(
                    [this] {
                        if (s().isRecording)
                            stopRecording();
                    },
                    *cycle);
            });
            return;
        }
    }
    ui().setPartialText(text, progress);
    AppNotifications::post(*services_.notifications, AppNotifications::transcriptionPartialResult,
                           AppNotifications::TranscriptionPartialResult{text, progress}.userInfo());
}

// --- Pending jobs ----------------------------------------------------------------------------------

void RecordingCycle::executePendingTranscriptionJob(const PendingTranscriptionJob& job)
{
    if (!ready())
        return;
    if (!PendingTranscriptionJobPolicy::mayExecute(job, services_.accountScope->isCurrent(job.accountLease),
                                                   s().currentDictationCycleID)) {
        logRecordingCycleTranscription(QStringLiteral("🧭"), PendingTranscriptionJobPolicy::staleJobLogText(job));
        return;
    }
    s().processing.pendingTranscriptionJob = job;
    s().lastAudioData = job.audioData;
    s().currentAudioFileId = job.audioFileId;
    s().lastRecordingDuration = job.recordingDurationSeconds;
    s().lastAudioCaptureEvidence = job.audioEvidence.evidence;
    s().capturedExternalDeliveryTarget = job.deliveryTarget;
    s().capturedExternalDeliveryWindow = job.deliveryWindow;
    s().currentInputMode = DictationJobInputModes::toInputMode(job.inputMode);
    s().processing.activeTranscriptionInputMode = s().currentInputMode;
    control_->setDictationLifecycleStage(DictationLifecycleStage::transcribing, std::nullopt);
    ui().setPillState(PillState::processing);
    ui().showProcessingPill(PendingTranscriptionJobTexts::kTranscribing);
    startProcessingWatchdog(job.recordingDurationSeconds);
    transcribeAudio(job.audioData, job.cycleID);
}

void RecordingCycle::waitForProviderAndResumePendingDictationJob()
{
    if (!ready() || !s().processing.pendingTranscriptionJob)
        return;
    control_->setDictationLifecycleStage(DictationLifecycleStage::waitingForProvider, DictationFailureReason::providerPreparing);
    control_->cancelProcessingWatchdog();
    ui().showProcessingPill(PendingTranscriptionJobTexts::kStillSettingUp);
    startDetached(waitForProvider(DictationCycleContext::make(s().processing.pendingTranscriptionJob->cycleID)),
                  QStringLiteral("waitForProvider"));
}

QCoro::Task<void> RecordingCycle::waitForProvider(DictationCycleContext context)
{
    QPointer<RecordingCycle> self(this);
    TranscriptionRegistryService::ReadinessProgress progress = [self, context](double, const QString& message) {
        postToMainThread([self, context, message] {
            if (!self || !self->ready())
                return;
            self->control_->apply(
                [self, context, message] {
                    if (ProviderReadinessPresentationPolicy::mayApplyDictation(context.cycleID, self->s().currentDictationCycleID,
                                                                                self->s().processing.stage))
                        self->ui().showProcessingPill(message);
                    self->control_->stampProgress();
                },
                context);
        });
    };
    TranscriptionRegistryService* registry = services_.registry;
    const Result<EffectiveSTTProviderSnapshot, SpeechError> readiness =
        co_await registry->ensureEffectiveProviderReady(std::move(progress), context.token);
    if (!self || !self->ready())
        co_return;
    const auto waitingJob = [this, context] {
        return PendingTranscriptionJobPolicy::waitingJob(s().processing.pendingTranscriptionJob, context.cycleID,
                                                         s().processing.stage);
    };
    if (readiness.ok() && readiness.value().status.isUsable()) {
        control_->apply(
            [this, waitingJob] {
                if (const std::optional<PendingTranscriptionJob> job = waitingJob()) {
                    const PendingTranscriptionJob resumed = job->transitioning(DictationLifecycleStage::transcribing, std::nullopt);
                    s().processing.pendingTranscriptionJob = resumed;
                    executePendingTranscriptionJob(resumed);
                }
            },
            context);
        co_return;
    }
    const DictationError error = readiness.ok() ? DictationError(ProviderError::providerNotReady(readiness.value().status.displayText()))
                                                : DictationError::from(readiness.error());
    control_->apply(
        [this, waitingJob, error] {
            if (waitingJob())
                handleRetryableDictationFailure(classifyDictationFailureReason(error, std::nullopt), error);
        },
        context);
}

// --- Failures and retries -----------------------------------------------------------------------------

DictationFailureReason RecordingCycle::classifyDictationFailureReason(const std::optional<DictationError>& error,
                                                                      const std::optional<QString>& watchdogReason) const
{
    return DictationFailureClassifier::classify(error, watchdogReason,
                                                state_ ? state_->processing.stage : DictationLifecycleStage::idle);
}

void RecordingCycle::handleRetryableDictationFailure(DictationFailureReason reason, const std::optional<DictationError>& underlyingError)
{
    if (!ready())
        return;
    const bool managedRouteStarted = s().managedSTTCycleID && s().managedSTTCycleID == s().currentDictationCycleID;
    const std::optional<PendingTranscriptionJob> job = s().processing.pendingTranscriptionJob;
    const DictationRetryDecision decision = DictationRetryDecision::decide(
        reason, underlyingError, managedRouteStarted, job ? std::optional<int>(job->retryAttempt) : std::nullopt);
    const auto bannerForJob = [this, reason, &job] {
        // The banner offers only audio that is really kept.
        if (job && s().currentAudioFileId)
            showDictationRetryBanner(reason, job->audioFileId);
    };
    using Action = DictationRetryDecision::Action;
    switch (decision.action) {
    case Action::failWithoutRetry:
        cancelActiveSTTTask();
        control_->setDictationLifecycleStage(DictationLifecycleStage::failed, reason);
        bannerForJob();
        transcriptionFailed(finalFailureError(reason, underlyingError));
        return;
    case Action::failWithoutJob:
        transcriptionFailed(finalFailureError(reason, underlyingError));
        return;
    case Action::failRetriesExhausted:
        // No "retrying" on the way out: the one automatic retry was already made.
        control_->setDictationLifecycleStage(DictationLifecycleStage::failed, reason);
        control_->cancelDictationHeartbeat();
        if (underlyingError) {
            s().lastTranscriptionFailureAt = wallDate();
            s().lastTranscriptionFailureMessage = underlyingError->localizedDescription();
        }
        bannerForJob();
        transcriptionFailed(finalFailureError(reason, underlyingError));
        return;
    case Action::retry:
        break;
    }
    control_->setDictationLifecycleStage(DictationLifecycleStage::retrying, reason);
    control_->cancelProcessingWatchdog();
    control_->startDictationHeartbeat(DictationLifecycleStages::kHeartbeatSourceRetrying);
    ui().showProcessingPill(DictationFailureReasons::userMessage(reason));
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning).text(DictationFailureLogTexts::retryableFailure(reason, job->retryAttempt));
    s().processing.pendingTranscriptionJob = job->retrying(reason);
    const DictationCycleID jobCycle = job->cycleID;
    const bool waitsForProvider = decision.waitsForProvider;
    later(secondsToDuration(DictationRetryDecision::kRetryDelaySeconds), [this, jobCycle, waitsForProvider] {
        control_->apply(
            [this, jobCycle, waitsForProvider] {
                if (!PendingTranscriptionJobPolicy::delayedRetryApplies(s().processing.pendingTranscriptionJob, jobCycle))
                    return;
                if (waitsForProvider)
                    waitForProviderAndResumePendingDictationJob();
                else
                    executePendingTranscriptionJob(*s().processing.pendingTranscriptionJob);
            },
            jobCycle);
    });
}

void RecordingCycle::transcriptionFailed(const DictationError& error)
{
    if (!ready())
        return;
    const bool automation = s().currentRecordingTrigger == RecordingTriggerSource::qaAutomation;
    control_->stampProgress();
    control_->cancelDictationHeartbeat();
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->rollbackPreviewIfNeeded(QStringLiteral("transcription_failed"));
    LogLine("[Ploxen]", QStringLiteral("❌"), LogLevel::Warning).text(DictationFailureLogTexts::transcriptionFailed(error));
    s().lastTranscriptionFailureAt = wallDate();
    s().lastTranscriptionFailureMessage = error.localizedDescription();
    const SilentLossRecoveryDecision recovery =
        TranscriptionCompletionCoordinator::silentLossRecoveryDecision(std::nullopt, s().currentAudioFileId);
    if (recovery.shouldOfferRecovery && s().currentAudioFileId) {
        presentRecoverableDictationFailure(error.localizedDescription(), *s().currentAudioFileId, recovery.reason);
        return;
    }
    if (operations_.playErrorSound)
        operations_.playErrorSound();
    ui().setLockedLook(false);
    const std::optional<DictationCycleID> cycle = DictationCycleTaskContext::resolve(std::nullopt, s().currentDictationCycleID);
    if (cycle)
        completeOverlayWithoutInjection(false, error.localizedDescription(), false, cycle);
    if (!automation) {
        services_.settings->lastRecordingSilent = true;
        services_.settings->lastTranscriptText = std::nullopt;
    }
    control_->resetPendingDictationProcessingState();
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    ui().updateWakeWordListeningState(QStringLiteral("transcriptionFailed"));
}

void RecordingCycle::showDictationRetryBanner(DictationFailureReason reason, const QUuid& audioFileId)
{
    QPointer<RecordingCycle> self(this);
    ui().showCommandHintBanner(DictationFailureReasons::finalMessage(reason), 5.0, QStringLiteral("Retry"), [self, audioFileId] {
        if (self)
            self->later(Duration::zero(), [self, audioFileId] { self->retryTranscription(audioFileId); });
    });
}

void RecordingCycle::retryTranscription(const QUuid& audioFileId)
{
    if (!ready())
        return;
    const std::optional<QByteArray> audio =
        services_.retryCache ? services_.retryCache->getAudioData(audioFileId) : std::optional<QByteArray>();
    const DictationAudioEvidenceSnapshot evidence =
        services_.retryCache ? services_.retryCache->getAudioEvidence(audioFileId) : DictationAudioEvidenceSnapshot::legacyUnknown();
    switch (HistoryRetryAdmissionPolicy::decide(audio.has_value(), s().isRecording, control_->isTranscriptionPipelineBusy())) {
    case HistoryRetryAdmissionDecision::rejectBusy:
        logRecordingCycleTranscription(QStringLiteral("🛑"), DictationFailureLogTexts::retryRejectedBusy(audioFileId));
        showContextualToast(HistoryRetryAdmissionPolicy::kBusyToast);
        return;
    case HistoryRetryAdmissionDecision::rejectMissingAudio:
        logRecordingCycleTranscription(QStringLiteral("❌"), DictationFailureLogTexts::retryMissingAudio(audioFileId));
        showContextualToast(HistoryRetryAdmissionPolicy::kMissingAudioToast);
        return;
    case HistoryRetryAdmissionDecision::start:
        break;
    }
    if (audio->isEmpty()) {
        logRecordingCycleTranscription(QStringLiteral("❌"), QStringLiteral("Retry failed: no cached audio for ") + idPrefix(audioFileId));
        showContextualToast(HistoryRetryAdmissionPolicy::kMissingAudioToast);
        return;
    }
    const double duration = recordingSeconds(*audio);
    logRecordingCycleTranscription(QStringLiteral("🔄"), DictationFailureLogTexts::retryingTranscription(audioFileId, audio->size()));
    s().lastAudioData = *audio;
    s().currentAudioFileId = audioFileId;
    s().retryCount = 0;
    const DictationCycleID cycle = control_->beginNewCycle();
    s().capturedPreferredExternalAppForInjection.reset();
    s().capturedExternalDeliveryTarget.reset();
    s().capturedExternalDeliveryWindow.reset();
    s().capturedHadEditableFocusAtRecordingStart = false;
    s().processing.pendingTranscriptionJob = PendingTranscriptionJob::forHistoryRetry(
        *audio, audioFileId, duration, evidence, wallDate(), cycle, services_.accountScope->current());
    control_->setDictationLifecycleStage(DictationLifecycleStage::retrying, std::nullopt);
    ui().setPillState(PillState::processing);
    services_.hotkeys->setProcessing(true);
    control_->beginOverlayCompletionCycle();
    startProcessingWatchdog(duration);
    ui().updateWakeWordListeningState(QStringLiteral("retryTranscription"));
    s().processing.activeTranscriptionInputMode = InputMode::dictation;
    transcribeAudio(*audio, cycle);
}

}  // namespace ploxen
