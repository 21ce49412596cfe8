#pragma once

// The rungs of prompt enhancement behind the configured provider: one managed-cloud completion,
// an on-device rewrite (fast, then thinking), and a deterministic template that always succeeds.
// Model answers count only when they pass the enhanced-prompt gate. Each on-device attempt has a
// limit of its own (the managed rung's budget), so a stuck model never holds the enhancement.

#include "commands/promptenhance/EnhancedPromptChecks.h"
#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class Scheduler;

namespace PromptEnhanceFallbacks {

struct Services {
    Scheduler* scheduler = nullptr;
    // The chat client's managed-only completion (model, messages, temperature, tokens, timeout).
    std::function<QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>>(
        QString model, QList<GroqChatClient::Message> messages, double temperature, int maxTokens, int timeoutMs)>
        managedCompletion;
    // One on-device generation with the selected model, stopped when the token is cancelled.
    std::function<QCoro::Task<Result<QString, LocalLLMError>>(LocalLLMPolishRequest request, CancellationToken token)> localPolish;
    // The identifier of the selected on-device model, which `localPolish` generates with.
    std::function<std::optional<QString>()> localModelName;
};

// 16 s for a source of up to 700 characters, 20 s above.
int timeoutMs(const QString& cleaned);

QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaManagedCloudFallback(Services services, QString cleaned, QString systemPrompt);
QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaLocalFallback(Services services, QString cleaned, QString systemPrompt);
// The engineering-brief template with the source's sentences as its context.
QString heuristicRewrite(const QString& cleaned, const QString& outputLanguage);
PromptEnhancementResult templateResult(const QString& cleaned, const QString& outputLanguage);

}  // namespace PromptEnhanceFallbacks
}  // namespace ploxen
