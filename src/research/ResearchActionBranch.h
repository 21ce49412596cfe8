#pragma once

// A routed research request carried out inside the assistant: a short answer, a summary of the
// search results, or a long-form article, as one action result with the sources it rests on. Nobody signed in and no own key
// answers with the cloud-access warning; an account change after any wait answers the
// cancellation marker and shows nothing.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"
#include "research/LongFormResearchOutput.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class ResearchActionBranch {
public:
    struct Operations {
        // Signed in, or an own key chosen and present.
        std::function<bool()> hasResearchCloudAccess;
        // The research detector's intent, else the utility router's.
        std::function<std::optional<ResearchIntent>(const QString& query)> parseIntent;
        std::function<bool(const QString& query)> looksLikeArticleRequest;
        std::function<ResearchTask<QList<PaperResult>>(ResearchIntent intent, int timeoutMs)> search;
        std::function<ResearchTask<FactualAnswer>(QString question, int limit, int timeoutMs)> answerHybrid;
        std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize;
        std::function<QCoro::Task<std::optional<LongFormResearchOutput>>(QString topic, QList<PaperResult> sources)> composeArticleOrBrief;
        // Whether the account that asked is still the current one.
        std::function<bool()> isCurrent;
        // Keeps a lookup's answer with its sources, as every answered lookup is kept (the research
        // history): the question it answered, the answer, the results it rests on.
        std::function<void(const QString& question, const QString& answer, const QList<PaperResult>& sources)> keepAnswer;
    };

    static constexpr int kLookupLimit = 5;
    static constexpr int kLookupTimeoutMs = 8500;
    static constexpr int kArticleTimeoutMs = 16000;
    static constexpr int kArticleMinimumResults = 8;

    // A success carries the results it rests on as its sources; a lookup's answer is also kept.
    static QCoro::Task<ActionResult> run(Operations operations, AssistantActionRequest request);

    // The results as a reply's sources: title, snippet (else the address), date, and the reference
    // "research:web:" and the address (else the result's position); a search's results page is
    // none.
    static QList<AssistantSourceReference> sourceReferences(const QList<PaperResult>& results);
};

}  // namespace ploxen
