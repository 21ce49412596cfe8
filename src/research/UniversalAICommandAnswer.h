#pragma once

// The answer to a spoken AI command that no feature took: the keyword heuristic and the rule for
// a lane without the agent pick a strategy, and the research service answers directly, from the
// web or both; a request that needs the local agent gets the hand-off answer pointing to the
// agent chord, and no research call. No model is spent on the routing.

#include "assistant/AnswerRouterResult.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"

#include <QString>

#include <functional>

namespace ploxen {

class UniversalAICommandAnswer {
public:
    struct Operations {
        std::function<AnswerRouterResult(const QString& question)> routeHeuristic;
        std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs)> answerDirectly;
        std::function<ResearchTask<FactualAnswer>(QString question, int limit, int timeoutMs)> answerWebOnly;
        std::function<ResearchTask<FactualAnswer>(QString question, int limit, int timeoutMs)> answerHybrid;
        // The research service and the answer router of this process.
        static Operations live();
    };

    static constexpr int kTimeoutMs = 10000;
    static constexpr int kDefaultResultLimit = 5;

    // The question is the cleaned query, else the raw prompt; both blank fails as an invalid
    // query. Research errors pass through.
    static ResearchTask<FactualAnswer> answer(Operations operations, QString rawPrompt, QString query, int timeoutMs = kTimeoutMs);
};

}  // namespace ploxen
