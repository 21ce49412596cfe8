// The processing watchdog over a spoken agent command whose words the managed cloud transcribed:
// what the command reports of its own work (its progress, each step of the runtime's start, each
// step its run streams) is progress, so a slow start or a slow first answer that keeps moving is
// not stopped; a command that stops moving is stopped as the command it is, never as the
// transcription that finished before it began. The cycle, the agent command task and its
// coordinator are the real ones; the runtime's start and its run are scripted on virtual time.

#include "dictation/RecordingCycleFakes.h"

#include "agent/AgentCommandCoordinator.h"
#include "dictation/completion/AgentCommandTask.h"
#include "platform/Async.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// `steps` reports, each `gap` after the one before; then, unless `hangs`, the answer.
struct AgentCommandWatchdogScript {
    int steps = 0;
    Duration gap = Duration::zero();
    bool hangs = false;
};

QCoro::Task<UserCommandReadiness> scriptedRuntimeStart(Scheduler& scheduler, AgentCommandWatchdogScript script, std::function<void()> stepped)
{
    for (int i = 0; i < script.steps; ++i) {
        co_await sleepFor(scheduler, script.gap);
        stepped();
    }
    if (script.hangs)
        co_await sleepFor(scheduler, 10h);
    co_return UserCommandReadiness::ready();
}

QCoro::Task<AssistantAgentExecutionOutcome> scriptedRun(Scheduler& scheduler, AgentCommandWatchdogScript script,
                                                        AgentCommandCoordinator::StepHandler onStep)
{
    for (int i = 0; i < script.steps; ++i) {
        co_await sleepFor(scheduler, script.gap);
        onStep(AgentStep{});
    }
    AssistantAgentExecutionOutcome outcome;
    outcome.finalMessage = QStringLiteral("harbour-lease.pdf and tide tables.txt");
    outcome.actionStatus = AssistantActionResultStatus::success;
    co_return outcome;
}

// Takes the transcript of the agent chord's recording to the agent command task, as the
// completion driver does, with the task's operations bound to the harness's cycle.
class AgentCommandWatchdogCompletion final : public TranscriptionCompletionService {
public:
    AgentCommandWatchdogCompletion(RecordingCycleHarness& h, AgentCommandWatchdogScript start, AgentCommandWatchdogScript run)
        : h_(h), coordinator_(coordinatorOperations(h.h.time.scheduler(), start, run))
    {
    }

    int commands = 0;

    bool transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& context) override
    {
        ++commands;
        AgentCommandRequest request;
        request.query = result.text;
        startDetached(AgentCommandTask::run(taskOperations(), context.cycleID, request, false), QStringLiteral("agent_command"));
        return true;
    }

private:
    static AgentCommandCoordinator::Operations coordinatorOperations(Scheduler& scheduler, AgentCommandWatchdogScript start,
                                                                     AgentCommandWatchdogScript run)
    {
        AgentCommandCoordinator::Operations ops;
        ops.routeCapabilities = [](const QString&) { return std::optional<AssistantActionRequest>(); };
        ops.executeAction = [](AssistantActionRequest) -> QCoro::Task<ActionResult> { co_return ActionResult{}; };
        ops.nativeVoicePlan = [](const QString&) { return std::optional<AgentVoiceControlPlan>(); };
        ops.classify = [](QString, bool, std::optional<QString>) -> QCoro::Task<AgentVoicePlanUnderstood> {
            co_return AgentVoicePlanUnderstood{};
        };
        ops.dispatchNative = [](QString, AgentVoiceControlPlan, std::shared_ptr<TrustStateDelegate>,
                                AgentCommandCoordinator::ConfirmationHandler, std::optional<QString>) -> QCoro::Task<AgentCommandNativeResult> {
            co_return AgentCommandNativeResult{};
        };
        ops.isUnsupportedDestructiveCommand = [](const QString&) { return false; };
        ops.makeWorkflowRequest = [](const QString&, bool, const std::optional<AgentVoiceControlPlan>&) { return AssistantActionRequest{}; };
        ops.ensureReady = [&scheduler, start](bool, std::function<void()> stepped) {
            return scriptedRuntimeStart(scheduler, start, std::move(stepped));
        };
        ops.executeWorkflow = [&scheduler, run](AssistantActionRequest, QString, AgentCommandCoordinator::StepHandler onStep) {
            return scriptedRun(scheduler, run, std::move(onStep));
        };
        return ops;
    }

    AgentCommandTask::Operations taskOperations()
    {
        RecordingCycleHarness& h = h_;
        AgentCommandTask::Operations ops;
        ops.mayApplyEffect = [&h](const DictationCycleID& cycle) { return h.state.dictationCycleFinalizer.canApplyEffect(cycle); };
        ops.canApplyEffect = ops.mayApplyEffect;
        ops.makePresenter = [&h] {
            AgentCommandEffectPresenter::Operations effects;
            // The words reach the journal only: no pill here counts them as progress.
            effects.updateProcessingStatus = [&h](const QString& text, const QString& code) {
                h.presentation.presentAICommandProcessingStatus(text, code);
            };
            effects.showHint = [](const QString&, double) {};
            effects.openAssistantChat = [] {};
            effects.shouldOpenWorkflowSummary = [](const QString&, const QString&, const QStringList&) { return false; };
            effects.openWorkflowSummary = [](const QString&, const QString&) {};
            effects.logNotReady = [](const QString&) {};
            return std::make_shared<AgentCommandEffectPresenter>(std::move(effects));
        };
        ops.runCoordinator = [this](AgentCommandRequest request, AgentCommandCoordinator::Callbacks callbacks) {
            return coordinator_.run(std::move(request), std::move(callbacks));
        };
        ops.confirmNativeToolAction = [](QString) -> QCoro::Task<bool> { co_return false; };
        ops.accountUnchanged = [] { return true; };
        ops.holdProcessingWatchdog = [&h](const DictationCycleID& cycle) { return h.c().control().holdProcessingWatchdog(cycle); };
        ops.noteProgress = [&h] { h.c().control().stampProgress(); };
        ops.showNotice = [](const QString&) {};
        ops.addResearchConversationEntry = [](const QString&, const QString&) {};
        ops.addResearchHistoryEntry = [](const QString&, const QString&) {};
        ops.addAnswerHistoryEntry = [](const QString&, const std::optional<DictationProcessingRecord>&) {};
        ops.addChangeHistoryEntry = [](const QString&, const QString&, const std::optional<DictationProcessingRecord>&) {};
        ops.appendUserMessage = [](const QString&, const QString&) {};
        ops.appendAssistantMessage = [](const AgentCommandTask::AssistantMessage&) { return std::optional<QUuid>(); };
        ops.registerPendingProposal = [](const AssistantAgentPendingProposalPayload&, const std::optional<QUuid>&) {};
        ops.activeAgentConversationId = [] { return std::optional<QString>(); };
        ops.completeOverlayWithoutInjection = [&h](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
            return h.c().completeOverlayWithoutInjection(success, message, false, cycle);
        };
        ops.updateWakeWordListeningState = [](const QString&) {};
        return ops;
    }

    RecordingCycleHarness& h_;
    AgentCommandCoordinator coordinator_;
};

}  // namespace

TEST(AgentCommandWatchdog, ACommandThatKeepsMovingRunsOnAndOneThatStopsIsStoppedAsWhatItIs)
{
    const QString transcriptionStopped = QStringLiteral("Processing watchdog stopped the managed cloud transcription");
    struct Row {
        const char* name;
        bool transcriptionHangs;
        AgentCommandWatchdogScript start;
        AgentCommandWatchdogScript run;
        Duration waited;  // after the release
        std::optional<DictationCycleOutcome> outcome;
        QString logged;  // a watchdog line; empty: none at all
    };
    const std::vector<Row> rows{
        // The runtime provisions and starts for 24 s on a slow machine, saying each step.
        {"a slow start that reports its steps", false, {4, 6s}, {}, 60s, DictationCycleOutcome::completedWithoutInjection(true), {}},
        // Ready at once; the first answer streams its steps for 24 s.
        {"a slow first answer that streams its steps", false, {}, {4, 6s}, 60s, DictationCycleOutcome::completedWithoutInjection(true), {}},
        // One step, then nothing: 21 s after it the command is stopped, as the command.
        {"a start that stops moving", false, {1, 6s, true}, {}, 60s, DictationCycleOutcome::failed(QStringLiteral("processing_watchdog")),
         QStringLiteral("Processing watchdog triggered -> force reset (stalled 21s (expected 2.0s))")},
        // Moving all along, yet longer than a 2 s recording's 30 s of processing.
        {"a start that moves on past the wall time", false, {6, 6s}, {}, 60s,
         DictationCycleOutcome::failed(QStringLiteral("processing_watchdog")),
         QStringLiteral("Processing watchdog triggered -> force reset (max wall time exceeded 31s (expected 2.0s))")},
        // The transcription itself never comes back: that one is named, and no command begins.
        {"a transcription that never comes back", true, {}, {}, 200s, DictationCycleOutcome::failed(QStringLiteral("empty_transcript_with_audio")),
         transcriptionStopped + QStringLiteral(" (managed cloud max wall time exceeded)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        RecordingCycleHarness h;
        ScriptedRegistry::Transcription managed =
            row.transcriptionHangs ? ScriptedRegistry::hangingTranscription()
                                   : ScriptedRegistry::says(QStringLiteral("list the files I copied"), 300ms);
        managed.routeEvent = TranscriptionRegistryService::RouteEvent::managedCloudStarted;
        h.registry.transcriptions = {managed};
        AgentCommandWatchdogCompletion agent(h, row.start, row.run);
        h.completion.forward = &agent;

        h.c().startRecording(false, InputMode::agentCommand, RecordingTriggerSource::hotkey);
        h.advance(2s);
        h.c().stopRecording();
        h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
        h.advance(row.waited);

        EXPECT_EQ(h.outcome(), row.outcome);
        EXPECT_EQ(agent.commands, row.transcriptionHangs ? 0 : 1);
        const QStringList watchdog = log.texts().filter(QStringLiteral("Processing watchdog"));
        if (row.logged.isEmpty())
            EXPECT_EQ(watchdog, QStringList{});
        else
            EXPECT_EQ(watchdog.size(), 1) << watchdog.join(QLatin1Char('\n')).toStdString();
        if (!row.logged.isEmpty())
            EXPECT_TRUE(watchdog.join(QLatin1Char('\n')).contains(row.logged)) << watchdog.join(QLatin1Char('\n')).toStdString();
        if (!row.transcriptionHangs)
            EXPECT_FALSE(watchdog.join(QLatin1Char('\n')).contains(transcriptionStopped)) << "a finished transcription was blamed";
        EXPECT_FALSE(h.hotkeys.processing);
        // A runtime that hung comes back at last: the command stopped long ago ends too, and
        // leaves nothing waiting when the harness goes.
        h.advance(11h);
        EXPECT_FALSE(h.hotkeys.processing);
    }
}
