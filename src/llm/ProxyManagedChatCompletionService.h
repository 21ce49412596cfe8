#pragma once

// The polisher's managed-backend chat completions carried by the managed backend client with the
// device credentials it holds.

#include "text/ManagedChatCompletionService.h"
#include "llm/ProxyError.h"

namespace ploxen {

class ProxyClient;

class ProxyManagedChatCompletionService final : public ManagedChatCompletionService {
public:
    explicit ProxyManagedChatCompletionService(ProxyClient& client);

    QCoro::Task<Result<QByteArray, CloudCallFailure>> chatCompletion(Completion completion, CancellationToken token) override;
    QCoro::Task<Result<QByteArray, CloudCallFailure>> openAIChatCompletion(Completion completion,
                                                                           CancellationToken token) override;

    // The client's failure in the polisher's vocabulary: the backend's own errors by case, an
    // unreadable answer as an invalid response, the network by the transport error.
    static CloudCallFailure callFailure(const ManagedCallError& error);

private:
    ProxyClient& client_;
};

}  // namespace ploxen
