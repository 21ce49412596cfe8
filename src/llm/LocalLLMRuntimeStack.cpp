#include "llm/LocalLLMRuntimeStack.h"

#include "inference/InferenceClient.h"
#include "llm/LanguageModelRuntime.h"
#include "llm/LocalLLMModelLocation.h"
#include "llm/LocalLLMProcessor.h"
#include "settings/SettingsStore.h"

namespace ploxen {

struct LocalLLMRuntimeStack::Parts {
    std::unique_ptr<InferenceClient> inference;
    std::unique_ptr<WorkerLanguageModelRuntime> runtime;
    std::unique_ptr<LocalLLMProcessor> processor;
};

LocalLLMRuntimeStack::LocalLLMRuntimeStack(SettingsStore& settings, Scheduler& scheduler,
                                           const QProcessEnvironment& environment)
    : parts_(std::make_unique<Parts>())
{
    InferenceClient::Options options;
    options.environment = environment;
    parts_->inference = std::make_unique<InferenceClient>(options, scheduler);
    parts_->runtime = std::make_unique<WorkerLanguageModelRuntime>(*parts_->inference);
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = parts_->runtime.get();
    dependencies.environment = [environment](const QString& name) -> std::optional<QString> {
        if (!environment.contains(name))
            return std::nullopt;
        return environment.value(name);
    };
    const QString root = environment.contains(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"))
                             ? environment.value(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"))
                             : LocalLLMModelLocation::managedRoot();
    dependencies.modelFile = [root](LocalLLMModel model) { return LocalLLMModelLocation::availableModelFile(model, root); };
    SettingsStore* store = &settings;
    dependencies.selectedModel = [store] { return store->resolvedSelectedLLMModel(); };
    parts_->processor = std::make_unique<LocalLLMProcessor>(std::move(dependencies));
}

LocalLLMRuntimeStack::~LocalLLMRuntimeStack() = default;

LocalLLMProcessor& LocalLLMRuntimeStack::processor()
{
    return *parts_->processor;
}

}  // namespace ploxen
