/*
 * Turns a research request into a ranked list of records by asking the source the intent names:
 * arXiv, GitHub, news feeds, documentation, places or the general web. search() goes through
 * dispatch(), which trims the topic, runs the matching searcher and passes its records to
 * rankLatest(). Web lookups run through a pipeline of four providers, which the places search and
 * quickWebContext() use too. The work is done by free coroutines that take the shared State by
 * value, so a started search keeps its configuration, operations and network manager alive after
 * the service is gone. searchArxiv(), searchNews() and quickWebContext() bypass dispatch() and its
 * ranking.
 */
#include "research/ResearchService.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "research/ArxivPaperSearch.h"
#include "research/DuckDuckGoInstantAnswer.h"
#include "research/GitHubRepositorySearch.h"
#include "research/NewsFeedSearch.h"
#include "research/PublicDataFetch.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchService+State.h"
#include "research/ResearchSourceRequest.h"
#include "research/WikipediaSearch.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace ploxen {


namespace {

using State = ResearchService::State;
using Records = QList<PaperResult>;
using RecordsResult = Result<Records, ResearchError>;

LogLine serviceLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[ResearchService]"), QString::fromUtf8(emoji), level);
}

ResearchError serviceError(ResearchServiceError error)
{
    return ResearchError::service(error);
}

const QString kCompoundSystemPrompt = QStringLiteral(
    "Find high-quality web sources for this query and provide concise source snippets.\n"
    "Prefer practical, mainstream web sources for general queries.\n"
    "Only prioritize academic papers (arXiv, journals) when the query explicitly asks for papers, studies, or research "
    "literature.");

// Converts the backend's hits to BraveHit so that both Brave routes share mapBraveResults() and
// its rules for empty titles and unusable addresses. The id prefix is what tells the two routes'
// records apart. The caller's timeout is capped here but has no lower bound, unlike in the route
// with the user's own key.
ResearchTask<Records> searchManagedBrave(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    auto hits = co_await state->operations.managedWebSearch(topic, limit,
                                                            std::min(timeoutMs, ResearchService::kBraveMaximumTimeoutMs));
    if (!hits)
        co_return RecordsResult(failure(hits.error()));
    QList<BraveHit> brave;
    for (const ManagedWebSearchResult& hit : hits.value())
        brave.append(BraveHit{hit.title, hit.url, hit.snippet});
    co_return RecordsResult(ResearchService::mapBraveResults(brave, topic, limit, QStringLiteral("managed-brave"), state->now()));
}

ResearchTask<Records> searchBYOKBrave(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    // Starts as open so that, with no opener bound, an empty key simply means that no key was
    // entered and is not blamed on the keyring.
    UserOpening opening = UserOpening::open;
    if (state->operations.openWaitingBraveKey)
        opening = co_await state->operations.openWaitingBraveKey();
    // Read only after the opener has finished, since a waiting key may become readable through it.
    // Trimming makes a key of blanks count as no key, and keeps a line break pasted at either end
    // from failing the header check below.
    const QString key = state->operations.braveApiKey().trimmed();
    // A key the keyring kept is not a search that found nothing: the user is told why.
    if (key.isEmpty() && opening != UserOpening::open)
        co_return RecordsResult(failure(ResearchFailurePolicy::keyringKeptTheKey(opening == UserOpening::waiting)));
    if (key.isEmpty())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::noResults())));
    // A line break in the key would become a header of its own.
    if (!HttpClient::isSafeHeaderValue(key))
        co_return RecordsResult(failure(ResearchError::other(
            QStringLiteral("The Brave Search key contains characters that cannot be sent. Enter the key again without "
                           "spaces or line breaks."))));
    const auto url = ResearchService::braveRequestURL(state->configuration.braveSearchBase, topic, limit);
    if (!url)
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    // The cap is applied first and the floor last, so the floor wins: a timeout of 500 ms becomes
    // 2000 ms, while a very long one stops at the Brave maximum.
    const std::chrono::milliseconds idle(std::max(std::min(timeoutMs, ResearchService::kBraveMaximumTimeoutMs), 2000));
    PublicDataHeaders headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    headers.append({QByteArray("X-Subscription-Token"), key.toUtf8()});
    auto loaded = co_await PublicDataFetch::load(state->network, *url, idle, std::move(headers));
    if (!loaded)
        co_return RecordsResult(failure(ResearchSourceRequest::error(loaded.error())));
    auto hits = ResearchService::decodeBraveResponse(loaded.value());
    if (!hits)
        co_return RecordsResult(failure(ResearchSourceRequest::decodingError(hits.error())));
    co_return RecordsResult(ResearchService::mapBraveResults(hits.value(), topic, limit, QStringLiteral("byok-brave"), state->now()));
}

// Asks the chat model to search and builds the records from the sources it cites, not from its
// prose. An answer without sources therefore counts as no results, however good its text is. The
// empty last argument is a default token, so this route hands the chat call no cancellation of its
// own.
ResearchTask<Records> searchGroqCompoundWeb(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    auto answered = co_await state->operations.compoundWebSearch(topic, kCompoundSystemPrompt,
                                                                 ResearchService::kCompoundMaximumTokens, timeoutMs, {});
    if (!answered) {
        serviceLog("⚠️", LogLevel::Warning).text(QStringLiteral("searchWeb Groq Compound failed: ") + answered.error().description());
        // Only the locked keyring keeps its own error, because the user can act on it. Other
        // failures reach the caller as noResults, which makes the warning logged above the one
        // place where their description is kept.
        if (ResearchFailurePolicy::reason(answered.error()) == ResearchFailurePolicy::Reason::keyringLeftLocked)
            co_return RecordsResult(failure(answered.error()));
        co_return RecordsResult(failure(serviceError(ResearchServiceError::noResults())));
    }
    const auto& [answer, sources] = answered.value();
    if (sources.isEmpty())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::noResults())));
    const Date now = state->now();
    Records records;
    for (const GroqChat::WebSearchResult& source : sources) {
        PaperResult record;
        // The id uses the address as the model gave it, even when the record's link falls back to
        // the home page below. Several such sources keep different ids but share one link, and
        // rankLatest(), which compares links, keeps just one of them.
        record.id = QStringLiteral("compound-") + source.url;
        const QString title = source.title.trimmed();
        record.title = title.isEmpty() ? topic : title;
        record.venue = QStringLiteral("Web");
        record.publishedAt = now;
        record.url = researchResultAddress(source.url).value_or(state->configuration.webSearchHomePage);
        const QString snippet = source.snippet.value_or(QString()).trimmed();
        // A source without a snippet shows the model's whole answer instead, so one text can
        // appear on several records.
        record.snippet = snippet.isEmpty() ? answer : snippet;
        record.source = ResearchSource::web;
        records.append(std::move(record));
    }
    // The count is taken before the cut: with eight sources and a limit of five, the log says 8
    // and five records are returned.
    serviceLog("🌐").text(QStringLiteral("searchWeb used Groq Compound sources (%1)").arg(records.size()));
    co_return RecordsResult(records.mid(0, std::max(limit, 0)));
}

ResearchTask<Records> searchDuckDuckGoWeb(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    auto loaded = co_await ResearchSourceRequest::get(
        state->network, DuckDuckGoInstantAnswer::requestURL(state->configuration.instantAnswerBase, topic),
        QStringLiteral("web search"), timeoutMs);
    if (!loaded)
        co_return RecordsResult(failure(loaded.error()));
    auto response = DuckDuckGoResponse::decode(loaded.value());
    if (!response)
        co_return RecordsResult(failure(ResearchSourceRequest::decodingError(response.error())));
    // The bare topic is passed along with the response, and the limit is handed to webResults()
    // because the request address does not carry it.
    co_return RecordsResult(DuckDuckGoInstantAnswer::webResults(response.value(), topic, limit, state->now()));
}

using Provider = ResearchWebLookupPipeline::Provider;
using ProviderSearch = ResearchTask<Records> (*)(std::shared_ptr<State>, QString, int, int);

// Wraps a provider so that the pipeline does not keep the service's state alive. The weak pointer
// is locked when a lookup reaches the provider, not when the pipeline is built; from then on the
// provider's coroutine owns a strong reference until it ends. With the state gone, the provider
// answers noResults and touches nothing.
ResearchWebLookupPipeline::SearchOperation bindProvider(std::weak_ptr<State> weak, ProviderSearch search)
{
    return [weak, search](QString topic, int limit, int timeoutMs) -> ResearchTask<Records> {
        std::shared_ptr<State> state = weak.lock();
        if (!state) {
            // This lambda must stay without captures. It is a temporary that dies with the return
            // statement, and a coroutine reads captures through the lambda object, not from its
            // own frame.
            return []() -> ResearchTask<Records> {
                co_return RecordsResult(failure(serviceError(ResearchServiceError::noResults())));
            }();
        }
        return search(std::move(state), std::move(topic), limit, timeoutMs);
    };
}

// Builds a new pipeline for each lookup; the list order is the order the providers are handed over
// in. The clock is a plain pointer which the weak references do not guard, so it must outlive any
// pipeline a caller keeps.
ResearchWebLookupPipeline pipelineFor(const std::shared_ptr<State>& state)
{
    ResearchWebLookupPipeline pipeline;
    pipeline.clock = state->clock;
    pipeline.providers = {
        {Provider::managedBrave, bindProvider(state, &searchManagedBrave)},
        {Provider::byokBrave, bindProvider(state, &searchBYOKBrave)},
        {Provider::groqCompound, bindProvider(state, &searchGroqCompoundWeb)},
        {Provider::duckDuckGo, bindProvider(state, &searchDuckDuckGoWeb)},
    };
    return pipeline;
}

}  // namespace

void logResearchWebSourcesUsed(ResearchWebLookupPipeline::Provider provider, qsizetype count)
{
    serviceLog("🌐").text(QStringLiteral("searchWeb used %1 sources (%2)").arg(toString(provider)).arg(count));
}

// Gives other source files a way to reach pipelineFor(), which has internal linkage.
ResearchWebLookupPipeline researchWebLookupPipelineFor(const std::shared_ptr<ResearchService::State>& state)
{
    return pipelineFor(state);
}

namespace {

// The address is built before progress is reported, so a topic that yields none fails without the
// searching phase being announced. The limit travels in the request; the parsed feed is not cut
// again here.
ResearchTask<Records> searchPapers(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs,
                                   ResearchProgressCallback progress)
{
    const auto url = ArxivPaperSearch::requestURL(state->configuration.arxivBase, topic, limit);
    if (!url)
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    if (progress)
        progress(ResearchProgressPhase::searching);
    auto loaded = co_await ResearchSourceRequest::get(state->network, url, QStringLiteral("research panel"), timeoutMs);
    if (!loaded)
        co_return RecordsResult(failure(loaded.error()));
    co_return RecordsResult(ArxivPaperSearch::parseFeed(loaded.value()));
}

// Serves searchDocs() as its second source and reports no progress, since its caller has already
// announced the search. The configured host is used both for the request and for decoding, so a
// replaced host affects both.
ResearchTask<Records> searchWikipedia(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    auto loaded = co_await ResearchSourceRequest::get(
        state->network, WikipediaSearch::requestURL(state->configuration.wikipediaBase, topic, limit),
        QStringLiteral("wiki fallback"), timeoutMs);
    if (!loaded)
        co_return RecordsResult(failure(loaded.error()));
    auto decoded = WikipediaSearch::decode(loaded.value(), state->configuration.wikipediaBase, state->now());
    if (!decoded)
        co_return RecordsResult(failure(ResearchSourceRequest::decodingError(decoded.error())));
    co_return RecordsResult(std::move(decoded).value());
}

// The instant answer for the topic's official documentation; the encyclopedia only when that
// answered with nothing usable.
ResearchTask<Records> searchDocs(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs,
                                 ResearchProgressCallback progress)
{
    // Only the request carries the added words: for the topic "qt" the query is "qt official
    // documentation", while docsResults() and the encyclopedia get plain "qt".
    const auto url = DuckDuckGoInstantAnswer::requestURL(state->configuration.instantAnswerBase,
                                                         topic + QStringLiteral(" official documentation"));
    if (!url)
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    if (progress)
        progress(ResearchProgressPhase::searching);
    auto loaded = co_await ResearchSourceRequest::get(state->network, url, QStringLiteral("docs search"), timeoutMs);
    // A failed request or an unreadable answer ends the search with its error. Only a readable
    // answer that yields no records goes on to the encyclopedia.
    if (!loaded)
        co_return RecordsResult(failure(loaded.error()));
    auto response = DuckDuckGoResponse::decode(loaded.value());
    if (!response)
        co_return RecordsResult(failure(ResearchSourceRequest::decodingError(response.error())));
    Records records = DuckDuckGoInstantAnswer::docsResults(response.value(), topic, limit, state->now());
    if (!records.isEmpty())
        co_return RecordsResult(std::move(records));
    // The second request gets the full timeout again, so both steps together can take longer than
    // timeoutMs.
    co_return co_await searchWikipedia(state, topic, limit, timeoutMs);
}

// Ready-made map and listing links for the query, then web results for it near the user when more
// are wanted.
ResearchTask<Records> searchPlaces(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs,
                                   ResearchProgressCallback progress)
{
    if (progress)
        progress(ResearchProgressPhase::searching);
    const Date now = state->now();
    const QString query = topic.trimmed();
    if (query.isEmpty())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    // One query value: "&", "=" and "+" escaped as well, so each link searches for the whole text.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(query, "!$'()*,;:@/?"));
    // A reference held across the await below stays valid because this coroutine's own `state`
    // parameter owns the configuration.
    const ResearchService::Configuration& c = state->configuration;
    struct Link {
        const char* id;
        const char* title;
        const char* venue;
        std::optional<QUrl> url;
        QString snippet;
    };
    // These links need no request, so they can be offered whatever the network does. Their order
    // matters, because a small limit keeps the first ones: a limit of 2 gives Google Maps and
    // OpenStreetMap but not Yelp.
    const Link links[] = {
        {"places-google-", "Open nearby results in Google Maps", "Google Maps",
         PublicDataFetch::endpoint(c.googleMapsBase, QStringLiteral("/maps/search/"), QStringLiteral("api=1&query=") + encoded),
         QStringLiteral("Search nearby places for \"") + query + QStringLiteral("\".")},
        {"places-osm-", "Open nearby results in OpenStreetMap", "OpenStreetMap",
         PublicDataFetch::endpoint(c.openStreetMapBase, QStringLiteral("/search"), QStringLiteral("query=") + encoded),
         QStringLiteral("Explore local options around your current location.")},
        {"places-yelp-", "Open local listings in Yelp", "Yelp",
         PublicDataFetch::endpoint(c.yelpBase, QStringLiteral("/search"), QStringLiteral("find_desc=") + encoded),
         QStringLiteral("Compare ratings and opening times.")},
    };
    Records records;
    for (const Link& link : links) {
        PaperResult record;
        // The encoded text keeps the id to one token and ties it to the query: "fish & chips"
        // gives "places-osm-fish%20%26%20chips". The same search repeated produces the same ids.
        record.id = QString::fromLatin1(link.id) + encoded;
        record.title = QString::fromLatin1(link.title);
        record.venue = QString::fromLatin1(link.venue);
        record.publishedAt = now;
        // A link whose address could not be built stays in the list with an empty address.
        record.url = link.url.value_or(QUrl());
        record.snippet = link.snippet;
        record.source = ResearchSource::places;
        records.append(std::move(record));
    }
    // With a limit of three or less the links are enough and no web lookup is made. Zero or a
    // negative limit gives an empty list, because a negative length passed to mid() would mean
    // everything.
    if (limit <= records.size())
        co_return RecordsResult(records.mid(0, std::max(limit, 0)));
    if (progress)
        progress(ResearchProgressPhase::searching);
    // The lookup is asked for the full limit, not for what is left after the links, and the joined
    // list is cut at the end. With a limit of 5 and five web results, the three links are followed
    // by the first two of them.
    auto looked = co_await pipelineFor(state).search(query + QStringLiteral(" near me"), limit, timeoutMs);
    if (!looked)
        co_return RecordsResult(failure(looked.error()));
    logResearchWebSourcesUsed(looked.value().provider, looked.value().results.size());
    for (PaperResult record : looked.value().results) {
        // The provider's id is kept behind a prefix of its own, so a web record cannot share an id
        // with one of the ready-made links. The source is changed as well, because the web
        // providers label their records as web.
        record.id = QStringLiteral("places-web-") + record.id;
        record.source = ResearchSource::places;
        records.append(std::move(record));
    }
    co_return RecordsResult(records.mid(0, limit));
}

// Anonymous on purpose: no key of the user's ever goes with it.
ResearchTask<Records> searchGitHub(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs,
                                   ResearchProgressCallback progress)
{
    const auto url = GitHubRepositorySearch::requestURL(state->configuration.gitHubAPIBase, topic, limit);
    if (!url)
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    PublicDataHeaders headers;
    headers.append({QByteArray("Accept"), QByteArray("application/vnd.github+json")});
    // GitHub's API refuses requests without a User-Agent, and it does so with a 403, which the
    // check below would report as a rate limit.
    headers.append({QByteArray("User-Agent"), QByteArray("PloxenApp")});
    if (progress)
        progress(ResearchProgressPhase::searching);
    auto loaded = co_await PublicDataFetch::load(state->network, *url, ResearchSourceRequest::idleTimeout(timeoutMs), std::move(headers));
    if (!loaded) {
        // 403 is GitHub's answer to the anonymous rate limit too.
        if (loaded.error().kind == PublicDataFetchError::Kind::badServerResponse && loaded.error().status == 403)
            co_return RecordsResult(failure(serviceError(ResearchServiceError::rateLimited())));
        co_return RecordsResult(failure(ResearchSourceRequest::error(loaded.error())));
    }
    // The site root is separate from the API host: requests go to one, while the other is handed
    // to the decoder. An environment override replaces only the API host.
    auto decoded = GitHubRepositorySearch::decode(loaded.value(), state->configuration.gitHubSiteRoot);
    if (!decoded)
        co_return RecordsResult(failure(ResearchSourceRequest::decodingError(decoded.error())));
    co_return RecordsResult(std::move(decoded).value());
}

// Reads the feeds one after another into `results`, skipping items already seen; the error of the
// most recent failing feed, if any.
QCoro::Task<std::optional<ResearchError>> appendNewsResults(std::shared_ptr<State> state, QList<NewsFeedSearch::FeedRequest> requests,
                                                            int timeoutMs, Records* results, QSet<QString>* seen)
{
    // Holds the latest failure and is not cleared by a later success. If the first feed fails and
    // the second delivers items, the caller gets both the items and the error, so it must look at
    // the results before the error. `results` and `seen` point into the caller's coroutine, which
    // has to stay suspended on this call while they are in use.
    std::optional<ResearchError> lastError;
    for (const NewsFeedSearch::FeedRequest& request : requests) {
        auto loaded = co_await ResearchSourceRequest::get(state->network, request.url, request.purpose, timeoutMs);
        if (!loaded) {
            lastError = loaded.error();
            continue;
        }
        for (PaperResult& record : NewsFeedSearch::parseFeed(loaded.value(), request.defaultVenue)) {
            if (seen->contains(record.id))
                continue;
            // The id is recorded before the record is moved out; after the move it could no longer
            // be relied on.
            seen->insert(record.id);
            results->append(std::move(record));
        }
    }
    co_return lastError;
}

// Tries three stages and stops at the first that yields records: the topic's own feeds, the
// general feeds, then a documentation search. The limit is used only in the last stage. Records
// from the feeds come back uncut and unsorted, which dispatch() puts right through rankLatest()
// but direct callers of searchNews() have to allow for.
ResearchTask<Records> searchNewsFeeds(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs,
                                      ResearchProgressCallback progress)
{
    if (progress)
        progress(ResearchProgressPhase::searching);
    const NewsFeedSearch::Hosts hosts{state->configuration.googleNewsBase, state->configuration.bbcFeedsBase};
    Records results;
    QSet<QString> seen;
    // The error of this first round is dropped on purpose of control flow: with no records, the
    // general feeds are tried whatever went wrong. Nothing is in `seen` at that point, since an id
    // is added only together with its record.
    co_await appendNewsResults(state, NewsFeedSearch::primaryRequests(hosts, topic), timeoutMs, &results, &seen);
    if (!results.isEmpty())
        co_return RecordsResult(std::move(results));
    const std::optional<ResearchError> fallbackError =
        co_await appendNewsResults(state, NewsFeedSearch::fallbackRequests(hosts), timeoutMs, &results, &seen);
    if (!results.isEmpty())
        co_return RecordsResult(std::move(results));
    // A rate limit ends the search here, while any other error still lets the documentation search
    // run. Only the last failing general feed counts: a rate limit followed by a timeout in the
    // next feed leaves the timeout, and the search goes on.
    if (fallbackError && fallbackError->serviceError() == ResearchServiceError::rateLimited())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::rateLimited())));
    // searchDocs() adds its own words to this text. If searchQuery() returns "qt", the request
    // asks for "latest qt official documentation". Passing `progress` on means the searching phase
    // is announced a second time.
    auto documented = co_await searchDocs(state, QStringLiteral("latest ") + NewsFeedSearch::searchQuery(topic), limit,
                                          timeoutMs, progress);
    if (!documented)
        co_return RecordsResult(failure(documented.error()));
    // The records keep their own venue and date: an encyclopedia page must not pass for today's news.
    Records relabelled = std::move(documented).value();
    for (PaperResult& record : relabelled) {
        // The prefix marks where the records came from, and the changed source lets them be
        // treated as news like those from the feeds.
        record.id = QStringLiteral("news-fallback-") + record.id;
        record.source = ResearchSource::news;
    }
    co_return RecordsResult(std::move(relabelled));
}

// Runs one intent from start to finish. Progress goes from researching to searching to ranking,
// and a failure ends the sequence early, so a listener must not wait for the ranking phase. The
// searchers receive the trimmed topic and announce the searching phase themselves.
ResearchTask<Records> dispatch(std::shared_ptr<State> state, ResearchIntent intent, int timeoutMs,
                               ResearchProgressCallback progress)
{
    const QString topic = intent.topic.trimmed();
    if (topic.isEmpty())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::invalidQuery())));
    auto report = [&progress](ResearchProgressPhase phase) {
        if (progress)
            progress(phase);
    };
    report(ResearchProgressPhase::researching);
    // Starts as an empty success, so a source value that matches no case ends as noResults below.
    RecordsResult found = RecordsResult(Records{});
    switch (intent.source) {
    case ResearchSource::papers: found = co_await searchPapers(state, topic, intent.limit, timeoutMs, progress); break;
    case ResearchSource::docs: found = co_await searchDocs(state, topic, intent.limit, timeoutMs, progress); break;
    case ResearchSource::github: found = co_await searchGitHub(state, topic, intent.limit, timeoutMs, progress); break;
    case ResearchSource::news: found = co_await searchNewsFeeds(state, topic, intent.limit, timeoutMs, progress); break;
    case ResearchSource::places: found = co_await searchPlaces(state, topic, intent.limit, timeoutMs, progress); break;
    case ResearchSource::web: {
        // Reported here because the pipeline is given no progress callback.
        report(ResearchProgressPhase::searching);
        auto looked = co_await pipelineFor(state).search(topic, intent.limit, timeoutMs);
        if (!looked)
            co_return RecordsResult(failure(looked.error()));
        logResearchWebSourcesUsed(looked.value().provider, looked.value().results.size());
        found = RecordsResult(std::move(looked.value().results));
        break;
    }
    }
    if (!found)
        co_return RecordsResult(failure(found.error()));
    report(ResearchProgressPhase::ranking);
    Records ranked = ResearchService::rankLatest(std::move(found).value(), intent.limit);
    // Ranking never empties a list that had records, since it keeps at least one. An empty list
    // here means the source itself found nothing, and callers of search() get that as an error,
    // never as an empty success.
    if (ranked.isEmpty())
        co_return RecordsResult(failure(serviceError(ResearchServiceError::noResults())));
    co_return RecordsResult(std::move(ranked));
}

// A plain web lookup for background context: no progress, no ranking and no removal of duplicates,
// so records stay in the provider's order. The limit is raised to at least 1 before the providers
// see it; passed through as 0, it would make them cut their lists to nothing.
ResearchTask<Records> quickContext(std::shared_ptr<State> state, QString topic, int limit, int timeoutMs)
{
    auto looked = co_await pipelineFor(state).search(topic.trimmed(), std::max(limit, 1), timeoutMs);
    if (!looked)
        co_return RecordsResult(failure(looked.error()));
    logResearchWebSourcesUsed(looked.value().provider, looked.value().results.size());
    co_return RecordsResult(std::move(looked.value().results));
}

}  // namespace

ResearchService::Configuration ResearchService::Configuration::live()
{
    Configuration configuration;
    configuration.braveSearchBase = QUrl(QStringLiteral("https://api.search.brave.com"));
    configuration.instantAnswerBase = QUrl(QStringLiteral("https://api.duckduckgo.com"));
    configuration.arxivBase = QUrl(QStringLiteral("https://export.arxiv.org"));
    configuration.googleNewsBase = QUrl(QStringLiteral("https://news.google.com"));
    configuration.bbcFeedsBase = QUrl(QStringLiteral("https://feeds.bbci.co.uk"));
    configuration.wikipediaBase = QUrl(QStringLiteral("https://en.wikipedia.org"));
    configuration.googleMapsBase = QUrl(QStringLiteral("https://www.google.com"));
    configuration.openStreetMapBase = QUrl(QStringLiteral("https://www.openstreetmap.org"));
    configuration.yelpBase = QUrl(QStringLiteral("https://www.yelp.com"));
    configuration.gitHubAPIBase = QUrl(QStringLiteral("https://api.github.com"));
    configuration.gitHubSiteRoot = QUrl(QStringLiteral("https://github.com/"));
    configuration.mapSearchBase = QUrl(QStringLiteral("https://nominatim.openstreetmap.org"));
    configuration.mapTileBase = QUrl(QStringLiteral("https://tile.openstreetmap.org"));
    configuration.webSearchHomePage = QUrl(QStringLiteral("https://duckduckgo.com/"));
    return configuration;
}

// Starts from the live hosts and, when the override variable yields an address, points the
// requested services at that one host. The Google Maps, OpenStreetMap and Yelp sites and the
// search home page keep their live values, because here they only supply addresses stored in
// records. A new source that sends requests has to be added to the list below to follow the
// override.
ResearchService::Configuration ResearchService::Configuration::fromEnvironment(const QProcessEnvironment& environment)
{
    Configuration configuration = live();
    const auto base = PublicDataFetch::hostOverride(environment, QString::fromLatin1(kHostOverrideVariable));
    if (!base)
        return configuration;
    // The sources' paths differ, so one router serves them all.
    for (QUrl* host : {&configuration.braveSearchBase, &configuration.instantAnswerBase, &configuration.arxivBase,
                       &configuration.googleNewsBase, &configuration.bbcFeedsBase, &configuration.wikipediaBase,
                       &configuration.gitHubAPIBase, &configuration.mapSearchBase, &configuration.mapTileBase})
        *host = *base;
    return configuration;
}

// The clock, context and scope are kept as plain pointers. They must outlive not just the service
// but also every search still running, since a search keeps the state alive beyond it. The state
// also contains the network manager, which Qt allows to be used only from the thread it was
// created on, so the constructing thread decides where searches may run.
ResearchService::ResearchService(Configuration configuration, Operations operations, const Clock& clock,
                                 ResearchConversationContext& context, const AccountDataScope& scope)
    : state_(std::make_shared<State>())
{
    state_->configuration = std::move(configuration);
    state_->operations = std::move(operations);
    state_->clock = &clock;
    state_->context = &context;
    state_->scope = &scope;
}

// Drops only the service's own reference to the state. Searches in progress hold theirs and run to
// their end; the network manager goes with the last of them.
ResearchService::~ResearchService() = default;

ResearchService& ResearchService::shared()
{
    // Built on the first call and kept until the program ends. The environment is read at that
    // moment only, so a host override set later has no effect.
    static ResearchService service(Configuration::fromEnvironment(QProcessEnvironment::systemEnvironment()), Operations::live(), Clock::system(),
                                   ResearchConversationContext::shared(), AccountDataScope::shared());
    return service;
}

// The task receives a copy of the state pointer and never uses `this`, so the service may be
// destroyed while the caller still awaits the result. The other task-returning methods work the
// same way.
ResearchTask<QList<PaperResult>> ResearchService::search(ResearchIntent intent, int timeoutMs,
                                                         ResearchProgressCallback progress) const
{
    return dispatch(state_, std::move(intent), timeoutMs, std::move(progress));
}

// Goes through search(), so the papers are ranked and freed of duplicates, and finding none is an
// error. searchArxiv() asks the same source without these steps.
ResearchTask<QList<PaperResult>> ResearchService::searchTopPapers(QString topic, int limit, int timeoutMs,
                                                                  ResearchProgressCallback progress) const
{
    ResearchIntent intent;
    intent.topic = std::move(topic);
    intent.limit = limit;
    intent.source = ResearchSource::papers;
    intent.intentKind = ResearchIntentKind::lookup;
    intent.outputMode = ResearchIntentOutputMode::panel;
    return search(std::move(intent), timeoutMs, std::move(progress));
}

// Sorts newest first, with equal dates ordered by title regardless of case, then keeps the first
// record for each address until the limit is reached. Sorting must come before the removal of
// duplicates: this is what makes the newest copy survive. A limit below 1 counts as 1, so a list
// with records never comes back empty.
QList<PaperResult> ResearchService::rankLatest(QList<PaperResult> records, int limit)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so records equal in date and title stay in the order the source gave
    // them.
    std::stable_sort(records.begin(), records.end(), [&collator](const PaperResult& a, const PaperResult& b) {
        if (a.publishedAt != b.publishedAt)
            return a.publishedAt > b.publishedAt;
        return collator.compare(a.title, b.title) < 0;
    });
    const qsizetype wanted = std::max(limit, 1);
    QList<PaperResult> ranked;
    QSet<QString> seen;
    for (PaperResult& record : records) {
        if (ranked.size() >= wanted)
            break;
        // The whole address is lowered, path included, so two links that differ only in "/Docs"
        // and "/docs" count as one. Records with an empty address all share the empty key, and
        // only the first of them is kept.
        const QString key = record.url.toString().toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ranked.append(std::move(record));
    }
    return ranked;
}

QList<PaperResult> researchPaperResults(const ResearchService::State& state, const QList<GroqChat::WebSearchResult>& hits)
{
    const Date now = state.now();
    QList<PaperResult> records;
    for (const GroqChat::WebSearchResult& hit : hits) {
        PaperResult record;
        // A new random id is made at each conversion, so the same hit converted twice gives two
        // ids. Unlike the ids built from addresses in the web providers, these cannot be used to
        // recognise a repeated result.
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.title = hit.title;
        record.venue = QStringLiteral("Web");
        record.publishedAt = now;
        // An address that cannot be used is replaced by the search home page, so the record stays
        // in the list and still has a link to open.
        record.url = researchResultAddress(hit.url).value_or(state.configuration.webSearchHomePage);
        record.snippet = hit.snippet.value_or(QString());
        record.source = ResearchSource::web;
        records.append(std::move(record));
    }
    return records;
}

QString researchDateContextPromptLine(const ResearchService::State& state)
{
    // The zone is read once and used for both the date and the printed name, so the two agree. The
    // conversion matters near midnight: 23:30 UTC is already the next day in a zone one hour
    // ahead.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = state.clock->wallNow().toTimeZone(zone).date();
    // The locale is fixed to US English, so the month name matches the English sentence around it
    // whatever language the system uses.
    return QStringLiteral("Current date: ")
           + QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("MMMM d, yyyy"))
           + QStringLiteral(". Time zone: ") + QString::fromUtf8(zone.id())
           + QStringLiteral(". For age/date questions, calculate directly using this date and do not claim the year is "
                            "unknown.");
}

QList<PaperResult> ResearchService::paperResults(const QList<GroqChat::WebSearchResult>& hits) const
{
    return researchPaperResults(*state_, hits);
}

QString ResearchService::currentDateContextPromptLine() const
{
    return researchDateContextPromptLine(*state_);
}

// Returns the papers as the feed lists them. Blank topics are not filtered out first, and
// duplicates and order are left to the caller.
ResearchTask<QList<PaperResult>> ResearchService::searchArxiv(QString topic, int limit, int timeoutMs,
                                                              ResearchProgressCallback progress) const
{
    return searchPapers(state_, std::move(topic), limit, timeoutMs, std::move(progress));
}

// Returns whatever the first successful stage produced, so the list can be longer than `limit`.
ResearchTask<QList<PaperResult>> ResearchService::searchNews(QString topic, int limit, int timeoutMs,
                                                             ResearchProgressCallback progress) const
{
    return searchNewsFeeds(state_, std::move(topic), limit, timeoutMs, std::move(progress));
}

ResearchWebLookupPipeline ResearchService::makeWebLookupPipeline() const
{
    return pipelineFor(state_);
}

ResearchTask<QList<PaperResult>> ResearchService::quickWebContext(QString topic, int limit, int timeoutMs) const
{
    return quickContext(state_, std::move(topic), limit, timeoutMs);
}

// Drops hits without a usable address and applies the limit only afterwards, so dropped hits take
// no places: six hits with two unusable ones still fill a limit of 4. A limit of zero or less
// gives an empty list.
QList<PaperResult> ResearchService::mapBraveResults(const QList<BraveHit>& hits, const QString& topic, int limit,
                                                    const QString& idPrefix, Date now)
{
    QList<PaperResult> records;
    for (const BraveHit& hit : hits) {
        const QString address = hit.url.trimmed();
        if (address.isEmpty())
            continue;
        const auto url = researchResultAddress(address);
        if (!url)
            continue;
        PaperResult record;
        // Built from the parsed address, not the received text, so the id and the record's link
        // come from the same value.
        record.id = idPrefix + QLatin1Char('-') + url->toString();
        const QString title = hit.title.trimmed();
        record.title = title.isEmpty() ? topic : title;
        record.venue = QStringLiteral("Brave");
        record.publishedAt = now;
        record.url = *url;
        record.snippet = hit.snippet.trimmed();
        record.source = ResearchSource::web;
        records.append(std::move(record));
    }
    return records.mid(0, std::max(limit, 0));
}

std::optional<QUrl> ResearchService::braveRequestURL(const QUrl& base, const QString& topic, int limit)
{
    // Keeps the requested count between 1 and the Brave maximum: a limit of 0 asks for 1, and a
    // limit above the maximum asks for the maximum. mapBraveResults() still applies the caller's
    // own limit to the answer.
    const int count = std::min(std::max(limit, 1), kBraveMaximumCount);
    return PublicDataFetch::endpoint(base, QStringLiteral("/res/v1/web/search"),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("q"), topic},
                                                                    {QStringLiteral("count"), QString::number(count)}}));
}

// Separates an answer without hits from a malformed one. A missing or null "web" or "results"
// gives an empty list, while a value of the wrong type is an error, and a single bad entry rejects
// the whole answer. The error is plain text, which the caller wraps as a decoding error.
Result<QList<BraveHit>, QString> ResearchService::decodeBraveResponse(const QByteArray& body)
{
    using R = Result<QList<BraveHit>, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(QStringLiteral("not a JSON object")));
    const QJsonValue web = document.object().value(QStringLiteral("web"));
    if (web.isUndefined() || web.isNull())
        return R(QList<BraveHit>{});
    if (!web.isObject())
        return R(failure(QStringLiteral("web is not an object")));
    const QJsonValue results = web.toObject().value(QStringLiteral("results"));
    if (results.isUndefined() || results.isNull())
        return R(QList<BraveHit>{});
    if (!results.isArray())
        return R(failure(QStringLiteral("results are not an array")));
    QList<BraveHit> hits;
    for (const QJsonValue& entry : results.toArray()) {
        if (!entry.isObject())
            return R(failure(QStringLiteral("a result is not an object")));
        const QJsonObject object = entry.toObject();
        BraveHit hit;
        // Pairs each JSON name with the address of the field it fills, so the three fields share
        // the same checks. The pointers lead into `hit`, which is why it is moved into the list
        // only after the loop.
        for (auto [key, field] : {std::pair{QStringLiteral("title"), &hit.title}, std::pair{QStringLiteral("url"), &hit.url},
                                  std::pair{QStringLiteral("description"), &hit.snippet}}) {
            const QJsonValue value = object.value(key);
            // An absent field stays empty and is handled in mapBraveResults(): an empty title is
            // replaced by the topic, and a hit without an address is dropped.
            if (value.isUndefined() || value.isNull())
                continue;
            if (!value.isString())
                return R(failure(QStringLiteral("%1 is not text").arg(key)));
            *field = value.toString();
        }
        hits.append(std::move(hit));
    }
    return R(std::move(hits));
}

}  // namespace ploxen
