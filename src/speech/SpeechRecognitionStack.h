#pragma once

// Speech recognition of the running application, assembled over the given settings store and
// account scope: the model cache in the hub's cache folder, the installed-model registry
// ("models/model_cache.json" in Application Support), the recognizer in the inference worker
// (started on first use), the cloud provider and the provider registry. It owns them all, so they
// end with it.

#include <QProcessEnvironment>

#include <memory>

namespace ploxen {

class AccountDataScope;
class ProviderManager;
class Scheduler;
class SettingsStore;
class SpeechTelemetry;

class SpeechRecognitionStack {
public:
    // `telemetry` (optional) hears the registry's counters, on-device requests and transcriptions.
    SpeechRecognitionStack(SettingsStore& settings, AccountDataScope& accountScope, Scheduler& scheduler,
                           const QProcessEnvironment& environment, SpeechTelemetry* telemetry = nullptr);
    ~SpeechRecognitionStack();

    ProviderManager& registry();
    // The registry of the running application's stack, while one exists (for the settings store's
    // handles, which exist before it).
    static ProviderManager* current();

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

}  // namespace ploxen
