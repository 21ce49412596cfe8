/*
 * Answers a question by trying injected services in a fixed order until one gives a usable answer.
 * The public methods at the end copy the operations record into a shared snapshot and pass it to a
 * coroutine above them. The primary path makes one routed answer call and returns its error
 * unchanged, while recovery and retry start with the utility ladder and fall through web,
 * public-web and model-only answers. A failed step is logged or skipped, and the next one runs
 * only after it has finished. Calls share no state: what a call needs travels in its parameters.
 */
#include "research/ResearchAnswerCoordinator.h"

#include "input/capture/CapturedTextLength.h"
#include "platform/Log.h"
#include "platform/RawValues.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchService.h"

#include <array>
#include <memory>
#include <utility>

namespace ploxen {

namespace {

using ResearchAnswerCoordinatorOperations = ResearchAnswerCoordinator::Operations;
// Each call works on its own copy of the operations, so a coordinator that goes away while an
// answer is on its way leaves the running call intact.
using ResearchAnswerCoordinatorSharedOperations = std::shared_ptr<const ResearchAnswerCoordinatorOperations>;

// One table serves both directions, enum to text and text to enum, so a new route needs a row here
// or it has no text form. The array size is fixed at 4 and has to grow with it.
constexpr std::array<std::pair<ResearchAnswerRecoveryRoute, const char*>, 4> kRecoveryRoutes{{
    {ResearchAnswerRecoveryRoute::utility, "utility"},
    {ResearchAnswerRecoveryRoute::web, "web"},
    {ResearchAnswerRecoveryRoute::publicWeb, "publicWeb"},
    {ResearchAnswerRecoveryRoute::direct, "direct"},
}};

// Gives the log lines here one common tag. The emoji arrives as UTF-8 bytes and is decoded here;
// fallback failures pass Warning, ordinary steps keep the Info default.
LogLine tuskel(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[Ploxen]"), QString::fromUtf8(emoji), level);
}

// Reduces an error to its policy reason, the same classification that recovery uses to recognise a
// cancellation.
QString researchAnswerCoordinatorReasonText(const ResearchError& error)
{
    return ResearchFailurePolicy::toString(ResearchFailurePolicy::reason(error));
}

// Turns a phase callback for a service into coordinator progress. The factory passed as `wrap`
// decides the kind, so the same phase can be reported as web, hybrid or primaryWeb.
ResearchProgressCallback forwardPhases(ResearchAnswerProgressCallback onProgress,
                                       ResearchAnswerProgress (*wrap)(ResearchProgressPhase))
{
    // An empty callback has to stay empty. Wrapped in the lambda it would look set, and calling it
    // would throw std::bad_function_call at the first phase.
    if (!onProgress)
        return {};
    return [onProgress = std::move(onProgress), wrap](ResearchProgressPhase phase) { onProgress(wrap(phase)); };
}

// The utility ladder shared by recovery and retry. The parameters are taken by value so that they
// live in the coroutine frame across the waits; blank input ends it before any service is asked.
QCoro::Task<std::optional<FactualAnswer>> resolveUtility(ResearchAnswerCoordinatorSharedOperations ops, QString question,
                                                         ResearchAnswerProgressCallback onProgress)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    // Time comes first and needs no wait. The mark for on-device work is set here and for solved
    // arithmetic, but not for quotes and weather, which come from awaited services.
    if (auto time = ops->timeAnswer(trimmed)) {
        time->workedOutOnDevice = true;
        co_return time;
    }
    const MathAnswerResolution math = ops->mathResolution(trimmed);
    // Progress carries only the length of the expression, counted in graphemes, not its text.
    const int expressionCharacters = CapturedTextLength::graphemeCount(math.expression());
    switch (math.kind()) {
    case MathAnswerResolution::Kind::solved:
        if (onProgress)
            onProgress(ResearchAnswerProgress::mathSolved(expressionCharacters));
        // A question classed as solved ends the ladder either way: if the resolution holds no
        // answer, quotes and weather are not asked.
        if (std::optional<FactualAnswer> solved = math.answer()) {
            solved->workedOutOnDevice = true;
            co_return solved;
        }
        co_return std::nullopt;
    // This case only reports the hand-over. The ladder still tries quotes and weather, and the web
    // search itself is left to the caller, which goes on when nothing is returned here.
    case MathAnswerResolution::Kind::needsWebRetry:
        if (onProgress)
            onProgress(ResearchAnswerProgress::mathWebRetry(expressionCharacters, math.reason()));
        break;
    case MathAnswerResolution::Kind::notMath:
        break;
    }
    // A quote or weather service that fails only means this ladder has no answer from it.
    const auto finance = co_await ops->financeAnswer(trimmed);
    // Two separate checks are needed: the call may have failed, or it may have succeeded with an
    // empty optional because the question is not about a quote. Both lead on to weather.
    if (finance.ok() && finance.value())
        co_return finance.value();
    const auto weather = co_await ops->weatherAnswer(trimmed);
    // The value is itself an optional, so a weather call that succeeded without an answer returns
    // nothing, just like the line below.
    if (weather.ok())
        co_return weather.value();
    co_return std::nullopt;
}

// Runs one strategy and stops. It tries neither the utility ladder nor a fallback; a caller that
// wants those passes the returned error to `recoverAnswer`.
ResearchTask<ResearchPrimaryAnswerOutcome> primaryAICommandAnswer(ResearchAnswerCoordinatorSharedOperations ops, QString topic,
                                                                  int timeoutMs, ResearchAnswerProgressCallback onProgress,
                                                                  std::function<FactualAnswer(const QString&)> handoffAnswer)
{
    using Answered = Result<ResearchPrimaryAnswerOutcome, ResearchError>;
    const QString trimmed = topic.trimmed();
    if (trimmed.isEmpty())
        co_return Answered(failure(ResearchError::service(ResearchServiceError::invalidQuery())));
    tuskel("🧭").text(QStringLiteral("Routing answer strategy")).kv(QStringLiteral("topicChars"), CapturedTextLength::graphemeCount(trimmed));
    // The route is picked by the heuristic without awaiting the model router, so the time limit is
    // left entirely to the answer call.
    const AnswerRouterResult heuristic = ops->heuristicRoute(trimmed);
    tuskel("🧭").text(QStringLiteral("Fn+Control direct router heuristic: ") + toString(heuristic.strategy));
    // Built as a lambda because two places hand off: no strategy at all, and the agentWorkflow
    // case. The caller's function therefore runs only when a hand-off really happens; without one,
    // the policy's standard text is used.
    const auto handOff = [&]() {
        return Answered(ResearchPrimaryAnswerOutcome::handedOff(handoffAnswer ? handoffAnswer(trimmed)
                                                                              : ResearchFailurePolicy::agentWorkflowHandoffAnswer(trimmed)));
    };
    // The heuristic's choice is not final. This step may replace the strategy, and an empty result
    // means the request belongs to the agent lane.
    const std::optional<AnswerStrategy> strategy = ops->fnControlFallbackStrategy(heuristic, trimmed);
    if (!strategy) {
        tuskel("🧭").text(QStringLiteral("Fn+Control routed local-tool request to Fn+Option handoff"));
        co_return handOff();
    }
    // The strategy is the final one, but confidence and reasoning still describe the heuristic
    // result. The cast drops the fraction, so a confidence of 0.856 is logged as 85%.
    tuskel("🧭").text(QStringLiteral("Router decision: %1 (confidence: %2%)")
                          .arg(toString(*strategy))
                          .arg(int(heuristic.confidence * 100)));
    tuskel("🧭").text(QStringLiteral("Reasoning: ") + heuristic.reasoning);

    // The result needs a value before the switch, and a failure is used so that a strategy without
    // a case could not pass as an answer. The cases below either overwrite it or return.
    Result<FactualAnswer, ResearchError> answer = failure(ResearchError::other(QString()));
    switch (*strategy) {
    case AnswerStrategy::directOnly:
        // The direct call takes no phase callback, so this single report before the wait is its
        // only progress.
        if (onProgress)
            onProgress(ResearchAnswerProgress::answerThinking());
        answer = co_await ops->directAnswer(trimmed, timeoutMs);
        break;
    case AnswerStrategy::hybridVerified:
        answer = co_await ops->hybridAnswer(trimmed, timeoutMs, forwardPhases(onProgress, &ResearchAnswerProgress::hybrid));
        break;
    case AnswerStrategy::webOnly:
        answer = co_await ops->webAnswer(trimmed, timeoutMs, forwardPhases(onProgress, &ResearchAnswerProgress::primaryWeb));
        break;
    // Uses the same hybrid call as hybridVerified but with an empty callback, so no phases are
    // reported.
    case AnswerStrategy::browserFallback:
        answer = co_await ops->hybridAnswer(trimmed, timeoutMs, {});
        break;
    case AnswerStrategy::agentWorkflow:
        co_return handOff();
    }
    if (!answer.ok())
        co_return Answered(failure(answer.error()));
    co_return Answered(ResearchPrimaryAnswerOutcome::answered(std::move(answer).value()));
}

// Builds an answer from a quick search without the research service's full answer path. A failed
// search is logged and an empty one is not, but the caller sees nothing in both cases.
QCoro::Task<std::optional<FactualAnswer>> publicWebFallback(ResearchAnswerCoordinatorSharedOperations ops, QString question)
{
    const auto found = co_await ops->quickWebContext(question, ResearchAnswerCoordinator::kPublicWebLimit,
                                                     ResearchAnswerCoordinator::kPublicWebTimeoutMs);
    if (!found.ok()) {
        tuskel("⚠️", LogLevel::Warning).text(QStringLiteral("public_web_fallback_failed: ") + found.error().description());
        co_return std::nullopt;
    }
    const QList<PaperResult>& results = found.value();
    if (results.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> synthesized = co_await ops->synthesizeWebHints(question, results);
    // A missing or blank synthesis falls back to the snippets, so an answer with sources does not
    // end up without text. A usable synthesis is kept exactly as it came.
    const QString text = synthesized && !synthesized->trimmed().isEmpty() ? *synthesized
                                                                          : ResearchFailurePolicy::snippetOnlyAnswer(results);
    tuskel("✅").text(QStringLiteral("public_web_fallback_used:")).kv(QStringLiteral("sources"), int(results.size()));
    // Search results pages are removed only from the sources shown. The synthesis, the snippet
    // text and the logged count use the full list, so the count can be higher than the number of
    // sources.
    co_return std::optional<FactualAnswer>(FactualAnswer{question, text, withoutSearchResultsPages(results), FactualAnswer::Style::standard});
}

// The last fallback in both recovery and retry, because its answer rests on no sources.
QCoro::Task<std::optional<FactualAnswer>> bestEffortDirectFallback(ResearchAnswerCoordinatorSharedOperations ops, QString question)
{
    const auto direct = co_await ops->bestEffortDirectAnswer(question, ResearchAnswerCoordinator::kBestEffortTimeoutMs);
    if (!direct.ok()) {
        tuskel("⚠️", LogLevel::Warning).text(QStringLiteral("Best-effort direct fallback failed: ") + direct.error().description());
        co_return std::nullopt;
    }
    // An empty model reply is no answer: shown, it would read as a blank answer with a note under it.
    if (direct.value().trimmed().isEmpty()) {
        tuskel("⚠️", LogLevel::Warning).text(QStringLiteral("Best-effort direct fallback failed: empty answer"));
        co_return std::nullopt;
    }
    // The note is joined to the reply after a blank line and becomes part of the answer text, and
    // the source list stays empty, so the answer itself tells the reader that it was not checked
    // on the web.
    FactualAnswer answer{question, direct.value() + QStringLiteral("\n\n") + ResearchFailurePolicy::webVerificationUnavailableMessage(), {},
                         FactualAnswer::Style::standard};
    // The best-effort answer is the research service's direct model's.
    answer.writtenBy = TextModelRun{GroqChat::rawValue(ResearchService::kDirectModel), false};
    co_return std::optional<FactualAnswer>(std::move(answer));
}

// Each fallback starts only when the one before gave nothing, so the waits add up. If the calls
// use their full limits, that is 9000 + 4500 + 3200 = 16700 ms, plus the utility services and the
// hint synthesis, which get no limit here.
QCoro::Task<ResearchAnswerRecoveryOutcome> recover(ResearchAnswerCoordinatorSharedOperations ops, QString topic, ResearchError error,
                                                   ResearchAnswerProgressCallback onProgress)
{
    using Outcome = ResearchAnswerRecoveryOutcome;
    using Route = ResearchAnswerRecoveryRoute;
    const QString trimmed = topic.trimmed();
    // Comes before the look at the error, so an empty topic is unavailable even when the failure
    // was a cancellation.
    if (trimmed.isEmpty())
        co_return Outcome::unavailable();
    const auto reason = ResearchFailurePolicy::reason(error);
    tuskel("⚠️", LogLevel::Warning)
        .text(QStringLiteral("Answer path failed"))
        .kv(QStringLiteral("topicChars"), CapturedTextLength::graphemeCount(trimmed))
        .kv(QStringLiteral("reason"), ResearchFailurePolicy::toString(reason));
    // Must stay ahead of the fallbacks; otherwise a request the user has dropped would start new
    // searches and show an answer.
    if (reason == ResearchFailurePolicy::Reason::cancelled)
        co_return Outcome::cancelled();

    if (auto utility = co_await resolveUtility(ops, trimmed, onProgress))
        co_return Outcome::answered(std::move(*utility), Route::utility);

    // Uses the fixed recovery limit, since the time given to the failed primary call is not known
    // here.
    const auto web = co_await ops->webAnswer(trimmed, ResearchAnswerCoordinator::kRecoveryWebTimeoutMs,
                                             forwardPhases(onProgress, &ResearchAnswerProgress::web));
    if (web.ok())
        co_return Outcome::answered(web.value(), Route::web);
    tuskel("⚠️", LogLevel::Warning)
        .text(QStringLiteral("Web-only fallback failed: ") + web.error().description())
        .kv(QStringLiteral("reason"), researchAnswerCoordinatorReasonText(web.error()));
    if (auto publicWeb = co_await publicWebFallback(ops, trimmed))
        co_return Outcome::answered(std::move(*publicWeb), Route::publicWeb);

    if (auto direct = co_await bestEffortDirectFallback(ops, trimmed))
        co_return Outcome::answered(std::move(*direct), Route::direct);
    co_return Outcome::unavailable();
}

// Unlike the primary path, this asks the utility ladder first and then the model router.
// `onProgress` reaches only the ladder, so a retry reports the math events and no web or hybrid
// phases.
ResearchTask<FactualAnswer> retry(ResearchAnswerCoordinatorSharedOperations ops, QString question, int timeoutMs,
                                  ResearchAnswerProgressCallback onProgress,
                                  std::function<FactualAnswer(const QString&)> agentWorkflowAnswer)
{
    using Answered = Result<FactualAnswer, ResearchError>;
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        co_return Answered(failure(ResearchError::service(ResearchServiceError::invalidQuery())));

    if (auto utility = co_await resolveUtility(ops, trimmed, onProgress))
        co_return Answered(std::move(*utility));

    AnswerRouterResult routed;
    // The result is declared inside the `if` so that the else branch can still read its error. A
    // failed router costs up to its 5000 ms and then the heuristic decides, so `routed` is set on
    // both branches.
    if (const auto modelRoute = co_await ops->route(trimmed, ResearchAnswerCoordinator::kRetryRouterTimeoutMs);
        modelRoute.ok()) {
        routed = modelRoute.value();
    } else {
        tuskel("⚠️", LogLevel::Warning)
            .text(QStringLiteral("Retry router failed, falling back to heuristic: ") + modelRoute.error().description());
        routed = ops->heuristicRoute(trimmed);
    }

    // Starts empty because the result type has no neutral value; it is filled by the strategies
    // that make an answer call, while agentWorkflow returns directly.
    std::optional<Answered> answer;
    switch (routed.strategy) {
    case AnswerStrategy::directOnly:
        answer = co_await ops->directAnswer(trimmed, timeoutMs);
        break;
    case AnswerStrategy::webOnly:
        answer = co_await ops->webAnswer(trimmed, timeoutMs, {});
        break;
    case AnswerStrategy::hybridVerified:
    case AnswerStrategy::browserFallback:
        answer = co_await ops->hybridAnswer(trimmed, timeoutMs, {});
        break;
    case AnswerStrategy::agentWorkflow:
        co_return Answered(agentWorkflowAnswer ? agentWorkflowAnswer(trimmed)
                                               : ResearchFailurePolicy::agentWorkflowHandoffAnswer(trimmed));
    }
    // A failure here is only logged, and the question moves on to the fallbacks.
    if (answer && answer->ok())
        co_return std::move(*answer);
    if (answer) {
        tuskel("⚠️", LogLevel::Warning)
            .text(QStringLiteral("Retry answer path failed"))
            .kv(QStringLiteral("questionChars"), CapturedTextLength::graphemeCount(trimmed))
            .kv(QStringLiteral("reason"), researchAnswerCoordinatorReasonText(answer->error()));
    }

    // Also runs when the routed strategy was already webOnly, this time with the fixed recovery
    // limit instead of the caller's `timeoutMs`.
    if (auto web = co_await ops->webAnswer(trimmed, ResearchAnswerCoordinator::kRecoveryWebTimeoutMs, {}); web.ok())
        co_return Answered(web.value());
    if (auto publicWeb = co_await publicWebFallback(ops, trimmed))
        co_return Answered(std::move(*publicWeb));
    if (auto direct = co_await bestEffortDirectFallback(ops, trimmed))
        co_return Answered(std::move(*direct));
    // The failure message is returned as a successful answer, so `ok()` does not tell a caller
    // that every path failed.
    co_return Answered(FactualAnswer{trimmed, ResearchFailurePolicy::retryFailureMessage(), {}, FactualAnswer::Style::standard});
}

}  // namespace

QString toString(ResearchAnswerRecoveryRoute route) { return rawValue(kRecoveryRoutes, route); }
std::optional<ResearchAnswerRecoveryRoute> researchAnswerRecoveryRouteFromString(const QString& raw)
{
    return caseForRawValue(kRecoveryRoutes, raw);
}

namespace {

// Makes a finished failure for a service that is not there, such as "Quote answer is unavailable".
// The ladder and the fallbacks treat it like any other failed call and move on.
template <typename T>
ResearchTask<T> unavailableTask(QString what)
{
    co_return Result<T, ResearchError>(failure(ResearchError::other(what + QStringLiteral(" is unavailable"))));
}

}  // namespace

// Fills every member, because calling an empty std::function throws. `live()` starts from this
// record and replaces the members it has services for.
ResearchAnswerCoordinatorOperations ResearchAnswerCoordinatorOperations::unavailable()
{
    ResearchAnswerCoordinatorOperations ops;
    ops.timeAnswer = [](const QString&) { return std::optional<FactualAnswer>(); };
    // Answering notMath rather than a solved result without an answer lets the ladder go on to
    // quotes and weather.
    ops.mathResolution = [](const QString&) { return MathAnswerResolution::notMath(); };
    ops.financeAnswer = [](QString) { return unavailableTask<std::optional<FactualAnswer>>(QStringLiteral("Quote answer")); };
    ops.weatherAnswer = [](QString) { return unavailableTask<std::optional<FactualAnswer>>(QStringLiteral("Weather answer")); };
    ops.route = [](QString, int) { return unavailableTask<AnswerRouterResult>(QStringLiteral("Answer router")); };
    ops.heuristicRoute = [](const QString&) { return AnswerRouterResult{}; };
    // Passes the heuristic's strategy through unchanged, so this default never asks for a hand-off
    // by returning nothing.
    ops.fnControlFallbackStrategy = [](const AnswerRouterResult& result, const QString&) {
        return std::optional<AnswerStrategy>(result.strategy);
    };
    ops.directAnswer = [](QString, int) { return unavailableTask<FactualAnswer>(QStringLiteral("Direct answer")); };
    ops.hybridAnswer = [](QString, int, ResearchProgressCallback) {
        return unavailableTask<FactualAnswer>(QStringLiteral("Hybrid answer"));
    };
    ops.webAnswer = [](QString, int, ResearchProgressCallback) {
        return unavailableTask<FactualAnswer>(QStringLiteral("Web answer"));
    };
    ops.quickWebContext = [](QString, int, int) { return unavailableTask<QList<PaperResult>>(QStringLiteral("Web context")); };
    // Gives nothing instead of failing, which makes the public-web fallback use its snippet text.
    ops.synthesizeWebHints = [](QString, QList<PaperResult>) -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>();
    };
    ops.bestEffortDirectAnswer = [](QString, int) { return unavailableTask<QString>(QStringLiteral("Best-effort answer")); };
    return ops;
}

// Puts each result on a line of its own, so title "A" with snippet " b " becomes "[A] b". Only the
// first six are used, and a shorter list is taken whole.
QString ResearchAnswerCoordinator::webHintPrompt(const QString& question, const QList<PaperResult>& results)
{
    QStringList lines;
    for (const PaperResult& result : results.mid(0, kHintResultLimit))
        lines << QStringLiteral("[") + result.title + QStringLiteral("] ") + result.snippet.trimmed();
    const QString hints = lines.join(QLatin1Char('\n')).trimmed();
    // The brackets are written even around an empty title, so this is reached only when there are
    // no results at all.
    if (hints.isEmpty())
        return {};
    return QStringLiteral("Question: ") + question + QStringLiteral("\n\nWeb hints:\n") + hints +
           QStringLiteral("\n\nProvide a clear direct answer.");
}

namespace {

// Takes the functions by value, so the coroutine owns them while the model works. Nothing comes
// back if the model is off, there is no prompt or the summary is blank, and the caller then picks
// its own text.
QCoro::Task<std::optional<QString>> synthesizeHints(std::function<bool()> enabled,
                                                    ResearchAnswerCoordinatorOperations::HintSummarizer summarize, QString question,
                                                    QList<PaperResult> results)
{
    // An unset check counts as enabled; only a check that answers false stops the synthesis.
    if (enabled && !enabled())
        co_return std::nullopt;
    const QString prompt = ResearchAnswerCoordinator::webHintPrompt(question, results);
    if (prompt.isEmpty() || !summarize)
        co_return std::nullopt;
    const std::optional<QString> summary = co_await summarize(prompt, ResearchAnswerCoordinator::kWebHintSystemPrompt);
    if (!summary || summary->trimmed().isEmpty())
        co_return std::nullopt;
    co_return summary->trimmed();
}

}  // namespace

std::function<QCoro::Task<std::optional<QString>>(QString, QList<PaperResult>)> ResearchAnswerCoordinatorOperations::hintSynthesis(
    std::function<bool()> localModelEnabled, HintSummarizer summarize)
{
    // The lambda is not a coroutine itself. It hands copies of its captures to one, because
    // captures used after a wait would be lost if the lambda were destroyed. The setting is read
    // at each call, so switching it takes effect without building a new function.
    return [localModelEnabled = std::move(localModelEnabled), summarize = std::move(summarize)](QString question, QList<PaperResult> results) {
        return synthesizeHints(localModelEnabled, summarize, std::move(question), std::move(results));
    };
}

// Like the methods below, this is a plain function that snapshots `operations` and returns the
// coroutine's task. Nothing reads the coordinator after that, and replacing a member of
// `operations` affects later calls only.
QCoro::Task<std::optional<FactualAnswer>> ResearchAnswerCoordinator::resolveUtilityAnswer(
    QString question, ResearchAnswerProgressCallback onProgress) const
{
    return resolveUtility(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(question), std::move(onProgress));
}

ResearchTask<ResearchPrimaryAnswerOutcome> ResearchAnswerCoordinator::executePrimaryAICommandAnswer(
    QString topic, int timeoutMs, ResearchAnswerProgressCallback onProgress,
    std::function<FactualAnswer(const QString&)> fnOptionHandoffAnswer) const
{
    return primaryAICommandAnswer(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(topic), timeoutMs,
                                  std::move(onProgress), std::move(fnOptionHandoffAnswer));
}

// The question goes on as given; trimming and the empty check happen in recovery and retry, not in
// this step.
QCoro::Task<std::optional<FactualAnswer>> ResearchAnswerCoordinator::publicWebFallbackAnswer(QString question) const
{
    return publicWebFallback(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(question));
}

QCoro::Task<std::optional<FactualAnswer>> ResearchAnswerCoordinator::bestEffortDirectFallbackAnswer(QString question) const
{
    return bestEffortDirectFallback(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(question));
}

// Progress comes from the math step of the ladder and from the web-only answer; the public-web and
// direct fallbacks report none.
QCoro::Task<ResearchAnswerRecoveryOutcome> ResearchAnswerCoordinator::recoverAnswer(
    QString topic, ResearchError error, ResearchAnswerProgressCallback onProgress) const
{
    return recover(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(topic), std::move(error),
                   std::move(onProgress));
}

ResearchTask<FactualAnswer> ResearchAnswerCoordinator::retryAnswer(
    QString question, int timeoutMs, ResearchAnswerProgressCallback onProgress,
    std::function<FactualAnswer(const QString&)> agentWorkflowAnswer) const
{
    return retry(std::make_shared<const ResearchAnswerCoordinatorOperations>(operations), std::move(question), timeoutMs, std::move(onProgress),
                 std::move(agentWorkflowAnswer));
}

}  // namespace ploxen
