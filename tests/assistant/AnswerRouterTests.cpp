#include "assistant/AnswerRouter.h"

#include "platform/Async.h"
#include "platform/MainThread.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace ploxen {

void PrintTo(const AnswerRouterResult& r, std::ostream* os)
{
    *os << toString(r.strategy).toStdString() << ' ' << r.confidence << " search="
        << (r.searchQuery ? '"' + r.searchQuery->toStdString() + '"' : std::string("none")) << " reasoning=\""
        << r.reasoning.toStdString() << '"';
}

namespace {

using Strategy = AnswerStrategy;
using Router = AnswerRouter;

AnswerRouterResult result(Strategy strategy, double confidence, std::optional<QString> search, const QString& reasoning)
{
    return AnswerRouterResult{strategy, confidence, std::move(search), reasoning};
}

// Scripted neighbours: the model replies with `reply` (or fails with `error`) after `replyDelay`
// of virtual time, and every call is noted.
struct FakeNeighbours {
    test::VirtualTime* time = nullptr;
    bool prefersAgent = false;
    std::optional<QString> error;
    QString reply = QStringLiteral(R"({"strategy":"directOnly","confidence":0.7,"reasoning":"ok"})");
    Duration replyDelay = 0ms;
    bool throws = false;
    std::function<std::optional<AgentVoiceControlPlan>(const QString&)> plan = [](const QString&) {
        return std::optional<AgentVoiceControlPlan>();
    };
    QStringList workflowHints;  // substrings that count as a workflow hint

    QStringList preferenceAsked;
    QStringList planAsked;
    QStringList hintAsked;
    QList<Router::CompletionRequest> requests;

    Router::Operations operations()
    {
        Router::Operations ops;
        ops.shouldPreferAgentWorkflow = [this](const QString& input) {
            preferenceAsked << input;
            return prefersAgent;
        };
        ops.voiceControlPlan = [this](const QString& text) {
            planAsked << text;
            return plan(text);
        };
        ops.matchesWorkflowHintHeuristic = [this](const QString& text) {
            hintAsked << text;
            return std::any_of(workflowHints.begin(), workflowHints.end(), [&](const QString& h) { return text.contains(h); });
        };
        ops.complete = [this](Router::CompletionRequest request) -> QCoro::Task<Router::CompletionResult> {
            requests << request;
            const Duration delay = replyDelay;
            const bool fail = throws;
            const auto outcome = error ? Router::CompletionResult(failure(*error)) : Router::CompletionResult(reply);
            return [](Scheduler* scheduler, Duration wait, bool raise,
                      Router::CompletionResult value) -> QCoro::Task<Router::CompletionResult> {
                if (wait > 0ms)
                    co_await sleepFor(*scheduler, wait);
                if (raise)
                    throw std::runtime_error("socket closed");
                co_return value;
            }(&time->scheduler(), delay, fail, outcome);
        };
        return ops;
    }
};

class AnswerRouterTest : public ::testing::Test {
protected:
    AnswerRouterTest() { fake.time = &time; }

    AnswerRouterResult route(const QString& query, int timeoutMs = Router::kDefaultTimeoutMs)
    {
        Router router(fake.operations());
        std::optional<AnswerRouterResult> out;
        auto collector = test::storeResult(router.route(query, timeoutMs), &out);
        time.advance(fake.replyDelay);
        EXPECT_TRUE(out.has_value()) << "the route did not finish";
        return out.value_or(AnswerRouterResult{});
    }

    test::VirtualTime time;
    FakeNeighbours fake;
    test::LogCapture log;
};

// --- model-based routing ---

TEST_F(AnswerRouterTest, SendsOneJsonModeClassificationCallWithTheQueryUnchanged)
{
    route(QStringLiteral("  Who wrote Faust?  "), 1234);
    ASSERT_EQ(fake.requests.size(), 1);
    const Router::CompletionRequest& request = fake.requests.first();
    EXPECT_EQ(request.model, QStringLiteral("groq/compound-mini"));
    EXPECT_EQ(request.temperature, 0.0);
    EXPECT_EQ(request.maxTokens, 256);
    EXPECT_TRUE(request.jsonMode);
    EXPECT_FALSE(request.apiKey.has_value());
    EXPECT_EQ(request.timeoutMs, 1234);
    ASSERT_EQ(request.messages.size(), 2);
    EXPECT_EQ(request.messages[0].role, QStringLiteral("system"));
    EXPECT_EQ(request.messages[0].content, Router::kSystemPrompt);
    EXPECT_EQ(request.messages[1], (Router::ChatMessage{QStringLiteral("user"), QStringLiteral("Query:   Who wrote Faust?  ")}));
    EXPECT_EQ(fake.preferenceAsked, QStringList{QStringLiteral("  Who wrote Faust?  ")});

    route(QStringLiteral("x"));
    EXPECT_EQ(fake.requests.last().timeoutMs, 5000);
}

TEST(AnswerRouterPrompt, IsTheFixedTwentyFiveLineInstructionWithoutTrailingLineFeed)
{
    const QString& prompt = Router::kSystemPrompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("You are a query router. Classify the user's query into one of these strategies:\n\n1. **directOnly**")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("  \"reasoning\": \"brief explanation\"\n}")));
    EXPECT_EQ(prompt.count(QLatin1Char('\n')), 24);
    EXPECT_TRUE(prompt.contains(QStringLiteral("- Time words (\"today\", \"latest\", \"current\", \"2025\", \"now\") → webOnly\n")));
    for (const QString& raw : {QStringLiteral("directOnly"), QStringLiteral("hybridVerified"), QStringLiteral("webOnly"),
                               QStringLiteral("browserFallback"), QStringLiteral("agentWorkflow")})
        EXPECT_TRUE(prompt.contains(QStringLiteral("**%1**").arg(raw))) << raw.toStdString();
}

TEST_F(AnswerRouterTest, AgentFastPathAnswersWithoutCallingTheModel)
{
    fake.prefersAgent = true;
    const AnswerRouterResult r = route(QStringLiteral("find the invoice in my downloads"));
    EXPECT_EQ(r, result(Strategy::agentWorkflow, 0.9, std::nullopt, QStringLiteral("AssistantActionRouter intent match (fast-path)")));
    EXPECT_TRUE(fake.requests.isEmpty());
    EXPECT_EQ(log.count({QStringLiteral("🧭 [AnswerRouter] Fast-path → agentWorkflow queryChars=32")}), 1);
}

struct ReplyCase {
    const char* name;
    const char* reply;
    std::optional<AnswerRouterResult> parsed;  // none: a parse failure
};

class AnswerRouterReplyTest : public AnswerRouterTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(AnswerRouterReplyTest, ReadsTheReplyOrFallsBackToTheSafeDefault)
{
    const QString query = QStringLiteral("Capital of Peru?");
    fake.reply = QString::fromUtf8(GetParam().reply);
    const AnswerRouterResult r = route(query);
    if (GetParam().parsed) {
        EXPECT_EQ(r, *GetParam().parsed);
        EXPECT_EQ(log.count({QStringLiteral("🧭 [AnswerRouter] Reasoning: ") + r.reasoning}), 1);
    } else {
        EXPECT_EQ(r, result(Strategy::hybridVerified, 0.5, query, QStringLiteral("Router parse failed, using safe default")));
        EXPECT_EQ(log.count({QStringLiteral("⚠️ [AnswerRouter] Failed to parse router response: ") + fake.reply}), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AnswerRouterReplyTest,
    ::testing::Values(
        ReplyCase{"NullSearchQuery", R"({"strategy":"webOnly","confidence":0.92,"searchQuery":null,"reasoning":"live"})",
                  result(Strategy::webOnly, 0.92, std::nullopt, QStringLiteral("live"))},
        ReplyCase{"IntegerConfidenceAndSearchQuery",
                  R"( {"reasoning":"docs","searchQuery":"peru capital","confidence":1,"strategy":"browserFallback"} )",
                  result(Strategy::browserFallback, 1.0, QStringLiteral("peru capital"), QStringLiteral("docs"))},
        ReplyCase{"SearchQueryOfAnotherTypeIsNone",
                  R"({"strategy":"agentWorkflow","confidence":0.3,"searchQuery":7,"reasoning":""})",
                  result(Strategy::agentWorkflow, 0.3, std::nullopt, QString())},
        ReplyCase{"ConfidenceKeptUnclamped", R"({"strategy":"directOnly","confidence":1.5,"reasoning":"sure"})",
                  result(Strategy::directOnly, 1.5, std::nullopt, QStringLiteral("sure"))},
        ReplyCase{"CodeFence", "```json\n{\"strategy\":\"webOnly\",\"confidence\":0.9,\"reasoning\":\"x\"}\n```", std::nullopt},
        ReplyCase{"UnknownStrategy", R"({"strategy":"webonly","confidence":0.9,"reasoning":"x"})", std::nullopt},
        ReplyCase{"MissingReasoning", R"({"strategy":"webOnly","confidence":0.9})", std::nullopt},
        ReplyCase{"ConfidenceAsText", R"({"strategy":"webOnly","confidence":"0.9","reasoning":"x"})", std::nullopt},
        ReplyCase{"ReasoningNull", R"({"strategy":"webOnly","confidence":0.9,"reasoning":null})", std::nullopt},
        ReplyCase{"Array", R"([{"strategy":"webOnly","confidence":0.9,"reasoning":"x"}])", std::nullopt},
        ReplyCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerRouterTest, LogsTheRouteWithConfidenceAsWholePercentTruncated)
{
    struct Case {
        const char* confidence;
        const char* logged;
    };
    for (const Case& c : {Case{"0.92", "92"}, Case{"0.999", "99"}, Case{"1", "100"}, Case{"-0.019", "-1"},
                          Case{"1e300", "2147483647"}, Case{"-1e300", "-2147483648"}}) {
        log.clear();
        fake.reply = QStringLiteral(R"({"strategy":"webOnly","confidence":%1,"reasoning":"r"})").arg(QString::fromUtf8(c.confidence));
        const AnswerRouterResult r = route(QStringLiteral("weather in Köln"));
        EXPECT_EQ(r.strategy, Strategy::webOnly) << c.confidence;
        EXPECT_EQ(log.count({QStringLiteral("🧭 [AnswerRouter] route=webOnly confidence=%1 queryChars=15").arg(QString::fromUtf8(c.logged))}), 1)
            << c.confidence << "\n" << log.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(AnswerRouterTest, AFailedCallGivesTheSafeDefaultNamingTheError)
{
    fake.error = QStringLiteral("The request timed out.");
    fake.replyDelay = 300ms;
    EXPECT_EQ(route(QStringLiteral("latest news")),
              result(Strategy::hybridVerified, 0.5, QStringLiteral("latest news"),
                     QStringLiteral("Router error, using safe default: The request timed out.")));
    EXPECT_EQ(log.count({QStringLiteral("⚠️ [AnswerRouter] Router failed: The request timed out.")}), 1);

    fake.error.reset();
    fake.throws = true;
    EXPECT_EQ(route(QStringLiteral("q")).reasoning, QStringLiteral("Router error, using safe default: socket closed"));
}

TEST_F(AnswerRouterTest, AnAnswerArrivingAfterTheRouterIsGoneIsStillDelivered)
{
    fake.replyDelay = 2s;
    auto router = std::make_unique<Router>(fake.operations());
    std::optional<AnswerRouterResult> out;
    auto collector = test::storeResult(router->route(QStringLiteral("q")), &out);
    router.reset();
    time.advance(2s);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->reasoning, QStringLiteral("ok"));
}

TEST_F(AnswerRouterTest, FastPathTestRunsOnTheMainThreadWhenRoutedFromAWorker)
{
    std::atomic<bool> askedOnMainThread = false;
    Router::Operations ops = fake.operations();
    ops.shouldPreferAgentWorkflow = [&](const QString&) {
        askedOnMainThread = isMainThread();
        return true;
    };
    const Router router(ops);
    std::optional<AnswerRouterResult> out;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        auto task = test::storeResult(router.route(QStringLiteral("q")), &out);
        done = true;
    });
    const bool finished = test::waitUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(askedOnMainThread);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->strategy, Strategy::agentWorkflow);
}

TEST_F(AnswerRouterTest, LiveOperationsPlanAgentWorkAndAnswerAsUnavailableWithoutCrashing)
{
    Router router;
    const AnswerRouterResult r = test::finishOn(time, router.route(QStringLiteral("who is Ada Lovelace")));
    EXPECT_EQ(r.strategy, Strategy::hybridVerified);
    EXPECT_EQ(r.searchQuery, QStringLiteral("who is Ada Lovelace"));
    EXPECT_TRUE(r.reasoning.startsWith(QStringLiteral("Router error, using safe default: "))) << r.reasoning.toStdString();
    // The rule planner reads file work as agent work.
    EXPECT_EQ(router.routeHeuristic(QStringLiteral("organize my desktop files")).strategy, Strategy::agentWorkflow);
    EXPECT_EQ(router.routeHeuristic(QStringLiteral("move it")).strategy, Strategy::agentWorkflow);
    EXPECT_EQ(router.routeHeuristic(QStringLiteral("please help me")).strategy, Strategy::directOnly);
    EXPECT_EQ(&Router::shared(), &Router::shared());
}

// --- keyword heuristic ---

struct HeuristicCase {
    const char* query;
    AnswerRouterResult expected;
};

class AnswerRouterHeuristicTest : public AnswerRouterTest, public ::testing::WithParamInterface<HeuristicCase> {};

TEST_P(AnswerRouterHeuristicTest, FirstMatchingRuleDecides)
{
    fake.workflowHints = {QStringLiteral("check my")};
    fake.plan = [](const QString& text) -> std::optional<AgentVoiceControlPlan> {
        if (text.startsWith(QStringLiteral("move ")))
            return AgentVoiceControlPlan{QStringLiteral("manageFiles"), false};
        if (text.startsWith(QStringLiteral("open ")))
            return AgentVoiceControlPlan{QStringLiteral("openApp"), false};
        return std::nullopt;
    };
    const Router router(fake.operations());
    EXPECT_EQ(router.routeHeuristic(QString::fromUtf8(GetParam().query)), GetParam().expected);
}

const QString kAgent = QStringLiteral("Agent keyword match (heuristic)");
const QString kLive = QStringLiteral("Time-sensitive or current data query (heuristic)");
const QString kResearch = QStringLiteral("Complex research query (heuristic)");
const QString kFactual = QStringLiteral("Factual question (heuristic)");
const QString kGeneral = QStringLiteral("General knowledge query (heuristic)");

INSTANTIATE_TEST_SUITE_P(
    Rules, AnswerRouterHeuristicTest,
    ::testing::Values(
        HeuristicCase{"Move the PDFs into Archive", result(Strategy::agentWorkflow, 0.85, std::nullopt, kAgent)},
        HeuristicCase{"Please check my calendar for today", result(Strategy::agentWorkflow, 0.85, std::nullopt, kAgent)},
        // a plan whose intent is no agent work falls through to the other rules
        HeuristicCase{"open the latest news app", result(Strategy::webOnly, 0.8, QStringLiteral("open the latest news app"), kLive)},
        // "now" counts only as a word of its own
        HeuristicCase{"do you know the capital of peru", result(Strategy::directOnly, 0.6, std::nullopt, kGeneral)},
        HeuristicCase{"is it snowing in Oslo", result(Strategy::directOnly, 0.6, std::nullopt, kGeneral)},
        HeuristicCase{"who is leading now", result(Strategy::webOnly, 0.8, QStringLiteral("who is leading now"), kLive)},
        HeuristicCase{"now playing charts", result(Strategy::webOnly, 0.8, QStringLiteral("now playing charts"), kLive)},
        HeuristicCase{"Was ist das Wetter heute?", result(Strategy::webOnly, 0.8, QStringLiteral("wetter heute?"), kLive)},
        HeuristicCase{"summarize the quarterly report", result(Strategy::browserFallback, 0.8, QStringLiteral("summarize the quarterly report"), kResearch)},
        HeuristicCase{"Please search for Rust papers", result(Strategy::browserFallback, 0.8, QStringLiteral("rust papers"), kResearch)},
        // the research verb is cleaned away once, so only a second one is left to start the text
        HeuristicCase{"search find the best editor", result(Strategy::browserFallback, 0.8, QStringLiteral("find the best editor"), kResearch)},
        HeuristicCase{"Fais une recherche sur le climat", result(Strategy::browserFallback, 0.8, QStringLiteral("fais une recherche sur le climat"), kResearch)},
        HeuristicCase{"who is the ceo of acme", result(Strategy::hybridVerified, 0.7, QStringLiteral("who is the ceo of acme"), kFactual)},
        HeuristicCase{"Wer ist Bundeskanzler", result(Strategy::hybridVerified, 0.7, QStringLiteral("wer ist bundeskanzler"), kFactual)},
        HeuristicCase{"tell me where is Timbuktu", result(Strategy::hybridVerified, 0.7, QStringLiteral("where is timbuktu"), kFactual)},
        HeuristicCase{"explain recursion", result(Strategy::directOnly, 0.6, std::nullopt, kGeneral)},
        HeuristicCase{"whoever said that", result(Strategy::directOnly, 0.6, std::nullopt, kGeneral)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(AnswerRouterTest, AgentTestAsksPlannerAndHintsWithFoldedTrimmedText)
{
    const Router router(fake.operations());
    EXPECT_FALSE(router.looksLikeAgentQuery(QStringLiteral("  Öffne DIE Datei Résumé \n")));
    EXPECT_EQ(fake.planAsked, QStringList{QStringLiteral("offne die datei resume")});
    EXPECT_EQ(fake.hintAsked, QStringList{QStringLiteral("offne die datei resume")});

    for (const char* intent : {"editFile", "runCommand", "organizeDesktop", "manageFiles"}) {
        fake.plan = [intent](const QString&) { return std::optional(AgentVoiceControlPlan{QString::fromUtf8(intent), false}); };
        EXPECT_TRUE(Router(fake.operations()).looksLikeAgentQuery(QStringLiteral("x"))) << intent;
    }
    fake.plan = [](const QString&) { return std::optional(AgentVoiceControlPlan{QStringLiteral("openFile"), true}); };
    EXPECT_FALSE(Router(fake.operations()).looksLikeAgentQuery(QStringLiteral("x")));
}

// --- query cleaning ---

TEST(AnswerRouterCleaning, RemovesPolitenessResearchVerbAndWhatIsOnceEachThenEdges)
{
    struct Case {
        const char* raw;
        const char* cleaned;
    };
    for (const Case& c : {
             Case{"Please research about quantum computing.", "quantum computing"},
             Case{"  hey tuskel   what is the   meaning\tof life?  ", "meaning of life?"},
             Case{"bitte suche nach Rezepten über Pizza", "Rezepten über Pizza"},
             Case{"research research topic", "research topic"},
             Case{"find\n\tfor   cats", "cats"},
             Case{"Tuskel please find cats", "please find cats"},
             Case{"--- look up weather in Berlin ...", "look up weather in Berlin"},
             Case{"Was sind die besten Bücher", "besten Bücher"},
             Case{"what's new", "what's new"},
             Case{"findings on mars", "findings on mars"},
             Case{" ;-. ", ""},
         })
        EXPECT_EQ(Router::cleanedUniversalCommandQuery(QString::fromUtf8(c.raw)), QString::fromUtf8(c.cleaned)) << c.raw;
}

// --- result count ---

TEST(AnswerRouterResultLimit, ReadsRankedOrCountedNumbersClampedToTen)
{
    struct Case {
        const char* text;
        int expected;
    };
    for (const Case& c : {
             Case{"top three news about tennis", 3},
             Case{"show 25 results", 10},
             Case{"top 0 items", 1},
             Case{"best news", 7},
             Case{"top fünf results", 5},
             Case{"Top   Four papers", 4},
             Case{"zwei nachrichten aus Berlin", 2},
             Case{"latest 4 and 9 results", 4},
             Case{"stop 3 things", 7},
             Case{"top 99999999999999999999 results", 10},
             Case{"top tenth results", 7},
         })
        EXPECT_EQ(Router::resultLimit(QString::fromUtf8(c.text), 7), c.expected) << c.text;
}

// --- Fn+Control fallback ---

TEST(AnswerRouterFnControlFallback, KeepsNonAgentStrategiesAndTurnsAgentQuestionsIntoAnswers)
{
    for (Strategy s : {Strategy::directOnly, Strategy::hybridVerified, Strategy::webOnly, Strategy::browserFallback}) {
        const AnswerRouterResult r = result(s, 0.4, std::nullopt, QString());
        EXPECT_EQ(Router::fnControlFallbackStrategy(r), s);
        EXPECT_EQ(Router::fnControlFallbackStrategy(r, QStringLiteral("open my downloads folder")), s);
    }
    const AnswerRouterResult agent = result(Strategy::agentWorkflow, 0.9, std::nullopt, QString());
    EXPECT_EQ(Router::fnControlFallbackStrategy(agent), std::nullopt);

    struct Case {
        const char* raw;
        std::optional<Strategy> expected;
    };
    for (const Case& c : {
             Case{"what's on my calendar today?", Strategy::webOnly},
             Case{"open my downloads folder", std::nullopt},
             Case{"Wie wird das Wetter in Köln", Strategy::webOnly},
             Case{"who won the cup in 1954", Strategy::hybridVerified},
             Case{"is Mozart born in Salzburg", Strategy::hybridVerified},
             Case{"Wann war die Wende", Strategy::hybridVerified},
             Case{"how does a heat pump work", Strategy::directOnly},
             Case{"do you know who wrote Faust", Strategy::directOnly},
             Case{"what is happening right now?", Strategy::webOnly},
             Case{"please find my tax folder?", Strategy::directOnly},
             Case{"", std::nullopt},
         })
        EXPECT_EQ(Router::fnControlFallbackStrategy(agent, QString::fromUtf8(c.raw)), c.expected) << c.raw;
}

// --- question test ---

TEST(AnswerRouterQuestion, NeedsAQuestionMarkOrAQuestionWordFollowedByASpace)
{
    struct Case {
        const char* text;
        bool question;
    };
    for (const Case& c : {
             Case{"", false}, Case{" \n ", false}, Case{"open the door", false}, Case{"open the door?", true},
             Case{"  What time is it", true}, Case{"whatever works", false}, Case{"Warum nicht", true},
             Case{"Koennte es regnen", true}, Case{"Welches Buch", true}, Case{"how", false}, Case{"ÍS it done", true},
         })
        EXPECT_EQ(Router::looksLikeQuestion(QString::fromUtf8(c.text)), c.question) << c.text;
}

// --- web-grounding preference ---

TEST(AnswerRouterWebGrounding, WantsAFactualCueAboutANamedSubject)
{
    struct Case {
        const char* question;
        bool prefers;
    };
    for (const Case& c : {
             Case{"How old is Angela Merkel?", true},
             Case{"who is jean-luc picard", true},
             Case{"who is my doctor?", false},
             Case{"Who is Madonna?", false},
             Case{"who is jean-luc", false},
             Case{"Who is the Queen Of England", false},
             Case{"Wer ist Olaf Scholz", true},
             Case{"tell me who is Angela Merkel", true},
             Case{"When was Ève Curie born?", true},
             Case{"Wer ist Mein Nachbar Tom", false},
             Case{"what is the age of Barack Obama", false},
             Case{"Explain Angela Merkel?", false},
             Case{"who is ?", false},
         })
        EXPECT_EQ(Router::prefersWebGroundedFactualAnswer(QString::fromUtf8(c.question)), c.prefers) << c.question;
}

}  // namespace
}  // namespace ploxen
