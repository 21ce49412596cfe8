#include "app/live/LiveTextPolisher.h"

#include "llm/GroqPolishChatCompletionClient.h"
#include "llm/ProxyClient.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "settings/KeychainManager.h"
#include "llm/LocalLLMProcessorPolishRuntime.h"
#include "llm/ProxyManagedChatCompletionService.h"
#include "platform/Log.h"
#include "text/TextPolisher.h"

namespace ploxen {

LiveTextPolisher::LiveTextPolisher(Scheduler& scheduler, SettingsStore& settings, LocalLLMProcessor* localModel,
                                   ProxyClient& managed)
    : chat_(std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
          settings, KeychainManager::shared(), managed, HttpClient::shared(), Clock::system(),
          [&managed] { return managed.account(); }})),
      chatClient_(std::make_unique<GroqPolishChatCompletionClient>(*chat_)),
      managedChat_(std::make_unique<ProxyManagedChatCompletionService>(managed))
{
    if (localModel)
        localRuntime_ = std::make_unique<LocalLLMProcessorPolishRuntime>(*localModel);
    TextPolisher::Services services;
    services.scheduler = &scheduler;
    services.localRuntime = localRuntime_.get();
    services.chatClient = chatClient_.get();
    services.managedChat = managedChat_.get();
    TextPolisher::shared().setServices(std::move(services));
    LogLine("[TextPolisher]", QStringLiteral("🔌"))
        .text(QStringLiteral("Model roads bound"))
        .kv(QStringLiteral("local"), localRuntime_ ? QStringLiteral("on_device_runtime") : QStringLiteral("unavailable"));
}

LiveTextPolisher::~LiveTextPolisher()
{
    // The shared polisher outlives this object: it must not keep pointers to the adapters.
    TextPolisher::shared().setServices({});
}

}  // namespace ploxen
