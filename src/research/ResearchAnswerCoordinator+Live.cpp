#include "research/ResearchAnswerCoordinator.h"

#include "commands/AnswerRouter.h"
#include "research/MathAnswerService.h"
#include "research/TimeAnswerService.h"

namespace ploxen {

namespace {

ResearchTask<AnswerRouterResult> routeWithRouter(QString query, int timeoutMs)
{
    // The router never fails: a model it cannot reach gives its safe default.
    AnswerRouterResult routed = co_await AnswerRouter::shared().route(std::move(query), timeoutMs);
    co_return Result<AnswerRouterResult, ResearchError>(std::move(routed));
}

}  // namespace

ResearchAnswerCoordinator::Operations ResearchAnswerCoordinator::Operations::live()
{
    // Time, arithmetic and the answer strategy are answered on the device. Quotes, weather and
    // the model and web answers need the research service, which this build does not have yet:
    // those stay unavailable.
    Operations ops = unavailable();
    ops.timeAnswer = [](const QString& question) { return TimeAnswerService::shared().answer(question); };
    ops.mathResolution = [](const QString& question) { return MathAnswerService::shared().resolution(question); };
    ops.route = [](QString query, int timeoutMs) { return routeWithRouter(std::move(query), timeoutMs); };
    ops.heuristicRoute = [](const QString& query) { return AnswerRouter::shared().routeHeuristic(query); };
    ops.fnControlFallbackStrategy = [](const AnswerRouterResult& result, const QString& rawQuery) {
        return AnswerRouter::fnControlFallbackStrategy(result, rawQuery);
    };
    return ops;
}

}  // namespace ploxen
