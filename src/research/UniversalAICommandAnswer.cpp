/*
 * Turns one command into at most one awaited research call. answer picks the question text, asks
 * AnswerRouter for a result limit and a strategy, then awaits the operation that strategy maps to
 * and hands its result back unchanged. Operations holds the replaceable calls, while the limit and
 * the fallback rule are static calls on AnswerRouter.
 */
#include "research/UniversalAICommandAnswer.h"

#include "assistant/AnswerRouter.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchService.h"
#include "text/TextTools.h"

namespace ploxen {

UniversalAICommandAnswer::Operations UniversalAICommandAnswer::Operations::live()
{
    Operations ops;
    // Each lambda looks up its shared instance when it is called, so building the live set touches
    // neither the router nor the research service.
    ops.routeHeuristic = [](const QString& question) { return AnswerRouter::shared().routeHeuristic(question); };
    ops.answerDirectly = [](QString question, int timeoutMs) { return ResearchService::shared().answerDirectly(std::move(question), timeoutMs); };
    ops.answerWebOnly = [](QString question, int limit, int timeoutMs) {
        return ResearchService::shared().answerWebOnly(std::move(question), limit, timeoutMs);
    };
    ops.answerHybrid = [](QString question, int limit, int timeoutMs) {
        return ResearchService::shared().answerHybrid(std::move(question), limit, timeoutMs);
    };
    return ops;
}

ResearchTask<FactualAnswer> UniversalAICommandAnswer::answer(Operations ops, QString rawPrompt, QString query, int timeoutMs)
{
    QString question = TextTools::trimmed(query);
    if (question.isEmpty())
        question = TextTools::trimmed(rawPrompt);
    if (question.isEmpty())
        co_return Result<FactualAnswer, ResearchError>(failure(ResearchError::service(ResearchServiceError::invalidQuery())));
    // The limit is read from the raw prompt even when the question came from the cleaned query.
    const int limit = AnswerRouter::resultLimit(rawPrompt, kDefaultResultLimit);
    const std::optional<AnswerStrategy> strategy = AnswerRouter::fnControlFallbackStrategy(ops.routeHeuristic(question), question);
    // No strategy counts as agentWorkflow, so such a question gets the hand-off answer and starts
    // no research.
    switch (strategy.value_or(AnswerStrategy::agentWorkflow)) {
    case AnswerStrategy::directOnly: {
        ResearchTask<FactualAnswer> answering = ops.answerDirectly(question, timeoutMs);
        auto answered = co_await std::move(answering);
        co_return answered;
    }
    case AnswerStrategy::webOnly: {
        ResearchTask<FactualAnswer> answering = ops.answerWebOnly(question, limit, timeoutMs);
        auto answered = co_await std::move(answering);
        co_return answered;
    }
    // browserFallback has no call of its own here and shares the hybrid one.
    case AnswerStrategy::hybridVerified:
    case AnswerStrategy::browserFallback: {
        ResearchTask<FactualAnswer> answering = ops.answerHybrid(question, limit, timeoutMs);
        auto answered = co_await std::move(answering);
        co_return answered;
    }
    case AnswerStrategy::agentWorkflow: break;
    }
    co_return Result<FactualAnswer, ResearchError>(ResearchFailurePolicy::agentWorkflowHandoffAnswer(question));
}

}  // namespace ploxen
