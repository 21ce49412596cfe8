/*
 * Answers a plain completion by trying the configured provider and then the injected managed
 * route, with cancellation checked before each.
 */
#include "commands/PromptEnhancer.h"

#include "platform/Log.h"

namespace ploxen {

PromptEnhancer::PromptEnhancer(TextPolisher::PromptEnhanceCloudRoute managedCloud) : managedCloud_(std::move(managedCloud)) {}

// An empty optional means no provider was there to ask, whereas a failed `Answer` means one was
// asked; the caller moves on after either.
QCoro::Task<std::optional<PromptEnhancer::Answer>> PromptEnhancer::completeWithConfiguredCloud(Completion, CancellationToken)
{
    LogLine("[PromptEnhancer]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("configured cloud unavailable"))
        .kv(QStringLiteral("reason"), QStringLiteral("not_available"));
    co_return std::nullopt;
}

QCoro::Task<PromptEnhancer::Answer> PromptEnhancer::completeWithPromptEnhanceCloudRoute(Completion completion, CancellationToken token)
{
    const auto cancelled = [] { return Answer(failure(PolishFailure(TextPolishingBackendError::cancelled()))); };
    if (token.isCancelled())
        co_return cancelled();
    // Passed as a copy because the managed route may still need the completion; only that last use
    // moves it.
    const std::optional<Answer> configured = co_await completeWithConfiguredCloud(completion, token);
    if (configured && configured->ok())
        co_return *configured;
    // The configured rung's failure was its own to log; the managed cloud takes over unless the
    // caller has given up.
    if (token.isCancelled())
        co_return cancelled();
    // Tested after the cancellation check, so a cancelled completion reports cancellation even
    // when no managed route is set.
    if (!managedCloud_)
        co_return Answer(failure(PolishFailure(PolishError::invalidConfiguration)));
    co_return co_await managedCloud_(std::move(completion), std::move(token));
}

// The returned route holds a bare `this`, so the enhancer must outlive it and any completion it
// has started.
TextPolisher::PromptEnhanceCloudRoute PromptEnhancer::route()
{
    return [this](Completion completion, CancellationToken token) {
        return completeWithPromptEnhanceCloudRoute(std::move(completion), std::move(token));
    };
}

}  // namespace ploxen
