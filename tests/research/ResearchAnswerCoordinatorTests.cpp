/*
 * Checks how a question passes from one source of answers to the next until one replies: the
 * clock, arithmetic, quotes and weather first, then routed, web, public-web and best-effort model
 * answers. The coordinator tests fill in a script of results, run the coordinator on virtual time,
 * and compare the answer with the recorded calls, progress and log lines. The script is captured
 * by pointer, so it has to be set before the run and reset between table rows. A second fixture
 * feeds spoken wordings through the real intent detector and utility services, with a loopback
 * server and a pinned date. The remaining tests cover hint synthesis, route names and the history
 * retry handler.
 */
#include "research/ResearchAnswerCoordinator.h"

#include "WeatherServiceFixture.h"
#include "platform/Async.h"
#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchMapPreviewPolicy.h"
#include "research/ResearchRetryHandler.h"
#include "research/TimeAnswerService.h"
#include "research/UtilityIntentRouter.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

using Outcome = ResearchAnswerRecoveryOutcome;
using Route = ResearchAnswerRecoveryRoute;
using ResearchAnswerCoordinatorProgress = ResearchAnswerProgress;
using ResearchAnswerCoordinatorPhase = ResearchProgressPhase;

template <typename T>
using AnswerCoordinatorResult = Result<T, ResearchError>;

// An error that is no service error. Its text is distinct for each operation, so a log line such
// as "web down" tells which one failed.
ResearchError down(const char* what)
{
    return ResearchError::other(QString::fromUtf8(what));
}

// A task that finishes without waiting. The result is taken by value, so the coroutine frame holds
// its own copy.
template <typename T>
ResearchTask<T> researchAnswerCoordinatorReady(AnswerCoordinatorResult<T> result)
{
    co_return result;
}

// Completes after `delay` of virtual time, as a real network answer would some turns later.
template <typename T>
ResearchTask<T> researchAnswerCoordinatorLater(Scheduler* scheduler, Duration delay, AnswerCoordinatorResult<T> result)
{
    co_await sleepFor(*scheduler, delay);
    co_return result;
}

FactualAnswer researchAnswerCoordinatorAnswerFor(const QString& question, const char* text)
{
    return FactualAnswer{question, QString::fromUtf8(text), {}, FactualAnswer::Style::standard};
}

// Identifier, date and address are fixed, so two results built from the same title and snippet
// compare equal. The tables rely on this when they build the expected sources anew.
PaperResult webResult(const char* title, const char* snippet)
{
    return PaperResult{QStringLiteral("id"), QString::fromUtf8(title), {}, QStringLiteral("Web"), Date(0),
                       QUrl(QStringLiteral("https://example.org")), QString::fromUtf8(snippet), ResearchSource::web};
}

// Operations that answer as scripted and note each call with the arguments that matter.
struct ResearchAnswerCoordinatorScriptedOperations {
    // Compared in order against the expected calls. The fallback-strategy operation is not noted
    // here.
    QStringList calls;
    std::optional<FactualAnswer> time;
    MathAnswerResolution math = MathAnswerResolution::notMath();
    // A success that holds no answer: the service ran and declined the question. A failure is a
    // different case, and the tests set it explicitly. The weather starts out the same way.
    AnswerCoordinatorResult<std::optional<FactualAnswer>> finance = std::optional<FactualAnswer>();
    AnswerCoordinatorResult<std::optional<FactualAnswer>> weather = std::optional<FactualAnswer>();
    AnswerCoordinatorResult<AnswerRouterResult> route = AnswerRouterResult{};
    AnswerRouterResult heuristic;
    // The answer services fail unless a test says otherwise, so a fresh script falls all the way
    // through to the end of a ladder.
    AnswerCoordinatorResult<FactualAnswer> direct = failure(down("direct down"));
    AnswerCoordinatorResult<FactualAnswer> hybrid = failure(down("hybrid down"));
    // One result per web-only call, the last one repeating.
    QList<AnswerCoordinatorResult<FactualAnswer>> web = {failure(down("web down"))};
    AnswerCoordinatorResult<QList<PaperResult>> webContext = QList<PaperResult>();
    // Empty means the synthesis gave nothing, and the coordinator then has to build its answer
    // from the snippets themselves.
    std::optional<QString> synthesis;
    AnswerCoordinatorResult<QString> bestEffort = failure(down("model down"));
    // Phases each web-only or hybrid answer reports to a callback it was given.
    QList<ResearchAnswerCoordinatorPhase> phases = {ResearchAnswerCoordinatorPhase::searching, ResearchAnswerCoordinatorPhase::ranking};
    // When set, the web-only answer arrives this much later.
    Scheduler* webScheduler = nullptr;
    Duration webDelay{};

    // The callback may be empty, since some paths pass none, and calling an empty std::function
    // would throw.
    void reportPhases(const ResearchProgressCallback& progress) const
    {
        if (progress) {
            for (ResearchAnswerCoordinatorPhase phase : phases)
                progress(phase);
        }
    }

    // The lambdas read the script's fields at call time through the captured pointer. Changes made
    // after the operations are built therefore still count, and the script must stay at its
    // address while a coordinator uses it.
    ResearchAnswerCoordinator::Operations operations()
    {
        ResearchAnswerCoordinator::Operations ops;
        ops.timeAnswer = [this](const QString& q) {
            calls << QStringLiteral("time ") + q;
            return time;
        };
        ops.mathResolution = [this](const QString& q) {
            calls << QStringLiteral("math ") + q;
            return math;
        };
        ops.financeAnswer = [this](QString q) {
            calls << QStringLiteral("finance ") + q;
            return researchAnswerCoordinatorReady(finance);
        };
        ops.weatherAnswer = [this](QString q) {
            calls << QStringLiteral("weather ") + q;
            return researchAnswerCoordinatorReady(weather);
        };
        ops.route = [this](QString q, int ms) {
            calls << QStringLiteral("route %1 %2").arg(q).arg(ms);
            return researchAnswerCoordinatorReady(route);
        };
        ops.heuristicRoute = [this](const QString& q) {
            calls << QStringLiteral("heuristic ") + q;
            return heuristic;
        };
        // Passes the router's own strategy through, so by default no request is turned away for
        // lack of a fallback.
        ops.fnControlFallbackStrategy = [](const AnswerRouterResult& r, const QString&) {
            return std::optional<AnswerStrategy>(r.strategy);
        };
        ops.directAnswer = [this](QString q, int ms) {
            calls << QStringLiteral("direct %1 %2").arg(q).arg(ms);
            return researchAnswerCoordinatorReady(direct);
        };
        ops.hybridAnswer = [this](QString q, int ms, ResearchProgressCallback progress) {
            // The suffix records whether a callback was handed in, which is how the tables tell a
            // path that reports progress from one that stays silent.
            calls << QStringLiteral("hybrid %1 %2%3").arg(q).arg(ms).arg(progress ? " +progress" : "");
            reportPhases(progress);
            return researchAnswerCoordinatorReady(hybrid);
        };
        ops.webAnswer = [this](QString q, int ms, ResearchProgressCallback progress) {
            calls << QStringLiteral("web %1 %2%3").arg(q).arg(ms).arg(progress ? " +progress" : "");
            reportPhases(progress);
            // Results are used up until one remains, and that one repeats. With {no results,
            // "second try"} the first call fails and each later one answers. The list must hold at
            // least one entry, because first() needs one.
            const AnswerCoordinatorResult<FactualAnswer> result = web.size() > 1 ? web.takeFirst() : web.first();
            return webScheduler ? researchAnswerCoordinatorLater(webScheduler, webDelay, result) : researchAnswerCoordinatorReady(result);
        };
        ops.quickWebContext = [this](QString q, int limit, int ms) {
            calls << QStringLiteral("context %1 %2 %3").arg(q).arg(limit).arg(ms);
            return researchAnswerCoordinatorReady(webContext);
        };
        ops.synthesizeWebHints = [this](QString q, QList<PaperResult> results) {
            calls << QStringLiteral("synthesize %1 %2").arg(q).arg(results.size());
            // The text goes in as a parameter, not a capture: the lambda is a temporary that is
            // gone after this statement, while parameters are copied into the coroutine frame.
            return [](std::optional<QString> text) -> QCoro::Task<std::optional<QString>> { co_return text; }(synthesis);
        };
        ops.bestEffortDirectAnswer = [this](QString q, int ms) {
            calls << QStringLiteral("bestEffort %1 %2").arg(q).arg(ms);
            return researchAnswerCoordinatorReady(bestEffort);
        };
        return ops;
    }
};

class AnswerCoordinatorTest : public ::testing::Test {
protected:
    // Runs `task` to its end on virtual time.
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return test::finishOn(time, std::move(task));
    }

    // A new coordinator for each call, built from the script as it stands, so no state carries
    // over from one call or table row to the next.
    ResearchAnswerCoordinator coordinator() { return ResearchAnswerCoordinator(script.operations()); }

    // Progress is appended, never cleared here. A test that compares progress after several runs
    // has to empty the vector itself.
    Outcome recover(const QString& topic, const ResearchError& error)
    {
        return finish(coordinator().recoverAnswer(topic, error, [this](const ResearchAnswerCoordinatorProgress& p) { progress.push_back(p); }));
    }

    // The handoff text is one that no scripted service returns, so an answer containing it must
    // have come through this callback.
    AnswerCoordinatorResult<FactualAnswer> retry(const QString& question, int timeoutMs = 10000)
    {
        return finish(coordinator().retryAnswer(question, timeoutMs, [this](const ResearchAnswerCoordinatorProgress& p) { progress.push_back(p); },
                                                [](const QString& q) { return researchAnswerCoordinatorAnswerFor(q, "handed to the agent"); }));
    }

    // Captures for the whole test, so counts add up over the rows of a table unless the test
    // clears them.
    test::LogCapture logs;
    test::VirtualTime time;
    ResearchAnswerCoordinatorScriptedOperations script;
    std::vector<ResearchAnswerCoordinatorProgress> progress;
    // 28 characters long, which is the number the log lines below expect. They report the length
    // in place of the question, so changing this text changes those expectations.
    const QString topic = QStringLiteral("what is the tallest building");
    // A timeout of the service, which recovery logs as managed_cloud_unavailable.
    const ResearchError failed = ResearchError::service(ResearchServiceError::timeout());
};

// ---- utility ladder ----

TEST_F(AnswerCoordinatorTest, TheUtilityLadderTriesEachAnswerInTurnAndTheFirstWins)
{
    // The script hands back its answers without this mark, so a row that expects it proves that
    // the coordinator sets it. The quote and weather rows are compared unmarked, which proves the
    // reverse.
    const auto workedOutHere = [](FactualAnswer answer) {
        answer.workedOutOnDevice = true;
        return answer;
    };
    const FactualAnswer quote = researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "quote");
    const FactualAnswer weather = researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "weather");
    // Each row lists the calls up to the first answer. Nothing may be asked after that answer, and
    // no earlier step may be skipped.
    const struct {
        const char* name;
        std::function<void(ResearchAnswerCoordinatorScriptedOperations&)> set;
        std::optional<FactualAnswer> answer;
        QStringList calls;
    } cases[] = {
        // The clock and a sum are worked out here; a quote and the weather are read from services.
        {"time answers alone", [](ResearchAnswerCoordinatorScriptedOperations& s) { s.time = researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "noon"); },
         workedOutHere(researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "noon")), {QStringLiteral("time q")}},
        {"solved arithmetic",
         [](ResearchAnswerCoordinatorScriptedOperations& s) { s.math = MathAnswerResolution::solved(researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "4"), QStringLiteral("2+2")); },
         workedOutHere(researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "4")), {QStringLiteral("time q"), QStringLiteral("math q")}},
        {"quote after arithmetic handed to the web",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) {
             // Arithmetic that was recognised but not solved does not count as an answer, so the
             // ladder goes on to the quotes.
             s.math = MathAnswerResolution::needsWebRetry(QStringLiteral("x^y"), QStringLiteral("unknown symbol"));
             s.finance = std::optional<FactualAnswer>(quote);
         },
         quote, {QStringLiteral("time q"), QStringLiteral("math q"), QStringLiteral("finance q")}},
        {"failing quotes go on to the weather",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) {
             // An error from the quotes is treated like a question they declined: it must not end
             // the ladder while the weather can still answer.
             s.finance = failure(down("quotes down"));
             s.weather = std::optional<FactualAnswer>(weather);
         },
         weather, {QStringLiteral("time q"), QStringLiteral("math q"), QStringLiteral("finance q"), QStringLiteral("weather q")}},
        {"failing weather gives nothing",
         [](ResearchAnswerCoordinatorScriptedOperations& s) { s.weather = failure(down("weather down")); },
         std::nullopt, {QStringLiteral("time q"), QStringLiteral("math q"), QStringLiteral("finance q"), QStringLiteral("weather q")}},
    };
    for (const auto& c : cases) {
        // A full reset, because both the recorded calls and the previous row's answers would
        // otherwise leak into this one.
        script = ResearchAnswerCoordinatorScriptedOperations();
        c.set(script);
        // Asked with surrounding spaces and a newline, yet each recorded call holds the bare "q":
        // the text is trimmed once, before the first step.
        EXPECT_EQ(finish(coordinator().resolveUtilityAnswer(QStringLiteral("  q\n"))), c.answer) << c.name;
        EXPECT_EQ(script.calls, c.calls) << c.name;
    }
    script = ResearchAnswerCoordinatorScriptedOperations();
    EXPECT_EQ(finish(coordinator().resolveUtilityAnswer(QStringLiteral(" \n\t"))), std::nullopt);
    EXPECT_TRUE(script.calls.isEmpty()) << "an empty question asks nothing";
}

TEST_F(AnswerCoordinatorTest, ArithmeticReportsTheExpressionLengthInCharacters)
{
    // Six characters but seven UTF-16 units, since the emoji takes a surrogate pair.
    // QString::size() would give 7, so the length has to be counted in code points.
    script.math = MathAnswerResolution::needsWebRetry(QStringLiteral("√(2)×🙂"), QStringLiteral("no emoji maths"));
    finish(coordinator().resolveUtilityAnswer(QStringLiteral("q"), [this](const ResearchAnswerCoordinatorProgress& p) { progress.push_back(p); }));
    // One report and no more: the quote and weather steps that follow the unsolved sum add no
    // progress of their own.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], ResearchAnswerCoordinatorProgress::mathWebRetry(6, QStringLiteral("no emoji maths")));

    progress.clear();
    script.math = MathAnswerResolution::solved(researchAnswerCoordinatorAnswerFor(QStringLiteral("q"), "6"), QStringLiteral("2*3"));
    finish(coordinator().resolveUtilityAnswer(QStringLiteral("q"), [this](const ResearchAnswerCoordinatorProgress& p) { progress.push_back(p); }));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], ResearchAnswerCoordinatorProgress::mathSolved(3));
}

// ---- recovery ----

TEST_F(AnswerCoordinatorTest, AnEmptyTopicRecoversToUnavailableWithoutTryingOrLogging)
{
    // A blank topic ends before the failure is even logged, although an error was passed in.
    EXPECT_EQ(recover(QStringLiteral("  \n "), failed), Outcome::unavailable());
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(logs.count({QStringLiteral("Answer path failed")}), 0);
}

TEST_F(AnswerCoordinatorTest, ACancellationRecoversToCancelledAndCallsNothing)
{
    // The clock could answer, so the empty call list below shows that the cancellation is checked
    // before the ladder starts.
    script.time = researchAnswerCoordinatorAnswerFor(topic, "would have answered");
    EXPECT_EQ(recover(topic, ResearchError::cancellation()), Outcome::cancelled());
    // A general error whose text says it was cancelled counts as a cancellation too, not only the
    // dedicated error value.
    EXPECT_EQ(recover(topic, ResearchError::other(QStringLiteral("The request was cancelled"))), Outcome::cancelled());
    EXPECT_TRUE(script.calls.isEmpty());
    // Both cancellations are logged, unlike the blank topic, even though no recovery is attempted
    // for them.
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Answer path failed topicChars=28 reason=cancelled")}), 2);
}

TEST_F(AnswerCoordinatorTest, RecoveryFallsDownItsLadderUntilSomethingAnswers)
{
    const FactualAnswer webAnswer = researchAnswerCoordinatorAnswerFor(topic, "828 m");
    FactualAnswer clockAnswer = researchAnswerCoordinatorAnswerFor(topic, "now");
    clockAnswer.workedOutOnDevice = true;  // the clock is read on this computer
    const QString utility = QStringLiteral("time ") + topic;
    // The web answer gets 9000, whatever the failed attempt had. The public web then looks for 6
    // results within 4500, and the best-effort model gets 3200.
    const QString web = QStringLiteral("web %1 9000 +progress").arg(topic);
    const QString context = QStringLiteral("context %1 6 4500").arg(topic);
    const QString best = QStringLiteral("bestEffort %1 3200").arg(topic);
    // The utility steps that decline before recovery goes on to the web. Every row but the utility
    // one begins with these.
    const QStringList ladder = {utility, QStringLiteral("math ") + topic, QStringLiteral("finance ") + topic,
                                QStringLiteral("weather ") + topic};
    // The best-effort answer names the direct model that wrote it.
    const auto bestEffortAnswer = [&](const QString& text) {
        // The model's reply is followed by a blank line and the notice that the web could not
        // confirm it, so the user can tell it from a checked answer.
        FactualAnswer answer{topic, text + QStringLiteral("\n\n") + ResearchFailurePolicy::webVerificationUnavailableMessage(), {}};
        answer.writtenBy = TextModelRun{QStringLiteral("llama-3.3-70b-versatile"), false};
        return answer;
    };
    // Each row lets a later step answer, or none. The expected route names the step that answered,
    // and the calls show that the steps before it were tried and those after it were not.
    const struct {
        const char* name;
        std::function<void(ResearchAnswerCoordinatorScriptedOperations&)> set;
        Outcome outcome;
        QStringList callsAfterLadder;
    } cases[] = {
        {"utility", [&](ResearchAnswerCoordinatorScriptedOperations& s) { s.time = researchAnswerCoordinatorAnswerFor(topic, "now"); },
         Outcome::answered(clockAnswer, Route::utility), {}},
        {"web-only", [&](ResearchAnswerCoordinatorScriptedOperations& s) { s.web = {webAnswer}; }, Outcome::answered(webAnswer, Route::web), {web}},
        {"public web, synthesized",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) {
             s.webContext = QList<PaperResult>{webResult("Burj", "828 metres")};
             s.synthesis = QStringLiteral("The Burj Khalifa, 828 m.");
         },
         Outcome::answered(FactualAnswer{topic, QStringLiteral("The Burj Khalifa, 828 m."), {webResult("Burj", "828 metres")}},
                           Route::publicWeb),
         {web, context, QStringLiteral("synthesize %1 1").arg(topic)}},
        {"public web, snippets when synthesis gives nothing",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) { s.webContext = QList<PaperResult>{webResult("Burj", "828 metres")}; },
         Outcome::answered(FactualAnswer{topic, ResearchFailurePolicy::snippetOnlyAnswer({webResult("Burj", "828 metres")}),
                                         {webResult("Burj", "828 metres")}},
                           Route::publicWeb),
         {web, context, QStringLiteral("synthesize %1 1").arg(topic)}},
        {"best effort after no web results",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) { s.bestEffort = QStringLiteral("Probably the Burj Khalifa."); },
         Outcome::answered(bestEffortAnswer(QStringLiteral("Probably the Burj Khalifa.")), Route::direct),
         {web, context, best}},
        {"best effort after a failing web search",
         [&](ResearchAnswerCoordinatorScriptedOperations& s) {
             // A failed search and an empty one lead to the same next step, but the failure alone
             // is logged, which is why that line is counted once below.
             s.webContext = failure(down("search down"));
             s.bestEffort = QStringLiteral("Probably.");
         },
         Outcome::answered(bestEffortAnswer(QStringLiteral("Probably.")), Route::direct),
         {web, context, best}},
        // A blank model reply is no answer, not an empty answer presented as one.
        {"blank best effort", [&](ResearchAnswerCoordinatorScriptedOperations& s) { s.bestEffort = QStringLiteral(" \n"); }, Outcome::unavailable(),
         {web, context, best}},
        {"nothing answers", [](ResearchAnswerCoordinatorScriptedOperations&) {}, Outcome::unavailable(), {web, context, best}},
    };
    for (const auto& c : cases) {
        script = ResearchAnswerCoordinatorScriptedOperations();
        c.set(script);
        // The padded topic must come out trimmed in the calls, in the answer and in the logged
        // length.
        EXPECT_EQ(recover(QStringLiteral("  ") + topic + QStringLiteral("\n"), failed), c.outcome) << c.name;
        // The utility row is answered by the clock, the very first step, so not even the rest of
        // the ladder is called.
        const QStringList expected = c.outcome.route == Route::utility ? QStringList{utility} : ladder + c.callsAfterLadder;
        EXPECT_EQ(script.calls, expected) << c.name;
    }
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Answer path failed topicChars=28 reason=managed_cloud_unavailable")}),
              int(std::size(cases)));
    // Two rows never log this: the utility row does not reach the web, and in the web-only row the
    // web answers. With 8 rows that leaves 6.
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Web-only fallback failed: web down reason=managed_cloud_unavailable")}),
              int(std::size(cases)) - 2);
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] public_web_fallback_failed: search down")}), 1);
    // Counts the synthesized row and the snippet row: either way of wording the result uses the
    // public web.
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] public_web_fallback_used: sources=1")}), 2);
    // The last row alone: a blank reply is dropped without being logged as a failure of the model.
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Best-effort direct fallback failed: model down")}), 1);
}

TEST_F(AnswerCoordinatorTest, RecoveryReportsTheWebAnswersPhasesAsWebProgress)
{
    script.web = {researchAnswerCoordinatorAnswerFor(topic, "828 m")};
    recover(topic, failed);
    // The same phases are wrapped differently by each caller. Recovery reports them as web
    // progress, while the primary answer below uses its own primaryWeb and hybrid kinds.
    EXPECT_EQ(progress, (std::vector<ResearchAnswerCoordinatorProgress>{ResearchAnswerCoordinatorProgress::web(ResearchAnswerCoordinatorPhase::searching), ResearchAnswerCoordinatorProgress::web(ResearchAnswerCoordinatorPhase::ranking)}));
}

TEST_F(AnswerCoordinatorTest, RecoveryWaitsForAnAnswerThatArrivesLater)
{
    script.web = {researchAnswerCoordinatorAnswerFor(topic, "828 m")};
    script.webScheduler = &time.scheduler();
    script.webDelay = 2s;
    std::optional<Outcome> out;
    // The coordinator is a temporary that is gone after this statement, while the recovery is
    // still waiting for the web. The running task must therefore hold what it needs itself and not
    // reach back into the coordinator.
    auto collector = test::storeResult(coordinator().recoverAnswer(topic, failed), &out);
    // One millisecond short of the 2 seconds, so an outcome here would mean recovery had not
    // waited.
    time.advance(1999ms);
    EXPECT_FALSE(out.has_value());
    time.advance(1ms);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, Outcome::answered(researchAnswerCoordinatorAnswerFor(topic, "828 m"), Route::web));
}

// ---- history retry ----

TEST_F(AnswerCoordinatorTest, AnEmptyRetryFailsAsAnInvalidQuery)
{
    const auto result = retry(QStringLiteral(" \n"));
    ASSERT_FALSE(result.ok());
    // A blank question is the retry's error case. Services that fail end in a message to show
    // instead, as the test of the failing paths below checks.
    EXPECT_EQ(result.error().serviceError(), ResearchServiceError::invalidQuery());
    EXPECT_TRUE(script.calls.isEmpty());
}

TEST_F(AnswerCoordinatorTest, AUtilityAnswerEndsTheRetryBeforeAnyRouting)
{
    script.weather = std::optional<FactualAnswer>(researchAnswerCoordinatorAnswerFor(topic, "sunny"));
    const auto result = retry(topic);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().answer, QStringLiteral("sunny"));
    // Joining the calls searches all of them at once, so the router is ruled out whatever its
    // arguments were.
    EXPECT_FALSE(script.calls.join(QLatin1Char('|')).contains(QStringLiteral("route")));
}

TEST_F(AnswerCoordinatorTest, ARetryAnswersThroughTheRoutedStrategyWithTheCallersBudget)
{
    // The browser strategy has no service of its own here and is answered by the hybrid one.
    const struct {
        AnswerStrategy strategy;
        const char* call;
        const char* answer;
    } cases[] = {
        {AnswerStrategy::directOnly, "direct %1 7000", "direct"},
        {AnswerStrategy::webOnly, "web %1 7000", "web"},
        {AnswerStrategy::hybridVerified, "hybrid %1 7000", "hybrid"},
        {AnswerStrategy::browserFallback, "hybrid %1 7000", "hybrid"},
    };
    for (const auto& c : cases) {
        script = ResearchAnswerCoordinatorScriptedOperations();
        script.route = AnswerRouterResult{c.strategy, 0.9, std::nullopt, QStringLiteral("because")};
        script.direct = researchAnswerCoordinatorAnswerFor(topic, "direct");
        script.web = {researchAnswerCoordinatorAnswerFor(topic, "web")};
        script.hybrid = researchAnswerCoordinatorAnswerFor(topic, "hybrid");
        const auto result = retry(topic, 7000);
        ASSERT_TRUE(result.ok()) << toString(c.strategy).toStdString();
        EXPECT_EQ(result.value().answer, QString::fromUtf8(c.answer));
        // The first four calls are the utility ladder, so mid(4) starts at the router. The router
        // has its own 5000; the 7000 given by the caller goes to the answer service.
        EXPECT_EQ(script.calls.mid(4), (QStringList{QStringLiteral("route %1 5000").arg(topic), QString::fromUtf8(c.call).arg(topic)}))
            << "no progress callbacks on the retry path";
    }
    EXPECT_TRUE(progress.empty());
}

TEST_F(AnswerCoordinatorTest, ARetryRoutedToTheAgentGetsTheHandoffWithoutAnyAnswerService)
{
    script.route = AnswerRouterResult{AnswerStrategy::agentWorkflow, 0.8, std::nullopt, {}};
    const auto result = retry(QStringLiteral("  open my downloads  "));
    ASSERT_TRUE(result.ok());
    // The callback receives the trimmed question, so the handoff answer does not carry the user's
    // spaces.
    EXPECT_EQ(result.value(), researchAnswerCoordinatorAnswerFor(QStringLiteral("open my downloads"), "handed to the agent"));
    // The router is the last call, so no answer service ran after it.
    EXPECT_EQ(script.calls.last(), QStringLiteral("route open my downloads 5000"));

    // Without a callback of its own the retry hands over with the failure policy's answer.
    script.calls.clear();
    const auto fallback = finish(coordinator().retryAnswer(QStringLiteral("open my downloads"), 10000, {}, {}));
    ASSERT_TRUE(fallback.ok());
    EXPECT_EQ(fallback.value(), ResearchFailurePolicy::agentWorkflowHandoffAnswer(QStringLiteral("open my downloads")));
}

TEST_F(AnswerCoordinatorTest, AFailingRouterFallsBackToTheHeuristicOnce)
{
    script.route = failure(down("router timed out"));
    // The heuristic's choice is then followed as the router's would have been: directOnly leads to
    // the direct answer.
    script.heuristic = AnswerRouterResult{AnswerStrategy::directOnly, 0.5, std::nullopt, {}};
    script.direct = researchAnswerCoordinatorAnswerFor(topic, "direct");
    const auto result = retry(topic);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().answer, QStringLiteral("direct"));
    EXPECT_TRUE(script.calls.contains(QStringLiteral("heuristic ") + topic));
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Retry router failed, falling back to heuristic: router timed out")}), 1);
}

TEST_F(AnswerCoordinatorTest, AFailedRoutedAnswerRunsTheWebAnswerAgainWithItsOwnBudget)
{
    script.route = AnswerRouterResult{AnswerStrategy::webOnly, 0.9, std::nullopt, {}};
    // The first web call is the routed answer, the second the fallback. Scripting them separately
    // shows that an empty first search does not rule out a second.
    script.web = {failure(ResearchError::service(ResearchServiceError::noResults())), researchAnswerCoordinatorAnswerFor(topic, "second try")};
    const auto result = retry(topic, 10000);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().answer, QStringLiteral("second try"));
    // Past the four utility calls and the router. The first web call has the caller's 10000, the
    // second the fixed 9000 that recovery uses as well.
    EXPECT_EQ(script.calls.mid(5), (QStringList{QStringLiteral("web %1 10000").arg(topic), QStringLiteral("web %1 9000").arg(topic)}));
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Retry answer path failed questionChars=28 reason=no_answers")}), 1);
}

TEST_F(AnswerCoordinatorTest, ARetryWhoseEveryPathFailsAnswersWithTheRetryMessage)
{
    script.route = AnswerRouterResult{AnswerStrategy::webOnly, 0.9, std::nullopt, {}};
    const auto result = retry(QStringLiteral("\t") + topic + QStringLiteral(" "));
    ASSERT_TRUE(result.ok()) << "the history view always gets an answer to show";
    // The error is swallowed on purpose: the result is a success whose text says the retry failed,
    // filed under the trimmed question.
    EXPECT_EQ(result.value(), (FactualAnswer{topic, ResearchFailurePolicy::retryFailureMessage(), {}, FactualAnswer::Style::standard}));
    // The web runs twice, as the routed answer and as the first fallback, before the public web
    // and the model are tried with the same limits as in recovery.
    EXPECT_EQ(script.calls.mid(5), (QStringList{QStringLiteral("web %1 10000").arg(topic), QStringLiteral("web %1 9000").arg(topic),
                                                QStringLiteral("context %1 6 4500").arg(topic),
                                                QStringLiteral("bestEffort %1 3200").arg(topic)}));
    EXPECT_EQ(logs.count({QStringLiteral("Web-only fallback failed")}), 0) << "the retry's second web failure is not logged";

    // The public web and best-effort fallbacks answer in that order when they can.
    script = ResearchAnswerCoordinatorScriptedOperations();
    script.bestEffort = QStringLiteral("Unverified.");
    EXPECT_EQ(retry(topic).value().answer,
              QStringLiteral("Unverified.\n\n") + ResearchFailurePolicy::webVerificationUnavailableMessage());
    // The best-effort reply is still set from the step before, so getting the web text now shows
    // that the public web comes first.
    script.webContext = QList<PaperResult>{webResult("A", "a")};
    script.synthesis = QStringLiteral("From the web.");
    EXPECT_EQ(retry(topic).value().answer, QStringLiteral("From the web."));
}

TEST_F(AnswerCoordinatorTest, WithNothingWiredUpRecoveryIsUnavailableAndARetryStillAnswers)
{
    // Operations that cannot answer anything. Recovery may say so, but the retry still owes the
    // history view a text to show.
    const ResearchAnswerCoordinator unwired(ResearchAnswerCoordinator::Operations::unavailable());
    EXPECT_EQ(finish(unwired.recoverAnswer(topic, failed)), Outcome::unavailable());
    const auto retried = finish(unwired.retryAnswer(topic, 10000, {}, {}));
    ASSERT_TRUE(retried.ok());
    EXPECT_EQ(retried.value().answer, ResearchFailurePolicy::retryFailureMessage());
}

TEST_F(AnswerCoordinatorTest, TheLiveFormAnswersTimeAndArithmeticOnTheDevice)
{
    // Built without operations, so it uses the live ones. The questions are chosen to be answered,
    // or declined, without a network.
    const ResearchAnswerCoordinator live;
    const auto sum = finish(live.resolveUtilityAnswer(QStringLiteral("What is 12 plus 30?")));
    ASSERT_TRUE(sum.has_value());
    EXPECT_TRUE(sum->answer.contains(QStringLiteral("42"))) << sum->answer.toStdString();
    EXPECT_TRUE(sum->workedOutOnDevice);

    // This local hides the fixture's virtual time for the rest of the test; finish() still runs on
    // the member.
    const auto time = finish(live.resolveUtilityAnswer(QStringLiteral("What time is it in Tokyo?")));
    ASSERT_TRUE(time.has_value());
    EXPECT_TRUE(time->answer.contains(QStringLiteral("Tokyo"))) << time->answer.toStdString();
    EXPECT_TRUE(time->workedOutOnDevice);

    // No utility question: the quote and weather services decline it without asking their feeds.
    // (A routed retry goes on to the research service's model and web answers, which ask the
    // public services; their behaviour is pinned by the research service's own tests.)
    EXPECT_EQ(finish(live.resolveUtilityAnswer(QStringLiteral("Who wrote Faust?"))), std::nullopt);
}

// ---- quick answers reached in the user's own words ----

// What a spoken quick answer asks of its service: the question read by the research ladder, its
// topic answered by the real time, arithmetic, quote and weather services, the public services on
// a loopback server. Each row says what the user gets or what the service was asked.
class QuickAnswerWordings : public ::testing::Test {
protected:
    // A result or a date is worked out on the device and must leave the server untouched. The
    // others are checked by the request they caused.
    enum class Asked { result, date, geocoder, ipLocation, quote };

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no row runs against a
        // server that is not there.
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        // Finds any place and gives it back under the name it was asked for, always at the same
        // coordinates. A wrong name therefore does not fail by itself; the rows have to check what
        // was asked.
        server.route("GET", "/v1/search", [](const test::RecordedRequest& request) {
            const QString name = request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            return test::FakeHttpServer::Response::json(200, test::geocodingHit(name, QJsonValue(), QJsonValue(), 41.9, 12.5));
        });
        server.route("GET", "/v1/forecast", test::FakeHttpServer::Response::json(200, test::forecastBody(18.4, 17.9, 9.2, 61)));
        // The answer for the device's own location, used when a weather question names no place.
        // The made-up "Here, Homeland" cannot be mistaken for a place someone said.
        server.route("GET", "/", test::FakeHttpServer::Response::json(
                                     200, QByteArrayLiteral(R"({"success":true,"city":"Here","country":"Homeland","latitude":1,"longitude":2})")));
        // The same price for whatever symbol is asked, so the rows are decided by the symbol in
        // the request and not by the number.
        server.route("GET", "/v7/finance/quote", test::FakeHttpServer::Response::json(
                                                     200, QByteArrayLiteral(R"({"quoteResponse":{"result":[{"regularMarketPrice":101.5,"currency":"USD"}]}})")));
    }

    // The ladder with the real utility router; the last exchange, when given, as the
    // conversation context would hold it.
    ResearchIntentDetector detector(std::optional<QString> latestQuestion = std::nullopt) const
    {
        ResearchIntentDetector::Operations ops;
        // There is no wider conversation. The latest question, when a test gives one, is all that
        // a follow-up such as "And Madrid?" can lean on.
        ops.hasConversationContext = [] { return false; };
        ops.latestQuestion = [latestQuestion] { return latestQuestion; };
        ops.parseUtilityRequest = [](const QString& text) { return UtilityIntentRouter::shared().parse(text); };
        ops.userFullName = [] { return QString(); };
        return ResearchIntentDetector(ops);
    }

    // The answer to `said`, from services made afresh, so that no answer comes from memory.
    std::optional<FactualAnswer> answer(const QString& said, std::optional<QString> latestQuestion = std::nullopt)
    {
        // The server is shared by the rows of a test, so older requests are dropped first; asked()
        // then sees this question's requests alone.
        server.clearRequests();
        // Nothing comes back in two different cases: the detector read no quick answer into the
        // words, or it did and no utility service took the topic. A test that expects nothing does
        // not tell them apart.
        const std::optional<ResearchIntent> intent = detector(std::move(latestQuestion)).parse(said);
        if (!intent || intent->intentKind != ResearchIntentKind::answer)
            return std::nullopt;
        WeatherAnswerService::Configuration weatherHosts;
        // The hosts share one server, so the path tells them apart: /v1/search for the geocoder,
        // /v1/forecast for the weather and / for the location.
        weatherHosts.geocodingBase = weatherHosts.forecastBase = weatherHosts.ipLocationBase = server.baseUrl();
        weatherHosts.forecastHomePage = QUrl(QStringLiteral("https://open-meteo.com/"));
        auto weather = std::make_shared<WeatherAnswerService>(weatherHosts, clock);
        FinanceQuoteService::Configuration marketHosts;
        // Every market feed points at the same server, where /v7/finance/quote is the one finance
        // path with an answer. No row can reach a public feed.
        marketHosts.yahooFinanceAPI = marketHosts.stooqAPI = marketHosts.frankfurterAPI = marketHosts.coinGeckoAPI = server.baseUrl();
        FinanceQuoteService::Environment market;
        market.currentTime = [] { return december15(); };
        // Locale and time zone are pinned along with the clock, so the wording does not depend on
        // the machine that runs the tests.
        market.userLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
        market.userTimeZone = [] { return QTimeZone("UTC"); };
        auto finance = std::make_shared<FinanceQuoteService>(marketHosts, market);
        TimeAnswerService::Environment device;
        device.currentTime = [] { return december15(); };
        device.deviceTimeZone = [] { return QTimeZone("UTC"); };
        device.userLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
        auto clockAnswers = std::make_shared<TimeAnswerService>(device);
        auto math = std::make_shared<MathAnswerService>(MathAnswerService::Operations{
            .now = [] { return december15(); },
            .newIdentifier = [] { return QStringLiteral("ID"); },
            .currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); },
        });

        // Everything starts out unavailable and just the four utility steps are wired, so an
        // answer cannot come from a router, the web or a model.
        ResearchAnswerCoordinator::Operations ops = ResearchAnswerCoordinator::Operations::unavailable();
        ops.timeAnswer = [clockAnswers](const QString& q) { return clockAnswers->answer(q); };
        ops.mathResolution = [math](const QString& q) { return math->resolution(q); };
        // The service reports no errors of its own, so its optional is wrapped as a success. The
        // lambda shares ownership, which keeps the service alive as long as the operations. The
        // weather works the same way.
        ops.financeAnswer = [finance](QString q) -> ResearchTask<std::optional<FactualAnswer>> {
            co_return Result<std::optional<FactualAnswer>, ResearchError>(co_await finance->answer(std::move(q)));
        };
        ops.weatherAnswer = [weather](QString q) -> ResearchTask<std::optional<FactualAnswer>> {
            co_return Result<std::optional<FactualAnswer>, ResearchError>(co_await weather->answer(std::move(q)));
        };
        // This needs the real event loop, since the services talk to the server over sockets that
        // virtual time would not drive. The ladder is given the intent's topic, not the words as
        // they were said.
        return test::finishOnEventLoop(ResearchAnswerCoordinator(ops).resolveUtilityAnswer(intent->topic));
    }

    // A Tuesday at 06:07 UTC. At that moment it is 17:07 in Sydney, still the same day, which is
    // why the Sydney row expects the same date as the others.
    static Date december15() { return Date::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 7), Qt::UTC)); }

    // The values of one query parameter for each request to the path, in the order they arrived.
    // With an empty key it gives one entry for each request, so the size serves as a count.
    QStringList asked(const QByteArray& path, const QString& key) const
    {
        QStringList values;
        for (const test::RecordedRequest& request : server.requests()) {
            if (request.path == path)
                values << (key.isEmpty() ? QStringLiteral("asked") : request.query.queryItemValue(key, QUrl::FullyDecoded));
        }
        return values;
    }

    struct Row {
        const char* said;
        Asked asked;
        const char* value;  // the result, the date line, the geocoder's name or the quote symbol
    };

    void expectAnswered(const Row& row, const std::optional<QString>& latestQuestion = std::nullopt)
    {
        const QString said = QString::fromUtf8(row.said);
        SCOPED_TRACE(row.said);
        const std::optional<FactualAnswer> got = answer(said, latestQuestion);
        // A fatal assertion leaves this helper alone; the caller's loop still goes on with the
        // next row.
        ASSERT_TRUE(got.has_value()) << "no quick answer";
        const QString value = QString::fromUtf8(row.value);
        const QStringList geocoded = asked("/v1/search", QStringLiteral("name"));
        switch (row.asked) {
        case Asked::result:
            // The newline closes the value, so an expected "9" does not accept "90" or "9.5".
            EXPECT_TRUE(got->answer.startsWith(QStringLiteral("Result: ") + value + QLatin1Char('\n'))) << got->answer.toStdString();
            break;
        case Asked::date:
            EXPECT_TRUE(got->answer.startsWith(QStringLiteral("Today's date")) && got->answer.contains(QStringLiteral("Date: ") + value))
                << got->answer.toStdString();
            break;
        case Asked::geocoder:
            // value(0) gives an empty string when the geocoder was not asked, so a missing request
            // fails the comparison instead of reading past the end.
            EXPECT_EQ(geocoded.value(0), value) << got->answer.toStdString();
            EXPECT_TRUE(got->answer.startsWith(QStringLiteral("Current weather in "))) << got->answer.toStdString();
            break;
        case Asked::ipLocation:
            EXPECT_EQ(geocoded, QStringList()) << "a time or a month is no place";
            EXPECT_EQ(asked("/", {}).size(), 1);
            EXPECT_TRUE(got->answer.startsWith(QStringLiteral("Current weather in Here, Homeland"))) << got->answer.toStdString();
            break;
        case Asked::quote:
            // The whole list is compared, so a second request or a second symbol fails the row as
            // well.
            EXPECT_EQ(asked("/v7/finance/quote", QStringLiteral("symbols")), QStringList{value});
            EXPECT_TRUE(got->answer.startsWith(QStringLiteral("Current stock price\nSymbol: ") + value)) << got->answer.toStdString();
            break;
        }
        if (row.asked == Asked::result || row.asked == Asked::date)
            EXPECT_TRUE(server.requests().isEmpty()) << "answered on the device";
    }

    test::FakeHttpServer server;
    // The same instant as december15(), so the weather service and the others agree on the day.
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(6, 7), Qt::UTC)};
};

TEST_F(QuickAnswerWordings, PercentagesAreWorkedOutNotReadAsAFraction)
{
    // "Of" and "tip on" ask for the part: 18% of 50 is 9. "Off", "add" and "increase" ask for the
    // changed amount: 60 less 15 is 45, 80 plus 12 is 92, and 1,200 plus 60 is 1,260. "What
    // percent of 80 is 20" turns it round and gives 25. Number words and a thousands separator
    // have to be read too.
    const Row rows[] = {
        {"What's a 20 percent tip on 45 dollars?", Asked::result, "9"},
        {"how much is an 18% tip on a $50 bill", Asked::result, "9"},
        {"calculate the tip on 80 euros at 15 percent", Asked::result, "12"},
        {"what's 25 percent off 60 pounds", Asked::result, "45"},
        {"take 10% off 250", Asked::result, "225"},
        {"add 15 percent to 80", Asked::result, "92"},
        {"increase 1,200 by 5 percent", Asked::result, "1,260"},
        {"What is 7 percent of 300?", Asked::result, "21"},
        {"how much is 2.5 per cent of 40", Asked::result, "1"},
        {"what percent of 80 is 20", Asked::result, "25"},
        {"fifteen percent of two hundred", Asked::result, "30"},
    };
    for (const Row& row : rows)
        expectAnswered(row);
}

TEST_F(QuickAnswerWordings, StockQuestionsAskTheQuoteServiceForTheCompanysSymbol)
{
    // The wording varies from "doing today" to "trading at", and not every row says stock or
    // share. The company's name has to be turned into its symbol before the service is asked; AMD
    // is already one.
    const Row rows[] = {
        {"How's Amazon doing today?", Asked::quote, "AMZN"},
        {"what is Google trading at right now", Asked::quote, "GOOGL"},
        {"How are Netflix shares doing", Asked::quote, "NFLX"},
        {"Palantir share price right now", Asked::quote, "PLTR"},
        {"how is Meta stock", Asked::quote, "META"},
        {"what's AMD trading at", Asked::quote, "AMD"},
    };
    for (const Row& row : rows)
        expectAnswered(row);
}

TEST_F(QuickAnswerWordings, TodaysDateIsAnsweredOnTheDevice)
{
    // The date line has the US English long form because of the pinned locale. The last row names
    // a city and still gets today's date, without asking the geocoder where it is.
    const Row rows[] = {
        {"What's the date?", Asked::date, "Tuesday, December 15, 2026"},
        {"which day is it today", Asked::date, "Tuesday, December 15, 2026"},
        {"tell me today's date", Asked::date, "Tuesday, December 15, 2026"},
        {"What day of the week is it?", Asked::date, "Tuesday, December 15, 2026"},
        {"what is the date in Sydney", Asked::date, "Tuesday, December 15, 2026"},
    };
    for (const Row& row : rows)
        expectAnswered(row);
}

TEST_F(QuickAnswerWordings, TheWeatherServiceIsAskedForThePlaceAlone)
{
    // The geocoder must get the bare name in lower case: "tonight", "on Friday" and "tomorrow
    // morning" would spoil the search. The last rows have the same shape, "in April" or "on
    // Saturday", but name a time, so the device's own location is used and their value stays
    // unread.
    const Row rows[] = {
        {"Is it going to snow in Denver tonight?", Asked::geocoder, "denver"},
        {"will it be windy in Chicago on Friday", Asked::geocoder, "chicago"},
        {"how cold will it be in Helsinki tomorrow morning", Asked::geocoder, "helsinki"},
        {"Do I need an umbrella in London today?", Asked::geocoder, "london"},
        {"what's the weather going to be like in Lisbon next week", Asked::geocoder, "lisbon"},
        {"is there any chance of rain in Seattle this weekend", Asked::geocoder, "seattle"},
        {"What's the weather like in April?", Asked::ipLocation, ""},
        {"will it be sunny on Saturday", Asked::ipLocation, ""},
        {"what's the forecast for the weekend", Asked::ipLocation, ""},
    };
    for (const Row& row : rows)
        expectAnswered(row);
}

TEST_F(QuickAnswerWordings, APlaceSaidAfterAWeatherOrClockAnswerAsksTheSameForThatPlace)
{
    // The earlier question lends just its subject, so it need not name a place itself, as "weather
    // today" shows. Filler such as "over in" and "then" has to fall away from the new place.
    const struct {
        const char* before;
        Row row;
    } rows[] = {
        {"weather in Berlin", {"what about in Rome?", Asked::geocoder, "rome"}},
        {"weather in Berlin", {"And Madrid?", Asked::geocoder, "madrid"}},
        {"weather today", {"how about over in Dublin then", Asked::geocoder, "dublin"}},
        {"weather in Berlin", {"and what about the weather in Vienna tomorrow", Asked::geocoder, "vienna"}},
    };
    for (const auto& r : rows) {
        expectAnswered(r.row, QString::fromUtf8(r.before));
        // The map beside the answer searches for the new place, not for the answer's sentence.
        const QString said = QString::fromUtf8(r.row.said);
        const std::optional<ResearchIntent> intent = detector(QString::fromUtf8(r.before)).parse(said);
        // Asked a second time because expectAnswered() checks its answer without returning it, and
        // the map request needs the answer as well as the topic.
        const std::optional<FactualAnswer> got = answer(said, QString::fromUtf8(r.before));
        ASSERT_TRUE(intent && got);
        const std::optional<ResearchMapPreviewRequest> map = ResearchMapPreviewPolicy::request(intent->topic, *got);
        ASSERT_TRUE(map.has_value()) << intent->topic.toStdString();
        // Case is ignored here: the rows hold the place in lower case, as the geocoder receives
        // it.
        EXPECT_EQ(map->query.toLower(), QString::fromUtf8(r.row.value)) << intent->topic.toStdString();
    }

    // After the clock, the clock is asked for the new place.
    const std::optional<FactualAnswer> tokyo = answer(QStringLiteral("and in Tokyo?"), QStringLiteral("current time in London"));
    ASSERT_TRUE(tokyo.has_value());
    EXPECT_TRUE(tokyo->answer.startsWith(QStringLiteral("Current time in Tokyo\n"))) << tokyo->answer.toStdString();
    // A follow-up that names no place, or one after another kind of answer, is no quick answer.
    EXPECT_EQ(answer(QStringLiteral("what about the news?"), QStringLiteral("weather in Berlin")), std::nullopt);
    EXPECT_EQ(answer(QStringLiteral("and remind me to call Sam"), QStringLiteral("weather in Berlin")), std::nullopt);
    // The same words that would work after a weather question are refused after a stock question,
    // and again with no question before them. The meaning comes from the earlier question, not
    // from the place.
    EXPECT_EQ(answer(QStringLiteral("what about Rome"), QStringLiteral("Apple stock price")), std::nullopt);
    EXPECT_EQ(answer(QStringLiteral("what about Rome")), std::nullopt);
}

// ---- the answer of a spoken AI command ----

TEST_F(AnswerCoordinatorTest, ThePrimaryAnswerRunsTheStrategyTheHeuristicChoseWithItsProgress)
{
    using P = ResearchAnswerCoordinatorProgress;
    using Phase = ResearchAnswerCoordinatorPhase;
    const FactualAnswer direct = researchAnswerCoordinatorAnswerFor(topic, "direct");
    const FactualAnswer hybrid = researchAnswerCoordinatorAnswerFor(topic, "hybrid");
    const FactualAnswer web = researchAnswerCoordinatorAnswerFor(topic, "web");
    // Each path reports in its own way: the direct one says once that it is thinking, the hybrid
    // and web ones pass on their phases. The browser strategy runs the hybrid service without a
    // callback, so its progress stays empty.
    const struct {
        AnswerStrategy strategy;
        QString call;
        FactualAnswer answer;
        std::vector<P> progress;
    } cases[] = {
        {AnswerStrategy::directOnly, QStringLiteral("direct ") + topic + QStringLiteral(" 5500"), direct, {P::answerThinking()}},
        {AnswerStrategy::hybridVerified, QStringLiteral("hybrid ") + topic + QStringLiteral(" 5500 +progress"), hybrid,
         {P::hybrid(Phase::searching), P::hybrid(Phase::ranking)}},
        {AnswerStrategy::webOnly, QStringLiteral("web ") + topic + QStringLiteral(" 5500 +progress"), web,
         {P::primaryWeb(Phase::searching), P::primaryWeb(Phase::ranking)}},
        {AnswerStrategy::browserFallback, QStringLiteral("hybrid ") + topic + QStringLiteral(" 5500"), hybrid, {}},
    };
    for (const auto& c : cases) {
        script = {};
        progress.clear();
        // 0.875 is stored exactly and is 87.5 percent. The log line expects 87%, so the confidence
        // is cut down and not rounded up to 88.
        script.heuristic = AnswerRouterResult{c.strategy, 0.875, std::nullopt, QStringLiteral("because")};
        script.direct = direct;
        script.hybrid = hybrid;
        script.web = {web};
        // Cleared for each row, because the router line below is expected exactly once.
        logs.clear();
        const auto outcome = finish(coordinator().executePrimaryAICommandAnswer(
            QStringLiteral("  ") + topic + QStringLiteral("\n"), 5500, [this](const P& p) { progress.push_back(p); },
            [](const QString& q) { return researchAnswerCoordinatorAnswerFor(q, "handed off"); }));
        ASSERT_TRUE(outcome.ok()) << toString(c.strategy).toStdString();
        EXPECT_EQ(outcome.value(), ResearchPrimaryAnswerOutcome::answered(c.answer));
        // The heuristic comes first and only one service follows it. Neither the utility ladder
        // nor the timed router is called on this path.
        EXPECT_EQ(script.calls, (QStringList{QStringLiteral("heuristic ") + topic, c.call})) << toString(c.strategy).toStdString();
        EXPECT_EQ(progress, c.progress) << toString(c.strategy).toStdString();
        EXPECT_EQ(logs.count({QStringLiteral("🧭 [Ploxen] Router decision: ") + toString(c.strategy) + QStringLiteral(" (confidence: 87%)")}), 1);
    }
}

TEST_F(AnswerCoordinatorTest, ThePrimaryAnswerHandsLocalToolRequestsToTheAgentLaneAndPassesAnswerErrorsOn)
{
    const auto handoff = [](const QString& q) { return researchAnswerCoordinatorAnswerFor(q, "handed off"); };
    // The fallback operation passes agentWorkflow through, and that strategy alone is enough for a
    // handoff.
    script.heuristic.strategy = AnswerStrategy::agentWorkflow;
    auto outcome = finish(coordinator().executePrimaryAICommandAnswer(topic, 5500, {}, handoff));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value(), ResearchPrimaryAnswerOutcome::handedOff(researchAnswerCoordinatorAnswerFor(topic, "handed off")));
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("heuristic ") + topic}));

    // No fallback strategy for the request: handed off without any answer service.
    script = {};
    script.heuristic.strategy = AnswerStrategy::directOnly;
    // A copy of the operations with one replaced. The rest still record into the same script.
    auto ops = script.operations();
    // An empty optional means there is no fallback strategy. The request is then handed off even
    // though the heuristic chose the direct answer.
    ops.fnControlFallbackStrategy = [](const AnswerRouterResult&, const QString&) { return std::optional<AnswerStrategy>(); };
    outcome = finish(ResearchAnswerCoordinator(ops).executePrimaryAICommandAnswer(topic, 5500, {}, handoff));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().kind, ResearchPrimaryAnswerOutcome::Kind::fnOptionHandoff);
    EXPECT_EQ(logs.count({QStringLiteral("🧭 [Ploxen] Fn+Control routed local-tool request to Fn+Option handoff")}), 1);

    script = {};
    // The scripted direct answer fails by default. Unlike a retry, the primary answer tries
    // nothing else and returns the error unchanged, so the caller has to start any recovery.
    script.heuristic.strategy = AnswerStrategy::directOnly;
    outcome = finish(coordinator().executePrimaryAICommandAnswer(topic, 5500, {}, handoff));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), down("direct down"));

    outcome = finish(coordinator().executePrimaryAICommandAnswer(QStringLiteral(" \n"), 5500, {}, handoff));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().serviceError(), ResearchServiceError::invalidQuery());
}

TEST_F(AnswerCoordinatorTest, TheHintSynthesisAsksTheOnDeviceModelOnlyWhenItIsOnAndHintsExist)
{
    QStringList asked;
    // Captured by reference, so the switch is read on each call and can be flipped after the
    // synthesis has been built.
    bool enabled = true;
    std::optional<QString> reply = QStringLiteral("  Solar rose.\n");
    const auto synthesis = ResearchAnswerCoordinator::Operations::hintSynthesis(
        [&enabled] { return enabled; }, [&](QString prompt, QString system) -> QCoro::Task<std::optional<QString>> {
            // Two entries for each call, so a size of 2 below means that the model was asked once.
            asked << prompt << system;
            co_return reply;
        });
    // Seven hints, one more than the prompt takes: T7 must be missing from it. The padded snippets
    // check that each one is trimmed.
    QList<PaperResult> results;
    for (int i = 1; i <= 7; ++i)
        results << webResult(QByteArray("T") .append(QByteArray::number(i)).constData(), " snip \n");

    EXPECT_EQ(finish(synthesis(QStringLiteral("Q?"), results)), std::optional<QString>(QStringLiteral("Solar rose.")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("Question: Q?\n\nWeb hints:\n[T1] snip\n[T2] snip\n[T3] snip\n[T4] snip\n[T5] snip\n[T6] snip"
                                       "\n\nProvide a clear direct answer."));
    EXPECT_EQ(asked[1], ResearchAnswerCoordinator::kWebHintSystemPrompt);

    reply = QStringLiteral(" \n");
    EXPECT_EQ(finish(synthesis(QStringLiteral("Q?"), results)), std::nullopt) << "an empty summary is no answer";
    asked.clear();
    EXPECT_EQ(finish(synthesis(QStringLiteral("Q?"), {})), std::nullopt);
    enabled = false;
    EXPECT_EQ(finish(synthesis(QStringLiteral("Q?"), results)), std::nullopt);
    EXPECT_TRUE(asked.isEmpty()) << "no hints, or the model switched off: it is not asked";
}

// The names have to survive a round trip, and reading them is strict: neither another spelling nor
// another case is accepted.
TEST(ResearchAnswerRecoveryRoute, RawValues)
{
    for (const auto& [route, raw] : {std::pair{Route::utility, "utility"}, std::pair{Route::web, "web"},
                                     std::pair{Route::publicWeb, "publicWeb"}, std::pair{Route::direct, "direct"}}) {
        EXPECT_EQ(toString(route), QString::fromUtf8(raw));
        EXPECT_EQ(researchAnswerRecoveryRouteFromString(QString::fromUtf8(raw)), route);
    }
    EXPECT_EQ(researchAnswerRecoveryRouteFromString(QStringLiteral("public_web")), std::nullopt);
    EXPECT_EQ(researchAnswerRecoveryRouteFromString(QStringLiteral("Web")), std::nullopt);
}

// ---- the history retry handler ----

TEST_F(AnswerCoordinatorTest, TheDefaultRetryHandlerIsAlwaysUnavailable)
{
    const auto result = finish(unavailableResearchRetryHandler()(topic));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().historyRetryError(), ResearchHistoryRetryError::unavailable);
    EXPECT_EQ(result.error().description(), QStringLiteral("Retry is unavailable right now."));
}

TEST_F(AnswerCoordinatorTest, TheApplicationsRetryHandlerRetriesOnlyWhileItsOwnerLives)
{
    auto owner = std::make_unique<QObject>();
    QStringList asked;
    // The handler is tied to the owner's lifetime without owning it, so it may be kept and called
    // after the owner has gone.
    const ResearchRetryHandler handler = makeResearchRetryHandler(owner.get(), [&asked](QString question, int timeoutMs) {
        asked << QStringLiteral("%1 %2").arg(question).arg(timeoutMs);
        return researchAnswerCoordinatorReady(AnswerCoordinatorResult<FactualAnswer>(researchAnswerCoordinatorAnswerFor(question, "again")));
    });
    const auto answered = finish(handler(topic));
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(answered.value().answer, QStringLiteral("again"));
    // The caller passes just the question; the budget of 10000 is added by the handler.
    EXPECT_EQ(asked, (QStringList{topic + QStringLiteral(" 10000")}));

    owner.reset();
    // The handler answers with an error instead of calling the function, which might otherwise use
    // things that went away with the owner.
    const auto gone = finish(handler(topic));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().historyRetryError(), ResearchHistoryRetryError::unavailable);
    EXPECT_EQ(asked.size(), 1) << "nothing is asked once the owner is gone";
}

}  // namespace
}  // namespace ploxen
