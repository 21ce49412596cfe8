/*
 * Runs one research request from the assistant through the callbacks in Operations and returns the
 * text to show along with its source references. The request takes one of three paths: a direct
 * factual answer, a search followed by a summary, or a search followed by a long-form draft.
 * Callbacks that take time are awaited one after another, and before a result is used the run asks
 * whether it is still the current one, ending as cancelled if not. Successful paths end in
 * answered(), which attaches the references and, for lookups only, hands the answer over to be
 * kept.
 */
#include "research/ResearchActionBranch.h"

#include "agent/AssistantActionRouter.h"
#include "research/ResearchFailurePolicy.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

// The general wording, which hides the cause; the overload below picks it for every reason but a
// locked keyring.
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

// Carries the router's marker in place of a sentence for the user, so the text must stay exactly
// that constant.
ActionResult researchCancelled()
{
    return ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker);
}

// An answer with the results it rests on, kept as every answered lookup is.
ActionResult answered(const ResearchActionBranch::Operations& ops, const QString& question, const QString& answer,
                      const QList<PaperResult>& sources, bool keep)
{
    ActionResult result = ActionResult::success(answer);
    result.sources = ResearchActionBranch::sourceReferences(sources);
    // The keepAnswer callback is optional. A blank answer is still returned as a success but is
    // not kept.
    if (keep && ops.keepAnswer && !TextTools::trimmed(answer).isEmpty())
        ops.keepAnswer(question, answer, sources);
    return result;
}

// Keeps the order of what remains. It is applied just before answered(), so search and summary
// still work with the full list, while the references and the kept sources leave such pages out.
QList<PaperResult> withoutSearchPages(const QList<PaperResult>& results)
{
    QList<PaperResult> kept;
    for (const PaperResult& result : results) {
        if (!isSearchResultsPage(result))
            kept.append(result);
    }
    return kept;
}

}  // namespace

// Both parameters are taken by value, so the coroutine's frame owns them across every suspension;
// references could outlive what the caller passed.
QCoro::Task<ActionResult> ResearchActionBranch::run(Operations ops, AssistantActionRequest request)
{
    const auto found = request.payload.constFind(QStringLiteral("query"));
    // The payload's "query" wins whenever the key exists, even if it is blank; the details are
    // read only when the key is absent.
    const QString query = TextTools::trimmed(found != request.payload.constEnd() ? *found : request.details);
    if (query.isEmpty())
        co_return ActionResult::failure(QStringLiteral("I need a research topic first."), QStringLiteral("Try: research latest AI news"));
    if (!ops.hasResearchCloudAccess())
        co_return ActionResult::failure(ResearchFailurePolicy::cloudAccessWarningMessage());

    // Parsing may yield nothing, and the article check looks at the query on its own, so the two
    // can disagree. An article request wins over whatever was parsed.
    const std::optional<ResearchIntent> parsed = ops.parseIntent(query);
    const bool article = ops.looksLikeArticleRequest(query);

    if (!article && parsed && parsed->outputMode != ResearchIntentOutputMode::assistantChatArticle
        && parsed->intentKind == ResearchIntentKind::answer) {
        ResearchTask<FactualAnswer> answering = ops.answerHybrid(parsed->topic, kLookupLimit, kLookupTimeoutMs);
        const Result<FactualAnswer, ResearchError> factual = co_await std::move(answering);
        if (!factual.ok())
            co_return researchRunFailed(factual.error());
        // Time has passed in the await, and a newer run may have taken over. The check has to
        // stand before answered(), which would otherwise keep the answer of an abandoned run.
        if (!ops.isCurrent())
            co_return researchCancelled();
        co_return answered(ops, parsed->topic, factual.value().answer, withoutSearchPages(factual.value().sources), true);
    }

    // Reached by parsed intents that are not of the answer kind, and by queries that could not be
    // parsed at all. The latter are searched on the web with the raw query as topic.
    if (!article && (!parsed || parsed->outputMode != ResearchIntentOutputMode::assistantChatArticle)) {
        const ResearchIntent intent = parsed.value_or(ResearchIntent{query, kLookupLimit, ResearchSource::web, ResearchIntentKind::lookup,
                                                                     ResearchIntentOutputMode::panel});
        ResearchTask<QList<PaperResult>> searching = ops.search(intent, kLookupTimeoutMs);
        const Result<QList<PaperResult>, ResearchError> results = co_await std::move(searching);
        if (!results.ok())
            co_return researchRunFailed(results.error());
        if (!ops.isCurrent())
            co_return researchCancelled();
        // Stops before the summary, which would have nothing to rest on.
        if (results.value().isEmpty())
            co_return ActionResult::failure(QStringLiteral("I could not find good results for that yet."),
                                            QStringLiteral("Try a more specific research query."));
        // Uses the intent's topic, as the kept answer does below, so both carry the same wording
        // even where the query was phrased differently.
        ResearchTask<ResearchSummaryDocument> summarizing = ops.summarize(intent.topic, results.value());
        const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
        if (!summary.ok())
            co_return researchRunFailed(summary.error());
        if (!ops.isCurrent())
            co_return researchCancelled();
        // The sources the summary was written from; without them, what the search found.
        const QList<PaperResult> sources = summary.value().sources.isEmpty() ? results.value() : summary.value().sources;
        co_return answered(ops, intent.topic, summary.value().body, withoutSearchPages(sources), true);
    }

    ResearchIntent intent;
    if (parsed) {
        intent = *parsed;
        // An article asks for two results more than the parsed limit, and never fewer than the
        // minimum: a limit of 8 asks for 10, or for kArticleMinimumResults if that is larger.
        intent.limit = std::max(parsed->limit + 2, kArticleMinimumResults);
    } else {
        // A parsed intent brings its own topic; an unparsed query is first put through the
        // router's article normalization.
        intent.topic = AssistantActionRouter::normalizedArticleTopic(query);
        intent.limit = kArticleMinimumResults;
        intent.source = ResearchSource::web;
    }
    // Set for parsed intents too, since one parsed as an answer gets here when the query looks
    // like an article request.
    intent.intentKind = ResearchIntentKind::lookup;
    intent.outputMode = ResearchIntentOutputMode::assistantChatArticle;
    ResearchTask<QList<PaperResult>> searching = ops.search(intent, kArticleTimeoutMs);
    const Result<QList<PaperResult>, ResearchError> results = co_await std::move(searching);
    // A failed search still lets the writer decide whether anything can be written.
    const QList<PaperResult> sources = results.ok() ? results.value() : QList<PaperResult>();
    // Checked before composing, so that a run already replaced does not start the long draft.
    if (!ops.isCurrent())
        co_return researchCancelled();
    QCoro::Task<std::optional<LongFormResearchOutput>> composing = ops.composeArticleOrBrief(intent.topic, sources);
    const std::optional<LongFormResearchOutput> output = co_await std::move(composing);
    if (!ops.isCurrent())
        co_return researchCancelled();
    // The search error matters only when nothing was written: a draft composed without sources
    // still counts as a success. Of the search errors, only the locked keyring is told in its own
    // words; the rest get the long-form message below.
    if (!output && !results.ok() && ResearchFailurePolicy::reason(results.error()) == ResearchFailurePolicy::Reason::keyringLeftLocked)
        co_return researchRunFailed(results.error());
    if (!output)
        co_return ActionResult::failure(
            QStringLiteral("I couldn't finish that long-form research draft yet. Try a narrower topic or try again in a moment."));
    // An article is a piece of writing, not a lookup: it names its sources and is not kept.
    if (output->kind() == LongFormResearchOutput::Kind::article)
        co_return answered(ops, intent.topic, output->text(), withoutSearchPages(sources), false);
    // Any other kind of output is shown by its brief's body and, like an article, is not kept.
    co_return answered(ops, intent.topic, output->brief() ? output->brief()->body : QString(), withoutSearchPages(sources), false);
}

QList<AssistantSourceReference> ResearchActionBranch::sourceReferences(const QList<PaperResult>& results)
{
    QList<AssistantSourceReference> references;
    // The position passed on is the index in the list given, so a skipped search page leaves a
    // gap: for a page followed by two results, the references get 1 and 2. Lists from run() were
    // filtered already and number from 0 without gaps.
    for (qsizetype position = 0; position < results.size(); ++position) {
        const PaperResult& result = results[position];
        if (isSearchResultsPage(result))
            continue;
        references.append(webResultReference(result.title, result.snippet, result.url, result.publishedAt, position));
    }
    return references;
}

}  // namespace ploxen
