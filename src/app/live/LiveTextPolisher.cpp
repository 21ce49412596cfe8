/*
 * Connects the process-wide text services to the live settings, chat clients and optional
 * on-device model. Construction builds the adapters, most of them over one shared chat client,
 * then publishes pointers to them through the shared command runner, prompt enhancer and text
 * polisher. Work later enters through those shared objects and comes back through the callbacks
 * made here, many of which read settings or the selected model at call time. The callbacks hold
 * references and raw pointers, so the objects passed to the constructor must outlive the
 * registrations, which the destructor withdraws.
 */
#include "app/live/LiveTextPolisher.h"

#include "app/live/LiveNameTagger.h"

#include "commands/IntentRouter.h"
#include "commands/PromptEnhancer.h"
#include "commands/promptenhance/ConfiguredCloudPromptEnhancer.h"
#include "commands/promptenhance/PromptEnhanceFallbacks.h"
#include "commands/TextCommandRunner.h"
#include "commands/textcommand/TextCommandServices.h"
#include "settings/CloudTextPreferences.h"
#include "settings/SettingsStore.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/completion/DictationContextProfileCatalog.h"
#include "llm/GroqPolishChatCompletionClient.h"
#include "llm/ManagedPromptEnhanceCompletion.h"
#include "llm/ProxyClient.h"
#include "platform/Async.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "settings/KeychainManager.h"
#include "llm/LocalLLMProcessorPolishRuntime.h"
#include "llm/ProxyManagedChatCompletionService.h"
#include "platform/Log.h"
#include "records/ProModeRecommendedTools.h"
#include "text/PolishPolicies.h"
#include "text/TextPolisher.h"

namespace ploxen {

// Captures the settings by reference and reads them inside the callbacks, so a changed provider,
// model or key is seen on the next call without rebuilding the services. The Groq client is not
// set here; the constructor adds it once its own client exists.
ConfiguredCloudPromptEnhancer::Services LiveTextPolisher::configuredCloudServices(SettingsStore& settings)
{
    ConfiguredCloudPromptEnhancer::Services services;
    services.settings = [&settings] {
        // Hydration comes first because the resolved keys below are read from the same settings
        // object right after it.
        settings.hydrateApiKeysFromKeychainIfNeeded(true, ApiKeyPreferences::KeyHydrationEffect::readOnly);
        ConfiguredCloudTarget::Settings read;
        read.provider = settings.proModeLLMProvider();
        read.model = settings.proModeLLMModel();
        read.anthropicKey = settings.resolvedProModeAnthropicApiKey();
        read.openAIKey = settings.resolvedProModeOpenAIApiKey();
        read.googleKey = settings.resolvedProModeGoogleApiKey();
        read.groqKey = settings.resolvedProModeGroqApiKey();
        read.byokBaseURL = settings.byokBaseURL();
        return read;
    };
    services.openWaitingKeys = [&settings] {
        // The stored provider name is normalized before it selects the key items, so only the
        // items of the currently chosen provider are opened.
        const QString provider = ProModeRecommendedTools::normalizedProvider(settings.proModeLLMProvider());
        return settings.openWaitingKeys(settings.proModeProviderKeyItems(provider));
    };
    services.http = &HttpClient::shared();
    const TextCommandServices::ProviderHosts hosts = TextCommandServices::ProviderHosts::fromEnvironment();
    // Each host is replaced only when the environment supplies one; otherwise the default already
    // held by the services stays in place.
    if (hosts.anthropic)
        services.anthropicBaseURL = *hosts.anthropic;
    if (hosts.openAI)
        services.openAIBaseURL = *hosts.openAI;
    if (hosts.google)
        services.googleBaseURL = *hosts.google;
    return services;
}

namespace {

// Prompt enhancement's rungs behind the configured provider: one managed-cloud completion (one
// continuation after a length stop) and the selected on-device model, loaded when needed.
std::shared_ptr<const PromptEnhanceFallbacks::Services> promptEnhanceFallbacks(Scheduler& scheduler, GroqChatClient& chat,
                                                                               LocalLLMProcessor* localModel)
{
    auto services = std::make_shared<PromptEnhanceFallbacks::Services>();
    services->scheduler = &scheduler;
    // The chat client is captured by reference, so it must live as long as anyone holds the
    // returned services. The final argument, 1, is the limit of one continuation.
    services->managedCompletion = [&chat](QString model, QList<GroqChatClient::Message> messages, double temperature, int maxTokens,
                                          int timeoutMs) {
        return chat.completeDetailed(std::move(model), std::move(messages), temperature, maxTokens, false, std::nullopt, timeoutMs,
                                     GroqChatClient::CompletionRoute::managedCloudOnly(), 1);
    };
    // Without an on-device model both local callbacks stay empty, which leaves the managed
    // completion as the only fallback set here.
    if (localModel) {
        services->localPolish = [localModel](LocalLLMPolishRequest request, CancellationToken token) {
            return localModel->polishUsingSelectedModel(std::move(request), std::move(token));
        };
        services->localModelName = [localModel]() -> std::optional<QString> {
            // Asked on each call, so the name follows a later change of selection; no selected
            // model gives an empty optional.
            const std::optional<LocalLLMModel> selected = localModel->selectedModel();
            return selected ? std::optional<QString>(toString(*selected)) : std::nullopt;
        };
    }
    return services;
}

}  // namespace

// Members are initialized in the order the class declares them, not the order of this list. The
// chat client must therefore be declared before the members that dereference it here, and the
// prompt completion before the enhancer that takes its route.
LiveTextPolisher::LiveTextPolisher(Scheduler& scheduler, SettingsStore& settings, LocalLLMProcessor* localModel,
                                   ProxyClient& managed, const Workspace& workspace)
    : names_(std::make_unique<LiveNameTagger>(settings)),
      chat_(std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
          settings, KeychainManager::shared(), managed, HttpClient::shared(), Clock::system(),
          [&managed] { return managed.account(); }})),
      chatClient_(std::make_unique<GroqPolishChatCompletionClient>(*chat_)),
      managedChat_(std::make_unique<ProxyManagedChatCompletionService>(managed)),
      promptEnhance_(std::make_unique<ManagedPromptEnhanceCompletion>(*chat_)),
      promptEnhancer_(std::make_unique<ConfiguredCloudPromptEnhancer>(
          [&] {
              // This lambda runs at once, during member initialization, to add the Groq client
              // before the services reach the enhancer.
              ConfiguredCloudPromptEnhancer::Services services = configuredCloudServices(settings);
              services.groq = chat_.get();
              return services;
          }(),
          promptEnhance_->route())),
      textCommands_(std::make_unique<TextCommandRunner>(std::make_shared<const TextCommandServices>(
          TextCommandServices::live(settings, managed, *chat_, localModel, HttpClient::shared(), scheduler,
                                    TextCommandServices::ProviderHosts::fromEnvironment()))))
{
    // Every text job of the process (rephrase, translate mode, spoken transforms) runs here.
    TextCommandRunner::setShared(textCommands_.get());
    // Fallbacks are installed before the enhancer is published, so a user of the shared enhancer
    // finds them already in place.
    promptEnhancer_->setFallbackServices(promptEnhanceFallbacks(scheduler, *chat_, localModel));
    PromptEnhancer::setShared(promptEnhancer_.get());
    if (localModel)
        localRuntime_ = std::make_unique<LocalLLMProcessorPolishRuntime>(*localModel);
    TextPolisher::Services services;
    services.scheduler = &scheduler;
    // Null when there is no on-device model, because the runtime adapter was then never created.
    services.localRuntime = localRuntime_.get();
    services.chatClient = chatClient_.get();
    services.managedChat = managedChat_.get();
    services.promptEnhanceCloudRoute = promptEnhancer_->route();
    services.rephraseRunner = rephraseRunner(*textCommands_);
    services.nameTagger = names_->tagger();
    const Workspace* frontmost = &workspace;
    // The profile catalogue is read here at start, not on the first dictation's road; a missing or
    // broken catalogue logs its fallback now.
    DictationContextProfileCatalog::shared();
    // The catalogue is consulted on each call with the workspace of that moment, so the resolved
    // profile follows the current application rather than the one at startup.
    services.policies = std::make_shared<PolishPolicies>(Clock::system(), [frontmost](AppProfile appProfile) {
        return DictationContextProfileCatalog::resolvedForCurrentApp(appProfile, *frontmost);
    });
    TextPolisher::shared().setServices(std::move(services));
    TextPolisher::shared().setDevelopmentStepSink(
        latencyStepSink(scheduler.clock(), []() -> DictationLatencyTelemetry& { return DictationLatencyTelemetry::shared(); }));
    // The transforms a dictation asks for (quotes, hashtags, emojis, a list, a translation) are read
    // by the intent router, as a spoken command's are; the router keeps no state, so any thread may ask.
    TextPolisher::shared().setComposedTextCommandDetector(
        [](const QString& text) { return IntentRouter::shared().detectComposedTextCommand(text); });
    LogLine("[TextPolisher]", QStringLiteral("🔌"))
        .text(QStringLiteral("Model roads bound"))
        .kv(QStringLiteral("local"), localRuntime_ ? QStringLiteral("on_device_runtime") : QStringLiteral("unavailable"))
        .kv(QStringLiteral("rephrase"), QStringLiteral("text_command_runner"))
        .kv(QStringLiteral("cloudTextPreset"), CloudTextPresets::rawValue(CloudTextPreferences::cloudTextPresetFor(settings.cloudTextPreset())))
        .kv(QStringLiteral("promptEnhanceConfigured"), QStringLiteral("agent_provider_then_managed_cloud"));
}

// The body runs before the members are destroyed, so the shared slots are emptied while their
// targets still exist. They are cleared unconditionally, so two instances must not overlap:
// destroying one would also remove the other's registrations.
LiveTextPolisher::~LiveTextPolisher()
{
    // The shared polisher outlives this object: it must not keep pointers to the adapters.
    TextPolisher::shared().setServices({});
    TextCommandRunner::setShared(nullptr);
    PromptEnhancer::setShared(nullptr);
    TextPolisher::shared().setDevelopmentStepSink({});
    TextPolisher::shared().setComposedTextCommandDetector({});
}

bool LiveTextPolisher::letGoOfEverydayWords()
{
    return names_->letGoOfEverydayWords();
}

void LiveTextPolisher::prewarmManagedCloudCredentials()
{
    // The task is detached: the caller neither waits for it nor learns its result.
    startDetached(chat_->ensureManagedCloudReadyIfNeeded(false), QStringLiteral("managed cloud credential pre-warm"));
}

namespace {

// The text and token are taken by value so that they live in the coroutine frame across the
// suspension; the runner is only referenced and must outlive the task.
QCoro::Task<Result<QString, TextCommandError>> liveRephrase(TextCommandRunner& runner, QString text, RephraseTonality tonality,
                                                            bool allowWarmLocalFirst, CancellationToken token)
{
    const TextCommandOutcome outcome =
        co_await runner.rephrase(std::move(text), tonality, DeliveryTarget::replaceSelection, allowWarmLocalFirst, std::move(token));
    // A failure passes its error on unchanged, while success keeps only the cleaned output and
    // drops the rest of the outcome.
    if (!outcome.ok())
        co_return Result<QString, TextCommandError>(failure(outcome.error()));
    co_return Result<QString, TextCommandError>(outcome.value().cleanOutput);
}

}  // namespace

decltype(TextPolisher::Services::rephraseRunner) LiveTextPolisher::rephraseRunner(TextCommandRunner& runner)
{
    // A plain lambda that calls a separate coroutine: the runner reference is copied into that
    // coroutine's frame, so a running task does not depend on this closure staying alive.
    return [&runner](QString text, RephraseTonality tonality, bool allowWarmLocalFirst, CancellationToken token) {
        return liveRephrase(runner, std::move(text), tonality, allowWarmLocalFirst, std::move(token));
    };
}

// Polishing steps carry wall-clock times while the telemetry takes steady ones, so each time is
// converted by its age. With steady now at 10000 ms and wall now at 12:00:05.000, a step from
// 12:00:03.500 to 12:00:04.200 has ages 1500 and 800 ms and becomes 8500 to 9200, keeping its 700
// ms length.
TextPolisher::DevelopmentStepSink LiveTextPolisher::latencyStepSink(const Clock& clock,
                                                                    std::function<DictationLatencyTelemetry&()> latency)
{
    return [&clock, latency = std::move(latency)](const std::vector<TextPolisher::DevelopmentStep>& steps) {
        // Both clocks are read once per batch, so all its steps share one offset and keep their
        // order and gaps.
        const SteadyTime steadyNow = clock.now();
        const QDateTime wallNow = clock.wallNow();
        const auto steady = [&](const QDateTime& at) { return steadyNow - std::chrono::milliseconds(at.msecsTo(wallNow)); };
        // A lone step is noted by itself; any other count, including zero, goes on as one list in
        // a single call.
        if (steps.size() == 1) {
            latency().noteProcessingStep(steps.front().name, steady(steps.front().startedAt), steady(steps.front().endedAt));
            return;
        }
        QList<DictationLatencyTelemetry::StepTiming> timings;
        for (const TextPolisher::DevelopmentStep& step : steps)
            timings.append({step.name, steady(step.startedAt), steady(step.endedAt)});
        latency().noteProcessingSteps(timings);
    };
}

}  // namespace ploxen
