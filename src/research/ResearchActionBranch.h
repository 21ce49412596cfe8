#pragma once

// A routed research request carried out inside the assistant: a short answer, a summary of the
// search results, or a long-form article, as one action result. Nobody signed in and no own key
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
    };

    static constexpr int kLookupLimit = 5;
    static constexpr int kLookupTimeoutMs = 8500;
    static constexpr int kArticleTimeoutMs = 16000;
    static constexpr int kArticleMinimumResults = 8;

    static QCoro::Task<ActionResult> run(Operations operations, AssistantActionRequest request);
};

}  // namespace ploxen
