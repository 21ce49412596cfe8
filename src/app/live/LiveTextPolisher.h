#pragma once

// The text polisher of the running application: its model roads reach the on-device model
// runtime, a chat-completions client over the given settings store (own keys) and the managed
// backend, with deadlines on the application's scheduler; the short cloud clean-up without a
// selected cloud model takes prompt enhancement's cloud route (the agent's configured provider
// with its own key, then the managed cloud); the rephrase goes to the process's text command
// runner with its lanes (installed as the shared runner while this object lives); the polisher's timed steps reach the dictation latency recorder, and its
// prompts carry the dictation profile of the application the workspace reports in front, and its
// name capitalisation finds names with the live name tagger (the system's word lists and the
// user's dictionary), and its text rules read the transforms a dictation asks for with the intent
// router. Bound while this object lives; the polisher answers as without models, finds no names
// and reads only list commands, again once it is gone.

#include "commands/promptenhance/ConfiguredCloudPromptEnhancer.h"
#include "text/TextPolisher.h"

#include <functional>
#include <memory>

namespace ploxen {

class GroqChatClient;
class SettingsStore;
class LocalLLMProcessor;
class ProxyClient;
class Scheduler;
class Workspace;
class GroqPolishChatCompletionClient;
class LocalLLMProcessorPolishRuntime;
class ProxyManagedChatCompletionService;
class ManagedPromptEnhanceCompletion;
class PromptEnhancer;
class TextCommandRunner;
class Clock;
class DictationLatencyTelemetry;
class LiveNameTagger;

class LiveTextPolisher {
public:
    LiveTextPolisher(Scheduler& scheduler, SettingsStore& settings, LocalLLMProcessor* localModel, ProxyClient& managed,
                     const Workspace& workspace);
    ~LiveTextPolisher();
    LiveTextPolisher(const LiveTextPolisher&) = delete;
    LiveTextPolisher& operator=(const LiveTextPolisher&) = delete;

    // Starts readying the managed cloud's credentials of the polisher's chat client (no forced
    // refresh); nobody waits for it.
    void prewarmManagedCloudCredentials();
    // At rest: the name tagger lets go of the word lists' everyday words (LiveNameTagger).
    bool letGoOfEverydayWords();
    const LiveNameTagger& names() const { return *names_; }

    // The polisher's timed steps as processing steps of the open latency attempt: its wall-clock
    // times become the recorder's steady times on `clock`; one step alone goes as one step.
    static TextPolisher::DevelopmentStepSink latencyStepSink(const Clock& clock,
                                                             std::function<DictationLatencyTelemetry&()> latency);

    // The polisher's rephrase over `runner`: delivered to replace the selection, the runner's
    // clean output or its error unchanged.
    static decltype(TextPolisher::Services::rephraseRunner) rephraseRunner(TextCommandRunner& runner);

    // Prompt enhancement's configured rung over `settings`: the agent's provider, model and keys
    // as they are at each enhancement (the provider's key that a locked keyring keeps read first),
    // sent through the shared HTTP client to the providers' hosts; its Groq client is the caller's.
    static ConfiguredCloudPromptEnhancer::Services configuredCloudServices(SettingsStore& settings);

private:
    std::unique_ptr<LiveNameTagger> names_;
    std::unique_ptr<GroqChatClient> chat_;
    std::unique_ptr<LocalLLMProcessorPolishRuntime> localRuntime_;
    std::unique_ptr<GroqPolishChatCompletionClient> chatClient_;
    std::unique_ptr<ProxyManagedChatCompletionService> managedChat_;
    std::unique_ptr<ManagedPromptEnhanceCompletion> promptEnhance_;
    std::unique_ptr<PromptEnhancer> promptEnhancer_;
    std::unique_ptr<TextCommandRunner> textCommands_;
};

}  // namespace ploxen
