#pragma once

// A dictation whose audio is captured but not yet text: everything needed to transcribe it again
// (audio, retry-cache id, duration, mode, capture evidence, the delivery target of recording time),
// the cycle and account it belongs to, its lifecycle stage, its last failure and its retries.

#include "settings/AccountDataScope.h"
#include "audio/DictationAudioEvidenceSnapshot.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "dictation/DictationCycle.h"
#include "dictation/DictationFailure.h"
#include "dictation/DictationLifecycleStage.h"
#include "platform/Date.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class InputMode;

// The input mode of a job; same cases, in the same order, as the delegate's InputMode. Raw values
// equal the case names.
enum class DictationJobInputMode { dictation, translate, aiCommand, agentCommand, meeting };

QString toString(DictationJobInputMode mode);
// Exactly the five raw values.
std::optional<DictationJobInputMode> dictationJobInputModeFromString(const QString& raw);

namespace DictationJobInputModes {
// The mode's name in latency reports: "dictation", "translate", "ai_command", "agent_command",
// "meeting".
QString latencyTelemetryLabel(DictationJobInputMode mode);
DictationJobInputMode from(InputMode mode);
InputMode toInputMode(DictationJobInputMode mode);
}  // namespace DictationJobInputModes

// Why a job is being transcribed.
enum class DictationRetrySource {
    initialCapture,    // "initial_capture"
    automaticFailure,  // "automatic_failure"
    history,           // "history": the user retried a cached recording
};

QString toString(DictationRetrySource source);
std::optional<DictationRetrySource> dictationRetrySourceFromString(const QString& raw);

struct PendingTranscriptionJob {
    QByteArray audioData;  // WAV bytes
    QUuid audioFileId;     // id in the retry cache
    double recordingDurationSeconds = 0;
    DictationJobInputMode inputMode = DictationJobInputMode::dictation;
    DictationAudioEvidenceSnapshot audioEvidence;
    std::optional<ExactTextReplacementTarget> deliveryTarget;
    std::optional<DesktopWindow> deliveryWindow;
    DictationLifecycleStage stage = DictationLifecycleStage::transcribing;
    std::optional<DictationFailureReason> failureReason;
    int retryAttempt = 0;
    DictationRetrySource retrySource = DictationRetrySource::initialCapture;
    Date requestedAt;  // never changed by a transition
    DictationCycleID cycleID;
    AccountDataLease accountLease;

    // A copy in `stage` with `reason` (which may be none); everything else kept.
    PendingTranscriptionJob transitioning(DictationLifecycleStage stage,
                                          const std::optional<DictationFailureReason>& reason) const;
    // A copy in stage retrying with `reason`, one more retry attempt, source automaticFailure.
    PendingTranscriptionJob retrying(DictationFailureReason reason) const;

    // The job of a retry from the retry cache: a new cycle, mode dictation, no delivery target,
    // stage retrying, no failure, no retries yet, source history.
    static PendingTranscriptionJob forHistoryRetry(QByteArray audioData, const QUuid& audioFileId,
                                                   double recordingDurationSeconds,
                                                   DictationAudioEvidenceSnapshot audioEvidence, Date requestedAt,
                                                   DictationCycleID cycleID, AccountDataLease accountLease);

    friend bool operator==(const PendingTranscriptionJob&, const PendingTranscriptionJob&) = default;
};

namespace PendingTranscriptionJobPolicy {
// The job only while it still waits for the provider in `cycleID`: present, of that cycle, its own
// stage waitingForProvider and the delegate's stage waitingForProvider.
std::optional<PendingTranscriptionJob> waitingJob(const std::optional<PendingTranscriptionJob>& job,
                                                  const DictationCycleID& cycleID,
                                                  DictationLifecycleStage lifecycleStage);
// A job runs only while its account is current and its cycle is the current cycle.
bool mayExecute(const PendingTranscriptionJob& job, bool accountLeaseIsCurrent,
                const std::optional<DictationCycleID>& currentCycleID);
// "Ignoring stale pending transcription job cycle=<UUID>".
QString staleJobLogText(const PendingTranscriptionJob& job);
// The delayed automatic retry of `retriedCycle` still applies only while a job of that cycle is
// pending (a cancelled or replaced cycle has none).
bool delayedRetryApplies(const std::optional<PendingTranscriptionJob>& pendingJob, const DictationCycleID& retriedCycle);
}  // namespace PendingTranscriptionJobPolicy

// The pill texts of a job's road.
namespace PendingTranscriptionJobTexts {
inline const QString kTranscribing = QStringLiteral("Transcribing...");
inline const QString kStillSettingUp = QStringLiteral("Still setting up");
}  // namespace PendingTranscriptionJobTexts

}  // namespace ploxen
