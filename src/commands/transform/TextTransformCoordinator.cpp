/*
 * Picks the road for one transform and folds whatever comes back into a single outcome. execute
 * first decides whether an injected screen summariser applies, then returns that summariser's
 * document through fromDocument or moves on to the caller's fallback. Both roads test the trimmed
 * text for blankness but hand on the untrimmed text. The coordinator keeps no state between runs
 * beyond its two callbacks.
 */
#include "commands/transform/TextTransformCoordinator.h"

#include "platform/Log.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

// A summariser's own error passes through unchanged, while a document whose body is only
// whitespace turns into the emptyOutput error. The backend path stays unset, since no text command
// lane took part.
TextTransformOutcome fromDocument(const TextTransformCoordinator::SummaryResult& summary)
{
    if (!summary.ok())
        return TextTransformOutcome(failure(summary.error()));
    if (TextTools::trimmed(summary.value().body).isEmpty())
        return TextTransformOutcome(failure(TextTransformCoordinator::emptyOutput()));
    TextTransformCoordinatorResult result{summary.value().body, summary.value(), std::nullopt};
    result.author = summary.value().author();
    return TextTransformOutcome(std::move(result));
}

}  // namespace

TextTransformCoordinator::TextTransformCoordinator(SummarizeScreenshot summarizeScreenshot, SummarizeScreenText summarizeScreenText)
    : summarizeScreenshot_(std::move(summarizeScreenshot)), summarizeScreenText_(std::move(summarizeScreenText))
{
}

TextCommandError TextTransformCoordinator::emptyOutput()
{
    return {QStringLiteral("TextTransformCoordinatorError"), -1, QStringLiteral("Transform failed before producing output.")};
}

// Both parameters are taken by value so that the coroutine frame owns them across each suspension;
// the pending reference below points into that copy. The coordinator itself is not copied and must
// outlive the task.
QCoro::Task<TextTransformOutcome> TextTransformCoordinator::execute(TextTransformCoordinatorRequest request,
                                                                    FallbackTransform fallbackTransform) const
{
    const PendingTextTransform& pending = request.pendingTransform;
    const bool summaryKind = pending.kind == TextTransformKind::summarize || pending.kind == TextTransformKind::analyze;
    // A selection is what the user pointed at: analysing or summarising it works on its text, not
    // on a picture of the window around it.
    const bool fromSelection = pending.source == TextTransformSource::selection;
    if (summaryKind && !fromSelection) {
        const ScreenSummaryMode mode = pending.kind == TextTransformKind::analyze ? ScreenSummaryMode::analyze : ScreenSummaryMode::summarize;
        // A supplied screenshot wins over captured text, whatever the non-selection source: a
        // summarize from screenOCR with a screenshot goes to summarizeScreenshot_ and, if that
        // fails, straight to the fallback, not to summarizeScreenText_.
        if (request.windowScreenshot) {
            // Not a conditional around co_await: GCC 12 mishandles the temporaries there.
            SummaryResult summary(failure(emptyOutput()));
            if (summarizeScreenshot_)
                summary = co_await summarizeScreenshot_(*request.windowScreenshot, request.languageHint, mode,
                                                        request.screenSummaryStructure, request.screenSummaryDetailLevel,
                                                        request.userRequest);
            // Only an error leads on to the fallback. A successful summary with a blank body ends
            // here as a failure.
            if (summary.ok())
                co_return fromDocument(summary);
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"))
                .text(QStringLiteral("Window screenshot summary failed: ") + summary.error().description);
            // With the screenshot as the source there is no second road, so the caller gets the
            // general error and the summariser's own description reaches only the log.
            if (pending.source == TextTransformSource::windowScreenshot)
                co_return TextTransformOutcome(failure(emptyOutput()));
        } else if (pending.source == TextTransformSource::screenOCR || pending.source == TextTransformSource::focusedDocument) {
            SummaryResult summary(failure(emptyOutput()));
            if (summarizeScreenText_)
                summary = co_await summarizeScreenText_(pending.sourceText, request.languageHint, mode,
                                                        request.screenSummaryStructure, request.screenSummaryDetailLevel,
                                                        pending.captureMetadata);
            // Unlike the screenshot road, this one is final: its error is returned and the
            // fallback is not tried.
            co_return fromDocument(summary);
        }
    }
    // Reached when the kind is no summary or analysis, or when the request carries no screenshot.
    if (pending.source == TextTransformSource::windowScreenshot)
        co_return TextTransformOutcome(failure(emptyOutput()));
    Result<TextTransformResult, TextCommandError> fallback = co_await fallbackTransform();
    if (!fallback.ok())
        co_return TextTransformOutcome(failure(fallback.error()));
    if (TextTools::trimmed(fallback.value().text).isEmpty())
        co_return TextTransformOutcome(failure(emptyOutput()));
    TextTransformCoordinatorResult result{fallback.value().text, std::nullopt, fallback.value().backendPath};
    // Without a named model the author stays empty.
    if (fallback.value().writtenBy)
        result.author = TextAuthor::byModel(*fallback.value().writtenBy);
    co_return TextTransformOutcome(std::move(result));
}

}  // namespace ploxen
