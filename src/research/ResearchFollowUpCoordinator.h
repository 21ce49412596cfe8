#pragma once

// A follow-up on earlier research results or on the selected text: summarise result n, the first
// n or all results, build a how-to guide from result n, summarise the selection, add a short web
// research to it, or save all results as notes. The coordinator reads the latest results, captures
// the selection when the request carries none, calls the summary, search and guide services and
// assembles one `ResearchFollowUpOutcome`; the follow-up presenter shows, inserts, copies or saves
// it. It never fails: a failed service gives a fallback built from what is at hand, except a
// summary cancelled because the account changed, which ends the follow-up `cancelled` so nothing
// of one account reaches another. A value type over its operations, main thread only.

#include "platform/Clock.h"
#include "research/ResearchError.h"
#include "research/ResearchPresentationAssembly.h"

#include <functional>

namespace ploxen {

enum class ResearchFollowUpProgress { researchingContext };

class ResearchFollowUpCoordinator {
public:
    // Every member must be set; each is called on the main thread.
    struct Operations {
        std::function<ResearchSessionSnapshot()> sessionSnapshot;
        std::function<std::optional<PaperResult>(int oneBasedIndex)> resultAtIndex;
        // The selection read now; none when nothing is selected or it could not be read in time.
        std::function<QCoro::Task<std::optional<QString>>()> captureSelection;
        std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize;
        std::function<ResearchTask<ResearchSummaryDocument>(QString text, std::optional<QString> languageHint)> summarizeSelection;
        std::function<ResearchTask<QList<PaperResult>>(ResearchIntent intent, int timeoutMs)> search;
        std::function<QCoro::Task<HowToGuide>(QString topic, QList<PaperResult> results)> buildHowToGuide;
        // The model-free texts of the research notes: a short summary of one result, and the
        // numbered notes of a topic's results.
        std::function<QString(const PaperResult& result)> resultSummary;
        std::function<QString(const QString& topic, const QList<PaperResult>& results)> researchNotes;
    };

    static constexpr int kAugmentSearchLimit = 3;
    static constexpr int kAugmentSearchTimeoutMs = 4800;
    static constexpr int kSummarizeAllLimit = 10;
    static constexpr int kAugmentTopicCharacters = 140;

    // `clock` dates the local fallback result; it must outlive the coordinator.
    explicit ResearchFollowUpCoordinator(Operations operations, const Clock& clock = Clock::system())
        : operations(std::move(operations)), clock_(&clock)
    {
    }

    Operations operations;

    // `onProgress` (may be empty) hears `researchingContext` just before the web search of an
    // augmented selection; `cloudWarning` gives the text shown when that search may not use the
    // cloud.
    QCoro::Task<ResearchFollowUpOutcome> execute(ResearchFollowUpCoordinatorRequest request,
                                                 std::function<void(ResearchFollowUpProgress)> onProgress,
                                                 std::function<QString()> cloudWarning) const;

    // The bullet lines of a summary body (at most five), else its first plain lines as bullets,
    // else the fallback results' titles, else "- No additional context found.".
    static QString compactBulletSummary(const QString& text, const QList<PaperResult>& fallbackResults);

private:
    const Clock* clock_;
};

}  // namespace ploxen
