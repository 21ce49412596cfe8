#pragma once

// The local agent runtime of the running application: one manager for the Assistant settings, the
// agent commands and the shell, with the runtime installed under the application's support folder
// and its pid file in the user's runtime folder. A change of the agent's model or integrations
// stops a running runtime so that the next start reads them.

#include "agent/AgentProcessMemorySampler.h"
#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRuntimeClient.h"
#include "agent/AgentRuntimeService.h"
#include "agent/AgentSessionStore.h"
#include "agent/AgentStreamingExecution.h"
#include "agent/LocalAgentProcessManager.h"
#include "platform/CancellationToken.h"
#include "records/NotchProgressPhase.h"

#include <QList>

#include <functional>
#include <memory>

namespace ploxen {

class LiveAgentLoopbackRoutes;
class LocalLLMProcessor;
class Scheduler;
class SettingsStore;

class LiveAgentRuntime final : public AgentRuntimeService {
public:
    // The loopback API, when given, is brought up before each launch and stopped with the runtime.
    // `conversations` reaches the agent conversation the assistant's thread continues;
    // `adjustSetup` may move the runtime's folders and ports (a test's own home and free ports).
    LiveAgentRuntime(SettingsStore& settings, Scheduler& scheduler, LocalLLMProcessor* localModels,
                     const QProcessEnvironment& environment, LiveAgentLoopbackRoutes* loopback = nullptr,
                     AgentSessionStore::Memory conversations = {},
                     const std::function<void(LocalAgentProcessManager::Setup&)>& adjustSetup = {});
    ~LiveAgentRuntime() override;

    // What shows the agent at work while a user's run goes on (the notch's agent-working panel):
    // shown as the first run begins, moved on by each step a run streams, ended as the last run
    // ends, however it ends.
    struct WorkingPresentation {
        std::function<void()> show;
        std::function<void(const NotchProgressPhase& phase, const QString& text)> step;
        std::function<void()> complete;
    };
    void setWorkingPresentation(WorkingPresentation presentation);

    void stop() override;
    LocalAgentProcessManager& manager() { return *manager_; }
    AgentSessionStore& session() { return session_; }
    LocalAgentClient& client() { return *client_; }

    // A user command's readiness: the runtime provisioned, started and healthy within 14 s. Each
    // step the set-up and the start take before the answer goes to `stepped`.
    QCoro::Task<UserCommandReadiness> ensureReady(bool requiresModelProvider, std::function<void()> stepped = {});
    // Runs a user's workflow request through the execution coordinator for the account current
    // now; each step goes to `onStep` as it arrives. The loopback API counts the request as the
    // user's while it runs, and the idle stop is held off until it ends. Cancelling `token` ends the
    // run at its next check, the runtime's stream included.
    QCoro::Task<AssistantAgentExecutionOutcome> executeWorkflow(AssistantActionRequest request, QString text,
                                                                AgentCommandCoordinator::StepHandler onStep,
                                                                CancellationToken token = {});
    // The action router's agent workflow: one blocking run, judged by the tools' output; when
    // `isCurrent` stops answering yes (the account that asked changed) the run answers the
    // router's cancellation marker.
    QCoro::Task<ActionResult> executeAgentWorkflow(AssistantActionRequest request, std::function<bool()> isCurrent);
    // What a workflow run reaches of the manager, the session and the client (tests may replace
    // members before a run).
    AgentStreamingExecution::Operations& streamingOperations() { return streaming_; }
    // A file search by the runtime's filesystem agent: the steps of its answer.
    QCoro::Task<Result<QList<AgentStep>, QString>> runFileSearch(QString query);
    // The runtime's processes and their memory, at most `maximumAge` old (older on the main thread
    // while a refresh runs in the background).
    AgentProcessMemorySampler::Snapshot memorySample(Duration maximumAge) { return memory_->snapshot(maximumAge); }

private:
    struct Working;
    // Held by a run for as long as it goes on.
    std::shared_ptr<void> beginWorking();
    static void showStep(const std::shared_ptr<Working>& working, const AgentStep& step);

    SettingsStore& settings_;
    std::shared_ptr<Working> working_;
    std::unique_ptr<LocalAgentProcessManager> manager_;
    std::unique_ptr<LocalAgentClient> client_;
    // The conversation id itself lives in the assistant thread the constructor was given.
    AgentSessionStore session_;
    std::unique_ptr<AgentProcessMemorySampler> memory_;
    AgentStreamingExecution::Operations streaming_;
    QList<std::function<void()>> unobserve_;
};

}  // namespace ploxen
