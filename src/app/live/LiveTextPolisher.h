#pragma once

// The text polisher of the running application: its model roads reach the on-device model
// runtime, a chat-completions client over the given settings store (own keys) and the managed
// backend, with deadlines on the application's scheduler. Bound while this object lives; the polisher answers as without models
// again once it is gone.

#include <memory>

namespace ploxen {

class GroqChatClient;
class SettingsStore;
class LocalLLMProcessor;
class ProxyClient;
class Scheduler;
class GroqPolishChatCompletionClient;
class LocalLLMProcessorPolishRuntime;
class ProxyManagedChatCompletionService;

class LiveTextPolisher {
public:
    LiveTextPolisher(Scheduler& scheduler, SettingsStore& settings, LocalLLMProcessor* localModel, ProxyClient& managed);
    ~LiveTextPolisher();
    LiveTextPolisher(const LiveTextPolisher&) = delete;
    LiveTextPolisher& operator=(const LiveTextPolisher&) = delete;

private:
    std::unique_ptr<GroqChatClient> chat_;
    std::unique_ptr<LocalLLMProcessorPolishRuntime> localRuntime_;
    std::unique_ptr<GroqPolishChatCompletionClient> chatClient_;
    std::unique_ptr<ProxyManagedChatCompletionService> managedChat_;
};

}  // namespace ploxen
