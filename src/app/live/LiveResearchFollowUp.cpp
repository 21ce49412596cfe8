/*
 * Binds the follow-up coordinator's operations to the shared session store, the shared research
 * service, the note formatter and the caller's summary writer. Each operation looks up its data
 * when it runs, so a follow-up sees the research session as it stands then, not as it was when the
 * operations were made.
 */
#include "app/live/LiveResearchFollowUp.h"

#include "input/capture/CaptureReader.h"
#include "research/ResearchNoteFormatter.h"
#include "research/ResearchService.h"
#include "research/ResearchSessionStore.h"
#include "research/ResearchSummaryService.h"

namespace ploxen {

ResearchFollowUpCoordinator::Operations liveResearchFollowUpOperations(CaptureReader* reader, const ResearchSummaryService& summaries)
{
    // The lambdas copy this pointer, not the writer, so they all use the one service the caller
    // keeps alive.
    const ResearchSummaryService* writer = &summaries;
    ResearchFollowUpCoordinator::Operations ops;
    ops.sessionSnapshot = [] { return ResearchSessionStore::shared().snapshot(); };
    ops.resultAtIndex = [](int index) { return ResearchSessionStore::shared().result(index); };
    ops.captureSelection = [reader]() -> QCoro::Task<std::optional<QString>> {
        if (!reader)
            co_return std::nullopt;
        // The reader hands back its snapshot later, without blocking the caller.
        const std::optional<CapturedTextSnapshot> snapshot = co_await reader->selection(true);
        // No snapshot gives no value, while a snapshot whose normalized text is empty still gives
        // a value, an empty string.
        co_return snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
    };
    ops.summarize = [writer](QString topic, QList<PaperResult> results) {
        return writer->summarize(std::move(topic), std::move(results));
    };
    // A spoken "summarize this" asks the model first; its fixed-rule summary stands in when the
    // model cannot answer.
    ops.summarizeSelection = [writer](QString text, std::optional<QString> languageHint) {
        return writer->summarizeSelection(std::move(text), std::move(languageHint), true);
    };
    ops.search = [](ResearchIntent intent, int timeoutMs) { return ResearchService::shared().search(std::move(intent), timeoutMs); };
    ops.buildHowToGuide = [writer](QString topic, QList<PaperResult> results) {
        return writer->buildHowToGuide(std::move(topic), std::move(results));
    };
    ops.resultSummary = &ResearchNoteFormatter::summarize;
    ops.researchNotes = &ResearchNoteFormatter::format;
    return ops;
}

}  // namespace ploxen
