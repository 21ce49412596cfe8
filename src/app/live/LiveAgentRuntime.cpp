#include "app/live/LiveAgentRuntime.h"

#include "agent/AgentChatPayload.h"
#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentExecutionFailures.h"
#include "agent/AgentLoopbackUserRequests.h"
#include "agent/AgentProgress.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AgentRuntimeLaunch.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "app/live/LiveAgentLoopbackRoutes.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "diagnostics/RuntimeDiagnostics.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/AppPaths.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "settings/AccountDataScope.h"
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

// Awaits the manager's readiness callback, which may also answer before the wait begins. Until it
// answers, every change the manager announces (a step of the set-up, a phase of the start) goes to
// `stepped`.
class LiveAgentReadinessAwaiter {
public:
    LiveAgentReadinessAwaiter(LocalAgentProcessManager& manager, double timeoutSeconds, bool requiresModelProvider,
                              std::function<void()> stepped = {})
        : manager_(manager), timeoutSeconds_(timeoutSeconds), requiresModelProvider_(requiresModelProvider), stepped_(std::move(stepped))
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        if (stepped_)
            state->steps = QObject::connect(&manager_, &AgentProcessManager::changed, &manager_, stepped_);
        manager_.ensureReadyForUserCommand(timeoutSeconds_, requiresModelProvider_, [state](UserCommandReadiness readiness) {
            if (state->readiness)
                return;
            QObject::disconnect(state->steps);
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
        QMetaObject::Connection steps;
    };
    LocalAgentProcessManager& manager_;
    double timeoutSeconds_;
    bool requiresModelProvider_;
    std::function<void()> stepped_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Awaits the manager's renewed tool report.
class LiveAgentToolStatusAwaiter {
public:
    explicit LiveAgentToolStatusAwaiter(LocalAgentProcessManager& manager) : manager_(manager) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        manager_.refreshMCPStatus([state] {
            if (state->done)
                return;
            state->done = true;
            if (auto waiter = std::exchange(state->waiter, nullptr))
                waiter.resume();
        });
        if (state->done)
            return false;
        state->waiter = handle;
        return true;
    }
    void await_resume() {}

private:
    struct State {
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    LocalAgentProcessManager& manager_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The runtime's own find tool searches local files: its helper is always there.
LocalFileSearchReadiness runtimeFileSearchHelper()
{
    return {true, QStringLiteral("Ready to find files by name, type, folder, and recency."), std::nullopt};
}

// The manager's wait for a user command, in seconds.
constexpr double kLiveAgentUserCommandTimeout = 14;

}  // namespace

namespace {

AgentStreamingExecution::Operations streamingOperationsOf(SettingsStore& settings, LocalAgentProcessManager& manager,
                                                          LocalAgentClient& client, AgentSessionStore& session)
{
    AgentStreamingExecution::Operations ops;
    const auto snapshot = [&settings, &manager] {
        return AgentAvailabilitySnapshot::from(
            {manager.state(), settings.proModeEnabled.get(), std::nullopt, settings.hasInvalidCustomMCPServerConfigs(),
             runtimeFileSearchHelper()});
    };
    ops.noteUserCommandActivity = [&manager] { manager.noteUserCommandActivity(); };
    ops.scheduleIdleStop = [&manager] { manager.scheduleIdleStopAfterUserCommand(); };
    ops.ensureReady = [&manager](double timeoutSeconds, bool requiresModelProvider) -> QCoro::Task<UserCommandReadiness> {
        LiveAgentReadinessAwaiter readiness(manager, timeoutSeconds, requiresModelProvider);
        co_return co_await readiness;
    };
    ops.refreshToolStatus = [&manager]() -> QCoro::Task<void> {
        LiveAgentToolStatusAwaiter refreshed(manager);
        co_await refreshed;
    };
    ops.snapshot = snapshot;
    ops.activeConversationId = [&session] { return session.activeConversationId(); };
    ops.touchSession = [&session] { session.touch(); };
    ops.updateConversationId = [&session](const std::optional<QString>& id) { session.update(id); };
    ops.execute = [&client](LocalAgentClient::Request request, CancellationToken token) {
        return client.execute(std::move(request), std::move(token));
    };
    ops.stream = [&client](LocalAgentClient::Request request, AgentStreamingExecution::StepHandler onStep, CancellationToken token) {
        return client.stream(std::move(request), std::move(onStep), std::move(token));
    };
    ops.executionFailure = [&settings, &manager, snapshot](const AgentClientError& error, const AgentToolingRequirements& requirements,
                                                           const QString& asked) {
        LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("agent request failed: ") + error.errorDescription());
        AgentExecutionFailures::Environment environment;
        environment.snapshot = snapshot;
        environment.isAgentOperational = [&manager] { return manager.isOperational(); };
        environment.isAgentEnabled = [&settings] { return settings.proModeEnabled.get(); };
        environment.missingProviderKeyMessage = [&settings](const QString& hint) { return settings.missingProModeProviderKeyMessage(hint); };
        environment.scheduleConfigurationRefresh = [&manager](double delay) { manager.scheduleConfigurationRefresh(delay); };
        return AgentExecutionFailures::agentExecutionFailure(error, requirements, environment, asked);
    };
    // The verdicts on a finished attempt, read from what its tools returned.
    ops.checks = AgentStreamingExecution::toolOutcomeChecks(snapshot);
    return ops;
}

// The user's request as the loopback API sees it while it runs.
AgentLoopbackUserRequests::Scope holdUserRequest(const AssistantActionRequest& request)
{
    const AgentExecutionContext context = AgentExecutionChecks::agentExecutionContext(request);
    QList<AgentLoopbackUserRequests::ConfirmedMove> moves;
    if (context.confirmedMove)
        moves.append({context.confirmedMove->first, context.confirmedMove->second});
    QStringList targets;
    if (context.confirmedTarget)
        targets.append(*context.confirmedTarget);
    // What it asks, as every reader of a command takes it: without the fillers and courtesies
    // around it ("what files did I, um, copy").
    return AgentLoopbackUserRequests::shared().begin(context.confirmedActionId, std::move(moves), std::move(targets),
                                                     AgentRequestRouting::commandText(context.query));
}

}  // namespace

struct LiveAgentRuntime::Working {
    WorkingPresentation presentation;
    int running = 0;
};

void LiveAgentRuntime::setWorkingPresentation(WorkingPresentation presentation)
{
    working_->presentation = std::move(presentation);
}

std::shared_ptr<void> LiveAgentRuntime::beginWorking()
{
    const std::shared_ptr<Working> working = working_;
    if (working->running++ == 0 && working->presentation.show)
        working->presentation.show();
    return std::shared_ptr<void>(nullptr, [working](void*) {
        if (--working->running == 0 && working->presentation.complete)
            working->presentation.complete();
    });
}

void LiveAgentRuntime::showStep(const std::shared_ptr<Working>& working, const AgentStep& step)
{
    if (working->running > 0 && working->presentation.step)
        working->presentation.step(AgentResultParser::progressPhase(step), AgentResultParser::progressLabel(step));
}

LiveAgentRuntime::LiveAgentRuntime(SettingsStore& settings, Scheduler& scheduler, LocalLLMProcessor* localModels,
                                   const QProcessEnvironment& environment, LiveAgentLoopbackRoutes* loopback,
                                   AgentSessionStore::Memory conversations,
                                   const std::function<void(LocalAgentProcessManager::Setup&)>& adjustSetup)
    : settings_(settings), working_(std::make_shared<Working>()), session_(scheduler.clock(), std::move(conversations))
{
    LocalAgentProcessManager::Setup setup;
    setup.runtimeFolder = AgentRuntimeLaunch::runtimeFolder(AppPaths::applicationSupport());
    setup.home = QDir::homePath();
    setup.pidFile = AppPaths::runtime() + QStringLiteral("/agent-runtime.pid");
    setup.environment = environment;
    setup.diagnostics = &RuntimeDiagnostics::shared();
    // The runtime is launched, probed and reached on the port it is configured for, and calls the
    // loopback API back on its own: the runtime is told both when it starts.
    const AgentRuntimeLaunch::Ports ports = AgentRuntimeLaunch::configuredPorts(environment, settings.proModeAgentURL.get());
    setup.runtimePort = ports.runtime;
    setup.localAPIPort = ports.localAPI;
    std::optional<QString> runtimeURL;
    if (ports.runtimeFromEnvironment)
        runtimeURL = QStringLiteral("http://127.0.0.1:%1").arg(ports.runtime);
    // A desktop test sees the idle stop without waiting a user's two minutes: whole seconds.
    if (const int seconds = environment.value(QStringLiteral("PLOXEN_AGENT_IDLE_STOP_SECONDS")).toInt(); seconds > 0)
        setup.timing.idleStop = std::chrono::seconds(seconds);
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
        LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("local Assistant API is unavailable; the runtime starts without it"));
    }
    manager_ = std::make_unique<LocalAgentProcessManager>(settings, scheduler, std::move(setup), std::move(ops));

    LocalAgentProcessManager* manager = manager_.get();
    client_ = std::make_unique<LocalAgentClient>(
        HttpClient::shared(), Clock::system(),
        LocalAgentClient::Configuration{[&settings, runtimeURL] { return runtimeURL.value_or(settings.proModeAgentURL.get()); },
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
    streaming_ = streamingOperationsOf(settings, *manager, *client_, session_);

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

QCoro::Task<UserCommandReadiness> LiveAgentRuntime::ensureReady(bool requiresModelProvider, std::function<void()> stepped)
{
    LiveAgentReadinessAwaiter readiness(*manager_, kLiveAgentUserCommandTimeout, requiresModelProvider, std::move(stepped));
    co_return co_await readiness;
}

QCoro::Task<AssistantAgentExecutionOutcome> LiveAgentRuntime::executeWorkflow(AssistantActionRequest request, QString text,
                                                                              AgentCommandCoordinator::StepHandler onStep,
                                                                              CancellationToken token)
{
    // The confirmation the request carries, as the run sends it: only a well-formed id, with the
    // move its card showed.
    const AgentLoopbackUserRequests::Scope hold = holdUserRequest(request);
    const std::shared_ptr<void> working = beginWorking();
    AgentCommandCoordinator::StepHandler steps = [onStep = std::move(onStep), shown = working_](const AgentStep& step) {
        showStep(shown, step);
        if (onStep)
            onStep(step);
    };

    const AgentStreamingExecution streaming(streaming_);
    const AccountDataLease lease = AccountDataScope::shared().current();
    AgentExecutionCoordinator::Operations ops;
    ops.sanitize = &AssistantResponseSanitizer::sanitizeForUserFacingOutput;
    ops.chatPayload = &AgentResultParser::chatPayload;
    ops.executeAgentStreaming = [streaming, lease, token](AssistantActionRequest run, AgentExecutionCoordinator::StepHandler steps) {
        return streaming.executeAgentStreaming(std::move(run), std::move(steps),
                                               [lease] { return AccountDataScope::shared().isCurrent(lease); }, token);
    };
    const AgentExecutionCoordinator coordinator(std::move(ops));
    co_return co_await coordinator.execute(std::move(request), std::move(text), std::move(steps));
}

QCoro::Task<ActionResult> LiveAgentRuntime::executeAgentWorkflow(AssistantActionRequest request, std::function<bool()> isCurrent)
{
    const AgentLoopbackUserRequests::Scope hold = holdUserRequest(request);
    const std::shared_ptr<void> working = beginWorking();
    const AgentStreamingExecution execution(streaming_);
    QCoro::Task<ActionResult> running = execution.executeAgentWorkflow(std::move(request), std::move(isCurrent));
    co_return co_await std::move(running);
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
