#pragma once

// The runtime health monitor over the running application: each snapshot reads the delegate's
// recording state, the trigger-key manager, the speech and settings services at the moment it is
// taken; the guards read the same state and act through the delegate's services. State that no
// subsystem of this build offers yet is written as its resting value (no agent processes, no
// Keychain operations counted, a pill window that does not exist).

#include "agent/AgentProcessMemorySampler.h"
#include "diagnostics/RuntimeHealthMonitor.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "speech/STTProviderStatus.h"

#include <QPointer>
#include <QProcessEnvironment>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AppDelegate;
class LiveHotkeyService;
class Scheduler;
class SerialQueue;
class SettingsStore;
struct AppDelegateServices;

struct LiveRuntimeHealthSources {
    Scheduler& scheduler;
    SerialQueue& queue;
    SettingsStore& settings;
    LiveHotkeyService& hotkeys;
    std::function<AppDelegateServices()> services;
    std::function<AppDelegate*()> delegate;
    QProcessEnvironment environment;
    // A model's status in the on-device language-model runtime; none: not loaded.
    std::function<LocalLLMStatus(LocalLLMModel)> localModelStatus;
    // The agent runtime's processes and their resident memory, sampled at most this old; none
    // before the runtime's services exist.
    std::function<AgentProcessMemorySampler::Snapshot(Duration maximumAge)> agentProcessMemory;
};

// The health file's speech fields: the display texts of the effective provider's and the on-device
// recognizer's statuses as the registry holds them (absent before the registry exists or for a
// type it has not registered).
struct LiveHealthSpeechStatus {
    QString effectiveStatus;
    QString parakeetInitState;
};
LiveHealthSpeechStatus liveHealthSpeechStatus(const std::optional<STTProviderStatus>& effective,
                                              const std::optional<STTProviderStatus>& onDevice, bool preparing);

// The health file's on-device model field: "disabled" with local models switched off,
// "needs_reselection" without a resolved model, else that model's status in the runtime.
QString liveHealthLocalAssistantState(bool useLocalLLM, std::optional<LocalLLMModel> resolved,
                                      const std::function<LocalLLMStatus(LocalLLMModel)>& status);

std::unique_ptr<RuntimeHealthMonitor> makeLiveRuntimeHealthMonitor(const LiveRuntimeHealthSources& sources);

}  // namespace ploxen
