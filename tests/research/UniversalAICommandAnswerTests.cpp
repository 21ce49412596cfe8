// The universal AI-command answer: which research call a spoken question reaches, with how many
// results, and the hand-off answer a request for the agent gets instead.

#include "research/UniversalAICommandAnswer.h"

#include "agent/AgentVoiceControlPlanner.h"
#include "assistant/AnswerRouter.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace universalAnswerTests {

// Entries are in call order and end with the timeout in milliseconds, so a web call for q with
// three results reads "web q 3 10000".
struct Calls {
    QStringList made;  // "direct q", "web q 3", "hybrid q 5"
};

// Returns operations that log each research call and answer without a network, while routing goes
// to the given router. Both arguments are held by reference and must outlive the operations and
// any task started from them.
UniversalAICommandAnswer::Operations recording(Calls& calls, const AnswerRouter& router)
{
    UniversalAICommandAnswer::Operations ops;
    ops.routeHeuristic = [&router](const QString& question) { return router.routeHeuristic(question); };
    const auto answered = [](QString question) { return Result<FactualAnswer, ResearchError>(FactualAnswer{question, QStringLiteral("answer"), {}}); };
    // The question is taken by value because a coroutine keeps its own copy of such a parameter; a
    // reference could dangle once the task is suspended.
    ops.answerDirectly = [&calls, answered](QString question, int timeoutMs) -> ResearchTask<FactualAnswer> {
        calls.made.append(QStringLiteral("direct %1 %2").arg(question).arg(timeoutMs));
        co_return answered(question);
    };
    ops.answerWebOnly = [&calls, answered](QString question, int limit, int timeoutMs) -> ResearchTask<FactualAnswer> {
        calls.made.append(QStringLiteral("web %1 %2 %3").arg(question).arg(limit).arg(timeoutMs));
        co_return answered(question);
    };
    // Unlike the other two, this one fails with a timeout, which gives the tests an error to
    // follow through to the caller.
    ops.answerHybrid = [&calls](QString question, int limit, int timeoutMs) -> ResearchTask<FactualAnswer> {
        calls.made.append(QStringLiteral("hybrid %1 %2 %3").arg(question).arg(limit).arg(timeoutMs));
        co_return Result<FactualAnswer, ResearchError>(failure(ResearchError::service(ResearchServiceError::timeout())));
    };
    return ops;
}

// Both workflow checks say no, so a hand-off to the agent can't come from them; the voice control
// planner is the real one.
AnswerRouter heuristicRouter()
{
    AnswerRouter::Operations ops;
    ops.shouldPreferAgentWorkflow = [](const QString&) { return false; };
    ops.voiceControlPlan = &AgentVoiceControlPlanner::plan;
    ops.matchesWorkflowHintHeuristic = [](const QString&) { return false; };
    ops.complete = [](AnswerRouter::CompletionRequest) -> QCoro::Task<AnswerRouter::CompletionResult> {
        // ADD_FAILURE marks the test as failed and carries on. The fatal gtest macros contain a
        // plain return, which a coroutine does not allow.
        ADD_FAILURE() << "the universal answer spends no model on routing";
        co_return AnswerRouter::CompletionResult(failure(QStringLiteral("unused")));
    };
    return AnswerRouter(std::move(ops));
}

TEST(UniversalAICommandAnswer, AQuestionReachesTheResearchCallItsStrategyNames)
{
    // The number in "latest 3 news" becomes the result limit 3; without a number the limit is 5. A
    // blank question and a request for the agent both make no call, but end differently: the first
    // in an error, the second in an answer.
    const struct {
        const char* raw;
        const char* query;
        std::optional<QString> call;  // none: the agent hand-off, and no call
    } cases[] = {
        {"what's the weather in Paris today?", "what's the weather in Paris today?",
         QStringLiteral("web what's the weather in Paris today? 5 10000")},
        {"latest 3 news about solar power", "latest 3 news about solar power", QStringLiteral("web latest 3 news about solar power 3 10000")},
        {"  ", "   ", std::nullopt},
        {"organize my desktop files", "organize my desktop files", std::nullopt},
    };
    const AnswerRouter router = heuristicRouter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        Calls calls;
        // The recorded operations are a temporary that lives to the end of this statement, and the
        // task is finished within it.
        const auto answer = test::finishOnEventLoop(
            UniversalAICommandAnswer::answer(recording(calls, router), QString::fromUtf8(c.raw), QString::fromUtf8(c.query)));
        if (c.call) {
            // Comparing the whole list also rules out a second call.
            EXPECT_EQ(calls.made, QStringList{*c.call});
            ASSERT_TRUE(answer.ok());
            EXPECT_EQ(answer.value().answer, QStringLiteral("answer"));
            continue;
        }
        EXPECT_TRUE(calls.made.isEmpty());
        if (QString::fromUtf8(c.raw).trimmed().isEmpty()) {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), ResearchError::service(ResearchServiceError::invalidQuery()));
            continue;
        }
        ASSERT_TRUE(answer.ok());
        // The hand-off counts as success: the caller gets an answer with warning style, not an
        // error.
        EXPECT_EQ(answer.value().style, FactualAnswer::Style::warning);
        EXPECT_TRUE(answer.value().answer.startsWith(QStringLiteral("This needs the local agent lane."))) << answer.value().answer.toStdString();
    }
}

// The query is blank, so the raw words are used, with their outer spaces removed as the logged
// call shows.
TEST(UniversalAICommandAnswer, ABlankQueryFallsBackToWhatWasSaidAndResearchErrorsPassThrough)
{
    Calls calls;
    const AnswerRouter router = heuristicRouter();
    UniversalAICommandAnswer::Operations ops = recording(calls, router);
    AnswerRouterResult hybrid;
    hybrid.strategy = AnswerStrategy::hybridVerified;
    // Replaces the router's decision, so that the hybrid call is reached whatever the wording of
    // the question would lead to.
    ops.routeHeuristic = [hybrid](const QString&) { return hybrid; };
    const auto answer = test::finishOnEventLoop(UniversalAICommandAnswer::answer(ops, QStringLiteral(" why is the sky blue "), QStringLiteral("  ")));
    EXPECT_EQ(calls.made, QStringList{QStringLiteral("hybrid why is the sky blue 5 10000")});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), ResearchError::service(ResearchServiceError::timeout()));
}

}  // namespace universalAnswerTests
