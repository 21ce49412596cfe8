#include "app/live/LiveAgentRuntime.h"

#include "agent/AgentChatPayload.h"
#include "agent/AgentLoopbackUserRequests.h"
#include "agent/AgentRuntimeLaunch.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "app/live/LiveAgentLoopbackRoutes.h"
#include "diagnostics/RuntimeDiagnostics.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/AppPaths.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <qcoro6/qcoro/qcorofuture.h>

#include <coroutine>

namespace ploxen {

namespace {

// Awaits the manager's readiness callback, which may also answer before the wait begins.
class LiveAgentReadinessAwaiter {
public:
    LiveAgentReadinessAwaiter(LocalAgentProcessManager& manager, double timeoutSeconds, bool requiresModelProvider)
        : manager_(manager), timeoutSeconds_(timeoutSeconds), requiresModelProvider_(requiresModelProvider)
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        manager_.ensureReadyForUserCommand(timeoutSeconds_, requiresModelProvider_, [state](UserCommandReadiness readiness) {
            if (state->readiness)
                return;
            state->readiness = std::move(readiness);
            if (auto waiter = std::exchange(state->waiter, nullptr))
                waiter.resume();
        });
        if (state->readiness)
            return false;
        state->waiter = handle;
        return true;
    }
    UserCommandReadiness await_resume() { return std::move(*state_->readiness); }

private:
    struct State {
        std::optional<UserCommandReadiness> readiness;
        std::coroutine_handle<> waiter;
    };
    LocalAgentProcessManager& manager_;
    double timeoutSeconds_;
    bool requiresModelProvider_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The manager's wait for a user command, in seconds.
constexpr double kLiveAgentUserCommandTimeout = 14;

}  // namespace

LiveAgentRuntime::LiveAgentRuntime(SettingsStore& settings, Scheduler& scheduler, LocalLLMProcessor* localModels,
                                   const QProcessEnvironment& environment, LiveAgentLoopbackRoutes* loopback,
                                   AgentSessionStore::Memory conversations,
                                   const std::function<void(LocalAgentProcessManager::Setup&)>& adjustSetup)
    : settings_(settings), session_(scheduler.clock(), std::move(conversations))
{
    LocalAgentProcessManager::Setup setup;
    setup.runtimeFolder = AgentRuntimeLaunch::runtimeFolder(AppPaths::applicationSupport());
    setup.home = QDir::homePath();
    setup.pidFile = AppPaths::runtime() + QStringLiteral("/agent-runtime.pid");
    setup.environment = environment;
    setup.diagnostics = &RuntimeDiagnostics::shared();
    if (adjustSetup)
        adjustSetup(setup);
    LocalAgentProcessManager::Operations ops = LocalAgentProcessManager::httpOperations();
    if (localModels) {
        // A downloaded local model answers the agent's turns without any provider key.
        ops.hasKeylessModelLane = [localModels, &settings] {
            const auto model = settings.resolvedSelectedLLMModel();
            return model && localModels->hasDownloadedModel(*model);
        };
    }
    if (loopback) {
        // The runtime presents the run's shared token to the loopback API.
        ops.startLocalAPI = [loopback](quint16 port) -> std::optional<QString> {
            if (loopback->listen(TuskelLocalAgentAuth::sharedToken(), port))
                return std::nullopt;
            return loopback->server().lastError().value_or(QStringLiteral("The local Assistant API could not listen."));
        };
        ops.stopLocalAPI = [loopback] { loopback->stop(); };
    } else {
        LogLine(QStringLiteral("[tuskel-agent]")).text(QStringLiteral("local Assistant API is unavailable; the runtime starts without it"));
    }
    manager_ = std::make_unique<LocalAgentProcessManager>(settings, scheduler, std::move(setup), std::move(ops));

    LocalAgentProcessManager* manager = manager_.get();
    client_ = std::make_unique<LocalAgentClient>(
        HttpClient::shared(), Clock::system(),
        LocalAgentClient::Configuration{[&settings] { return settings.proModeAgentURL.get(); },
                                        [manager] {
                                            const auto endpoint = manager->runtimeEndpoint();
                                            return endpoint ? endpoint->token : QString();
                                        },
                                        QDir::homePath()});
    AgentProcessMemorySampler::Operations sampling;
    sampling.runtimePid = [manager] { return manager->trackedPid(); };
    sampling.processTable = [] { return AgentRuntimeProcesses::processTable(); };
    sampling.inBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    sampling.onMainThread = [] { return QThread::currentThread() == QCoreApplication::instance()->thread(); };
    memory_ = std::make_unique<AgentProcessMemorySampler>(scheduler.clock(), std::move(sampling));
    const auto refresh = [manager](const auto&) { manager->scheduleConfigurationRefresh(); };
    const quint64 provider = settings.proModeLLMProvider.observe(refresh);
    const quint64 model = settings.proModeLLMModel.observe(refresh);
    const quint64 servers = settings.mcpServerConfigs.observe(refresh);
    unobserve_.append([&settings, provider, model, servers] {
        settings.proModeLLMProvider.removeObserver(provider);
        settings.proModeLLMModel.removeObserver(model);
        settings.mcpServerConfigs.removeObserver(servers);
    });
}

LiveAgentRuntime::~LiveAgentRuntime()
{
    for (const auto& unobserve : unobserve_)
        unobserve();
}

void LiveAgentRuntime::stop()
{
    manager_->stop();
}

QCoro::Task<UserCommandReadiness> LiveAgentRuntime::ensureReady(bool requiresModelProvider)
{
    LiveAgentReadinessAwaiter readiness(*manager_, kLiveAgentUserCommandTimeout, requiresModelProvider);
    co_return co_await readiness;
}

QCoro::Task<AssistantAgentExecutionOutcome> LiveAgentRuntime::executeWorkflow(AssistantActionRequest request, QString text,
                                                                              AgentCommandCoordinator::StepHandler onStep)
{
    AssistantAgentExecutionOutcome outcome;
    outcome.query = text.trimmed();
    outcome.request = request;
    LocalAgentClient::Request agentRequest;
    agentRequest.message = outcome.query;
    if (const auto confirmed = request.payload.value(QStringLiteral("confirmedActionId")); !confirmed.isEmpty())
        agentRequest.confirmedActionId = confirmed;

    manager_->noteUserCommandActivity();
    const AgentLoopbackUserRequests::Scope hold = AgentLoopbackUserRequests::shared().begin(agentRequest.confirmedActionId);
    QString answer;
    QString chunks;
    std::optional<QString> stepError;
    QList<AgentStep> steps;
    const auto streamed = co_await client_->stream(agentRequest, [&](const AgentStep& step) {
        steps.append(step);
        if (step.kind == AgentStepKind::finalAnswer && step.text)
            answer = *step.text;
        else if (step.kind == AgentStepKind::textChunk && step.text)
            chunks += *step.text;
        else if (step.kind == AgentStepKind::error)
            stepError = step.text.value_or(step.toolResultContent.value_or(QString()));
        if (onStep)
            onStep(step);
    });
    manager_->scheduleIdleStopAfterUserCommand();

    if (answer.trimmed().isEmpty())
        answer = chunks;
    if (!streamed) {
        const AgentClientError& error = streamed.error();
        LogLine(QStringLiteral("[tuskel-agent]")).text(QStringLiteral("agent request failed: ") + error.errorDescription());
        outcome.finalMessage = LocalAgentClient::isRecoverableStreamClose(error)
                                   ? QStringLiteral("The agent stopped before it finished answering. Try again.")
                                   : QStringLiteral("The agent could not answer: ") + error.errorDescription();
        outcome.actionStatus = AssistantActionResultStatus::failed;
    } else if (answer.trimmed().isEmpty()) {
        outcome.finalMessage = stepError && !stepError->trimmed().isEmpty() ? stepError->trimmed()
                                                                            : QStringLiteral("The agent gave no answer.");
        outcome.actionStatus = AssistantActionResultStatus::failed;
    } else {
        outcome.finalMessage = answer.trimmed();
        outcome.actionStatus = AssistantActionResultStatus::success;
    }
    // Off the main thread: the file cards are looked up on disk, and a path may lie on a slow
    // mount. Named before it is awaited (GCC 12 and capturing temporaries under co_await).
    using Parsed = std::pair<AgentDisplayResult, AssistantAgentRenderPayload>;
    QFuture<Parsed> parsing = QtConcurrent::run([query = outcome.query, steps, answer, fileOperation = request.fileOperation] {
        AgentDisplayResult display = AgentResultParser::parse(query, steps, answer);
        AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(display, fileOperation);
        return Parsed{std::move(display), std::move(payload)};
    });
    std::tie(outcome.displayResult, outcome.renderPayload) = co_await parsing;
    co_return outcome;
}

QCoro::Task<Result<QList<AgentStep>, QString>> LiveAgentRuntime::runFileSearch(QString query)
{
    LocalAgentClient::Request agentRequest;
    agentRequest.message = std::move(query);
    agentRequest.agentProfile = LocalAgentClient::AgentProfile::filesystem;
    const auto executed = co_await client_->execute(agentRequest);
    if (!executed)
        co_return failure(executed.error().errorDescription());
    co_return executed.value().steps;
}

}  // namespace ploxen
