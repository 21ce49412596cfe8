/*
 * Takes a research request through a fixed order of routes and returns the one outcome that ends
 * it. `execute` starts the coroutine `run`, which sends a request without cloud access to
 * `withoutCloud` and otherwise tries the article, lookup, utility, news and model routes, the
 * first that applies deciding. A failed lookup or model answer goes on to `failurePath`, which may
 * still recover an answer. The routes do their work through the `Operations` callbacks, which
 * `live` binds to the execution and answer coordinators.
 */
#include "research/ResearchPrimaryFlowCoordinator.h"

#include "research/ResearchCommandCoordinator.h"
#include "research/ResearchFailurePolicy.h"
#include "settings/ShortcutCaptions.h"

#include <memory>

namespace ploxen {

// Built on each call rather than stored, so the text names the shortcut by the caption
// `ShortcutCaptions` gives at that moment.
QString ResearchPrimaryFlowCoordinator::handoffFinalText()
{
    return QStringLiteral("Use %1 for agent workflow").arg(ShortcutCaptions::action(ShortcutAction::agentMode));
}

namespace {

using Flow = ResearchPrimaryFlowCoordinator;
using Outcome = ResearchPrimaryFlowOutcome;
using ProgressCallback = std::function<void(const ResearchPrimaryFlowProgress&)>;
// A run works on its own copy of the operations, so a coordinator that goes away mid-run leaves it intact.
using SharedFlowOperations = std::shared_ptr<const Flow::Operations>;

// The other builders start from this one, so each outcome they make carries its kind and intent; a
// caller then sets just the fields that belong to the kind.
Outcome outcomeOf(Outcome::Kind kind, const ResearchIntent& intent)
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.intent = intent;
    return outcome;
}

Outcome answered(const ResearchIntent& intent, FactualAnswer answer, QString finalText, bool withoutModel = false)
{
    Outcome outcome = outcomeOf(Outcome::Kind::answer, intent);
    outcome.answer = std::move(answer);
    outcome.finalText = std::move(finalText);
    outcome.answeredWithoutModel = withoutModel;
    return outcome;
}

// The record names the question, not its answer: the topic "capital of Peru" gives "Answer:
// capital of Peru".
QString answerFinalText(const ResearchIntent& intent) { return QStringLiteral("Answer: ") + intent.topic; }

// The clock, a sum, a quote or the weather: worked out or read from its service, by no model.
Outcome answeredByUtility(const ResearchIntent& intent, FactualAnswer answer)
{
    // Read before the next statement moves `answer` away.
    const bool fromService = !answer.workedOutOnDevice;
    Outcome outcome = answered(intent, std::move(answer), answerFinalText(intent), true);
    outcome.answerReadFromService = fromService;
    return outcome;
}

// `article` tells the presentation whether the warning stands in for a requested article or for
// any other research.
Outcome warned(const ResearchIntent& intent, QString message, bool article)
{
    Outcome outcome = outcomeOf(Outcome::Kind::cloudWarning, intent);
    outcome.message = std::move(message);
    outcome.article = article;
    outcome.answeredWithoutModel = true;
    return outcome;
}

Outcome lookedUp(const ResearchIntent& intent, ResearchLookupExecutionResult result, ResearchLookupPresentation presentation)
{
    Outcome outcome = outcomeOf(Outcome::Kind::lookup, intent);
    outcome.lookup = std::move(result);
    outcome.presentation = presentation;
    return outcome;
}

// No listener gives an empty callback, not a wrapper that would call an empty function and throw.
// The wrapper captures by value because it can be called after this function has returned.
// `intent` is the one being executed, which for news differs from the command's own.
ResearchExecutionProgressCallback executionProgress(const ProgressCallback& onProgress, const ResearchIntent& intent,
                                                    bool structuredNews = false)
{
    if (!onProgress)
        return {};
    return [onProgress, intent, structuredNews](const ResearchExecutionProgress& progress) {
        onProgress(ResearchPrimaryFlowProgress(ResearchPrimaryFlowExecution{progress, intent, structuredNews}));
    };
}

ResearchAnswerProgressCallback answerProgress(const ProgressCallback& onProgress)
{
    if (!onProgress)
        return {};
    return [onProgress](const ResearchAnswerProgress& progress) { onProgress(ResearchPrimaryFlowProgress(progress)); };
}

// After a lookup or the primary answer failed: the recovery ladder where the policy allows it,
// else (or when it was cancelled) a failure, with a guide from no sources for a how-to intent.
QCoro::Task<Outcome> failurePath(SharedFlowOperations ops, ResearchPrimaryFlowRequest request, ResearchError error,
                                 ProgressCallback onProgress)
{
    // The reference stays valid across each `co_await`, as `request` is a by-value parameter and
    // lives in the coroutine frame.
    const ResearchIntent& intent = request.intent;
    const ResearchFailurePolicy::Reason reason = ResearchFailurePolicy::reason(error);
    // A cancelled request must not start another answer attempt, so it skips recovery even where
    // the policy allows it.
    if (ResearchFailureRecoveryPolicy::shouldTryAnswerFallback(intent.intentKind, request.modeIsAICommand)
        && reason != ResearchFailurePolicy::Reason::cancelled) {
        const ResearchAnswerRecoveryOutcome recovered = co_await ops->recoverAnswer(intent.topic, error, answerProgress(onProgress));
        switch (recovered.kind) {
        case ResearchAnswerRecoveryOutcome::Kind::answer: {
            Outcome outcome = outcomeOf(Outcome::Kind::recoveredAnswer, intent);
            outcome.answer = recovered.answer;
            // A recovery that names no route is taken as direct, which also keeps it out of the
            // utility branch below.
            outcome.route = recovered.route.value_or(ResearchAnswerRecoveryRoute::direct);
            // The clock, a sum, a quote or the weather took over: no model wrote it.
            if (outcome.route == ResearchAnswerRecoveryRoute::utility) {
                outcome.answeredWithoutModel = true;
                // A sum worked out on the device gives false, a quote gives true. An answer that
                // is missing also counts as read from a service.
                outcome.answerReadFromService = !(recovered.answer && recovered.answer->workedOutOnDevice);
            }
            co_return outcome;
        }
        case ResearchAnswerRecoveryOutcome::Kind::unavailable:
            // Nothing else answered: the user hears why their own key was not used.
            if (reason == ResearchFailurePolicy::Reason::keyringLeftLocked)
                break;
            // An AI command ends in a fixed text shown as an answer, marked as written by no
            // model; other commands continue on the open web.
            if (request.modeIsAICommand) {
                Outcome outcome = outcomeOf(Outcome::Kind::genericAnswerFallback, intent);
                outcome.answer = FactualAnswer{intent.topic, Flow::kGenericAnswerFallbackText, {}, FactualAnswer::Style::standard};
                outcome.answeredWithoutModel = true;
                co_return outcome;
            }
            co_return outcomeOf(Outcome::Kind::openWebFallback, intent);
        // Leaves the switch for the failure below, which still reports the reason of the first
        // error and not the cancellation of the recovery.
        case ResearchAnswerRecoveryOutcome::Kind::cancelled:
            break;
        }
    }
    // Reached when recovery was not tried, when it was cancelled, or when it found nothing and the
    // keyring had been left locked.
    Outcome outcome = outcomeOf(Outcome::Kind::failed, intent);
    outcome.reason = reason;
    // The keyring's words tell a window still up from one left closed.
    outcome.message = reason == ResearchFailurePolicy::Reason::keyringLeftLocked ? error.description() : ResearchFailurePolicy::message(reason);
    if (intent.intentKind == ResearchIntentKind::howTo)
        outcome.guide = co_await ops->buildHowToGuide(intent.topic, {});
    co_return outcome;
}

// Serves what can be had without the cloud and warns about the rest. The how-to test comes first,
// so a how-to asked for as an article still gets its local guide, made from no sources.
QCoro::Task<Outcome> withoutCloud(SharedFlowOperations ops, ResearchPrimaryFlowRequest request, ProgressCallback onProgress)
{
    const ResearchIntent& intent = request.intent;
    if (intent.intentKind == ResearchIntentKind::howTo) {
        Outcome outcome = outcomeOf(Outcome::Kind::localHowTo, intent);
        outcome.guide = co_await ops->buildHowToGuide(intent.topic, {});
        co_return outcome;
    }
    const QString warning = ops->cloudWarningMessage(intent.topic);
    // Stands before the utility attempt: an article request gets the warning at once, even if its
    // intent is an answer.
    if (intent.outputMode == ResearchIntentOutputMode::assistantChatArticle)
        co_return warned(intent, warning, true);
    // Only an answer intent may still be met by the clock, a sum, a quote or the weather; a lookup
    // goes straight to the warning.
    if (intent.intentKind == ResearchIntentKind::answer) {
        if (std::optional<FactualAnswer> utility = co_await ops->resolveUtilityAnswer(intent.topic, answerProgress(onProgress)))
            co_return answeredByUtility(intent, std::move(*utility));
    }
    co_return warned(intent, warning, false);
}

// The order of the tests is the routing rule: each one relies on those above having returned.
// `request` is copied, not moved, into the other coroutines because `intent` below refers to it.
QCoro::Task<Outcome> run(SharedFlowOperations ops, ResearchPrimaryFlowRequest request, ProgressCallback onProgress,
                         std::function<FactualAnswer(const QString&)> handoffAnswer)
{
    if (!request.hasCloudAccess)
        co_return co_await withoutCloud(ops, request, onProgress);

    const ResearchIntent& intent = request.intent;
    // Output mode wins over intent kind, so a lookup or how-to asked for as an article is handled
    // here and not below.
    if (intent.outputMode == ResearchIntentOutputMode::assistantChatArticle) {
        const ResearchArticleExecutionResult article = co_await ops->executeArticle(intent, request.timeoutMs, executionProgress(onProgress, intent));
        // Starts as `Kind::failed` with an empty intent, and each case replaces it. A new result
        // kind needs its own case, or it would go out in that state.
        Outcome outcome;
        switch (article.kind()) {
        case ResearchArticleExecutionResult::Kind::article:
            outcome = outcomeOf(Outcome::Kind::article, intent);
            outcome.text = article.text();
            outcome.sources = article.sources();
            break;
        case ResearchArticleExecutionResult::Kind::structuredBrief:
            outcome = outcomeOf(Outcome::Kind::structuredBrief, intent);
            outcome.document = article.brief();
            outcome.sources = article.sources();
            break;
        // An article that could not be made ends here with a fixed message; it does not enter
        // `failurePath`, so no other answer is tried.
        case ResearchArticleExecutionResult::Kind::unavailable:
            outcome = outcomeOf(Outcome::Kind::articleUnavailable, intent);
            outcome.message = Flow::kArticleUnavailableMessage;
            break;
        }
        co_return outcome;
    }

    if (intent.intentKind != ResearchIntentKind::answer) {
        // The same flag orders the summary and picks the view, so the workspace is chosen exactly
        // when a summary was asked for. In AI command mode a plain lookup goes to the workspace,
        // while a how-to keeps the panel.
        const bool buildSummary = request.modeIsAICommand && intent.intentKind != ResearchIntentKind::howTo;
        auto lookup = co_await ops->executeLookup(intent, std::nullopt, request.timeoutMs, buildSummary, executionProgress(onProgress, intent));
        if (!lookup.ok())
            co_return co_await failurePath(ops, request, lookup.error(), onProgress);
        co_return lookedUp(intent, std::move(lookup).value(),
                           buildSummary ? ResearchLookupPresentation::directWorkspace : ResearchLookupPresentation::panel);
    }

    // From here on the intent is an answer. The utility attempt comes before news and the model,
    // so a question about the time costs neither a feed lookup nor a model call.
    if (std::optional<FactualAnswer> utility = co_await ops->resolveUtilityAnswer(intent.topic, answerProgress(onProgress)))
        co_return answeredByUtility(intent, std::move(*utility));

    // A request for news reads the news feeds and lists what they carry: a bare one ("latest
    // news") for the day's top stories, one on a subject ("latest news about electric cars", which
    // the parser files under the news source) for that subject. The model would answer it from
    // what it knows, with no source to show.
    const bool bareNews = ResearchCommandCoordinator::shouldPreferStructuredResearch(intent.topic);
    if (bareNews || intent.source == ResearchSource::news) {
        // A bare request, or the topic "Top Stories" in any letter case, goes through
        // `normalizedNewsTopic`. A subject such as "electric cars" under the news source is looked
        // up as it stands.
        const QString newsTopic = bareNews || intent.topic.trimmed().compare(QLatin1String("top stories"), Qt::CaseInsensitive) == 0
                                      ? ResearchCommandCoordinator::normalizedNewsTopic(intent.topic)
                                      : intent.topic;
        // The feeds are read with an intent of their own, a lookup for the panel, since the
        // command's intent is an answer. The command's topic goes along as the display topic.
        const ResearchIntent news{newsTopic, Flow::kNewsLimit, ResearchSource::news, ResearchIntentKind::lookup, ResearchIntentOutputMode::panel};
        auto lookup = co_await ops->executeLookup(news, intent.topic, request.timeoutMs, false, executionProgress(onProgress, news, true));
        if (!lookup.ok())
            co_return co_await failurePath(ops, request, lookup.error(), onProgress);
        // Carries the command's own intent, not `news`. The failure path above likewise gets the
        // original request, so recovery works on the topic the user gave.
        co_return lookedUp(intent, std::move(lookup).value(), ResearchLookupPresentation::structuredNews);
    }

    // `handoffAnswer` is passed down for the case that the question is handed to the agent chord;
    // the returned kind tells below whether that happened.
    auto primary = co_await ops->executePrimaryAnswer(intent.topic, request.timeoutMs, answerProgress(onProgress), handoffAnswer);
    if (!primary.ok())
        co_return co_await failurePath(ops, request, primary.error(), onProgress);
    const ResearchPrimaryAnswerOutcome& answer = primary.value();
    // The hand-off to the agent chord is a fixed text.
    const bool handedOff = answer.kind == ResearchPrimaryAnswerOutcome::Kind::fnOptionHandoff;
    // A hand-off is recorded with the shortcut hint and counts as written by no model; a normal
    // answer is recorded as "Answer: " and its topic.
    co_return answered(intent, answer.answer, handedOff ? Flow::handoffFinalText() : answerFinalText(intent), handedOff);
}

}  // namespace

// `run` is a free coroutine that takes its arguments by value, so after a suspension it refers
// neither to this object nor to the caller's variables. The handlers must therefore keep alive
// whatever they capture themselves.
QCoro::Task<ResearchPrimaryFlowOutcome> ResearchPrimaryFlowCoordinator::execute(
    ResearchPrimaryFlowRequest request, std::function<void(const ResearchPrimaryFlowProgress&)> onProgress,
    std::function<FactualAnswer(const QString&)> fnOptionHandoffAnswer) const
{
    return run(std::make_shared<const Operations>(operations), std::move(request), std::move(onProgress), std::move(fnOptionHandoffAnswer));
}

// Both coordinators move into shared pointers that the callbacks capture. Copying the operations,
// as `execute` does for each run, then copies pointers and not coordinators, and a run that holds
// its copy keeps both alive until it ends.
ResearchPrimaryFlowCoordinator::Operations ResearchPrimaryFlowCoordinator::Operations::live(
    ResearchExecutionCoordinator execution, ResearchAnswerCoordinator answers, std::function<QString(const QString&)> cloudWarningMessage)
{
    auto exec = std::make_shared<const ResearchExecutionCoordinator>(std::move(execution));
    auto ans = std::make_shared<const ResearchAnswerCoordinator>(std::move(answers));
    Operations ops;
    // Goes straight to the execution coordinator's own operation, as a guide needs no lookup
    // around it.
    ops.buildHowToGuide = [exec](QString topic, QList<PaperResult> results) {
        return exec->operations.buildHowToGuide(std::move(topic), std::move(results));
    };
    ops.cloudWarningMessage = std::move(cloudWarningMessage);
    ops.resolveUtilityAnswer = [ans](QString topic, ResearchAnswerProgressCallback onProgress) {
        return ans->resolveUtilityAnswer(std::move(topic), std::move(onProgress));
    };
    ops.executeArticle = [exec](ResearchIntent intent, int baseTimeoutMs, ResearchExecutionProgressCallback onProgress) {
        return exec->executeArticle(std::move(intent), baseTimeoutMs, std::move(onProgress));
    };
    // `displayTopic` is empty for ordinary lookups and holds the command's topic for news, where
    // the topic looked up can differ from it.
    ops.executeLookup = [exec](ResearchIntent intent, std::optional<QString> displayTopic, int timeoutMs, bool buildSummary,
                               ResearchExecutionProgressCallback onProgress) {
        return exec->executeLookup(std::move(intent), std::move(displayTopic), timeoutMs, buildSummary, std::move(onProgress));
    };
    ops.executePrimaryAnswer = [ans](QString topic, int timeoutMs, ResearchAnswerProgressCallback onProgress,
                                     std::function<FactualAnswer(const QString&)> handoffAnswer) {
        return ans->executePrimaryAICommandAnswer(std::move(topic), timeoutMs, std::move(onProgress), std::move(handoffAnswer));
    };
    // The original error goes along with the topic, so the recovery can take into account what
    // failed.
    ops.recoverAnswer = [ans](QString topic, ResearchError error, ResearchAnswerProgressCallback onProgress) {
        return ans->recoverAnswer(std::move(topic), std::move(error), std::move(onProgress));
    };
    return ops;
}

}  // namespace ploxen
