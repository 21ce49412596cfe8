#include "dictation/DictationHeartbeat.h"
#include "dictation/DictationLifecycleStage.h"
#include "dictation/DictationProcessingState.h"
#include "dictation/PendingTranscriptionJob.h"

#include "dictation/InputMode.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;
using Stage = DictationLifecycleStage;

namespace {

PendingTranscriptionJob sampleJob(const DictationCycleID& cycle = DictationCycleID())
{
    PendingTranscriptionJob job;
    job.audioData = QByteArray("RIFF....WAVE");
    job.audioFileId = QUuid::createUuid();
    job.recordingDurationSeconds = 2.5;
    job.inputMode = DictationJobInputMode::dictation;
    job.audioEvidence.evidence.bufferCount = 40;
    job.audioEvidence.evidence.averageRMS = 0.02f;
    job.audioEvidence.provenance = DictationAudioEvidenceProvenance::captured;
    job.deliveryTarget = ExactTextReplacementTarget{QStringLiteral("org.kde.kate"), 4242, QStringLiteral("notes.txt")};
    job.requestedAt = Date(731311628.5);
    job.cycleID = cycle;
    job.accountLease = AccountDataLease{QUuid::createUuid(), QUuid::createUuid()};
    return job;
}

}  // namespace

TEST(PendingTranscriptionJob, InputModesKeepTheirRawValuesAndTelemetryLabels)
{
    struct Case {
        DictationJobInputMode mode;
        InputMode delegateMode;
        const char* raw;
        const char* label;
    };
    const Case cases[] = {
        {DictationJobInputMode::dictation, InputMode::dictation, "dictation", "dictation"},
        {DictationJobInputMode::translate, InputMode::translate, "translate", "translate"},
        {DictationJobInputMode::aiCommand, InputMode::aiCommand, "aiCommand", "ai_command"},
        {DictationJobInputMode::agentCommand, InputMode::agentCommand, "agentCommand", "agent_command"},
        {DictationJobInputMode::meeting, InputMode::meeting, "meeting", "meeting"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toString(c.mode), QString::fromUtf8(c.raw));
        EXPECT_EQ(dictationJobInputModeFromString(QString::fromUtf8(c.raw)), c.mode);
        EXPECT_EQ(DictationJobInputModes::latencyTelemetryLabel(c.mode), QString::fromUtf8(c.label));
        EXPECT_EQ(DictationJobInputModes::from(c.delegateMode), c.mode) << c.raw;
        EXPECT_EQ(DictationJobInputModes::toInputMode(c.mode), c.delegateMode) << c.raw;
    }
    for (const char* other : {"ai_command", "Dictation", " meeting", ""})
        EXPECT_EQ(dictationJobInputModeFromString(QString::fromUtf8(other)), std::nullopt) << other;
    EXPECT_EQ(toString(DictationRetrySource::initialCapture), QStringLiteral("initial_capture"));
    EXPECT_EQ(dictationRetrySourceFromString(QStringLiteral("automatic_failure")), DictationRetrySource::automaticFailure);
    EXPECT_EQ(dictationRetrySourceFromString(QStringLiteral("automaticFailure")), std::nullopt);
}

TEST(PendingTranscriptionJob, TransitionsCopyEverythingElse)
{
    const PendingTranscriptionJob job = sampleJob();
    const auto retried = job.retrying(DictationFailureReason::transcriptionFailed);
    PendingTranscriptionJob expected = job;
    expected.stage = Stage::retrying;
    expected.failureReason = DictationFailureReason::transcriptionFailed;
    expected.retryAttempt = 1;
    expected.retrySource = DictationRetrySource::automaticFailure;
    EXPECT_EQ(retried, expected);

    // A transition keeps the retry count, source and request time; an absent reason clears it.
    const auto moved = retried.transitioning(Stage::waitingForProvider, std::nullopt);
    expected.stage = Stage::waitingForProvider;
    expected.failureReason = std::nullopt;
    EXPECT_EQ(moved, expected);
    EXPECT_EQ(job.stage, Stage::transcribing);  // the receiver is unchanged
}

TEST(PendingTranscriptionJob, OnlyTheJobStillWaitingInItsCycleResumes)
{
    const DictationCycleID cycle;
    const auto waiting = sampleJob(cycle).transitioning(Stage::waitingForProvider, DictationFailureReason::providerPreparing);
    struct Case {
        const char* name;
        std::optional<PendingTranscriptionJob> job;
        DictationCycleID cycle;
        Stage delegateStage;
        bool resumes;
    };
    const Case cases[] = {
        {"waiting in its cycle", waiting, cycle, Stage::waitingForProvider, true},
        {"no job", std::nullopt, cycle, Stage::waitingForProvider, false},
        {"another cycle", waiting, DictationCycleID(), Stage::waitingForProvider, false},
        {"job moved on to retrying", waiting.transitioning(Stage::retrying, std::nullopt), cycle, Stage::waitingForProvider, false},
        {"delegate moved on (cancelled)", waiting, cycle, Stage::idle, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PendingTranscriptionJobPolicy::waitingJob(c.job, c.cycle, c.delegateStage).has_value(), c.resumes) << c.name;

    EXPECT_TRUE(PendingTranscriptionJobPolicy::mayExecute(waiting, true, cycle));
    EXPECT_FALSE(PendingTranscriptionJobPolicy::mayExecute(waiting, false, cycle));  // account switched
    EXPECT_FALSE(PendingTranscriptionJobPolicy::mayExecute(waiting, true, DictationCycleID()));
    EXPECT_FALSE(PendingTranscriptionJobPolicy::mayExecute(waiting, true, std::nullopt));
    EXPECT_EQ(PendingTranscriptionJobPolicy::staleJobLogText(waiting),
              QStringLiteral("Ignoring stale pending transcription job cycle=") + cycle.logText());
}

TEST(DictationLifecycleStage, RawValuesAreTheCaseNamesOnly)
{
    const Stage stages[] = {Stage::idle, Stage::waitingForProvider, Stage::transcribing,
                            Stage::postProcessing, Stage::retrying, Stage::failed};
    for (const Stage stage : stages)
        EXPECT_EQ(dictationLifecycleStageFromString(toString(stage)), stage);
    EXPECT_EQ(toString(Stage::waitingForProvider), QStringLiteral("waitingForProvider"));
    EXPECT_EQ(dictationLifecycleStageFromString(QStringLiteral("waiting_for_provider")), std::nullopt);
    EXPECT_EQ(dictationLifecycleStageFromString(QStringLiteral("Idle")), std::nullopt);
    EXPECT_EQ(DictationLifecycleStages::stageChangeLogText(Stage::failed, DictationFailureReason::providerFailure),
              QStringLiteral("Dictation stage=failed reason=providerFailure"));
    EXPECT_EQ(DictationLifecycleStages::stageChangeLogText(Stage::idle, std::nullopt),
              QStringLiteral("Dictation stage=idle reason=none"));
    EXPECT_EQ(DictationLifecycleStages::healthFileTrigger(Stage::postProcessing), QStringLiteral("dictationStage:postProcessing"));
}

TEST(DictationLifecycleStage, StageChangesFollowIntoThePendingJobAndResetClearsIt)
{
    DictationProcessingState state;
    state.setStage(Stage::transcribing, DictationFailureReason::transcriptionFailed);
    state.setStage(Stage::transcribing, std::nullopt);
    EXPECT_EQ(state.failureReason, std::nullopt);
    EXPECT_FALSE(state.pendingTranscriptionJob);

    state.pendingTranscriptionJob = sampleJob();
    state.activeTranscriptionInputMode = InputMode::dictation;
    state.setStage(Stage::retrying, DictationFailureReason::providerFailure);
    EXPECT_EQ(state.pendingTranscriptionJob->stage, Stage::retrying);
    EXPECT_EQ(state.pendingTranscriptionJob->failureReason, DictationFailureReason::providerFailure);
    EXPECT_EQ(state.pendingTranscriptionJob->retryAttempt, 0);  // only retrying(after:) counts

    state.resetPendingProcessing();
    EXPECT_EQ(state, DictationProcessingState{});
}

TEST(DictationLifecycleStage, PipelineBusyAndTheThrottledHint)
{
    EXPECT_FALSE(TranscriptionPipelineActivity{}.isBusy());
    EXPECT_TRUE(TranscriptionPipelineActivity{.hasPendingRecordingStart = true}.isBusy());
    EXPECT_TRUE(TranscriptionPipelineActivity{.hasPendingTranscriptionJob = true}.isBusy());
    EXPECT_TRUE(TranscriptionPipelineActivity{.providerTranscriptionInProgress = true}.isBusy());

    StillProcessingHintThrottle throttle;
    const SteadyTime t0{};
    EXPECT_TRUE(throttle.shouldShow(t0));
    EXPECT_FALSE(throttle.shouldShow(t0 + 500ms));
    EXPECT_FALSE(throttle.shouldShow(t0 + 899ms));
    EXPECT_TRUE(throttle.shouldShow(t0 + 900ms));
    EXPECT_EQ(StillProcessingHintThrottle::blockedLogText(QStringLiteral("hotkey")),
              QStringLiteral("Recording start blocked - transcription pipeline busy (source=hotkey)"));
}

TEST(DictationHeartbeat, StampsProgressEveryFourSecondsOnlyWhileProcessing)
{
    test::VirtualTime time;
    bool processing = true;
    std::vector<SteadyTime> stamps;
    DictationHeartbeat heartbeat(time.scheduler(), {.isProcessing = [&] { return processing; },
                                                    .stampProgress = [&](SteadyTime at) { stamps.push_back(at); }});
    const SteadyTime start = time.clock().now();
    heartbeat.start(DictationLifecycleStages::kHeartbeatSourceRetrying);
    heartbeat.start(DictationLifecycleStages::kHeartbeatSourcePostProcessing);  // replaces, never doubles
    EXPECT_EQ(heartbeat.source(), QStringLiteral("dictation_postprocessing"));
    EXPECT_EQ(time.scheduler().pendingCount(), 1);

    time.advance(3999ms);
    EXPECT_TRUE(stamps.empty());
    time.advance(1ms);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0], start + 4s);
    EXPECT_EQ(time.scheduler().pendingCount(), 1);

    processing = false;
    time.advance(4s);
    EXPECT_EQ(stamps.size(), 1u);  // a tick while not processing leaves the stamp alone

    processing = true;
    time.advance(4s);
    EXPECT_EQ(stamps.size(), 2u);

    heartbeat.cancel();
    EXPECT_FALSE(heartbeat.isRunning());
    time.advance(20s);
    EXPECT_EQ(stamps.size(), 2u);
}

TEST(PendingTranscriptionJob, HistoryRetryStartsAFreshJobOfItsOwnCycle)
{
    const DictationCycleID cycle;
    const AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    const QUuid audioId = QUuid::createUuid();
    const auto job = PendingTranscriptionJob::forHistoryRetry(QByteArray("wav"), audioId, 0,
                                                              DictationAudioEvidenceSnapshot::legacyUnknown(), Date(5), cycle, lease);
    EXPECT_EQ(job.inputMode, DictationJobInputMode::dictation);
    EXPECT_EQ(job.deliveryTarget, std::nullopt);
    EXPECT_EQ(job.stage, Stage::retrying);
    EXPECT_EQ(job.failureReason, std::nullopt);
    EXPECT_EQ(job.retryAttempt, 0);
    EXPECT_EQ(job.retrySource, DictationRetrySource::history);
    EXPECT_EQ(job.recordingDurationSeconds, 0);
    EXPECT_EQ(job.cycleID, cycle);
    EXPECT_EQ(job.accountLease, lease);
    EXPECT_EQ(job.audioEvidence.provenance, DictationAudioEvidenceProvenance::legacyUnknown);

    // The delayed automatic retry runs only while a job of the retried cycle is still pending.
    EXPECT_TRUE(PendingTranscriptionJobPolicy::delayedRetryApplies(job, cycle));
    EXPECT_FALSE(PendingTranscriptionJobPolicy::delayedRetryApplies(job, DictationCycleID()));
    EXPECT_FALSE(PendingTranscriptionJobPolicy::delayedRetryApplies(std::nullopt, cycle));
}

TEST(PendingTranscriptionJob, AudioEvidenceSnapshotNeedsBothKeys)
{
    DictationAudioEvidenceSnapshot captured;
    captured.evidence.bufferCount = 12;
    captured.evidence.inputDeviceName = QStringLiteral("Built-in Microphone");
    captured.provenance = DictationAudioEvidenceProvenance::captured;
    const QJsonObject written = captured.toJson();
    EXPECT_EQ(written.value(QStringLiteral("provenance")).toString(), QStringLiteral("captured"));
    EXPECT_EQ(DictationAudioEvidenceSnapshot::fromJson(written), captured);

    QJsonObject evidenceOnly = written;
    evidenceOnly.remove(QStringLiteral("provenance"));
    EXPECT_EQ(DictationAudioEvidenceSnapshot::fromJson(evidenceOnly), std::nullopt);
    EXPECT_EQ(DictationAudioEvidenceSnapshot::fromJsonBytes(QByteArray("not json")), std::nullopt);
    EXPECT_EQ(DictationAudioEvidenceSnapshot::legacyUnknown().provenance, DictationAudioEvidenceProvenance::legacyUnknown);
    EXPECT_EQ(toString(DictationAudioEvidenceProvenance::legacyUnknown), QStringLiteral("legacy_unknown"));
}
