/*
 * Runs one enhancement from request to outcome: gathers the possible texts, lets PromptEnhancer
 * pick one, announces the work, awaits the enhancer and packs its answer. Both outside effects go
 * through the operations, which live() binds to the capture reader and the enhancer. Those are
 * held as plain pointers, not owned, so they must outlive every run.
 */
#include "commands/promptenhance/PromptEnhanceCoordinator.h"

#include "commands/PromptEnhancer.h"
#include "input/capture/CaptureReader.h"

namespace ploxen {

PromptEnhanceCoordinator::Operations PromptEnhanceCoordinator::Operations::live(CaptureReader* reader, PromptEnhancer* enhancer)
{
    Operations ops;
    ops.captureSelection = [reader]() -> QCoro::Task<std::optional<QString>> {
        if (!reader)
            co_return std::nullopt;
        const std::optional<CapturedTextSnapshot> snapshot = co_await reader->selection(true);
        co_return snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
    };
    ops.enhance = [enhancer](QString source, std::optional<QString> hint) -> QCoro::Task<Result<PromptEnhancementResult, QString>> {
        if (!enhancer)
            co_return Result<PromptEnhancementResult, QString>(failure(QStringLiteral("Prompt enhancement is not available")));
        co_return co_await enhancer->enhance(std::move(source), std::move(hint));
    };
    return ops;
}

// The request is taken by value and so lives in the coroutine's frame, but ops_ is read again
// after the first wait: the coordinator itself must outlive the task.
QCoro::Task<PromptEnhanceCoordinatorOutcome> PromptEnhanceCoordinator::execute(PromptEnhanceCoordinatorRequest request,
                                                                               std::function<void()> onEnhancing) const
{
    using Kind = PromptEnhanceCoordinatorOutcome::Kind;
    const QList<std::optional<QString>> bodies{request.match.extractedBody, PromptEnhancer::extractBodyFromKeywordInvocation(request.rawText),
                                               PromptEnhancer::extractBodyFromKeywordInvocation(request.normalizedCommandText)};
    // Read on every run, before the choice, even when a body was spoken.
    std::optional<QString> captured;
    // Without a capture operation the choice goes on with the spoken bodies and the earlier
    // selection.
    if (ops_.captureSelection) {
        QCoro::Task<std::optional<QString>> reading = ops_.captureSelection();
        captured = co_await std::move(reading);
    }
    const std::optional<QString> source = PromptEnhancer::preferredPromptSource(bodies, request.selectedText, captured);
    // An empty source counts as none. Leaving here, before onEnhancing, means a command with
    // nothing to enhance never announces work.
    if (!source || source->isEmpty())
        co_return PromptEnhanceCoordinatorOutcome{Kind::missingSource, std::nullopt, QString()};
    if (onEnhancing)
        onEnhancing();
    if (!ops_.enhance)
        co_return PromptEnhanceCoordinatorOutcome{Kind::failed, std::nullopt, QStringLiteral("Prompt enhancement is not available")};
    // The chosen source arrives as bare text without its origin, so the origin is found by
    // comparing. Trimming lets a selection "fix the login \n" match the source "fix the login".
    const auto isSource = [&source](const std::optional<QString>& selection) {
        return selection && selection->trimmed() == source->trimmed();
    };
    const bool madeFromSelection = isSource(request.selectedText) || isSource(captured);
    const Result<PromptEnhancementResult, QString> enhanced = co_await ops_.enhance(*source, request.outputLanguageHint);
    // A failure keeps madeFromSelection too, so the caller still knows where the text came from.
    if (!enhanced.ok())
        co_return PromptEnhanceCoordinatorOutcome{Kind::failed, std::nullopt, enhanced.error(), madeFromSelection};
    co_return PromptEnhanceCoordinatorOutcome{Kind::enhanced, enhanced.value(), QString(), madeFromSelection};
}

}  // namespace ploxen
