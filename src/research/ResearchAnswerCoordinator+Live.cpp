#include "research/ResearchAnswerCoordinator.h"

#include "assistant/AnswerRouter.h"
#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/TimeAnswerService.h"
#include "research/WeatherAnswerService.h"

namespace ploxen {

namespace {

ResearchTask<AnswerRouterResult> routeWithRouter(QString query, int timeoutMs)
{
    // The router never fails: a model it cannot reach gives its safe default.
    AnswerRouterResult routed = co_await AnswerRouter::shared().route(std::move(query), timeoutMs);
    co_return Result<AnswerRouterResult, ResearchError>(std::move(routed));
}

// The quote and weather services never fail: an unreachable feed is no answer.
ResearchTask<std::optional<FactualAnswer>> answerQuote(QString question)
{
    std::optional<FactualAnswer> answer = co_await FinanceQuoteService::shared().answer(std::move(question));
    co_return Result<std::optional<FactualAnswer>, ResearchError>(std::move(answer));
}

ResearchTask<std::optional<FactualAnswer>> answerWeather(QString question)
{
    std::optional<FactualAnswer> answer = co_await WeatherAnswerService::shared().answer(std::move(question));
    co_return Result<std::optional<FactualAnswer>, ResearchError>(std::move(answer));
}

}  // namespace

ResearchAnswerCoordinator::Operations ResearchAnswerCoordinator::Operations::live()
{
    // Time and arithmetic are answered on the device, quotes and weather by their public feeds,
    // the strategy by the answer router. The model and web answers need the research service,
    // which this build does not have yet: those stay unavailable.
    Operations ops = unavailable();
    ops.timeAnswer = [](const QString& question) { return TimeAnswerService::shared().answer(question); };
    ops.mathResolution = [](const QString& question) { return MathAnswerService::shared().resolution(question); };
    ops.financeAnswer = [](QString question) { return answerQuote(std::move(question)); };
    ops.weatherAnswer = [](QString question) { return answerWeather(std::move(question)); };
    ops.route = [](QString query, int timeoutMs) { return routeWithRouter(std::move(query), timeoutMs); };
    ops.heuristicRoute = [](const QString& query) { return AnswerRouter::shared().routeHeuristic(query); };
    ops.fnControlFallbackStrategy = [](const AnswerRouterResult& result, const QString& rawQuery) {
        return AnswerRouter::fnControlFallbackStrategy(result, rawQuery);
    };
    return ops;
}

}  // namespace ploxen
