#pragma once

// Prompt enhancement: a messy spoken or selected request turned into an implementation brief of
// ten fixed Markdown sections. `enhance` cleans the source, derives its purpose, topics and output
// language, builds the instruction text, and walks its ladder: the agent's configured provider
// (own key), one managed-cloud completion, the on-device model (fast, then thinking), and the
// deterministic template, which always answers. A model's brief counts only through the
// enhanced-prompt gate; a failing rung is logged there and the next one runs.
//
// The same object is also the short cloud clean-up's plain completion route when the user selected
// no cloud model: the configured provider first, the managed cloud when none is configured or the
// configured one fails. The configured rungs are virtual; this base finds no configured target.

#include "commands/promptenhance/EnhancedPromptChecks.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "text/TextPolisher.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>

#include <memory>
#include <optional>

namespace ploxen {

namespace PromptEnhanceFallbacks {
struct Services;
}

// Which rungs of prompt enhancement's ladder may run; the template ends every run whatever the
// policy says.
struct PromptEnhanceExecutionPolicy {
    bool preferConfiguredProModeCloud = true;
    bool allowManagedCloudFallback = true;
    bool allowLocalFallback = true;
    bool allowHeuristicFallback = true;
    static PromptEnhanceExecutionPolicy proCloudPreferred() { return {}; }
    static PromptEnhanceExecutionPolicy heuristicOnly() { return {false, false, false, true}; }
};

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

    // --- The enhancement ----------------------------------------------------------------------
    using ExecutionPolicy = PromptEnhanceExecutionPolicy;
    struct StructureInfo {
        QString purpose;
        QStringList topics;  // at most five
        bool hasAmbiguousRefs = false;
        friend bool operator==(const StructureInfo&, const StructureInfo&) = default;
    };
    // "No prompt text to enhance": the only failure of `enhance`.
    static QString emptyInputMessage();

    // The fallback rungs' services (managed completion, on-device model); unset: those rungs
    // yield nothing.
    void setFallbackServices(std::shared_ptr<const PromptEnhanceFallbacks::Services> services);

    // The brief for a non-blank source, from the first rung the policy allows that yields one.
    QCoro::Task<Result<PromptEnhancementResult, QString>> enhance(QString source, std::optional<QString> outputLanguageHint,
                                                                  ExecutionPolicy policy = {}, CancellationToken token = {});
    // The configured provider's brief, kept only through the gate; none in this base.
    virtual QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaConfiguredCloud(QString cleaned, QString systemPrompt,
                                                                                         CancellationToken token = {});

    // The text to enhance: the longest spoken body, unless a selection is clearly the better
    // source; the selection captured now only when nothing else exists.
    static std::optional<QString> preferredPromptSource(const QList<std::optional<QString>>& explicitBodyCandidates,
                                                        const std::optional<QString>& selectedText,
                                                        const std::optional<QString>& capturedSelection);
    static StructureInfo detectStructure(const QString& text);
    // "German", "English", "French", "Spanish", "Italian" or "Portuguese".
    static QString resolveOutputLanguage(const QString& text, const std::optional<QString>& hint);
    // The system prompt every model rung gets.
    static QString instructionText(const StructureInfo& structure, const QString& outputLanguage);

    // The request detector's answers, for callers that hold only the transcript.
    static bool containsEnhanceTrigger(const QString& text);
    static std::optional<QString> extractBodyFromCommand(const QString& text);
    static std::optional<QString> extractBodyFromKeywordInvocation(const QString& text);

    // The process's enhancer, installed by the application while it lives; none before.
    static PromptEnhancer* shared();
    static void setShared(PromptEnhancer* enhancer);

private:
    TextPolisher::PromptEnhanceCloudRoute managedCloud_;
    std::shared_ptr<const PromptEnhanceFallbacks::Services> fallbacks_;
};

}  // namespace ploxen
