/*
 * Checks in which order the services are tried for a utility question, when the search stops, and
 * how results turn into citations. A script object plays all the services: its operations hand
 * back preset outcomes and log each request with its limits, so a test can compare the reply as
 * well as the exact list of requests. The table test fills a script per case, builds the replies
 * object from its operations, runs the coroutine to its end on an event loop and then compares
 * message, citations and chips. The operations point back into the script, so the script has to
 * outlive the replies object that uses them.
 */
#include "assistant/AssistantUtilityIntentReplies.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using UtilityReplies = AssistantUtilityIntentReplies;
using UtilityAnswer = UtilityReplies::Answer;

// The timestamp is fixed so that a citation can be checked against it. An empty address gives an
// empty QUrl, which is how the tests make a result without a link.
UtilityReplies::SourceItem utilityItem(const char* title, const char* venue, const char* snippet, const char* url)
{
    return {QString::fromUtf8(title), QString::fromUtf8(venue), QString::fromUtf8(snippet), QUrl(QString::fromUtf8(url)), Date(1000)};
}

// Each service answers as scripted and records what it was asked, in order.
struct UtilityRepliesScript {
    // Left unset, the parser finds no utility request and nothing further is asked.
    std::optional<UtilityReplies::Intent> intent;
    // Weather and finance start as a success that holds no answer, whereas news, web and direct
    // start as failures. A case that scripts nothing more therefore falls through the whole chain,
    // and both ways of having no answer are exercised on the way.
    UtilityReplies::Outcome<std::optional<UtilityAnswer>> weather = std::optional<UtilityAnswer>();
    UtilityReplies::Outcome<QList<UtilityReplies::SourceItem>> news = failure(QStringLiteral("ResearchServiceError"));
    UtilityReplies::Outcome<std::optional<UtilityAnswer>> finance = std::optional<UtilityAnswer>();
    UtilityReplies::Outcome<UtilityAnswer> web = failure(QStringLiteral("ResearchServiceError"));
    UtilityReplies::Outcome<QString> direct = failure(QStringLiteral("ResearchServiceError"));
    // Entries carry the arguments as well as the service name, for example "news 10000" for a news
    // search with that timeout, so one comparison covers order, limits and budgets.
    QStringList asked;

    // The lambdas capture this object by pointer and read the outcomes when they are called, so a
    // script may still be changed after this call but must not be moved or destroyed while the
    // operations are in use. A coroutine lambda also reads its capture through the closure itself,
    // so the operations have to live until the awaited task ends.
    UtilityReplies::Operations operations()
    {
        UtilityReplies::Operations ops;
        // The question text is ignored here; the case decides the intent, which keeps these tests
        // independent of the real parser.
        ops.parse = [this](const QString&) { return intent; };
        ops.weather = [this](QString) -> QCoro::Task<UtilityReplies::Outcome<std::optional<UtilityAnswer>>> {
            asked.append(QStringLiteral("weather"));
            co_return weather;
        };
        ops.searchNews = [this](UtilityReplies::Intent, int timeoutMs) -> QCoro::Task<UtilityReplies::Outcome<QList<UtilityReplies::SourceItem>>> {
            asked.append(QStringLiteral("news %1").arg(timeoutMs));
            co_return news;
        };
        ops.finance = [this](QString) -> QCoro::Task<UtilityReplies::Outcome<std::optional<UtilityAnswer>>> {
            asked.append(QStringLiteral("finance"));
            co_return finance;
        };
        // The parameters are taken by value, so the coroutine owns its copy of the question even
        // if the caller's string is gone by the time it runs.
        ops.webAnswer = [this](QString question, int limit, int timeoutMs, int maxTokens) -> QCoro::Task<UtilityReplies::Outcome<UtilityAnswer>> {
            asked.append(QStringLiteral("web %1 %2 %3 %4").arg(question).arg(limit).arg(timeoutMs).arg(maxTokens));
            co_return web;
        };
        ops.directAnswer = [this](QString question, int timeoutMs) -> QCoro::Task<UtilityReplies::Outcome<QString>> {
            asked.append(QStringLiteral("direct %1 %2").arg(question).arg(timeoutMs));
            co_return direct;
        };
        // A fixed clock makes the time answer exact: 9:30 UTC is 18:30 in Tokyo, the 6:30 PM in
        // the table.
        ops.now = [] { return QDateTime(QDate(2026, 12, 20), QTime(9, 30), Qt::UTC); };
        // One chip comes back per call, whatever the sources, so a chip count of 1 shows that
        // suggestions were requested and 0 that they were left out.
        ops.suggest = [](const QString&, const QList<AssistantSourceReference>& refs) {
            AssistantActionSuggestion chip;
            chip.title = QStringLiteral("chip for %1 sources").arg(refs.size());
            return QList<AssistantActionSuggestion>{chip};
        };
        return ops;
    }
};

// The limit comes last here so that it can be omitted, though it is the second field of the
// intent. Zero stands for no limit given, and the web request then goes out with 3.
UtilityReplies::Intent utilityIntent(const char* topic, UtilityReplies::Source source, UtilityReplies::Kind kind, int limit = 0)
{
    return {QString::fromUtf8(topic), limit, source, kind};
}

TEST(AssistantUtilityIntentReplies, TheCheapestServiceThatAnswersGivesTheReplyAndTheRestAreNotAsked)
{
    using S = UtilityReplies::Source;
    using K = UtilityReplies::Kind;
    const UtilityAnswer rain{QStringLiteral("Rain in Lisbon."), {utilityItem("Lisbon now", "Open-Meteo", "Live weather.", "https://open-meteo.com/")}};
    // The first title ends with its own venue, which must appear once in the digest line and not
    // twice. The second has no venue, so its line is the title alone.
    const QList<UtilityReplies::SourceItem> stories{utilityItem("Launch slips - Example Times", "Example Times", "", "https://news.example/a"),
                                                    utilityItem("Second", "", "s", "https://news.example/b")};
    // A missing message means that no reply is expected. The list of requests is compared in that
    // case too, since a question can pass through many services and still end without an answer.
    struct UtilityReplyCase {
        const char* name;
        const char* question;
        std::function<void(UtilityRepliesScript&)> script;
        std::optional<QString> message;
        QStringList asked;
        QStringList refs;
        // The suggestion chips: none under the time or a numbered digest.
        qsizetype chips = 1;
    };
    // The rows follow the chain: time without any service, then weather, news for a news intent
    // only, finance, web and direct. The web and direct services receive the topic of the intent
    // and not the user's question. In the last row the comparison question raises the news timeout
    // from 10000 to 20000 and the web budget from 13000 and 700 to 23000 and 1200, while the
    // direct answer keeps 3500.
    const std::vector<UtilityReplyCase> cases{
        {"no utility request", "tell me a joke", [](UtilityRepliesScript&) {}, std::nullopt, {}, {}},
        {"a plain lookup naming no live data", "who wrote dune",
         [](UtilityRepliesScript& s) { s.intent = utilityIntent("who wrote dune", S::web, K::lookup); }, std::nullopt, {}, {}},
        {"the time answers without a service", "what time is it in Tokyo",
         [](UtilityRepliesScript& s) { s.intent = utilityIntent("current time in tokyo", S::web, K::lookup); },
         QStringLiteral("In Tokyo it is currently 6:30 PM (UTC+09:00)."), {}, {}, 0},
        {"the weather", "weather in Lisbon",
         [&rain](UtilityRepliesScript& s) {
             // A weather answer ends the search, so "weather" is the only request expected.
             s.intent = utilityIntent("weather in lisbon", S::web, K::answer);
             s.weather = std::optional<UtilityAnswer>(rain);
         },
         QStringLiteral("Rain in Lisbon."), {"weather"}, {"research:web:https://open-meteo.com/"}},
        {"the news", "news about the launch",
         [&stories](UtilityRepliesScript& s) {
             // Weather is asked first even for a news intent; its default of no answer lets the
             // search go on to the stories.
             s.intent = utilityIntent("the launch", S::news, K::lookup);
             s.news = stories;
         },
         QStringLiteral("Latest news on the launch:\n1. Launch slips — Example Times\n2. Second"), {"weather", "news 10000"},
         {"research:web:https://news.example/a", "research:web:https://news.example/b"}, 0},
        {"a failed news search goes on to finance, the web and the direct answer", "news about the launch",
         [](UtilityRepliesScript& s) {
             // News keeps its default failure and web does too, so the only scripted answer comes
             // from the last service in the chain. That reply has no sources.
             s.intent = utilityIntent("the launch", S::news, K::lookup);
             s.direct = QStringLiteral("It launched on Friday.");
         },
         QStringLiteral("It launched on Friday."),
         {"weather", "news 10000", "finance", "web the launch 3 13000 700", "direct the launch 3500"}, {}},
        {"a quote", "bitcoin price",
         [](UtilityRepliesScript& s) {
             // The source is web, so the news search is skipped and finance comes straight after
             // weather.
             s.intent = utilityIntent("bitcoin price", S::web, K::lookup);
             s.finance = std::optional<UtilityAnswer>(UtilityAnswer{QStringLiteral("BTC is 90,000 USD."), {}});
         },
         QStringLiteral("BTC is 90,000 USD."), {"weather", "finance"}, {}},
        {"the web answer, with its limit", "what is the current price of a flight to Lisbon",
         [](UtilityRepliesScript& s) {
             // The limit of 5 replaces the 3 seen in the other web requests. The source has no
             // address, so its citation is named by its position, research:web:0.
             s.intent = utilityIntent("flight price lisbon", S::web, K::lookup, 5);
             s.web = UtilityAnswer{QStringLiteral("About 120 EUR."), {utilityItem("Fares", "", "", "")}};
         },
         QStringLiteral("About 120 EUR."), {"weather", "finance", "web flight price lisbon 5 13000 700"}, {"research:web:0"}},
        {"a deep question gets the larger budgets", "compare the latest phone prices",
         [](UtilityRepliesScript& s) { s.intent = utilityIntent("phone prices", S::news, K::lookup); }, std::nullopt,
         {"weather", "news 20000", "finance", "web phone prices 3 23000 1200", "direct phone prices 3500"}, {}},
    };
    for (const UtilityReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityRepliesScript script;
        c.script(script);
        const UtilityReplies replies(script.operations());
        // The capture has to start before the reply is made, or the failure message would be
        // missed.
        test::LogCapture log;
        const auto package = test::finishOnEventLoop(replies.replyIfNeeded(QString::fromUtf8(c.question)));
        // Compared before the early continue below, so cases that end without a reply have their
        // requests checked as well.
        EXPECT_EQ(script.asked, c.asked);
        // An assertion and not an expectation, because the lines below dereference both optionals
        // and rely on the two being set or unset together.
        ASSERT_EQ(package.has_value(), c.message.has_value());
        if (!package)
            continue;
        EXPECT_EQ(package->message, *c.message);
        QStringList refs;
        for (const AssistantSourceReference& ref : package->sourceRefs) {
            refs.append(ref.sourceRef);
            EXPECT_EQ(ref.sourceType, AssistantKnowledgeSourceType::research);
        }
        EXPECT_EQ(refs, c.refs);
        EXPECT_FALSE(package->usedLocalContext);
        EXPECT_EQ(package->actionSuggestions.size(), c.chips);
        // Picks out the row whose news search failed: news was asked but no citation came back.
        // The log gives the length of the question, 21 characters for "news about the launch",
        // along with the error type.
        if (c.asked.contains(QStringLiteral("news 10000")) && c.refs.isEmpty())
            EXPECT_TRUE(log.contains({QStringLiteral("RSS news answer failed"), QStringLiteral("inputChars=21"), QStringLiteral("ResearchServiceError")}));
    }
}

TEST(AssistantUtilityIntentReplies, AFailingDirectAnswerEndsWithNothingAndAMissingServiceSaysSo)
{
    UtilityRepliesScript script;
    script.intent = utilityIntent("bitcoin price", UtilityReplies::Source::web, UtilityReplies::Kind::answer);
    UtilityReplies::Operations ops = script.operations();
    // An empty function stands for a service that was not supplied. It is logged and passed over,
    // so "finance" is absent from the requests while web and direct still follow weather.
    ops.finance = {};
    const UtilityReplies replies(ops);
    test::LogCapture log;
    // When the last service fails too, the caller gets no reply instead of an error; the causes
    // are found only in the log.
    EXPECT_FALSE(test::finishOnEventLoop(replies.replyIfNeeded(QStringLiteral("bitcoin price"))).has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("no market data service in this build")));
    EXPECT_TRUE(log.contains({QStringLiteral("Utility web answer failed"), QStringLiteral("inputChars=13")}));
    EXPECT_TRUE(log.contains({QStringLiteral("Utility fallback answer failed"), QStringLiteral("errorType=ResearchServiceError")}));
    EXPECT_EQ(script.asked, (QStringList{"weather", "web bitcoin price 3 13000 700", "direct bitcoin price 3500"}));
}

TEST(AssistantUtilityIntentReplies, ResultsBecomeResearchCitations)
{
    // Three inputs cover the fallbacks: one with snippet and address, one with only an address,
    // one with neither.
    const QList<AssistantSourceReference> refs = UtilityReplies::sourceReferences(
        {utilityItem("A", "", "first", "https://a.example/x?q=1"), utilityItem("B", "", "", "https://b.example/"), utilityItem("C", "", "", "")});
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[0].sourceRef, QStringLiteral("research:web:https://a.example/x?q=1"));
    EXPECT_EQ(refs[0].snippet, QStringLiteral("first"));
    EXPECT_EQ(refs[0].timestamp, Date(1000));
    // Without a snippet the address is shown in its place; the third result has no address either,
    // so its snippet stays empty.
    EXPECT_EQ(refs[1].snippet, QStringLiteral("https://b.example/"));
    EXPECT_EQ(refs[2].snippet, QString());
    // The zero-based position takes the place of the missing address, which keeps citations
    // without a link distinct from each other.
    EXPECT_EQ(refs[2].sourceRef, QStringLiteral("research:web:2"));
    EXPECT_FALSE(refs[2].sourceDomain.has_value());
    EXPECT_FALSE(refs[2].confidence.has_value());
}

}  // namespace
}  // namespace ploxen
