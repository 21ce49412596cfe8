#include "research/ResearchActionBranch.h"

#include "agent/AssistantActionRouter.h"
#include "research/ResearchFailurePolicy.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

ActionResult researchRunFailed()
{
    return ActionResult::failure(QStringLiteral("I couldn't finish that research run right now."), QStringLiteral("Please try again in a moment."));
}

// A key the keyring kept is told in the keyring's words: trying again in a moment would not help.
ActionResult researchRunFailed(const ResearchError& error)
{
    if (ResearchFailurePolicy::reason(error) == ResearchFailurePolicy::Reason::keyringLeftLocked)
        return ActionResult::failure(error.description());
    return researchRunFailed();
}

ActionResult researchCancelled()
{
    return ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker);
}

}  // namespace

QCoro::Task<ActionResult> ResearchActionBranch::run(Operations ops, AssistantActionRequest request)
{
    const auto found = request.payload.constFind(QStringLiteral("query"));
    const QString query = TextTools::trimmed(found != request.payload.constEnd() ? *found : request.details);
    if (query.isEmpty())
        co_return ActionResult::failure(QStringLiteral("I need a research topic first."), QStringLiteral("Try: research latest AI news"));
    if (!ops.hasResearchCloudAccess())
        co_return ActionResult::failure(ResearchFailurePolicy::cloudAccessWarningMessage());

    const std::optional<ResearchIntent> parsed = ops.parseIntent(query);
    const bool article = ops.looksLikeArticleRequest(query);

    if (!article && parsed && parsed->outputMode != ResearchIntentOutputMode::assistantChatArticle
        && parsed->intentKind == ResearchIntentKind::answer) {
        ResearchTask<FactualAnswer> answering = ops.answerHybrid(parsed->topic, kLookupLimit, kLookupTimeoutMs);
        const Result<FactualAnswer, ResearchError> answered = co_await std::move(answering);
        if (!answered.ok())
            co_return researchRunFailed(answered.error());
        if (!ops.isCurrent())
            co_return researchCancelled();
        co_return ActionResult::success(answered.value().answer);
    }

    if (!article && (!parsed || parsed->outputMode != ResearchIntentOutputMode::assistantChatArticle)) {
        const ResearchIntent intent = parsed.value_or(ResearchIntent{query, kLookupLimit, ResearchSource::web, ResearchIntentKind::lookup,
                                                                     ResearchIntentOutputMode::panel});
        ResearchTask<QList<PaperResult>> searching = ops.search(intent, kLookupTimeoutMs);
        const Result<QList<PaperResult>, ResearchError> results = co_await std::move(searching);
        if (!results.ok())
            co_return researchRunFailed(results.error());
        if (!ops.isCurrent())
            co_return researchCancelled();
        if (results.value().isEmpty())
            co_return ActionResult::failure(QStringLiteral("I could not find good results for that yet."),
                                            QStringLiteral("Try a more specific research query."));
        ResearchTask<ResearchSummaryDocument> summarizing = ops.summarize(intent.topic, results.value());
        const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
        if (!summary.ok())
            co_return researchRunFailed(summary.error());
        if (!ops.isCurrent())
            co_return researchCancelled();
        co_return ActionResult::success(summary.value().body);
    }

    ResearchIntent intent;
    if (parsed) {
        intent = *parsed;
        intent.limit = std::max(parsed->limit + 2, kArticleMinimumResults);
    } else {
        intent.topic = AssistantActionRouter::normalizedArticleTopic(query);
        intent.limit = kArticleMinimumResults;
        intent.source = ResearchSource::web;
    }
    intent.intentKind = ResearchIntentKind::lookup;
    intent.outputMode = ResearchIntentOutputMode::assistantChatArticle;
    ResearchTask<QList<PaperResult>> searching = ops.search(intent, kArticleTimeoutMs);
    const Result<QList<PaperResult>, ResearchError> results = co_await std::move(searching);
    // A failed search still lets the writer decide whether anything can be written.
    const QList<PaperResult> sources = results.ok() ? results.value() : QList<PaperResult>();
    if (!ops.isCurrent())
        co_return researchCancelled();
    QCoro::Task<std::optional<LongFormResearchOutput>> composing = ops.composeArticleOrBrief(intent.topic, sources);
    const std::optional<LongFormResearchOutput> output = co_await std::move(composing);
    if (!ops.isCurrent())
        co_return researchCancelled();
    if (!output && !results.ok() && ResearchFailurePolicy::reason(results.error()) == ResearchFailurePolicy::Reason::keyringLeftLocked)
        co_return researchRunFailed(results.error());
    if (!output)
        co_return ActionResult::failure(
            QStringLiteral("I couldn't finish that long-form research draft yet. Try a narrower topic or try again in a moment."));
    if (output->kind() == LongFormResearchOutput::Kind::article)
        co_return ActionResult::success(output->text());
    co_return ActionResult::success(output->brief() ? output->brief()->body : QString());
}

}  // namespace ploxen
