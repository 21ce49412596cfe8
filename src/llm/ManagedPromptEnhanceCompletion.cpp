/*
 * Builds a system and a user message from the polisher's request, sends them through the Groq
 * client, and maps the outcome to the polisher's result or failure type. route() only wraps
 * complete() in a callable, so calls made through it take the same path. The one await has a
 * cancel check on each side.
 */
#include "llm/ManagedPromptEnhanceCompletion.h"

#include "llm/GroqPolishChatCompletionClient.h"
#include "text/TextPolishingBackendError.h"

namespace ploxen {

const QString ManagedPromptEnhanceCompletion::kModel = QStringLiteral("openai/gpt-oss-120b");

QCoro::Task<Result<TextPolisher::CloudTextCompletionResult, PolishFailure>> ManagedPromptEnhanceCompletion::complete(
    TextPolisher::PromptEnhanceCompletion completion, CancellationToken token)
{
    using Answer = Result<TextPolisher::CloudTextCompletionResult, PolishFailure>;
    if (token.isCancelled())
        co_return Answer(failure(PolishFailure(TextPolishingBackendError::cancelled())));
    QList<GroqChatClient::Message> messages{GroqChatClient::Message(GroqChatClient::Role::system, completion.systemPrompt),
                                            GroqChatClient::Message(GroqChatClient::Role::user, completion.userPrompt)};
    // One continuation after a reply cut off by its token limit.
    auto reply = co_await client_.completeDetailed(kModel, std::move(messages), completion.temperature,
                                                   int(completion.maxTokens), false, std::nullopt, int(completion.timeoutMs),
                                                   GroqChatClient::CompletionRoute::managedCloudOnly(), 1);
    // Looked at before the reply itself, so a call that was cancelled and also failed is reported
    // as cancelled.
    if (token.isCancelled())
        co_return Answer(failure(PolishFailure(TextPolishingBackendError::cancelled())));
    // The client's error takes two steps: callFailure() gives it the form the classifier accepts,
    // and classify() picks the polishing error.
    if (!reply.ok())
        co_return Answer(failure(PolishFailure(
            TextPolishingBackendErrorClassifier::classify(GroqPolishChatCompletionClient::callFailure(reply.error())))));
    co_return Answer(TextPolisher::CloudTextCompletionResult{reply.value().text, QStringLiteral("managed_cloud_fallback"),
                                                             QStringLiteral("groq"), kModel, reply.value().metadata.tokenSource});
}

TextPolisher::PromptEnhanceCloudRoute ManagedPromptEnhanceCompletion::route()
{
    return [this](TextPolisher::PromptEnhanceCompletion completion, CancellationToken token) {
        return complete(std::move(completion), std::move(token));
    };
}

}  // namespace ploxen
