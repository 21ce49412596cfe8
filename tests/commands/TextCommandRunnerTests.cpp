// The text command runner's core: its requests and defaults, the execute loop over scripted
// attempts (availability, models, sanitising, which failure comes back), the lane plan as a table,
// the time limits and sizes, and the time-limit wrapper on virtual time.

#include "commands/TextCommandRunner.h"

#include "commands/textcommand/TextCommandLanePlan.h"
#include "commands/textcommand/TextCommandServices.h"
#include "commands/textcommand/TextCommandTimeLimit.h"
#include "platform/Async.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using AttemptLane = TextCommandRunner::AttemptLane;
using AttemptOutput = TextCommandRunner::AttemptOutput;
using AttemptResult = TextCommandRunner::AttemptResult;
using AttemptSpec = TextCommandRunner::AttemptSpec;

// Doubles as the expected error for a runner without lanes and as the scripted attempts' answer
// when the loop asks for a model the script has no entry for, so an unplanned call ends in a
// failure and not in an index past the list.
const TextCommandError kNoLane{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("No text-command lane succeeded")};

TEST(TextCommandRunner, WithoutALaneEveryJobFails)
{
    test::VirtualTime time;
    // A default-constructed runner has no lane to try, so execute and the jobs built on it, here
    // rephrase, have to come back with the same error and must not hang or return empty text.
    TextCommandRunner runner;
    const TextCommandOutcome executed = test::finishOn(time, runner.execute(TextCommandRequest{}));
    ASSERT_FALSE(executed.ok());
    EXPECT_EQ(executed.error(), kNoLane);
    const TextCommandOutcome rephrased =
        test::finishOn(time, runner.rephrase(QStringLiteral("send it"), RephraseTonality::formal, DeliveryTarget::replaceSelection, true));
    ASSERT_FALSE(rephrased.ok());
    EXPECT_EQ(rephrased.error(), kNoLane);

    // The token is cancelled before the call starts. The outcome must then read as a cancellation
    // and not as the missing-lane error, although this runner has no lane either; callers can tell
    // the two apart only through isCancellation().
    CancellationToken token;
    token.cancel();
    const TextCommandOutcome cancelled = test::finishOn(time, runner.execute(TextCommandRequest{}, token));
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isCancellation());
    // An unknown tonality gives no value instead of falling back to a default one.
    EXPECT_EQ(rephraseTonalityFromString(QStringLiteral("Polite")), std::nullopt);
}

TEST(TextCommandRunner, RequestsTakeTheKindsDefaultsAndLaneIdsAreExact)
{
    // Policy, local input and time limit are left open here, so the checks below show what make()
    // fills in for a summary: the long-form policy, and the user prompt "u" as the local input.
    // The time limit stays unset.
    const TextCommandRequest summary = TextCommandRequest::make(TextCommandKind::summarize, std::nullopt, QStringLiteral("s"),
                                                                QStringLiteral("u"), std::nullopt, DeliveryTarget::assistantChat,
                                                                std::nullopt);
    EXPECT_EQ(summary.executionPolicy, TextCommandExecutionPolicy::cloudFirstLongForm);
    EXPECT_EQ(summary.localTask, LLMTaskType::summarize);
    EXPECT_EQ(summary.localInputText, QStringLiteral("u"));
    EXPECT_EQ(summary.temperature, 0.1);
    EXPECT_EQ(summary.maxTokens, 1024);
    EXPECT_FALSE(summary.jsonMode);
    EXPECT_EQ(summary.continuationLimit, 0);
    EXPECT_TRUE(summary.preferWarmLocalFirst);
    EXPECT_EQ(summary.fastTransformTimeoutMs, std::nullopt);
    EXPECT_EQ(summary.sanitizationMode, TextCommandSanitizationMode::userFacing);
    // A policy that is passed in is kept as it is. The local task still comes from the kind, which
    // is why an email draft under fastTransform asks for a rewrite.
    const TextCommandRequest email = TextCommandRequest::make(TextCommandKind::emailDraft, TextCommandExecutionPolicy::fastTransform,
                                                              {}, {}, std::nullopt, DeliveryTarget::assistantChat, std::nullopt);
    EXPECT_EQ(email.executionPolicy, TextCommandExecutionPolicy::fastTransform);
    EXPECT_EQ(email.localTask, LLMTaskType::rewrite);
    EXPECT_EQ(TextCommandKinds::defaultLocalTask(TextCommandKind::contentDraft), LLMTaskType::complex);

    // Each id must survive the trip from enum to string and back, since the ids appear in results,
    // lane orders and log lines. A new lane belongs in this list as well.
    for (AttemptLane lane : {AttemptLane::local, AttemptLane::openAIManaged, AttemptLane::groqManaged, AttemptLane::groqByok,
                             AttemptLane::openAIByok, AttemptLane::claudeAgent, AttemptLane::localFallback})
        EXPECT_EQ(TextCommandRunner::attemptLane(TextCommandRunner::rawValue(lane)), lane);
    // Ids are matched letter for letter: the real one is "groq-byok" with a hyphen, so the
    // underscore form finds nothing, and neither does a capital letter.
    EXPECT_EQ(TextCommandRunner::attemptLane(QStringLiteral("groq_byok")), std::nullopt);
    EXPECT_EQ(TextCommandRunner::attemptLane(QStringLiteral("Local")), std::nullopt);
}

// --- The execute loop -------------------------------------------------------------------------

struct ScriptedAttempt {
    // One lane's part in a script. The script says what the lane would answer; the expected `ran`
    // list of a case says whether the loop got as far as asking it.
    AttemptLane lane;
    bool available = true;
    // Becomes skipIfUnavailable. With false the loop runs the lane without regard to `available`,
    // which is how the local-fallback rows run although they are marked unavailable.
    bool askAvailability = true;
    // One entry per model: the model's answer or error.
    QList<AttemptResult> answers;
    // Names the service behind the lane. Lanes with the same source are skipped together after a
    // time-out, so the time-out case gives both managed lanes "managed-proxy". Other failures
    // don't block a source: the 503 case keeps "test" for both lanes and the second still runs.
    QString tokenSource = QStringLiteral("test");
};

// The value is taken by copy so that it lives in the coroutine's own frame; a reference could
// dangle once the lambda that made the call has returned.
QCoro::Task<bool> answerBool(bool value)
{
    co_return value;
}

QCoro::Task<AttemptResult> answerResult(AttemptResult value)
{
    co_return value;
}

// Turns the script into real attempt specs. `ran` is held as a bare pointer by the run callbacks,
// so the list has to outlive the run; the tests keep it on the stack beside the awaited call.
QList<AttemptSpec> scripted(const QList<ScriptedAttempt>& script, QStringList* ran)
{
    QList<AttemptSpec> specs;
    for (const ScriptedAttempt& s : script) {
        AttemptSpec attemptSpec;
        attemptSpec.lane = s.lane;
        attemptSpec.tokenSource = s.tokenSource;
        attemptSpec.timeoutMs = 1000;
        attemptSpec.skipIfUnavailable = s.askAvailability;
        // Models are named by position, "m1" for the first answer and "m2" for the second, so that
        // the run callback can find the answer again from the name alone.
        for (int i = 0; i < s.answers.size(); ++i)
            attemptSpec.models << QStringLiteral("m%1").arg(i + 1);
        // A lane without answers still gets one model. The loop has something to name when it logs
        // the lane as unavailable, and a lane run by mistake shows up in `ran` as "m1".
        if (attemptSpec.models.isEmpty())
            attemptSpec.models << QStringLiteral("m1");
        attemptSpec.isAvailable = [available = s.available] { return answerBool(available); };
        // The answers and the lane are copied into the callback because the specs live on after
        // this loop and may outlive a script passed as a temporary.
        attemptSpec.run = [answers = s.answers, lane = s.lane, ran](QString model, CancellationToken) {
            // Written down before the answer is chosen, so failed and rejected attempts count too.
            // An entry looks like "groq-byok/m2".
            ran->append(TextCommandRunner::rawValue(lane) + QLatin1Char('/') + model);
            // Reverses the naming above: "m2" loses its first letter, reads as 2 and becomes index
            // 1. With a single answer that is out of range, and the attempt fails with kNoLane.
            const int index = model.mid(1).toInt() - 1;
            return answerResult(index < answers.size() ? answers[index] : AttemptResult(failure(kNoLane)));
        };
        specs << attemptSpec;
    }
    return specs;
}

// A completed answer with HTTP status 200. The defaults stand for text that ended normally; pass
// "length" and true for one that was cut off.
AttemptResult text(const QString& value, std::optional<QString> finish = QStringLiteral("stop"), bool partial = false)
{
    return AttemptResult(AttemptOutput{value, 200, std::move(finish), partial});
}

// The code doubles as the HTTP status in the log, so failed(503, ...) is printed as
// httpStatus=503.
AttemptResult failed(int code, const QString& description)
{
    return AttemptResult(failure(TextCommandError{QStringLiteral("TextCommandRunner"), code, description}));
}

TEST(TextCommandRunner, TheLoopTakesTheFirstUsableTextAndReportsTheRightFailure)
{
    const TextCommandError claude503{QStringLiteral("TextCommandRunner"), 503, QStringLiteral("Claude request failed (503)")};
    // What makes this a time-out for the loop is the code from TextCommandRunner, not the wording.
    // The description matters too, since it comes back as the fallback reason of the result.
    const AttemptResult timedOut(failure(
        TextCommandError{QStringLiteral("HttpClient"), TextCommandRunner::kRequestTimedOutCode, QStringLiteral("The server did not answer in time.")}));
    // A case sets either `result` or `error`. The loop below looks at `result` first and reads
    // `error` only without it, so a case with neither would dereference an empty optional.
    struct Case {
        const char* name;
        TextCommandKind kind;
        QList<ScriptedAttempt> script;
        std::optional<TextCommandResult> result;
        std::optional<TextCommandError> error;
        QStringList ran;
    };
    // The model named as the text's writer is the one asked, on the device for the on-device lanes.
    const auto result = [](QString clean, QString lane, QString model, std::optional<QString> reason, bool partial = false,
                           std::optional<QString> answeredBy = std::nullopt) {
        // Repeats the rule under test for where the text was written: only the two local lanes
        // count as on the device. `answeredBy` is needed just when the generating model differs
        // from the model the lane was asked for.
        const bool onDevice = lane == QLatin1String("local") || lane == QLatin1String("local-fallback");
        return TextCommandResult{clean, lane, model, DeliveryTarget::replaceSelection, reason, partial,
                                 TextModelRun{answeredBy.value_or(model), onDevice}};
    };
    // Unlike the output of text(), this one has no HTTP status, because nothing went over the
    // network, and it names its own model. The expected result keeps "m1" as the lane's model and
    // puts the generated name into the TextModelRun.
    AttemptOutput generatedHere{QStringLiteral("Hello there."), std::nullopt, QStringLiteral("stop"), false, QStringLiteral("qwen3.5-0.8b")};
    // Which failure comes back depends on its sort. A real error beats later unusable text: a 503
    // followed by blank text reports the 503. Among unusable texts the last reason wins: "Too
    // short" is refused as an email draft, then "<think>x</think>" has nothing left after
    // sanitising, so the run ends with "empty_after_sanitize". When a later attempt delivers, the
    // earlier reason travels along in the result; a first attempt that delivers leaves it unset.
    const QList<Case> cases = {
        {"every lane unavailable", TextCommandKind::rephrase,
         {{AttemptLane::local, false, true, {}}, {AttemptLane::groqManaged, false, true, {}}},
         std::nullopt, TextCommandError{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("unavailable")}, {}},
        {"first model 503, second delivers", TextCommandKind::article,
         {{AttemptLane::groqByok, true, true, {failed(503, QStringLiteral("groq BYOK request failed (503)")), text(QStringLiteral(" Two "))}}},
         result(QStringLiteral("Two"), QStringLiteral("groq-byok"), QStringLiteral("m2"), QStringLiteral("groq BYOK request failed (503)")),
         std::nullopt, {QStringLiteral("groq-byok/m1"), QStringLiteral("groq-byok/m2")}},
        {"an error outlives later unusable text", TextCommandKind::article,
         {{AttemptLane::claudeAgent, true, true, {AttemptResult(failure(claude503))}},
          {AttemptLane::localFallback, false, false, {text(QStringLiteral("   "))}}},
         std::nullopt, claude503, {QStringLiteral("claude-agent/m1"), QStringLiteral("local-fallback/m1")}},
        {"invalid then empty, last reason wins", TextCommandKind::emailDraft,
         {{AttemptLane::openAIManaged, true, true, {text(QStringLiteral("Too short"))}},
          {AttemptLane::groqManaged, true, true, {text(QStringLiteral("<think>x</think>"))}}},
         std::nullopt, TextCommandError{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("empty_after_sanitize")},
         {QStringLiteral("openai-managed/m1"), QStringLiteral("groq-managed/m1")}},
        {"unavailable reason carried into the result, partial kept", TextCommandKind::summarize,
         {{AttemptLane::local, false, true, {}}, {AttemptLane::openAIManaged, true, true, {text(QStringLiteral("Done."), QStringLiteral("length"), true)}}},
         result(QStringLiteral("Done."), QStringLiteral("openai-managed"), QStringLiteral("m1"), QStringLiteral("unavailable"), true),
         std::nullopt, {QStringLiteral("openai-managed/m1")}},
        {"first try delivers: no fallback reason", TextCommandKind::rephrase,
         {{AttemptLane::local, true, true, {text(QStringLiteral("Hello there."))}}},
         result(QStringLiteral("Hello there."), QStringLiteral("local"), QStringLiteral("m1"), std::nullopt), std::nullopt,
         {QStringLiteral("local/m1")}},
        // An on-device lane's model is a label; the writer is the model that generated.
        {"the on-device fallback names the model that generated", TextCommandKind::rephrase,
         {{AttemptLane::groqManaged, false, true, {}}, {AttemptLane::localFallback, false, false, {AttemptResult(generatedHere)}}},
         result(QStringLiteral("Hello there."), QStringLiteral("local-fallback"), QStringLiteral("m1"), QStringLiteral("unavailable"), false,
                QStringLiteral("qwen3.5-0.8b")),
         std::nullopt, {QStringLiteral("local-fallback/m1")}},
        {"no attempts at all", TextCommandKind::rephrase, {}, std::nullopt, kNoLane, {}},
        // The managed backend did not answer in time: neither its next model nor the other managed
        // lane waits for it again; a lane that goes elsewhere still runs.
        {"a timed-out service is not asked again in the run", TextCommandKind::rephrase,
         {{AttemptLane::groqManaged, true, true, {timedOut, text(QStringLiteral("Hello there."))}, QStringLiteral("managed-proxy")},
          {AttemptLane::openAIManaged, true, true, {text(QStringLiteral("Hello there."))}, QStringLiteral("managed-proxy")},
          {AttemptLane::groqByok, true, true, {text(QStringLiteral("Hi there."))}, QStringLiteral("byok-direct")}},
         result(QStringLiteral("Hi there."), QStringLiteral("groq-byok"), QStringLiteral("m1"), QStringLiteral("The server did not answer in time.")),
         std::nullopt, {QStringLiteral("groq-managed/m1"), QStringLiteral("groq-byok/m1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, list and log are made anew for each case, so that nothing recorded in one row can
        // satisfy the checks of the next.
        test::VirtualTime time;
        QStringList ran;
        TextCommandRequest request;
        request.kind = c.kind;
        request.userPrompt = QStringLiteral("source text");
        // Must exist before the run starts, otherwise lines written during the run would escape
        // the check for the user's text at the end.
        test::LogCapture log;
        const TextCommandOutcome outcome = test::finishOn(time, TextCommandRunner::runAttempts(request, scripted(c.script, &ran)));
        // Compares order as well as content, so a lane that was skipped, asked twice or asked too
        // early fails here even if the final outcome happens to be right.
        EXPECT_EQ(ran, c.ran);
        if (c.result) {
            // An assertion and not an expectation, because the next line reads value(), which is
            // there only for a successful outcome.
            ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();
            EXPECT_EQ(outcome.value(), *c.result);
        } else {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error(), *c.error);
        }
        // One line per outcome, never the user's text.
        EXPECT_FALSE(log.contains(QStringLiteral("source text")));
    }
}

TEST(TextCommandRunner, EachAttemptOutcomeIsLoggedInTheLaneFormat)
{
    test::VirtualTime time;
    QStringList ran;
    TextCommandRequest request;
    request.kind = TextCommandKind::article;
    test::LogCapture log;
    // The outcome itself is not looked at; this run exists for its log. It covers one lane that is
    // skipped, one model that fails and one that delivers, which gives the three lines below.
    test::finishOn(time, TextCommandRunner::runAttempts(
                             request, scripted({{AttemptLane::groqManaged, false, true, {}},
                                                {AttemptLane::groqByok, true, true, {failed(503, QStringLiteral("groq BYOK request failed (503)")),
                                                                                     text(QStringLiteral("Fine."))}}},
                                               &ran)));
    // A dash stands for a field without a value. The skipped lane was never called, so status and
    // finish reason are both dashes, yet model and time limit are still named.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "lane=groq-managed tokenSource=test model=m1 timeoutMs=1000 httpStatus=- finishReason=- fallbackReason=unavailable")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "lane=groq-byok tokenSource=test model=m1 timeoutMs=1000 httpStatus=503 finishReason=- fallbackReason=groq BYOK request failed (503)")));
    // The delivering attempt has no fallback reason of its own, even though the model before it
    // failed; that reason belongs to the line of the failed attempt.
    EXPECT_TRUE(log.contains(
        QStringLiteral("lane=groq-byok tokenSource=test model=m2 timeoutMs=1000 httpStatus=200 finishReason=stop fallbackReason=-")));
}

// --- runPrompt -------------------------------------------------------------------------------

class CannedRunner final : public TextCommandRunner {
public:
    explicit CannedRunner(QString text) : text_(std::move(text)) {}
    // Replaces the whole lane loop with a fixed answer. The text is handed back untouched, with no
    // sanitising or validation, so whatever changes or refuses it in the test below is the work of
    // runPrompt.
    QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken) override
    {
        co_return TextCommandOutcome(TextCommandResult{text_, QStringLiteral("local"), QStringLiteral("m"), request.deliveryTarget,
                                                       std::nullopt, false});
    }

private:
    QString text_;
};

TEST(TextCommandRunner, RunPromptChecksTheFinalTextOnce)
{
    test::VirtualTime time;
    // JSON inside a code fence, as models often write it. The same text is used in each call, so
    // the differences below come from the mode and the validator alone.
    CannedRunner runner(QStringLiteral("```\n{\"a\": 1}\n```"));
    TextCommandRunner::PromptJob job;
    job.sanitizationMode = TextCommandSanitizationMode::passthrough;
    const auto accepts = [](const QString&) { return true; };
    // In passthrough mode the fence is removed: the fenced text comes back as the bare object,
    // ready for a JSON parser.
    const TextCommandOutcome again = test::finishOn(time, runner.runPrompt(job, accepts));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().cleanOutput, QStringLiteral("{\"a\": 1}"));
    const auto refuses = [](const QString&) { return false; };
    // The validator's refusal turns a delivered answer into a failure. The code depends on the
    // mode: -32 for passthrough, where structured output was wanted, and -33 for user-facing text.
    const TextCommandOutcome structured = test::finishOn(time, runner.runPrompt(job, refuses));
    ASSERT_FALSE(structured.ok());
    EXPECT_EQ(structured.error(), (TextCommandError{QStringLiteral("TextCommandRunner"), -32, QStringLiteral("Invalid structured output")}));
    job.sanitizationMode = TextCommandSanitizationMode::userFacing;
    const TextCommandOutcome userFacing = test::finishOn(time, runner.runPrompt(job, refuses));
    ASSERT_FALSE(userFacing.ok());
    EXPECT_EQ(userFacing.error().code, -33);
    // A null validator means no check at all, and it must not be called. In user-facing mode the
    // fence stays, since here it may be part of what the user asked for.
    const TextCommandOutcome unchecked = test::finishOn(time, runner.runPrompt(job, nullptr));
    ASSERT_TRUE(unchecked.ok());
    EXPECT_EQ(unchecked.value().cleanOutput, QStringLiteral("```\n{\"a\": 1}\n```"));
}

// --- The lane plan ------------------------------------------------------------------------------

TEST(TextCommandLanePlan, PlansFollowPolicyPresetAndSwitches)
{
    // `ownKey` and `local` go into laneOrder beside the preset, while `warmFirst` travels in the
    // request as preferWarmLocalFirst. The warm lane needs both `local` and `warmFirst`.
    struct Case {
        TextCommandExecutionPolicy policy;
        QString preset;
        bool ownKey;
        bool local;
        bool warmFirst;
        QStringList lanes;
    };
    const auto fast = TextCommandExecutionPolicy::fastTransform;
    const auto longForm = TextCommandExecutionPolicy::cloudFirstLongForm;
    const QString openAI = QStringLiteral("openai-managed-gpt-5.4-mini");
    const QString byok = QStringLiteral("openai-byok-gpt-5.4-mini");
    const QString groq = QStringLiteral("groq-gpt-oss-120b");
    // Long form ignores the local switches: "local" never leads, and "local-fallback" closes the
    // list even with local off. In the fast policy, local puts "local-fallback" second among the
    // remaining lanes, and warmFirst adds "local" in front. An own key moves "groq-byok" ahead of
    // "groq-managed" there, but not in long form. Unknown and empty presets are planned like the
    // groq one.
    const QList<Case> cases = {
        {longForm, openAI, false, true, true, {"openai-managed", "groq-managed", "claude-agent", "local-fallback"}},
        {longForm, byok, true, false, false, {"openai-byok", "openai-managed", "groq-managed", "claude-agent", "local-fallback"}},
        {longForm, groq, true, true, true, {"groq-managed", "groq-byok", "openai-managed", "claude-agent", "local-fallback"}},
        {longForm, QStringLiteral("no such preset"), false, false, true,
         {"groq-managed", "groq-byok", "openai-managed", "claude-agent", "local-fallback"}},
        {fast, openAI, false, false, true, {"openai-managed", "groq-managed"}},
        {fast, openAI, true, true, false, {"openai-managed", "local-fallback", "groq-managed"}},
        // A warm model goes first; the fallback, which may load one, waits behind the primary cloud lane.
        {fast, openAI, false, true, true, {"local", "openai-managed", "local-fallback", "groq-managed"}},
        {fast, byok, false, false, false, {"openai-byok", "openai-managed", "groq-managed"}},
        {fast, byok, true, true, true, {"local", "openai-byok", "local-fallback", "openai-managed", "groq-managed"}},
        {fast, groq, false, false, true, {"groq-managed", "groq-byok", "openai-managed"}},
        {fast, groq, true, false, false, {"groq-byok", "groq-managed", "openai-managed"}},
        {fast, QStringLiteral("llama"), true, true, false, {"groq-byok", "local-fallback", "groq-managed", "openai-managed"}},
        {fast, QString(), false, true, true, {"local", "groq-managed", "local-fallback", "groq-byok", "openai-managed"}},
    };
    for (const Case& c : cases) {
        TextCommandRequest request;
        request.executionPolicy = c.policy;
        request.preferWarmLocalFirst = c.warmFirst;
        const QStringList lanes = TextCommandRunner::laneOrder(request, {c.preset, c.ownKey, c.local});
        EXPECT_EQ(lanes, c.lanes) << c.preset.toStdString() << " own=" << c.ownKey << " local=" << c.local
                                  << " warm=" << c.warmFirst;
    }
    // A groq preset outside the table resolves to the lane with the user's own key when the direct
    // lane is asked for.
    EXPECT_EQ(TextCommandLanePlan::directCloudLaneRawValue(QStringLiteral("groq-llama-70b")), QStringLiteral("groq-byok"));
    // The planned order is the short form: the warm local lane and the primary cloud lane, without
    // the fallbacks that laneOrder adds behind them.
    EXPECT_EQ(TextCommandLanePlan::plannedLaneOrder(TextCommandExecutionPolicy::fastTransform, true, openAI),
              (QStringList{"local", "openai-managed"}));
}

// --- Limits and sizes ---------------------------------------------------------------------------

TEST(TextCommandRunner, AdaptiveLimitsAndTokenBudgets)
{
    // A hundred times seven characters make 700, one less than the first row of the table. For a
    // translation 700 characters get 4500 ms and 701 get 5800 ms, so the pair holds the edge of
    // that step.
    QString hundredWords;
    for (int i = 0; i < 100; ++i)
        hundredWords += QStringLiteral("abcdef ");
    hundredWords = hundredWords.left(700);
    struct Case {
        QString text;
        TextCommandKind kind;
        std::optional<int> requested;
        int limit;
    };
    // A requested limit can only raise the adaptive one: 3200 ms for 700 characters still gives
    // 4500, while 9000 is taken as it is. The decomposed row holds 1400 QChars for 700 visible
    // characters and would land in the longer class if QChars were counted.
    const QList<Case> cases = {
        {QString(701, QLatin1Char('a')), TextCommandKind::translate, std::nullopt, 5800},
        {hundredWords, TextCommandKind::translate, std::nullopt, 4500},
        {hundredWords, TextCommandKind::translate, 3200, 4500},
        {hundredWords, TextCommandKind::rephrase, 9000, 9000},
        {QString(1601, QLatin1Char('a')), TextCommandKind::rephrase, std::nullopt, 6500},
        {QStringLiteral("hi"), TextCommandKind::article, std::nullopt, 8000},
        // Characters are what a reader counts: a decomposed "é" is one character, not two.
        {QString(700, QChar(0x00E9)).normalized(QString::NormalizationForm_D), TextCommandKind::grammarCorrect, std::nullopt, 4800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCommandRunner::adaptiveFastTransformTimeoutMs(c.text, c.kind, c.requested), c.limit)
            << c.text.size() << " " << int(c.kind);

    // An explicit limit replaces the adaptive one for the cloud lanes.
    TextCommandRequest request;
    request.userPrompt = QString(3000, QLatin1Char('a'));
    // Here 3000 ms stands although the text is long, unlike in the table above, where a smaller
    // request was lifted to the adaptive value. Keep the two functions apart when changing either.
    request.fastTransformTimeoutMs = 3000;
    EXPECT_EQ(TextCommandRunner::fastTransformAttemptTimeoutMs(request), 3000);

    // The second argument is the ceiling and the third the floor. Empty text gets the floor of
    // 200, and 3000 characters reach the ceiling of 512. Where they conflict the ceiling wins, so
    // 100 against a floor of 300 gives 100, and a ceiling of 0 still leaves one token.
    EXPECT_EQ(TextCommandRunner::adaptiveFastTransformTokenLimit(QString(), 512, 200), 200);
    EXPECT_EQ(TextCommandRunner::adaptiveFastTransformTokenLimit(QString(3000, QLatin1Char('a')), 512, 200), 512);
    EXPECT_EQ(TextCommandRunner::adaptiveFastTransformTokenLimit(QString(), 100, 300), 100);
    EXPECT_EQ(TextCommandRunner::adaptiveFastTransformTokenLimit(QString(), 0, 300), 1);

    TextCommandRequest longForm;
    longForm.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
    longForm.maxTokens = 4000;
    // The local budget is capped at 1600: a request for 4000 tokens is cut down, one for 900
    // passes unchanged. A default request has no local budget of its own, which is why the last
    // checks expect nullopt and the fast mode.
    EXPECT_EQ(TextCommandRunner::localPreferredTokenBudget(longForm), 1600);
    EXPECT_EQ(TextCommandRunner::localReasoningMode(longForm), LocalLLMReasoningMode::thinking);
    EXPECT_EQ(TextCommandRunner::localAttemptTimeoutMs(longForm, true), 5000);
    EXPECT_EQ(TextCommandRunner::localAttemptTimeoutMs(longForm, false), 8000);
    longForm.maxTokens = 900;
    EXPECT_EQ(TextCommandRunner::localPreferredTokenBudget(longForm), 900);
    EXPECT_EQ(TextCommandRunner::localPreferredTokenBudget(TextCommandRequest{}), std::nullopt);
    EXPECT_EQ(TextCommandRunner::localReasoningMode(TextCommandRequest{}), LocalLLMReasoningMode::fast);
}

TEST(TextCommandRunner, TheFixedJobsSizeTheirRequests)
{
    // The empty source language is written into the prompt as "auto". The 3200 ms passed in are
    // lifted to 4500, the adaptive limit for a short translation.
    const TextCommandRequest shortTranslation = TextCommandRunner::translateRequest(
        QString(30, QLatin1Char('a')), QStringLiteral("English"), QString(), DeliveryTarget::assistantChat, 3200);
    EXPECT_EQ(shortTranslation.maxTokens, 320);
    EXPECT_EQ(shortTranslation.fastTransformTimeoutMs, 4500);
    EXPECT_TRUE(shortTranslation.systemPrompt.endsWith(QStringLiteral("The input language is auto; this is context, not output text.")));
    EXPECT_TRUE(shortTranslation.systemPrompt.contains(TextCommandRunner::translationOutputRules));
    // A hundred times the text of the short request raises the tokens only from 320 to 768, and
    // the time limit from 4500 to 6500 ms. A missing source language is accepted just as an empty
    // one is.
    const TextCommandRequest longTranslation = TextCommandRunner::translateRequest(
        QString(3000, QLatin1Char('a')), QStringLiteral("English"), std::nullopt, DeliveryTarget::assistantChat, 3200);
    EXPECT_EQ(longTranslation.maxTokens, 768);
    EXPECT_EQ(longTranslation.fastTransformTimeoutMs, 6500);
    // The language hint is trimmed before it enters the prompt; otherwise the newline in "  de\n"
    // would break the hint line apart. The last argument ends up in preferWarmLocalFirst.
    const TextCommandRequest grammar = TextCommandRunner::grammarCorrectRequest(
        QStringLiteral("text"), QStringLiteral("  de\n"), DeliveryTarget::replaceSelection, false);
    EXPECT_TRUE(grammar.systemPrompt.contains(QStringLiteral("Primary language hint: de.\n")));
    EXPECT_FALSE(grammar.preferWarmLocalFirst);
    EXPECT_EQ(grammar.maxTokens, 320);
    const TextCommandRequest rephrase = TextCommandRunner::rephraseRequest(QString(90, QLatin1Char('a')), QStringLiteral("Be formal."),
                                                                           DeliveryTarget::replaceSelection, true);
    EXPECT_EQ(rephrase.maxTokens, 192);
    EXPECT_EQ(rephrase.temperature, 0.2);
    // The line breaks are part of the check: the tonality stands on a line of its own between its
    // heading and the rules that follow.
    EXPECT_TRUE(rephrase.systemPrompt.contains(QStringLiteral("Tonality instruction:\nBe formal.\nDo not explain")));
}

// --- The time limit -----------------------------------------------------------------------------

QCoro::Task<Result<QString, TextCommandError>> slowAnswer(Scheduler& scheduler, Duration after, bool honourCancel,
                                                          CancellationToken token, bool* sawCancel)
{
    // With honourCancel off the sleep gets a fresh token that nobody cancels, so it runs its full
    // length. The real token is still read after the sleep, which shows whether the wrapper asked
    // the work to stop.
    const CancellationToken heeded = honourCancel ? token : CancellationToken{};
    co_await sleepFor(scheduler, after, heeded);
    *sawCancel = token.isCancelled();
    // The answer is a success even after a cancel. A wrapper that simply passed on whatever the
    // work returned would therefore deliver "late" and fail the test.
    co_return Result<QString, TextCommandError>(QStringLiteral("late"));
}

TEST(TextCommandTimeLimit, TheLimitEndsTheCallOnTimeEvenWhenTheWorkIgnoresIt)
{
    struct Case {
        int limit;
        Duration workTakes;
        bool honourCancel;
        std::optional<QString> value;
        std::optional<TextCommandError> error;
    };
    // The message carries the limit that was set, not the time that passed: a limit of 50 reads
    // "Timed out after 50ms".
    const auto timedOut = [](int ms) { return TextCommandError{QStringLiteral("TextCommandRunner"), -30, QStringLiteral("Timed out after %1ms").arg(ms)}; };
    const QList<Case> cases = {
        {50, std::chrono::milliseconds(10), true, QStringLiteral("late"), std::nullopt},
        {50, std::chrono::seconds(60), true, std::nullopt, timedOut(50)},
        // Work that never looks at its token does not hold the call past the limit.
        {50, std::chrono::seconds(60), false, std::nullopt, timedOut(50)},
        {0, std::chrono::seconds(60), false, std::nullopt, timedOut(0)},
    };
    for (const Case& c : cases) {
        test::VirtualTime time;
        // Written by the work through a pointer, possibly long after the wrapper has answered, so
        // it is declared ahead of the call and the clock is moved on before it goes out of scope.
        bool sawCancel = false;
        std::optional<Result<QString, TextCommandError>> out;
        // The result is stored when it arrives, which leaves the test free to move the clock
        // itself and to look at `out` exactly when the limit is reached.
        auto collector = test::storeResult(
            TextCommandTimeLimit::runWithTimeout(time.scheduler(), c.limit,
                                                 [&](CancellationToken token) {
                                                     return slowAnswer(time.scheduler(), c.workTakes, c.honourCancel, token, &sawCancel);
                                                 }),
            &out);
        // Lets the call start and set its timers before the clock moves; the advance that follows
        // is meant to count from there.
        time.settle();
        // A limit of 0 still moves the clock by one millisecond, so that a timer due at once gets
        // its turn.
        time.advance(std::chrono::milliseconds(std::max(c.limit, 1)));
        time.settle();
        if (c.value) {
            ASSERT_TRUE(out.has_value());
            ASSERT_TRUE(out->ok());
            EXPECT_EQ(out->value(), *c.value);
            // Work that finished in time, 10 ms against a limit of 50, has no late answer to wait
            // for, so the checks below don't apply.
            continue;
        }
        ASSERT_TRUE(out.has_value()) << "the call waited past its limit of " << c.limit;
        ASSERT_FALSE(out->ok());
        EXPECT_EQ(out->error(), *c.error);
        // The late answer, when it comes, is dropped and its work was told to stop.
        time.advance(std::chrono::seconds(61));
        time.settle();
        // The 61 seconds cover the full 60-second sleep, so even work that ignored its token has
        // woken and recorded the cancel by now.
        EXPECT_TRUE(sawCancel);
        // The stored outcome must still be the time-out: the late success may not overwrite it.
        EXPECT_FALSE(out->ok());
    }
}

// Fails without waiting for anything, with a domain and code that differ from the wrapper's own
// time-out error.
QCoro::Task<Result<QString, TextCommandError>> failsAtOnce()
{
    co_return Result<QString, TextCommandError>(failure(TextCommandError{QStringLiteral("LocalLLMProcessor"), 0, QStringLiteral("boom")}));
}

TEST(TextCommandTimeLimit, AnEarlyFailureIsTheOperationsOwn)
{
    test::VirtualTime time;
    // The limit of 1000 ms is never reached. The operation's error has to pass through as it is,
    // and the call must end with it and not wait for the limit to turn it into a time-out.
    const auto outcome = test::finishOn(
        time, TextCommandTimeLimit::runWithTimeout(time.scheduler(), 1000, [](CancellationToken) { return failsAtOnce(); }));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, QStringLiteral("boom"));
}

}  // namespace
}  // namespace ploxen
