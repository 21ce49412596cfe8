#pragma once

// The text command runner: the one road by which a language-model text job (translate, grammar,
// rephrase, drafts, articles, guides, summaries) runs over the ordered execution lanes (a warm
// on-device model, the managed cloud, the user's own keys, Anthropic, an on-device fallback) and
// comes back as one result. Callers hold this interface; its own bodies answer as a runner with
// no lane at all, which is what this build has: every job fails with the runner's "no lane"
// error, and callers take the road they take when no lane delivers.

#include "llm/LLMTaskType.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/RephraseTonality.h"
#include "records/TextCommandError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace ploxen {

enum class TextCommandKind { translate, grammarCorrect, rephrase, emailDraft, contentDraft, article, howTo, summarize };
enum class TextCommandExecutionPolicy { fastTransform, cloudFirstLongForm };
// Where the caller means to put the result; carried from the request into the result unchanged.
enum class DeliveryTarget { replaceSelection, assistantChat };
enum class TextCommandSanitizationMode { userFacing, passthrough, inlineWriting };

struct TextCommandRequest {
    TextCommandKind kind = TextCommandKind::rephrase;
    TextCommandExecutionPolicy executionPolicy = TextCommandExecutionPolicy::fastTransform;
    QString systemPrompt;
    QString userPrompt;
    QString localInputText;
    DeliveryTarget deliveryTarget = DeliveryTarget::replaceSelection;
    LLMTaskType localTask = LLMTaskType::rewrite;
    double temperature = 0.1;
    int maxTokens = 1024;
    bool jsonMode = false;
    int continuationLimit = 0;
    bool preferWarmLocalFirst = true;
    std::optional<int> fastTransformTimeoutMs;
    TextCommandSanitizationMode sanitizationMode = TextCommandSanitizationMode::userFacing;
};

struct TextCommandResult {
    QString cleanOutput;
    QString laneUsed;
    QString modelUsed;
    DeliveryTarget deliveryTarget = DeliveryTarget::replaceSelection;
    std::optional<QString> fallbackReason;
    bool isPartial = false;
};

using TextCommandOutcome = Result<TextCommandResult, TextCommandError>;

class TextCommandRunner {
public:
    virtual ~TextCommandRunner() = default;

    // Runs the request lane by lane until one delivers usable text.
    virtual QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken token = {});
    // A rephrase of `text` in `tonality`; the warm local model goes first only when allowed.
    virtual QCoro::Task<TextCommandOutcome> rephrase(QString text, RephraseTonality tonality, DeliveryTarget deliveryTarget,
                                                     bool allowWarmLocalFirst, CancellationToken token = {});

    // The runner's failure when no lane delivered and none raised an error: the last lane's
    // reason, or "No text-command lane succeeded" when there was none.
    static TextCommandError noLaneSucceeded(const std::optional<QString>& lastReason = std::nullopt);
};

}  // namespace ploxen
