// The recording cycle's attachment, its small shared helpers, the microphone's level and limit
// reports, the recording-time context capture, and the end of a cycle without injection.

#include "dictation/RecordingCycle.h"

#include "audio/AudioRetryCache.h"
#include "audio/DictationAudioService.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "dictation/completion/TranscriptionCompletionService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/AppNotifications.h"
#include "records/RecordingStateChange.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"

#include <QPointer>

namespace ploxen {

namespace {

void logRecordingCycleCore(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

QString formatRms(const std::optional<float>& value)
{
    return value ? QString::number(double(*value), 'f', 4) : QStringLiteral("nil");
}

}  // namespace

RecordingCycle::RecordingCycle(Services services, Operations operations, QObject* parent)
    : QObject(parent), services_(services), operations_(std::move(operations))
{
    setObjectName(QStringLiteral("RecordingCycle"));
}

RecordingCycle::~RecordingCycle()
{
    // The monitors may outlive the cycle.
    removeKeyMonitors();
    if (state_)
        cancelActiveSTTTask();
}

void RecordingCycle::attach(DictationCycleState* state, RecordingCyclePresentation* presentation,
                            CommandHotkeyLifecycleCoordinator* commandHotkeys)
{
    state_ = state;
    presentation_ = presentation;
    commandHotkeys_ = commandHotkeys;
    control_.reset();
    if (!state_)
        return;
    TranscriptionRegistryService* registry = services_.registry;
    control_ = std::make_unique<DictationCycleControl>(
        *state_, DictationCycleControl::Services{services_.accountScope, services_.hotkeys, services_.health,
                                                 services_.scheduler, [registry] { return registry->isTranscriptionInProgress(); },
                                                 services_.telemetry});
}

void RecordingCycle::detachFromDelegate()
{
    if (state_)
        cancelActiveSTTTask();
    attach(nullptr, nullptr, nullptr);
}

SteadyTime RecordingCycle::now() const
{
    return services_.scheduler->clock().now();
}

Date RecordingCycle::wallDate() const
{
    return Date::fromDateTime(services_.scheduler->clock().wallNow());
}

namespace {
// How long, and how often, the place the user types in is looked for again after a menu closed.
constexpr Duration kFocusReturnInterval = std::chrono::milliseconds(100);
constexpr int kFocusReturnAttempts = 20;
}  // namespace

void RecordingCycle::later(Duration delay, std::function<void()> work)
{
    QPointer<RecordingCycle> self(this);
    services_.scheduler->schedule(delay, [self, work = std::move(work)] {
        if (self && self->ready())
            work();
    });
}

void RecordingCycle::postRecordingStateChanged(bool isRecording, bool isLocked, bool cancelled)
{
    AppNotifications::RecordingStateChange change;
    change.isRecording = isRecording;
    change.isLocked = isLocked;
    change.cancelled = cancelled;
    AppNotifications::post(*services_.notifications, AppNotifications::recordingStateChanged, change.userInfo());
}

void RecordingCycle::postTranscriptionCompletedReset()
{
    AppNotifications::post(*services_.notifications, AppNotifications::transcriptionCompleted,
                           AppNotifications::TranscriptionCompletion::resetResult().userInfo());
}

void RecordingCycle::setRecordingMenuItem()
{
    ui().setRecordingMenuItemTitle(s().isRecording ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording"));
    ui().refreshWorkTimerUI();
}

void RecordingCycle::resetAIInteraction()
{
    s().aiInteractionToken.reset();
    s().aiUIOwner = AIUIOwner::overlay;
}

// --- RecordingCycleService glue ------------------------------------------------------------------

void RecordingCycle::handleToggleRecording()
{
    if (!ready())
        return;
    // Started from a menu or a button: no key is held, so the recording runs hands-free until
    // the user stops it.
    if (s().isRecording) {
        stopRecording();
        return;
    }
    startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    if (s().isRecording && !s().capturedExternalDeliveryTarget)
        captureDeliveryTargetOnceFocusReturns(s().recordingStartTime, kFocusReturnAttempts);
}

void RecordingCycle::handleStopLockedRecording()
{
    if (ready() && s().isRecording && s().isLockedRecording)
        stopRecording();
}

void RecordingCycle::handleCancelRecording()
{
    if (!ready())
        return;
    logRecordingCycleCore(QStringLiteral("🔔"), QStringLiteral("Cancel recording notification received"));
    cancelRecording();
}

void RecordingCycle::syncPassiveInputFocusState(const QString& reason)
{
    // The focus belongs to the desktop, not to a cycle: it is followed with or without one.
    if (operations_.syncPassiveInputFocusState)
        operations_.syncPassiveInputFocusState(reason);
}

void RecordingCycle::showStillProcessingHintIfNeeded(const QString& source)
{
    if (!ready() || !s().stillProcessingHint.shouldShow(now()))
        return;
    logRecordingCycleCore(QStringLiteral("🧭"), StillProcessingHintThrottle::blockedLogText(source));
    ui().showTransientProcessingInfo(StillProcessingHintThrottle::kHintText, StillProcessingHintThrottle::kHintDurationSeconds,
                                     RecordingCyclePresentation::HintStyle::processing);
}

// --- The microphone's level and limit reports ----------------------------------------------------

void RecordingCycle::audioLevelUpdated(float level)
{
    if (!ready())
        return;
    ui().setAudioLevel(level);
    AppNotifications::post(*services_.notifications, AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(level));
    if (!s().isRecording)
        return;
    auto& samples = s().audioLevelSamples;
    if (samples.size() >= static_cast<size_t>(DictationCycleState::maxAudioLevelSamples))
        samples.erase(samples.begin(), samples.end() - (DictationCycleState::maxAudioLevelSamples - 1));
    samples.push_back(level);
}

void RecordingCycle::recordingLimitWarning(int secondsRemaining)
{
    if (!ready())
        return;
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Recording limit warning - %1s remaining").arg(secondsRemaining));
    ui().setProcessingStatus(QStringLiteral("Ending in %1s...").arg(secondsRemaining));
}

void RecordingCycle::recordingLimitReached()
{
    if (!ready() || !s().isRecording)
        return;
    logRecordingCycleCore(QStringLiteral("🛑"), QStringLiteral("Recording limit reached - auto-stopping"));
    stopRecording();
}

void RecordingCycle::resetTransientAudioVisuals()
{
    ui().setAudioLevel(0.0f);
    AppNotifications::post(*services_.notifications, AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(0.0f));
}

// --- Recording-time context ------------------------------------------------------------------------

void RecordingCycle::captureRecordingTimeDeliveryContext()
{
    s().capturedSelectionSnapshot.reset();
    s().capturedSelection.reset();
    std::optional<RunningApplicationInfo> preferred = s().qaAutomationPreferredExternalAppOverride;
    // Begun by the wake phrase, no key press saved the application in front: the one the user
    // works in now, not the one a key was last pressed over.
    if (s().currentRecordingTrigger == RecordingTriggerSource::wakeWord) {
        if (!preferred && operations_.preferredExternalAppForInjection)
            preferred = operations_.preferredExternalAppForInjection();
    } else if (!preferred && operations_.previousApp) {
        preferred = operations_.previousApp();
    }
    s().capturedPreferredExternalAppForInjection = preferred;
    s().capturedExternalDeliveryTarget =
        operations_.captureExactEditableTarget ? operations_.captureExactEditableTarget(preferred) : std::nullopt;
    s().capturedHadEditableFocusAtRecordingStart = s().capturedExternalDeliveryTarget.has_value();
    // No editable place to paste into and read back: the window itself, where it has no
    // accessible text at all (a terminal).
    s().capturedExternalDeliveryWindow.reset();
    if (!s().capturedExternalDeliveryTarget && operations_.captureTextlessWindowTarget)
        s().capturedExternalDeliveryWindow = operations_.captureTextlessWindowTarget(preferred);
}

void RecordingCycle::captureDeliveryTargetOnceFocusReturns(std::optional<SteadyTime> recordingStartedAt, int attemptsLeft)
{
    later(kFocusReturnInterval, [this, recordingStartedAt, attemptsLeft] {
        // Only for the same recording, and only until a target is known.
        if (!s().isRecording || s().recordingStartTime != recordingStartedAt || s().capturedExternalDeliveryTarget)
            return;
        // No key press saved the application in front: the one the user was last working in.
        std::optional<RunningApplicationInfo> preferred = operations_.previousApp ? operations_.previousApp() : std::nullopt;
        if (!preferred && operations_.preferredExternalAppForInjection)
            preferred = operations_.preferredExternalAppForInjection();
        std::optional<ExactTextReplacementTarget> target =
            operations_.captureExactEditableTarget ? operations_.captureExactEditableTarget(preferred) : std::nullopt;
        if (target) {
            s().capturedPreferredExternalAppForInjection = preferred;
            s().capturedExternalDeliveryTarget = target;
            s().capturedHadEditableFocusAtRecordingStart = true;
            logRecordingCycleCore(QStringLiteral("🎯"), QStringLiteral("Delivery target found once the focus came back"));
            return;
        }
        if (attemptsLeft > 1)
            captureDeliveryTargetOnceFocusReturns(recordingStartedAt, attemptsLeft - 1);
    });
}

void RecordingCycle::schedulePostVisualRecordingHydration(InputMode mode, const std::optional<SteadyTime>& recordingStartedAt,
                                                          const std::optional<QUuid>& traceToken)
{
    s().capturedFrontAppIcon.reset();
    s().capturedFrontAppName.reset();
    later(std::chrono::milliseconds(15), [this, mode, recordingStartedAt, traceToken] {
        // Only for the same recording: one that ended or was replaced meanwhile is left alone.
        if (!s().isRecording || s().recordingStartTime != recordingStartedAt)
            return;
        if (operations_.latencyTrace)
            operations_.latencyTrace(QStringLiteral("post_visual_hydration_start"), traceToken, {{QStringLiteral("mode"), toString(mode)}});
        std::optional<CapturedTextSnapshot> snapshot;
        const std::optional<DeferredSelectionCapture> deferred =
            operations_.consumePendingDeferredSelectionCapture ? operations_.consumePendingDeferredSelectionCapture() : std::nullopt;
        if (deferred) {
            if (operations_.captureDeferredSelectionAtPress)
                snapshot = operations_.captureDeferredSelectionAtPress(deferred->chord, deferred->token ? deferred->token : traceToken);
        } else if (operations_.consumeCapturedSelectionSnapshot) {
            snapshot = operations_.consumeCapturedSelectionSnapshot();
        }
        // The selection is still being read: the recording takes it when the answer comes, while
        // it still runs.
        const bool settlesLater = !snapshot && operations_.whenPressSelectionSettles
                                  && operations_.whenPressSelectionSettles([this, recordingStartedAt, traceToken] {
                                         if (!s().isRecording || s().recordingStartTime != recordingStartedAt)
                                             return;
                                         applyCapturedSelectionSnapshot(operations_.consumeCapturedSelectionSnapshot
                                                                            ? operations_.consumeCapturedSelectionSnapshot()
                                                                            : std::nullopt,
                                                                        traceToken);
                                     });
        if (!settlesLater)
            applyCapturedSelectionSnapshot(snapshot, traceToken);
        s().capturedHadEditableFocusAtRecordingStart = s().capturedExternalDeliveryTarget.has_value();
        s().qaAutomationPreferredExternalAppOverride.reset();
        std::optional<RunningApplicationInfo> front = s().capturedPreferredExternalAppForInjection;
        if (!front && operations_.frontmostApplication)
            front = operations_.frontmostApplication();
        if (front) {
            s().capturedFrontAppIcon = operations_.applicationIcon ? operations_.applicationIcon(*front) : std::nullopt;
            if (!front->localizedName.isEmpty())
                s().capturedFrontAppName = front->localizedName;
        }
        if (mode == InputMode::dictation)
            ui().setModeBadge(dictationBadgeLabel(), s().capturedFrontAppIcon);
        if (operations_.latencyTrace)
            operations_.latencyTrace(QStringLiteral("post_visual_hydration_end"), traceToken,
                                     {{QStringLiteral("editable"), s().capturedHadEditableFocusAtRecordingStart ? QStringLiteral("1") : QStringLiteral("0")},
                                      {QStringLiteral("app"), s().capturedFrontAppName.value_or(QStringLiteral("none"))}});
    });
}

void RecordingCycle::applyCapturedSelectionSnapshot(const std::optional<CapturedTextSnapshot>& snapshot,
                                                    const std::optional<QUuid>& traceToken)
{
    s().capturedSelectionSnapshot = snapshot;
    s().capturedSelection = snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
    if (snapshot) {
        // The selection's length and where it came from; never its text.
        logRecordingCycleCore(QStringLiteral("📋"), QStringLiteral("Got selection from HotkeyManager (%1 chars) source=%2 method=%3")
                                                     .arg(snapshot->normalizedText().size())
                                                     .arg(snapshot->contextLine().value_or(QString()), toString(snapshot->method)));
    } else {
        logRecordingCycleCore(QStringLiteral("📋"), QStringLiteral("No selection captured (user had no text selected)"));
    }
    if (operations_.latencyTrace)
        operations_.latencyTrace(QStringLiteral("selection_context_applied"), traceToken,
                                 {{QStringLiteral("has_selection"), snapshot ? QStringLiteral("1") : QStringLiteral("0")}});
}

QString RecordingCycle::dictationBadgeLabel() const
{
    QString route;
    if (services_.settings->localPrivacyModeEnabled())
        route = QStringLiteral("Offline");
    else
        route = services_.registry->effectiveProviderSnapshot().selectedProviderType == STTProviderType::sonvaleParakeet
                    ? QStringLiteral("Local")
                    : QStringLiteral("Cloud");
    const QString app = state_ && state_->capturedFrontAppName ? *state_->capturedFrontAppName : QStringLiteral("Dictation");
    return route + QStringLiteral(" • ") + app;
}

void RecordingCycle::showContextualToast(const QString& message)
{
    if (!ready())
        return;
    const QString folded = message.trimmed().toLower();
    const bool noteSaved = folded.contains(QStringLiteral("note saved")) || folded.contains(QStringLiteral("saved to notes"));
    ui().showToast(message, noteSaved ? 4.0 : 1.15);
}

void RecordingCycle::logStartupDictationDiagnostics(StartupDictationOutcomeReason reason)
{
    const std::optional<StartupDictationDiagnosticsSnapshot> snapshot = services_.audio->consumeStartupDictationDiagnosticsSnapshot();
    if (!snapshot)
        return;
    const StartupDictationDiagnosticClass diagnosis = StartupDictationDiagnostics::classify(*snapshot, reason);
    const QString classCode = toString(diagnosis);
    logRecordingCycleCore(
        QStringLiteral("🧪"),
        QStringLiteral("Startup dictation diagnostic | class=%1 | outcome=%2 | attempt=%3 | launchAge=%4s | prewarmed=%5 | "
                       "engineReady=%6 | firstBuffer=%7 | firstBufferRms=%8 | avgRms=%9 | peakRms=%10 | inputFormat=%11 | buffers=%12")
            .arg(classCode, toString(reason))
            .arg(snapshot->attemptIndex)
            .arg(snapshot->launchAgeSeconds, 0, 'f', 2)
            .arg(snapshot->isPrewarmed ? 1 : 0)
            .arg(snapshot->engineWasReady ? 1 : 0)
            .arg(snapshot->firstBufferReceived ? 1 : 0)
            .arg(formatRms(snapshot->firstBufferRms), formatRms(snapshot->averageRms), formatRms(snapshot->peakRms),
                 snapshot->inputFormatSignature.value_or(QStringLiteral("nil")))
            .arg(snapshot->bufferCount));
    services_.health->updateRuntimeHealthFile(StartupDictationDiagnostics::breadcrumbLabel(diagnosis));
}

// --- The end of a cycle without injection ------------------------------------------------------------

bool RecordingCycle::completeOverlayWithoutInjection(bool success, const std::optional<QString>& errorMessage,
                                                     bool preserveNodePreview, const std::optional<DictationCycleID>& cycleID)
{
    if (!ready())
        return false;
    const std::optional<DictationCycleID> cycle = DictationCycleTaskContext::resolve(cycleID, s().currentDictationCycleID);
    if (!cycle)
        return false;
    if (!control_->finishCycle(DictationCycleOutcome::completedWithoutInjection(success), cycle))
        return false;
    // On a later turn, so that what the caller notes right after still counts.
    later(Duration::zero(), [this, success, failureReason = success ? std::nullopt : errorMessage] {
        services_.telemetry->finishLatencyAttemptWithoutInjection(success, failureReason);
    });
    ui().presentCompletionWithoutInjection(success, errorMessage, preserveNodePreview, *cycle);
    return true;
}

}  // namespace ploxen
