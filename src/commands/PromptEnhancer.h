#pragma once

// Prompt enhancement's plain cloud completion: the route the short cloud clean-up takes when the
// user selected no cloud model. It asks the agent's configured provider (the user's own key)
// first, and the managed cloud when no provider is configured or the configured one fails; only
// the managed cloud's failure reaches the caller. The configured rung is a virtual step whose own
// body finds no configured target, as in this build, where the direct provider requests do not
// exist: every completion then goes to the managed cloud, as the route does without a target.

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "text/TextPolisher.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>

namespace ploxen {

class PromptEnhancer {
public:
    using Completion = TextPolisher::PromptEnhanceCompletion;
    using Answer = Result<TextPolisher::CloudTextCompletionResult, PolishFailure>;

    // `managedCloud` answers when the configured rung does not; unset, that rung fails as an
    // invalid configuration.
    explicit PromptEnhancer(TextPolisher::PromptEnhanceCloudRoute managedCloud);
    virtual ~PromptEnhancer() = default;
    PromptEnhancer(const PromptEnhancer&) = delete;
    PromptEnhancer& operator=(const PromptEnhancer&) = delete;

    // The configured provider's answer or failure, or nothing when no configured target resolves.
    virtual QCoro::Task<std::optional<Answer>> completeWithConfiguredCloud(Completion completion, CancellationToken token);

    // The configured rung, then the managed cloud; a cancelled completion ends at once and is never
    // sent on to the managed cloud.
    QCoro::Task<Answer> completeWithPromptEnhanceCloudRoute(Completion completion, CancellationToken token = {});
    // The same, as the polisher's prompt-enhancement route.
    TextPolisher::PromptEnhanceCloudRoute route();

private:
    TextPolisher::PromptEnhanceCloudRoute managedCloud_;
};

}  // namespace ploxen
