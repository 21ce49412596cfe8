/*
 * Maps the job's input mode and retry source to and from their stored strings through constant
 * tables, and derives new job values from old ones without changing them. A dictation job normally
 * moves along by transitioning to another stage or by retrying after a failure, while a history
 * retry builds a fresh job from cached audio. The policy functions then decide from the job's
 * cycle id, its stage and the account lease whether a waiting, delayed or queued job may still go
 * ahead. They read just their arguments, so callers must pass the current state at the moment of
 * the decision.
 */
#include "dictation/PendingTranscriptionJob.h"

#include "dictation/InputMode.h"
#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// Read in both directions, by toString and by dictationJobInputModeFromString, so changing a
// string here also changes which stored values can be read back.
constexpr std::array<std::pair<DictationJobInputMode, const char*>, 5> kModes{
    {{DictationJobInputMode::dictation, "dictation"},
     {DictationJobInputMode::translate, "translate"},
     {DictationJobInputMode::aiCommand, "aiCommand"},
     {DictationJobInputMode::agentCommand, "agentCommand"},
     {DictationJobInputMode::meeting, "meeting"}}};
// Differs from kModes in the two command modes, for example "ai_command" against "aiCommand", so a
// label from this table is not a valid input for dictationJobInputModeFromString.
constexpr std::array<std::pair<DictationJobInputMode, const char*>, 5> kTelemetryLabels{
    {{DictationJobInputMode::dictation, "dictation"},
     {DictationJobInputMode::translate, "translate"},
     {DictationJobInputMode::aiCommand, "ai_command"},
     {DictationJobInputMode::agentCommand, "agent_command"},
     {DictationJobInputMode::meeting, "meeting"}}};
constexpr std::array<std::pair<DictationRetrySource, const char*>, 3> kRetrySources{
    {{DictationRetrySource::initialCapture, "initial_capture"},
     {DictationRetrySource::automaticFailure, "automatic_failure"},
     {DictationRetrySource::history, "history"}}};
// One table serves both conversions, which keeps them inverse to each other as long as each mode
// appears in one row. A new mode needs a row here, or both conversions turn it into dictation.
constexpr std::array<std::pair<DictationJobInputMode, InputMode>, 5> kPendingTranscriptionJobInputModes{
    {{DictationJobInputMode::dictation, InputMode::dictation},
     {DictationJobInputMode::translate, InputMode::translate},
     {DictationJobInputMode::aiCommand, InputMode::aiCommand},
     {DictationJobInputMode::agentCommand, InputMode::agentCommand},
     {DictationJobInputMode::meeting, InputMode::meeting}}};

}  // namespace

QString toString(DictationJobInputMode mode) { return rawValue(kModes, mode); }

std::optional<DictationJobInputMode> dictationJobInputModeFromString(const QString& raw)
{
    return caseForRawValue(kModes, raw);
}

namespace DictationJobInputModes {

QString latencyTelemetryLabel(DictationJobInputMode mode) { return rawValue(kTelemetryLabels, mode); }

DictationJobInputMode from(InputMode mode)
{
    for (const auto& [job, input] : kPendingTranscriptionJobInputModes) {
        if (input == mode)
            return job;
    }
    // Reached when no row holds the given mode; the job is then treated as plain dictation.
    return DictationJobInputMode::dictation;
}

InputMode toInputMode(DictationJobInputMode mode)
{
    for (const auto& [job, input] : kPendingTranscriptionJobInputModes) {
        if (job == mode)
            return input;
    }
    return InputMode::dictation;
}

}  // namespace DictationJobInputModes

QString toString(DictationRetrySource source) { return rawValue(kRetrySources, source); }

std::optional<DictationRetrySource> dictationRetrySourceFromString(const QString& raw)
{
    return caseForRawValue(kRetrySources, raw);
}

PendingTranscriptionJob PendingTranscriptionJob::transitioning(DictationLifecycleStage newStage,
                                                               const std::optional<DictationFailureReason>& reason) const
{
    // The copy keeps the cycle id, the account lease and the request time, so the policy checks
    // below still recognise it as the same job.
    PendingTranscriptionJob copy = *this;
    copy.stage = newStage;
    // Passing no reason clears an earlier failure instead of keeping it.
    copy.failureReason = reason;
    return copy;
}

PendingTranscriptionJob PendingTranscriptionJob::retrying(DictationFailureReason reason) const
{
    PendingTranscriptionJob copy = transitioning(DictationLifecycleStage::retrying, reason);
    // Counts from this job's own value, so a first capture at 0 becomes 1 and a retry of that copy
    // becomes 2.
    copy.retryAttempt = retryAttempt + 1;
    copy.retrySource = DictationRetrySource::automaticFailure;
    return copy;
}

PendingTranscriptionJob PendingTranscriptionJob::forHistoryRetry(QByteArray audioData, const QUuid& audioFileId,
                                                                 double recordingDurationSeconds,
                                                                 DictationAudioEvidenceSnapshot audioEvidence,
                                                                 Date requestedAt, DictationCycleID cycleID,
                                                                 AccountDataLease accountLease)
{
    PendingTranscriptionJob job;
    job.audioData = std::move(audioData);
    job.audioFileId = audioFileId;
    job.recordingDurationSeconds = recordingDurationSeconds;
    job.inputMode = DictationJobInputMode::dictation;
    job.audioEvidence = std::move(audioEvidence);
    // Text from a history retry has no recorded place to go back to; deliveryWindow is likewise
    // left at its empty default.
    job.deliveryTarget = std::nullopt;
    job.stage = DictationLifecycleStage::retrying;
    job.failureReason = std::nullopt;
    job.retryAttempt = 0;
    job.retrySource = DictationRetrySource::history;
    job.requestedAt = requestedAt;
    job.cycleID = std::move(cycleID);
    job.accountLease = std::move(accountLease);
    return job;
}

namespace PendingTranscriptionJobPolicy {

bool delayedRetryApplies(const std::optional<PendingTranscriptionJob>& pendingJob, const DictationCycleID& retriedCycle)
{
    return pendingJob && pendingJob->cycleID == retriedCycle;
}

std::optional<PendingTranscriptionJob> waitingJob(const std::optional<PendingTranscriptionJob>& job,
                                                  const DictationCycleID& cycleID,
                                                  DictationLifecycleStage lifecycleStage)
{
    // Both stages must agree: a job marked waitingForProvider is still refused once the lifecycle
    // has moved on to transcribing, and so is a job left over from another cycle.
    if (!job || job->cycleID != cycleID || job->stage != DictationLifecycleStage::waitingForProvider
        || lifecycleStage != DictationLifecycleStage::waitingForProvider)
        return std::nullopt;
    return job;
}

bool mayExecute(const PendingTranscriptionJob& job, bool accountLeaseIsCurrent,
                const std::optional<DictationCycleID>& currentCycleID)
{
    // The test for a present cycle id comes before the dereference; with no current cycle, no job
    // may run.
    return accountLeaseIsCurrent && currentCycleID && *currentCycleID == job.cycleID;
}

QString staleJobLogText(const PendingTranscriptionJob& job)
{
    return QStringLiteral("Ignoring stale pending transcription job cycle=") + job.cycleID.logText();
}

}  // namespace PendingTranscriptionJobPolicy

}  // namespace ploxen
