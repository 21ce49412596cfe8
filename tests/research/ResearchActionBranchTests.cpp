// A research request carried out in the assistant: which path a query takes (hybrid answer,
// summarised lookup, article), what each asks of research, and the failures and stale accounts.

#include "research/ResearchActionBranch.h"

#include "agent/AssistantActionRouter.h"
#include "research/ResearchFailurePolicy.h"
#include "settings/ApiKeyPreferences.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace researchActionBranchTests {

// Scripts what the branch may call. The lambdas made by ops() capture this Fake by pointer, so it
// must outlive the run; run() drives the request to its end before it returns, which lets a test
// keep the Fake as a local. The defaults describe a plain success, so a test sets just the fields
// that differ.
struct Fake {
    bool access = true;
    bool current = true;
    bool article = false;
    // Fails the search alone; answerFails is its twin for the hybrid answer. Both paths report the
    // same searchError, so one field sets the wording for either.
    bool searchFails = false;
    // What a failed search or answer says.
    ResearchError searchError = ResearchError::other(QStringLiteral("down"));
    bool answerFails = false;
    bool composes = true;
    std::optional<ResearchIntent> intent;
    // One blank result rather than none, because an empty list is a case of its own: the branch
    // answers it with a failure instead of a summary.
    QList<PaperResult> results{PaperResult{}};
    // The operations that do work, in call order, with the arguments a test checks. The access,
    // intent, wording and account checks are not noted, nor is keepAnswer, so an empty list means
    // no research was started, not that nothing was consulted.
    QStringList calls;

    ResearchActionBranch::Operations ops()
    {
        ResearchActionBranch::Operations o;
        o.hasResearchCloudAccess = [this] { return access; };
        o.parseIntent = [this](const QString&) { return intent; };
        o.looksLikeArticleRequest = [this](const QString&) { return article; };
        // The parameters are taken by value so that the coroutine frame owns them. The captured
        // pointer is read through the closure itself, so the operations must stay alive while a
        // task made from them is still running.
        o.search = [this](ResearchIntent i, int timeoutMs) -> ResearchTask<QList<PaperResult>> {
            calls.append(QStringLiteral("search %1 %2 %3").arg(i.topic).arg(i.limit).arg(timeoutMs));
            if (searchFails)
                co_return Result<QList<PaperResult>, ResearchError>(failure(searchError));
            co_return Result<QList<PaperResult>, ResearchError>(results);
        };
        o.answerHybrid = [this](QString q, int limit, int timeoutMs) -> ResearchTask<FactualAnswer> {
            calls.append(QStringLiteral("hybrid %1 %2 %3").arg(q).arg(limit).arg(timeoutMs));
            if (answerFails)
                co_return Result<FactualAnswer, ResearchError>(failure(searchError));
            // Echoes the question it was asked, so what a test sees as the question is what the
            // branch passed on.
            co_return Result<FactualAnswer, ResearchError>(FactualAnswer{q, QStringLiteral("the answer"), answerSources});
        };
        o.summarize = [this](QString topic, QList<PaperResult>) -> ResearchTask<ResearchSummaryDocument> {
            calls.append(QStringLiteral("summarize ") + topic);
            ResearchSummaryDocument document;
            document.body = QStringLiteral("## Summary");
            co_return Result<ResearchSummaryDocument, ResearchError>(document);
        };
        o.composeArticleOrBrief = [this](QString topic, QList<PaperResult> sources) -> QCoro::Task<std::optional<LongFormResearchOutput>> {
            calls.append(QStringLiteral("compose %1 %2").arg(topic).arg(sources.size()));
            // Turns the account over while the article is being written: a check made before this
            // call still sees the current account, one made after it does not. The && keeps an
            // account that was already out of date that way.
            current = current && !switchDuringCompose;
            if (!composes)
                co_return std::nullopt;
            co_return LongFormResearchOutput::article(QStringLiteral("# Article"));
        };
        o.isCurrent = [this] { return current; };
        o.keepAnswer = [this](const QString& question, const QString& answer, const QList<PaperResult>& sources) {
            kept.append({question, answer, sources});
        };
        return o;
    }
    bool switchDuringCompose = false;
    // The sources a hybrid answer names, and the answers kept with theirs.
    QList<PaperResult> answerSources;
    struct Kept {
        QString question;
        QString answer;
        QList<PaperResult> sources;
    };
    QList<Kept> kept;

    // Builds the request as the assistant would. The query may come in the payload or, when the
    // payload has none, in the details.
    ActionResult run(QMap<QString, QString> payload, QString details = {})
    {
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::runAIResearch;
        request.payload = std::move(payload);
        request.details = std::move(details);
        return test::finishOnEventLoop(ResearchActionBranch::run(ops(), std::move(request)));
    }
};

// The topic is fixed to "solar", unlike the words the tests ask with, so a recorded call shows
// whether the branch used the intent's topic or the user's own text.
ResearchIntent intentOf(ResearchIntentKind kind, int limit, ResearchIntentOutputMode mode = ResearchIntentOutputMode::panel)
{
    return ResearchIntent{QStringLiteral("solar"), limit, ResearchSource::news, kind, mode};
}

TEST(ResearchActionBranch, AQueryTakesThePathItsIntentAndWordingName)
{
    using K = ResearchIntentKind;
    // The numbers in the calls are the result limit and the time budget. Without an intent a
    // lookup asks for 5 within 8500, and a parsed one keeps its own 3. A hybrid answer asks for 5
    // although its intent said 3. Articles get 16000 and a limit held between bounds: 1 and 3
    // become 8, while 10 becomes 12. Article wording wins even over an intent of the answer kind.
    const struct {
        const char* name;
        std::optional<ResearchIntent> intent;
        bool article;
        QStringList calls;
        const char* message;
    } cases[] = {
        {"no intent: a web lookup, summarised", std::nullopt, false,
         {"search latest AI news 5 8500", "summarize latest AI news"}, "## Summary"},
        {"an answer", intentOf(K::answer, 3), false, {"hybrid solar 5 8500"}, "the answer"},
        {"a parsed lookup", intentOf(K::lookup, 3), false, {"search solar 3 8500", "summarize solar"}, "## Summary"},
        {"an article of few results", intentOf(K::lookup, 3), true, {"search solar 8 16000", "compose solar 1"}, "# Article"},
        {"an article of many results", intentOf(K::answer, 10), true, {"search solar 12 16000", "compose solar 1"}, "# Article"},
        {"an intent that asks for an article", intentOf(K::lookup, 1, ResearchIntentOutputMode::assistantChatArticle), false,
         {"search solar 8 16000", "compose solar 1"}, "# Article"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        f.intent = c.intent;
        f.article = c.article;
        // The payload is empty, so the text comes from the details; its outer spaces must be gone
        // by the time it reaches the search.
        const ActionResult result = f.run({}, QStringLiteral(" latest AI news "));
        // Comparing the whole list also catches an extra call or a changed order, not just a
        // missing one.
        EXPECT_EQ(f.calls, c.calls);
        EXPECT_EQ(result.status, AssistantActionResultStatus::success);
        EXPECT_EQ(result.userMessage, QString::fromUtf8(c.message));
    }
}

PaperResult webPage(const char* title, const char* url, const char* snippet = "")
{
    PaperResult result;
    result.title = QString::fromUtf8(title);
    result.url = QUrl(QString::fromUtf8(url));
    result.snippet = QString::fromUtf8(snippet);
    return result;
}

// An answer carries the pages it rests on as its sources (a search's results page is none), and a
// lookup's answer is kept with them, under what it answered, as every answered lookup is; an
// article names its sources but is no lookup to keep, and a failure keeps nothing.
TEST(ResearchActionBranch, AnAnswerCarriesItsSourcesAndALookupIsKeptWithThem)
{
    using K = ResearchIntentKind;
    const PaperResult tower = webPage("Eiffel Tower - history", "https://tower.example/history", "Built from 1887 to 1889.");
    const PaperResult fair = webPage("World's Fair of 1889", "https://fair.example/1889");
    const PaperResult searchPage = webPage("Search Google for: eiffel tower built", "https://www.google.com/search?q=eiffel+tower+built");
    // The question kept is the topic that was looked up: the intent's "solar" when there is one,
    // otherwise the query as asked.
    const struct {
        const char* name;
        std::optional<ResearchIntent> intent;
        bool article;
        const char* kept;  // the question kept; none: nothing kept
    } cases[] = {
        {"an answer", intentOf(K::answer, 3), false, "solar"},
        {"a lookup without an intent", std::nullopt, false, "when the Eiffel Tower was built"},
        {"a parsed lookup", intentOf(K::lookup, 3), false, "solar"},
        {"an article", intentOf(K::lookup, 3), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        f.intent = c.intent;
        f.article = c.article;
        // The search page stands between the two real pages, so dropping it must also leave the
        // others in their order, as sources 0 and 1.
        f.results = {tower, searchPage, fair};
        // The hybrid path takes its sources from the answer and the others from the search; giving
        // both the same list lets one set of expectations serve every row.
        f.answerSources = f.results;
        const ActionResult result = f.run({{"query", "when the Eiffel Tower was built"}});
        ASSERT_EQ(result.status, AssistantActionResultStatus::success);
        // Fatal on purpose: the lines below index into the list.
        ASSERT_EQ(result.sources.size(), 2);
        EXPECT_EQ(result.sources[0].sourceType, AssistantKnowledgeSourceType::research);
        EXPECT_EQ(result.sources[0].title, QStringLiteral("Eiffel Tower - history"));
        EXPECT_EQ(result.sources[0].snippet, QStringLiteral("Built from 1887 to 1889."));
        EXPECT_EQ(result.sources[0].sourceRef, QStringLiteral("research:web:https://tower.example/history"));
        // Without a snippet the address stands for it.
        EXPECT_EQ(result.sources[1].snippet, QStringLiteral("https://fair.example/1889"));
        EXPECT_EQ(result.sources[1].sourceRef, QStringLiteral("research:web:https://fair.example/1889"));
        if (!c.kept) {
            EXPECT_TRUE(f.kept.isEmpty());
            continue;
        }
        ASSERT_EQ(f.kept.size(), 1);
        EXPECT_EQ(f.kept[0].question, QString::fromUtf8(c.kept));
        EXPECT_EQ(f.kept[0].answer, result.userMessage);
        // The kept sources are the filtered ones too, so the search page must not come back
        // through a kept answer.
        EXPECT_EQ(f.kept[0].sources, (QList<PaperResult>{tower, fair}));
    }
    // A failed lookup, or one whose account changed meanwhile, keeps nothing.
    Fake failed;
    // No intent is set, so this fails on the lookup path; the next case covers the hybrid path,
    // where the answer itself succeeds and just the account check fails.
    failed.searchFails = true;
    EXPECT_EQ(failed.run({{"query", "solar"}}).status, AssistantActionResultStatus::failed);
    EXPECT_TRUE(failed.kept.isEmpty());
    Fake stale;
    stale.intent = intentOf(K::answer, 3);
    stale.current = false;
    EXPECT_EQ(stale.run({{"query", "solar"}}).status, AssistantActionResultStatus::failed);
    EXPECT_TRUE(stale.kept.isEmpty());
}

TEST(ResearchActionBranch, FailuresAndAStaleAccountAreResultsThatShowNothing)
{
    const ActionResult runFailed =
        ActionResult::failure(QStringLiteral("I couldn't finish that research run right now."), QStringLiteral("Please try again in a moment."));
    {
        Fake f;
        // A query that is present but blank is refused at once. The details do not step in for it,
        // although they do when the payload has no query at all.
        EXPECT_EQ(f.run({{"query", "  "}}, QStringLiteral("ignored")),
                  ActionResult::failure(QStringLiteral("I need a research topic first."), QStringLiteral("Try: research latest AI news")));
        EXPECT_TRUE(f.calls.isEmpty());
    }
    {
        Fake f;
        // Without cloud access the request must end before any search, which the empty call list
        // shows.
        f.access = false;
        EXPECT_EQ(f.run({{"query", "solar"}}).status, AssistantActionResultStatus::failed);
        EXPECT_TRUE(f.calls.isEmpty());
    }
    {
        Fake f;
        // The error's own text, "down", must not reach the user; a general failure takes its
        // place.
        f.searchFails = true;
        EXPECT_EQ(f.run({{"query", "solar"}}), runFailed);
    }
    {
        Fake f;
        // A search that succeeds with nothing is told apart from one that fails: the advice is to
        // narrow the query, not to try again.
        f.results.clear();
        EXPECT_EQ(f.run({{"query", "solar"}}),
                  ActionResult::failure(QStringLiteral("I could not find good results for that yet."), QStringLiteral("Try a more specific research query.")));
    }
    {
        // The writer still decides on an article whose search failed.
        Fake f;
        f.article = true;
        f.searchFails = true;
        f.composes = false;
        EXPECT_EQ(f.run({{"query", "write an article about solar"}}),
                  ActionResult::failure(QStringLiteral("I couldn't finish that long-form research draft yet. Try a narrower topic or try again in a moment.")));
        // The zero shows that the failed search reached the writer as an empty source list. The
        // topic is already "solar", without the words "write an article about".
        EXPECT_EQ(f.calls.last(), QStringLiteral("compose solar 0"));
    }
    Fake f;
    f.article = true;
    // The article is written in full, yet the result is the cancelled marker and not the text,
    // because the account is checked again after the writing.
    f.switchDuringCompose = true;
    EXPECT_EQ(f.run({{"query", "write an article about solar"}}), ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker));
}

// An own key the keyring kept: every path says so in the keyring's words, not "try again".
TEST(ResearchActionBranch, AKeyTheKeyringKeptIsToldInItsWordsOnEveryPath)
{
    using K = ResearchIntentKind;
    const struct {
        const char* name;
        std::optional<ResearchIntent> intent;
        bool article;
    } cases[] = {
        {"an answer", intentOf(K::answer, 3), false},
        {"a lookup", intentOf(K::lookup, 3), false},
        {"an article nothing could be written for", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        f.intent = c.intent;
        f.article = c.article;
        // Both failures are set, so whichever operation a row's path uses, it meets the keyring
        // error.
        f.searchFails = f.answerFails = true;
        // This matters to the article row alone: with nothing written, the key message must
        // replace the usual one about an unfinished draft.
        f.composes = false;
        f.searchError = ResearchFailurePolicy::keyringKeptTheKey(false);
        EXPECT_EQ(f.run({{"query", "solar"}}), ActionResult::failure(ApiKeyPreferences::kKeyringLeftLockedMessage));
    }
}

TEST(ResearchActionBranch, AnArticleTopicLosesTheWordsOfTheRequest)
{
    // Runs of spaces go along with the request words, in English and in German. When nothing
    // follows "about", the trimmed text is kept whole, so the topic does not become empty.
    const struct {
        const char* text;
        const char* topic;
    } cases[] = {
        {"write a short research article about   battery recycling", "battery recycling"},
        {"Schreibe einen kurzen Artikel über KI", "KI"},
        {"  write an article about  ", "write an article about"},
        // A labelled request names its topic after the label.
        {"Short research article: solar storage", "solar storage"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::normalizedArticleTopic(QString::fromUtf8(c.text)), QString::fromUtf8(c.topic)) << c.text;
}

}  // namespace researchActionBranchTests
