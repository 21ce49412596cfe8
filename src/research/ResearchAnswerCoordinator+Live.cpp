#include "research/ResearchAnswerCoordinator.h"

#include "assistant/AnswerRouter.h"
#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/ResearchService.h"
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
    // the strategy by the answer router, model and web answers by the research service. The web
    // hints have no writer of their own here: the snippet answer stands in for their prose.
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
    ops.directAnswer = [](QString question, int timeoutMs) {
        return ResearchService::shared().answerDirectly(std::move(question), timeoutMs);
    };
    ops.hybridAnswer = [](QString question, int timeoutMs, ResearchProgressCallback progress) {
        return ResearchService::shared().answerHybrid(std::move(question), 0, timeoutMs, std::move(progress));
    };
    ops.webAnswer = [](QString question, int timeoutMs, ResearchProgressCallback progress) {
        return ResearchService::shared().answerWebOnly(std::move(question), 0, timeoutMs, std::nullopt, std::move(progress));
    };
    ops.quickWebContext = [](QString topic, int limit, int timeoutMs) {
        return ResearchService::shared().quickWebContext(std::move(topic), limit, timeoutMs);
    };
    ops.bestEffortDirectAnswer = [](QString question, int timeoutMs) {
        return ResearchService::shared().answerBestEffortDirect(std::move(question), timeoutMs);
    };
    return ops;
}

}  // namespace ploxen
