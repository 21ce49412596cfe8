#pragma once

// The client through which the application queries public sources: `search` sends an intent's
// topic to the one source its kind names, ranks what comes back newest first, drops repeated
// addresses and cuts to the limit. It also builds the web lookup chain and holds its providers.
// It answers questions too: a direct model answer raced against a web-grounded one, and three
// single-route answers, each remembered in the conversation context while the account that asked
// is still current. Every call runs on the main thread inside the caller's task; a search keeps
// its state in the task, and the operations bound into a chain hold the service weakly.

#include "llm/GroqChatWire.h"
#include "llm/ProxyClientRecords.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"
#include "research/ResearchWebLookupPipeline.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QProcessEnvironment;

namespace ploxen {

// One web hit as both Brave routes give it.
struct BraveHit {
    QString title;
    QString url;
    QString snippet;
};

class AccountDataScope;
class GroqChatClient;
class ProxyClient;
class ResearchConversationContext;
class SettingsStore;

class ResearchService {
public:
    struct Configuration {
        QUrl braveSearchBase;  // Brave Search web API; path "/res/v1/web/search"
        QUrl instantAnswerBase;  // the instant-answer API, answering at its root
        QUrl arxivBase;  // the arXiv query API; path "/api/query"
        QUrl googleNewsBase;  // Google News RSS; paths "/rss/search" and "/rss"
        QUrl bbcFeedsBase;  // BBC News RSS; paths "/news/<section>/rss.xml" and "/news/rss.xml"
        QUrl wikipediaBase;  // the English Wikipedia: its API at "/w/api.php", its articles under "/wiki/"
        // The link targets of a place search: search pages, no request is sent to them.
        QUrl googleMapsBase;  // "/maps/search/"
        QUrl openStreetMapBase;  // "/search"
        QUrl yelpBase;  // "/search"
        QUrl gitHubAPIBase;  // GitHub's REST API; path "/search/repositories"
        QUrl gitHubSiteRoot;  // the page a repository without a usable address links to
        // The map card's place search and its still map: OpenStreetMap's geocoder ("/search")
        // and its standard raster tiles ("/<zoom>/<x>/<y>.png").
        QUrl mapSearchBase;
        QUrl mapTileBase;
        // The address a web record takes when its hit's address is unusable.
        QUrl webSearchHomePage;

        // The public services.
        static Configuration live();
        // `live()`, except that an address in PLOXEN_RESEARCH_URL takes the place of every host a
        // request goes to (the links stay public): the tests' loopback router.
        static Configuration fromEnvironment(const QProcessEnvironment& environment);
    };
    static constexpr auto kHostOverrideVariable = "PLOXEN_RESEARCH_URL";

    // The services the providers and sources reach. Every member must be set.
    struct Operations {
        // The managed backend's web search (signed in): trimmed query, 1–12 hits.
        std::function<ResearchTask<QList<ManagedWebSearchResult>>(QString query, int maxResults, int timeoutMs)> managedWebSearch;
        // The compound model (`kCompoundModel`, temperature 0.1) answering with the sources it
        // cites, on the chat client's own route; `cancel` calls it off.
        std::function<ResearchTask<std::pair<QString, QList<GroqChat::WebSearchResult>>>(
            QString question, QString systemPrompt, int maxTokens, int timeoutMs, CancellationToken cancel)>
            compoundWebSearch;
        // The general model (`kDirectModel`, temperature 0.1, no JSON) answering the question
        // under the system prompt.
        std::function<ResearchTask<QString>(QString systemPrompt, QString question, int maxTokens, int timeoutMs)>
            completeDirect;
        // The answer router's test for a factual question about a named entity.
        std::function<bool(const QString& question)> prefersWebGroundedFactualAnswer;
        // The user's own Brave Search key as stored; empty when none.
        std::function<QString()> braveApiKey;
        // A search is about to use that key: one the locked keyring keeps is read now, its window
        // coming once per launch. None: the key is read as it is.
        std::function<QCoro::Task<UserOpening>()> openWaitingBraveKey;


        // Bound to the backend client, the chat client, the settings and the public sources.
        static Operations live();
        // Bound to these clients and this key; they must outlive the operations.
        static Operations over(ProxyClient& proxy, GroqChatClient& chat, std::function<QString()> braveApiKey);
        // The own Brave key as these settings keep it, the keyring asked for it when it waits
        // there; the settings must outlive the operations.
        void useBraveKeyOf(SettingsStore& settings);
    };

    // The models the two answer operations ask; an answer names the one whose text it keeps.
    static constexpr GroqChat::Model kCompoundModel = GroqChat::Model::compound_mini;
    static constexpr GroqChat::Model kDirectModel = GroqChat::Model::llama_3_3_70b;

    // A Brave request asks for at most this many hits.
    static constexpr int kBraveMaximumCount = 12;
    static constexpr int kBraveMaximumTimeoutMs = 6000;
    static constexpr int kCompoundMaximumTokens = 800;
    static constexpr int kQuickWebContextTimeoutMs = 4000;
    static constexpr int kDirectTimeoutMs = 3200;
    static constexpr int kDirectMaximumTokens = 512;
    static constexpr int kWebAnswerMaximumTimeoutMs = 6500;
    static constexpr int kWebAnswerMaximumTokens = 1024;
    static constexpr int kContextLinkLimit = 3;
    static constexpr int kContextLinkTimeoutMs = 5000;
    static constexpr int kWebOnlyMinimumTokens = 256;
    static constexpr int kWebOnlyMaximumTokens = 1800;
    // What the direct model answers when it is not certain.
    static const QString kWebSearchSentinel;

    // `clock`, `context` and `scope` must outlive the service.
    ResearchService(Configuration configuration, Operations operations, const Clock& clock,
                    ResearchConversationContext& context, const AccountDataScope& scope);
    ~ResearchService();
    ResearchService(const ResearchService&) = delete;
    ResearchService& operator=(const ResearchService&) = delete;

    // Made on first use, on the main thread.
    static ResearchService& shared();

    // Fails with invalidQuery for an empty topic (before any report), the source's or chain's
    // error unchanged, or noResults when nothing is left after ranking.
    ResearchTask<QList<PaperResult>> search(ResearchIntent intent, int timeoutMs, ResearchProgressCallback progress = {}) const;
    ResearchTask<QList<PaperResult>> searchTopPapers(QString topic, int limit, int timeoutMs,
                                                     ResearchProgressCallback progress = {}) const;

    // Forgets the follow-up conversation.
    void clearHistory() const;

    // A direct model answer when it is confident, else the web-grounded answer with its sources;
    // a factual question about a named entity goes to the web answer at once.
    ResearchTask<FactualAnswer> answerSmart(QString question, int timeoutMs) const;
    // `answerSmart` under the names the research flow and the assistant use; `limit` and
    // `progress` are not used.
    ResearchTask<FactualAnswer> answerHybrid(QString question, int limit, int timeoutMs,
                                             ResearchProgressCallback progress = {}) const;
    ResearchTask<FactualAnswer> answerQuestion(QString question, int limit, int timeoutMs,
                                               ResearchProgressCallback progress = {}) const;
    // The compound model's answer with its sources.
    ResearchTask<FactualAnswer> answerDirectly(QString question, int timeoutMs) const;
    // The same route asking for plain, citation-backed output; reports researching and ranking.
    ResearchTask<FactualAnswer> answerWebOnly(QString question, int limit, int timeoutMs,
                                              std::optional<int> responseMaxTokens = std::nullopt,
                                              ResearchProgressCallback progress = {}) const;
    // General knowledge only; noResults when the model says nothing.
    ResearchTask<QString> answerBestEffortDirect(QString question, int timeoutMs = kDirectTimeoutMs) const;

    // Whether a direct answer admits it is unsure or needs live data.
    static bool shouldEscalateAnswerToWebSearch(const QString& answer);

    // Every record of the arXiv feed for the topic, in document order.
    ResearchTask<QList<PaperResult>> searchArxiv(QString topic, int limit, int timeoutMs,
                                                 ResearchProgressCallback progress = {}) const;

    // The topic's news feeds, then the top-stories feeds, then the latest documentation on it.
    ResearchTask<QList<PaperResult>> searchNews(QString topic, int limit, int timeoutMs,
                                                ResearchProgressCallback progress = {}) const;

    // Newest first, equal dates by title (locale-aware, case-insensitive), a repeated address
    // (letter case ignored) dropped, at most max(limit, 1).
    static QList<PaperResult> rankLatest(QList<PaperResult> records, int limit);

    // One web record per hit, with a fresh upper-case UUID each.
    QList<PaperResult> paperResults(const QList<GroqChat::WebSearchResult>& hits) const;
    // "Current date: March 5, 2026. Time zone: Europe/Berlin. For age/date questions, ..."
    QString currentDateContextPromptLine() const;

    // The four providers in their fixed order.
    ResearchWebLookupPipeline makeWebLookupPipeline() const;
    // A few web records as context for an answer; the chain's error unchanged.
    ResearchTask<QList<PaperResult>> quickWebContext(QString topic, int limit, int timeoutMs = kQuickWebContextTimeoutMs) const;

    // The Brave conversion: trimmed hits with a usable address, all stamped `now`.
    static QList<PaperResult> mapBraveResults(const QList<BraveHit>& hits, const QString& topic, int limit,
                                              const QString& idPrefix, Date now);
    // The own-key Brave request address: q, then count = min(max(limit, 1), 12).
    static std::optional<QUrl> braveRequestURL(const QUrl& base, const QString& topic, int limit);
    // The hits of a Brave response body; an absent `web` or `results` gives none.
    static Result<QList<BraveHit>, QString> decodeBraveResponse(const QByteArray& body);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
