#include "app/live/LiveAgentRuntime.h"

#include "agent/AgentRuntimeLaunch.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QThreadPool>

namespace ploxen {

LiveAgentRuntime::LiveAgentRuntime(SettingsStore& settings, Scheduler& scheduler, LocalLLMProcessor* localModels,
                                   const QProcessEnvironment& environment)
    : settings_(settings), session_(scheduler.clock(), {})
{
    LocalAgentProcessManager::Setup setup;
    setup.runtimeFolder = AgentRuntimeLaunch::runtimeFolder(AppPaths::applicationSupport());
    setup.home = QDir::homePath();
    setup.pidFile = AppPaths::runtime() + QStringLiteral("/agent-runtime.pid");
    setup.environment = environment;
    LocalAgentProcessManager::Operations ops = LocalAgentProcessManager::httpOperations();
    if (localModels) {
        // A downloaded local model answers the agent's turns without any provider key.
        ops.hasKeylessModelLane = [localModels, &settings] {
            const auto model = settings.resolvedSelectedLLMModel();
            return model && localModels->hasDownloadedModel(*model);
        };
    }
    // The loopback API the runtime calls back is not in this build yet: the manager launches the
    // runtime without it and the Assistant page says so.
    LogLine(QStringLiteral("[tuskel-agent]")).text(QStringLiteral("local Assistant API is unavailable in this build; the runtime starts without it"));
    manager_ = std::make_unique<LocalAgentProcessManager>(settings, scheduler, std::move(setup), std::move(ops));

    LocalAgentProcessManager* manager = manager_.get();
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

}  // namespace ploxen
