/*
 * Binds the research service's operations to the real clients: the proxy for managed web search,
 * the chat client for search-backed and plain answers, and the settings store for the user's own
 * Brave key. over() wraps each client in a callable that starts one of the coroutines above it;
 * live() does this with the shared clients and then adds the key functions. The coroutines turn
 * each client's error type into a ResearchError, so callers handle a single error type. Clients
 * and settings are held by address and must outlive the operations.
 */
#include "research/ResearchService.h"

#include "assistant/AnswerRouter.h"
#include "llm/GroqChatClient.h"
#include "llm/ProxyClient.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"

namespace ploxen {

namespace {

using Records = QList<PaperResult>;

// Cancellation is tested first, so a called-off search is not reported as a proxy failure. The two
// set-up problems keep kinds of their own; everything else becomes `other` and is told apart only
// by its description.
ResearchError researchError(const ManagedCallError& error)
{
    if (error.kind == ManagedCallError::Kind::cancelled)
        return ResearchError::cancellation(error.description());
    if (error.isNotAuthenticated())
        return ResearchError::proxy({ResearchProxyError::Kind::notAuthenticated, error.description()});
    if (error.isProxy(ProxyError::Case::notConfigured))
        return ResearchError::proxy({ResearchProxyError::Kind::notConfigured, error.description()});
    return ResearchError::proxy({ResearchProxyError::Kind::other, error.description()});
}

ResearchTask<QList<ManagedWebSearchResult>> searchManagedBackend(ProxyClient* proxy, QString query, int maxResults, int timeoutMs)
{
    using R = Result<QList<ManagedWebSearchResult>, ResearchError>;
    auto hits = co_await proxy->webSearch(std::move(query), maxResults, timeoutMs);
    if (!hits)
        co_return R(failure(researchError(hits.error())));
    co_return R(std::move(hits).value());
}

// A chat failure has no sign-in or configuration kinds to preserve here: apart from cancellation,
// only the description survives.
ResearchError researchError(const GroqChatClient::Error& error)
{
    if (error.kind == GroqChatClient::Error::Kind::cancelled)
        return ResearchError::cancellation(error.description);
    return ResearchError::other(error.description);
}

// The token is checked once, after the await and before the result, so a cancelled request reports
// cancellation even when it also failed. Cancelling does not shorten the wait itself.
ResearchTask<std::pair<QString, QList<GroqChat::WebSearchResult>>> askCompoundModel(GroqChatClient* chat, QString question,
                                                                                   QString systemPrompt, int maxTokens,
                                                                                   int timeoutMs, CancellationToken cancel)
{
    using R = Result<std::pair<QString, QList<GroqChat::WebSearchResult>>, ResearchError>;
    auto answered = co_await chat->answerWithWebSearchAndSources(
        std::move(question), std::move(systemPrompt), ResearchService::kCompoundModel, 0.1, maxTokens, std::nullopt, timeoutMs);
    // The chat client takes no token for this request: a called-off answer ends here, unread.
    if (cancel.isCancelled())
        co_return R(failure(ResearchError::cancellation()));
    if (!answered)
        co_return R(failure(researchError(answered.error())));
    co_return R(std::move(answered).value());
}

ResearchTask<QString> askGeneralModel(GroqChatClient* chat, QString systemPrompt, QString question, int maxTokens, int timeoutMs)
{
    using R = Result<QString, ResearchError>;
    const QList<GroqChat::Message> messages{GroqChat::Message(GroqChat::Role::system, std::move(systemPrompt)),
                                            GroqChat::Message(GroqChat::Role::user, std::move(question))};
    auto answered = co_await chat->complete(ResearchService::kDirectModel, messages, 0.1, maxTokens, false,
                                                              std::nullopt, timeoutMs);
    if (!answered)
        co_return R(failure(researchError(answered.error())));
    co_return R(std::move(answered).value());
}

}  // namespace

ResearchService::Operations ResearchService::Operations::live()
{
    // The key reader goes in empty and is filled by the next call. The order matters: over()
    // assigns braveApiKey, and calling a std::function that is still empty throws
    // std::bad_function_call.
    Operations ops = over(ProxyClient::shared(), GroqChatClient::shared(), {});
    ops.useBraveKeyOf(SettingsStore::shared());
    return ops;
}

void ResearchService::Operations::useBraveKeyOf(SettingsStore& settings)
{
    // The key is read from the settings at each call instead of being copied here, so a key
    // entered later serves the next search. Hydration has to come before the read.
    braveApiKey = [&settings] {
        settings.hydrateApiKeysFromKeychainIfNeeded(false, ApiKeyPreferences::KeyHydrationEffect::readOnly);
        return settings.proModeBraveApiKey();
    };
    openWaitingBraveKey = [&settings] { return settings.openWaitingKeys({settings.proModeBraveApiKey.name()}); };
}

ResearchService::Operations ResearchService::Operations::over(ProxyClient& proxy, GroqChatClient& chat,
                                                              std::function<QString()> braveApiKey)
{
    Operations ops;
    ops.managedWebSearch = [proxy = &proxy](QString query, int maxResults, int timeoutMs) {
        return searchManagedBackend(proxy, std::move(query), maxResults, timeoutMs);
    };
    ops.compoundWebSearch = [chat = &chat](QString question, QString systemPrompt, int maxTokens, int timeoutMs,
                                           CancellationToken cancel) {
        return askCompoundModel(chat, std::move(question), std::move(systemPrompt), maxTokens, timeoutMs, std::move(cancel));
    };
    ops.completeDirect = [chat = &chat](QString systemPrompt, QString question, int maxTokens, int timeoutMs) {
        return askGeneralModel(chat, std::move(systemPrompt), std::move(question), maxTokens, timeoutMs);
    };
    ops.prefersWebGroundedFactualAnswer = [](const QString& question) {
        return AnswerRouter::prefersWebGroundedFactualAnswer(question);
    };
    ops.braveApiKey = std::move(braveApiKey);
    return ops;
}

}  // namespace ploxen
