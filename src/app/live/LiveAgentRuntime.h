#pragma once

// The local agent runtime of the running application: one manager for the Assistant settings, the
// agent commands and the shell, with the runtime installed under the application's support folder
// and its pid file in the user's runtime folder. A change of the agent's model or integrations
// stops a running runtime so that the next start reads them.

#include "agent/AgentProcessMemorySampler.h"
#include "agent/AgentRuntimeService.h"
#include "agent/AgentSessionStore.h"
#include "agent/LocalAgentProcessManager.h"

#include <QList>

#include <functional>
#include <memory>

namespace ploxen {

class LocalLLMProcessor;
class Scheduler;
class SettingsStore;

class LiveAgentRuntime final : public AgentRuntimeService {
public:
    LiveAgentRuntime(SettingsStore& settings, Scheduler& scheduler, LocalLLMProcessor* localModels,
                     const QProcessEnvironment& environment);
    ~LiveAgentRuntime() override;

    void stop() override;
    LocalAgentProcessManager& manager() { return *manager_; }
    AgentSessionStore& session() { return session_; }
    // The runtime's processes and their memory, at most `maximumAge` old (older on the main thread
    // while a refresh runs in the background).
    AgentProcessMemorySampler::Snapshot memorySample(Duration maximumAge) { return memory_->snapshot(maximumAge); }

private:
    SettingsStore& settings_;
    std::unique_ptr<LocalAgentProcessManager> manager_;
    // No assistant memory holds agent conversations in this build yet: no conversation is
    // continued, and a reset forgets only the interaction time.
    AgentSessionStore session_;
    std::unique_ptr<AgentProcessMemorySampler> memory_;
    QList<std::function<void()>> unobserve_;
};

}  // namespace ploxen
