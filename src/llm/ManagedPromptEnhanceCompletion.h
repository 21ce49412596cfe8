#pragma once

// The short cloud clean-up's completion when the user selected no cloud text model: one chat
// completion over the managed cloud only (never an own key), answered with where it ran. A failure
// reaches the polisher in its own vocabulary, so a time-out, a cancel or a signed-out user each
// take their own fallback there.

#include "llm/GroqChatClient.h"
#include "text/TextPolisher.h"

namespace ploxen {

class ManagedPromptEnhanceCompletion {
public:
    static const QString kModel;  // "openai/gpt-oss-120b"

    explicit ManagedPromptEnhanceCompletion(GroqChatClient& client) : client_(client) {}

    // A cancelled token is answered as cancelled before sending and when the answer arrives: the
    // client cannot stop a request once sent, and a late answer is never used.
    QCoro::Task<Result<TextPolisher::CloudTextCompletionResult, PolishFailure>> complete(
        TextPolisher::PromptEnhanceCompletion completion, CancellationToken token);

    // The route as the polisher's services hold it; the completion must outlive the polisher's use.
    TextPolisher::PromptEnhanceCloudRoute route();

private:
    GroqChatClient& client_;
};

}  // namespace ploxen
