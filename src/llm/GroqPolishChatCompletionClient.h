#pragma once

// The polisher's own-key chat completions carried by the chat-completions client on its direct
// route: the key goes only to the base address the configuration names.

#include "llm/GroqChatClient.h"
#include "text/PolishChatCompletionClient.h"

namespace ploxen {

class GroqPolishChatCompletionClient final : public PolishChatCompletionClient {
public:
    explicit GroqPolishChatCompletionClient(GroqChatClient& client);

    // The client cannot stop a request once sent; a cancelled token is answered as cancelled
    // before sending and when the answer arrives, so a late answer is never used.
    QCoro::Task<Result<Payload, CloudCallFailure>> completeDetailed(Completion completion, CancellationToken token) override;

    // The client's failure in the polisher's vocabulary: its own errors by code, the network by the
    // transport error, a cancel as a cancel.
    static CloudCallFailure callFailure(const GroqChatClient::Error& error);

private:
    GroqChatClient& client_;
};

}  // namespace ploxen
