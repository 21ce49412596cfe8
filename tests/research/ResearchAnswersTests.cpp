/*
 * Tests how ResearchService answers questions by racing a direct model against a web search model,
 * both replaced by scripted replies that arrive after a delay in virtual time. The fixture records
 * each request and its cancellation token, so a test can check prompts, budgets and which call was
 * stopped. Answers feed a conversation context tied to the account scope, and later prompts in the
 * same test carry it. Tests start a call, advance the clock and look at the result, or at its
 * absence.
 */
#include "research/ResearchService.h"

#include "platform/Async.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/ResearchConversationContext.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using WebAnswer = std::pair<QString, QList<GroqChat::WebSearchResult>>;

// A model call as scripted: its reply after `delay` of virtual time.
template <typename T>
struct ScriptedCall {
    Result<T, ResearchError> reply;
    Duration delay = 0ms;
};

// A coroutine can outlive the call that started it, so the script and token are taken by value;
// changing the fixture's script later affects new calls only.
template <typename T>
ResearchTask<T> later(Scheduler* scheduler, ScriptedCall<T> call, CancellationToken cancel = {})
{
    if (call.delay > 0ms)
        co_await sleepFor(*scheduler, call.delay, cancel);
    // Checked after the sleep, so a call stopped while waiting ends as a cancellation and never
    // delivers its scripted reply.
    if (cancel.isCancelled())
        co_return Result<T, ResearchError>(failure(ResearchError::cancellation()));
    co_return call.reply;
}

struct Request {
    QString systemPrompt;
    QString question;
    int maxTokens = 0;
    int timeoutMs = 0;
};

// Two hits, one with its last field set and one without, so tests can tell a web answer by its two
// sources.
const WebAnswer kWeb{QStringLiteral("Web says 42."),
                     {{QStringLiteral("https://a.example/"), QStringLiteral("A"), QStringLiteral("s")},
                      {QStringLiteral("https://b.example/"), QStringLiteral("B"), std::nullopt}}};

class ResearchAnswersTest : public ::testing::Test {
protected:
    ResearchAnswersTest()
    {
        scope.transition(QUuid::createUuid());
        ResearchService::Operations ops;
        // Fails without delay. With the empty Brave key below, this pushes the context-link lookup
        // on to the compound search, which is why webRequests can hold that lookup's request
        // beside the answer's own.
        ops.managedWebSearch = [this](QString, int, int) {
            ++contextLookups;
            return later<QList<ManagedWebSearchResult>>(&time.scheduler(), {failure(ResearchError::other(QStringLiteral("signed out")))});
        };
        ops.braveApiKey = [] { return QString(); };
        ops.compoundWebSearch = [this](QString question, QString prompt, int maxTokens, int timeoutMs, CancellationToken cancel) {
            // This operation takes the question first and completeDirect takes the prompt first;
            // both are stored prompt first, so the lists read alike.
            webRequests.append({prompt, question, maxTokens, timeoutMs});
            // Kept so that a test can ask later which web call was cancelled.
            webTokens.append(cancel);
            return later<WebAnswer>(&time.scheduler(), web, cancel);
        };
        // Gets no cancellation token, so a direct call once started runs to its scripted end.
        ops.completeDirect = [this](QString prompt, QString question, int maxTokens, int timeoutMs) {
            directRequests.append({prompt, question, maxTokens, timeoutMs});
            return later<QString>(&time.scheduler(), direct);
        };
        ops.prefersWebGroundedFactualAnswer = [this](const QString&) { return namedEntity; };
        ResearchService::Configuration configuration;
        // No real provider stands behind these bases: .invalid is a reserved domain that never
        // resolves, and the file addresses name no host.
        configuration.braveSearchBase = QUrl(QStringLiteral("https://brave.invalid"));
        configuration.wikipediaBase = QUrl(QStringLiteral("file:///nowhere"));
        // No instant-answer host: the context lookup's last provider fails without a request.
        configuration.instantAnswerBase = QUrl(QStringLiteral("file:///nowhere"));
        configuration.webSearchHomePage = QUrl(QStringLiteral("https://duckduckgo.com/"));
        service = std::make_unique<ResearchService>(configuration, ops, time.clock(), context, scope);
    }

    template <typename T>
    std::optional<Result<T, ResearchError>> run(ResearchTask<T> task, Duration forAtMost = 10s)
    {
        // Starts the task and lets virtual time pass; an empty result means that it had not
        // finished within forAtMost. Tests that must act halfway through a call keep their own
        // collector.
        std::optional<Result<T, ResearchError>> out;
        auto collector = test::storeResult(std::move(task), &out);
        time.advance(forAtMost);
        return out;
    }

    // The order of these members matters: scope is built from domain and notifications, and
    // context from scope and the clock. The service comes last, so it is destroyed before the
    // things it was built with.
    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ResearchConversationContext context{scope, time.clock()};
    // By default the direct reply comes after one second and the web reply after two, so the
    // direct model finishes first. The spaces around "Paris." show whether the answer is trimmed.
    ScriptedCall<WebAnswer> web{kWeb, 2s};
    ScriptedCall<QString> direct{QStringLiteral("  Paris.  "), 1s};
    bool namedEntity = false;
    QList<Request> webRequests, directRequests;
    QList<CancellationToken> webTokens;
    int contextLookups = 0;
    std::unique_ptr<ResearchService> service;
};

TEST_F(ResearchAnswersTest, AConfidentDirectAnswerWinsAndTheWebAnswerIsCalledOff)
{
    // One second is just enough for the direct reply and too short for the web's two, so a result
    // here proves that the web answer was not awaited.
    const auto answered = run(service->answerSmart(QStringLiteral(" capital of France? "), 20000), 1s);
    ASSERT_TRUE(answered && answered->ok());
    // The answer names the model whose text it is, as its request named it.
    FactualAnswer paris{QStringLiteral("capital of France?"), QStringLiteral("Paris."), {}, FactualAnswer::Style::standard};
    paris.writtenBy = TextModelRun{QStringLiteral("llama-3.3-70b-versatile"), false};
    EXPECT_EQ(answered->value(), paris);
    // The second compound request is the context-link lookup's provider, which goes on.
    ASSERT_EQ(webTokens.size(), 2);
    // Only the losing answer request is stopped; the lookup for links has to outlast the answer it
    // belongs to.
    EXPECT_TRUE(webTokens[0].isCancelled());
    EXPECT_FALSE(webTokens[1].isCancelled());
    // The budget tells the two apart: the lookup asks for 800 tokens, the answer for 1024.
    EXPECT_EQ(webRequests[1].maxTokens, 800);
    // Both started at once, with their own budgets.
    ASSERT_EQ(directRequests.size(), 1);
    // The caller allowed 20000 ms, but each model has its own lower cap: 3200 ms for the direct
    // one and 6500 ms for the web.
    EXPECT_EQ(directRequests[0].timeoutMs, 3200);
    EXPECT_EQ(directRequests[0].maxTokens, 512);
    EXPECT_EQ(webRequests[0].timeoutMs, 6500);
    EXPECT_EQ(webRequests[0].maxTokens, 1024);
    EXPECT_TRUE(directRequests[0].systemPrompt.contains(
        QStringLiteral("respond with exactly: \"I need to search the web for this.\"\nOtherwise, provide a direct answer.\n")));
    // Question and answer are both remembered in trimmed form.
    EXPECT_EQ(context.get(), (std::pair{QStringLiteral("capital of France?"), QStringLiteral("Paris.")}));
    time.advance(10s);
    // Still one after ten more seconds: an answer starts a single lookup.
    EXPECT_EQ(contextLookups, 1);
}

TEST_F(ResearchAnswersTest, AnUnsureDirectAnswerWaitsForTheWebAnswerWithItsSources)
{
    direct.reply = QStringLiteral("I need to search the web for this.");
    // After one second the direct reply is in, but it asks for a search, so the call must still be
    // waiting.
    const auto early = run(service->answerSmart(QStringLiteral("score tonight"), 3000), 1s);
    EXPECT_FALSE(early.has_value());
    std::optional<Result<FactualAnswer, ResearchError>> out;
    auto collector = test::storeResult(service->answerSmart(QStringLiteral("score tonight"), 3000), &out);
    time.advance(2s);
    ASSERT_TRUE(out && out->ok());
    EXPECT_EQ(out->value().answer, QStringLiteral("Web says 42."));
    // The web answer's text is the compound model's, not the unsure direct model's.
    EXPECT_EQ(out->value().writtenBy, (TextModelRun{QStringLiteral("groq/compound-mini"), false}));
    ASSERT_EQ(out->value().sources.size(), 2);
    EXPECT_EQ(out->value().sources[1].venue, QStringLiteral("Web"));
    // The caller's 3000 ms lies below the web cap of 6500 ms and is passed on as it is.
    EXPECT_EQ(webRequests.last().timeoutMs, 3000);
    EXPECT_FALSE(webTokens.last().isCancelled());
}

// A web answer's sources are the pages it rests on: a search's results page the model cited
// (Bing's "kettle descale - Search", Google's, a hit whose address was unusable and so points at
// the engine's front page) is none, however the answer was asked for.
TEST_F(ResearchAnswersTest, AWebAnswerCountsNoSearchResultsPageAmongItsSources)
{
    web.reply = WebAnswer{QStringLiteral("Boil vinegar and water."),
                          {{QStringLiteral("https://www.bing.com/search?q=kettle+descale"), QStringLiteral("kettle descale - Search"), QStringLiteral("s")},
                           {QStringLiteral("https://care.example/descale"), QStringLiteral("Descaling a kettle"), QStringLiteral("s")},
                           {QStringLiteral("https://www.google.com/search?q=kettle"), QStringLiteral("kettle"), std::nullopt},
                           {QStringLiteral("javascript:void(0)"), QStringLiteral("Limescale"), std::nullopt}}};
    direct.reply = QStringLiteral("I need to search the web for this.");
    const auto smart = run(service->answerSmart(QStringLiteral("how do I descale a kettle"), 20000));
    const auto webOnly = run(service->answerWebOnly(QStringLiteral("how do I descale a kettle"), 5, 20000, 600));
    // Of four hits one remains on both paths. The limit of 5 given to the web-only call is above
    // the number of hits, so the filter must be what removed the others.
    for (const auto* answered : {&smart, &webOnly}) {
        ASSERT_TRUE(*answered && (*answered)->ok());
        QStringList titles;
        for (const PaperResult& source : (*answered)->value().sources)
            titles << source.title;
        EXPECT_EQ(titles, QStringList{QStringLiteral("Descaling a kettle")});
    }
}

TEST_F(ResearchAnswersTest, AFailedDirectModelStillGivesTheWebAnswer)
{
    // The direct model fails at 3.2 s and the web reply comes at 4 s, so the failure must not end
    // the call while the web answer is pending.
    direct = {failure(ResearchError::other(QStringLiteral("The request timed out."))), 3200ms};
    web.delay = 4s;
    const auto answered = run(service->answerSmart(QStringLiteral("q"), 20000));
    ASSERT_TRUE(answered && answered->ok()) << qPrintable(answered ? answered->error().description() : QString());
    EXPECT_EQ(answered->value().answer, QStringLiteral("Web says 42."));

    // When the web answer fails too, the direct model's error is the call's.
    web.reply = failure(ResearchError::other(QStringLiteral("web down")));
    // The web delay is still 4 s, so the direct error comes first and is the one reported, not the
    // later "web down".
    const auto both = run(service->answerSmart(QStringLiteral("q"), 20000));
    ASSERT_TRUE(both && !both->ok());
    EXPECT_EQ(both->error().description(), QStringLiteral("The request timed out."));
}

TEST_F(ResearchAnswersTest, ANamedEntityQuestionSkipsTheDirectModel)
{
    namedEntity = true;
    const auto answered = run(service->answerSmart(QStringLiteral("how old is Ada Lovelace"), 20000));
    ASSERT_TRUE(answered && answered->ok());
    // No direct request at all is made, not one that is started and then ignored; the two sources
    // below confirm where the answer came from.
    EXPECT_TRUE(directRequests.isEmpty());
    EXPECT_EQ(answered->value().sources.size(), 2);
    EXPECT_TRUE(webRequests[0].systemPrompt.contains(QStringLiteral("resolve the most likely canonical spelling")));
}

TEST_F(ResearchAnswersTest, AnAccountChangeWhileAnsweringRecordsNothing)
{
    direct.reply = QStringLiteral("i'm not sure");
    std::optional<Result<FactualAnswer, ResearchError>> out;
    auto collector = test::storeResult(service->answerSmart(QStringLiteral("q"), 20000), &out);
    // The unsure reply at 1 s leaves the call waiting for the web reply at 2 s. The account
    // changes at 1.5 s, between the two, so the call ends as a cancellation and the new account's
    // context stays empty.
    time.advance(1500ms);
    scope.transition(QUuid::createUuid());
    time.advance(2s);
    ASSERT_TRUE(out && !out->ok());
    EXPECT_TRUE(out->error().isCancellation());
    EXPECT_FALSE(context.hasContext());
}

TEST_F(ResearchAnswersTest, ABlankQuestionFailsBeforeAnythingIsLoggedOrSent)
{
    test::LogCapture log;
    // Wrapped in functions so that each call starts inside the loop and is finished before the
    // next one begins.
    const QList<std::function<ResearchTask<FactualAnswer>()>> calls = {
        [this] { return service->answerSmart(QStringLiteral("  \n"), 5000); },
        [this] { return service->answerDirectly(QStringLiteral(" "), 5000); },
        [this] { return service->answerWebOnly(QStringLiteral(" "), 1, 5000); },
    };
    for (const auto& call : calls) {
        const auto answered = run(call());
        ASSERT_TRUE(answered && !answered->ok());
        EXPECT_EQ(answered->error(), ResearchError::service(ResearchServiceError::invalidQuery()));
    }
    EXPECT_TRUE(log.texts().isEmpty());
    EXPECT_TRUE(webRequests.isEmpty() && directRequests.isEmpty());
}

TEST_F(ResearchAnswersTest, AnEmptyDirectAnswerIsConfidentAndLeavesTheContextAlone)
{
    direct.reply = QStringLiteral("  \n ");
    const auto answered = run(service->answerSmart(QStringLiteral("q"), 20000));
    ASSERT_TRUE(answered && answered->ok());
    // A blank reply holds no phrase of doubt, so it wins the race as a valid empty answer instead
    // of waiting for the web, and it is not worth remembering as conversation.
    EXPECT_EQ(answered->value().answer, QString());
    EXPECT_FALSE(context.hasContext());
}

TEST(ResearchAnswerEscalationTest, UncertainAnswersEscalateAndOthersDoNot)
{
    // A phrase counts anywhere in the text, in several languages, and whatever its case, including
    // "Û". Runs of white space count as one space, so "I   don't\n know" matches, while the form
    // with a typographic apostrophe does not.
    const QList<std::pair<const char*, bool>> cases = {
        {"I need to search the web for this.", true},
        {"Das ist schwierig. Ich weiß es nicht genau.", true},
        {"I   don't\n know", true},
        {"I don\u2019t know", false},
        {"Paris is the capital.", false},
        {"", false},
        {"JE NE SUIS PAS SÛR", true},
    };
    // The texts are UTF-8 bytes with non-ASCII letters, so they must be decoded as such for the
    // German and French rows to match.
    for (const auto& [text, escalates] : cases)
        EXPECT_EQ(ResearchService::shouldEscalateAnswerToWebSearch(QString::fromUtf8(text)), escalates) << text;
}

TEST_F(ResearchAnswersTest, TheCompoundAnswerPromptSeparatesItsPartsByTheConversationItCarries)
{
    const QString opening = QStringLiteral("You are a helpful AI assistant with access to live internet data. Answer the "
                                           "question concisely and accurately. If you're not certain, say so.");
    web.reply = WebAnswer{QStringLiteral("No sources."), {}};
    auto answered = run(service->answerDirectly(QStringLiteral("first"), 7000));
    ASSERT_TRUE(answered && answered->ok());
    EXPECT_TRUE(answered->value().sources.isEmpty());
    // With no conversation yet the parts are joined by single spaces, and the prompt even ends in
    // one. Once there is a conversation to carry, the same parts are split by newlines, as checked
    // below.
    EXPECT_TRUE(webRequests[0].systemPrompt.startsWith(opening + QStringLiteral(" Current date: ")));
    EXPECT_TRUE(webRequests[0].systemPrompt.endsWith(QStringLiteral("unknown. ")));
    // Above the 6500 ms cap that answerSmart puts on the web call; answerDirectly passes the
    // caller's time on whole.
    EXPECT_EQ(webRequests[0].timeoutMs, 7000);

    answered = run(service->answerDirectly(QStringLiteral("second"), 7000));
    ASSERT_TRUE(answered && answered->ok());
    EXPECT_TRUE(webRequests[1].systemPrompt.startsWith(opening + QStringLiteral("\nCurrent date: ")));
    // The first call's question and answer were recorded when it succeeded, so they appear here as
    // Q1 and A1. The context must not be cleared between the two calls.
    EXPECT_TRUE(webRequests[1].systemPrompt.endsWith(
        QStringLiteral("\n\nRecent conversation context:\nQ1: first\nA1: No sources.\n\nUse this context to understand follow-up questions.")));
}

TEST_F(ResearchAnswersTest, WebOnlyAnswersHoldTheTokenWishAndReportTwoPhases)
{
    // The wish is held between 256 and 1800: 100 is raised, 5000 is cut and 700 passes unchanged.
    // Without a wish 1024 is asked for.
    const QList<std::pair<std::optional<int>, int>> wishes = {{100, 256}, {5000, 1800}, {std::nullopt, 1024}, {700, 700}};
    for (const auto& [wish, asked] : wishes) {
        QList<ResearchProgressPhase> phases;
        const auto answered = run(service->answerWebOnly(QStringLiteral("q"), 1, 5000, wish,
                                                         [&phases](ResearchProgressPhase p) { phases.append(p); }));
        ASSERT_TRUE(answered && answered->ok());
        EXPECT_EQ(webRequests.last().maxTokens, asked);
        EXPECT_EQ(answered->value().sources.size(), 2);  // the limit does not cut them
        EXPECT_EQ(phases, (QList<ResearchProgressPhase>{ResearchProgressPhase::researching, ResearchProgressPhase::ranking}));
    }
    web.reply = failure(ResearchError::other(QStringLiteral("down")));
    QList<ResearchProgressPhase> phases;
    const auto failed = run(service->answerWebOnly(QStringLiteral("q"), 1, 5000, std::nullopt,
                                                   [&phases](ResearchProgressPhase p) { phases.append(p); }));
    ASSERT_TRUE(failed && !failed->ok());
    // Ranking is reported only once a web reply has come, so a failed search stops at the first
    // phase.
    EXPECT_EQ(phases, QList<ResearchProgressPhase>{ResearchProgressPhase::researching});
}

TEST_F(ResearchAnswersTest, TheBestEffortAnswerIsTrimmedAndABlankOneIsNoResults)
{
    auto answered = run(service->answerBestEffortDirect(QStringLiteral("q")));
    ASSERT_TRUE(answered && answered->ok());
    // This call gives plain text, not an answer object, and the scripted "  Paris.  " comes back
    // without its spaces.
    EXPECT_EQ(answered->value(), QStringLiteral("Paris."));
    EXPECT_EQ(directRequests.last().timeoutMs, 3200);
    // A newline stands before the date even though the context is empty, where the compound prompt
    // would use a space.
    EXPECT_TRUE(directRequests.last().systemPrompt.startsWith(
        QStringLiteral("You are a helpful AI assistant. Answer using general knowledge only.\nCurrent date: ")));
    // Removes whatever the first call left behind, so that the last check shows the blank reply
    // itself recorded nothing.
    context.clear();
    direct.reply = QStringLiteral(" \n");
    answered = run(service->answerBestEffortDirect(QStringLiteral("q")));
    ASSERT_TRUE(answered && !answered->ok());
    // A blank reply is an error here, while answerSmart accepts one as an empty answer.
    EXPECT_EQ(answered->error(), ResearchError::service(ResearchServiceError::noResults()));
    EXPECT_FALSE(context.hasContext());
}

}  // namespace
}  // namespace ploxen
