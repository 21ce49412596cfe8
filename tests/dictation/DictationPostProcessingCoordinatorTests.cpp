/*
 * Checks how a dictation post-processing call turns one service answer, failure or cancellation
 * into an outcome: processed, deterministic fallback, skipped, blocked or cancelled. Flags become
 * a request through requestWith, the fixture's run() starts the coordinator's task and moves
 * virtual time until it ends, and ScriptedOperations plays back preset answers while recording the
 * service, guard and fallback calls. Two parameter tables cover the answered and the failed
 * service; single tests then cover arguments, cancellation, the live text polisher and object
 * lifetimes. Script, token and clock are shared by the runs inside one test, so records add up and
 * an answer must be set before the run that uses it.
 */
#include "dictation/DictationPostProcessingCoordinator.h"

#include "platform/Async.h"
#include "text/TextPolisher.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace ploxen {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of the
// outcome type and not in the unnamed one below. It gives failed comparisons readable text instead
// of raw bytes.
void PrintTo(const DictationPostProcessingCoordinatorOutcome& outcome, std::ostream* os)
{
    *os << toString(outcome.kind).toStdString() << " reason=\"" << outcome.reason.toStdString() << '"';
    // The draft is optional, so it is read only when present; a blocked outcome, for one, is built
    // from a reason alone.
    if (outcome.draft)
        *os << " final=\"" << outcome.draft->finalText.toStdString() << '"';
    if (outcome.kind == DictationPostProcessingCoordinatorOutcome::Kind::processed)
        *os << " source=\"" << outcome.source.toStdString() << "\" fallback="
            << outcome.fallbackReason.value_or(QStringLiteral("<none>")).toStdString();
}

namespace {

using Kind = DictationPostProcessingCoordinatorOutcome::Kind;
using Operations = DictationPostProcessingCoordinator::Operations;

// Raw and model text differ in the filler, the number and the punctuation, so a comparison shows
// at once which of the two was delivered.
const QString kRaw = QStringLiteral("so um the meeting is at three");
const QString kModelText = QStringLiteral("The meeting is at 3.");
const QString kExpectedVisible = QStringLiteral("Lunch with Ana on Friday.");
// Differs from the expected visible text in one word, Friday against Saturday, so a test that
// mixed up the two halves of the later-decision context would fail.
const QString kReplacement = QStringLiteral("Lunch with Ana on Saturday.");
// Not empty on purpose of comparison: a dictionary lost on its way to a guard would compare
// unequal to this one.
const QMap<QString, QString> kDictionary{{QStringLiteral("ana"), QStringLiteral("Ana")}};

// The service's draft: each stage distinct so a test sees which ones survive.
const TranscriptDraft kServiceDraft{kRaw, QStringLiteral("deterministic stage"), QStringLiteral("dictionary stage"),
                                    kModelText};

// With no argument the answer carries no fallback reason, the state that
// AnAbsentServiceFallbackReasonStaysAbsent expects to find again in the outcome.
DictationProcessingAnswer serviceSucceeds(std::optional<QString> fallbackReason = std::nullopt)
{
    return DictationProcessingExecutionResult{kServiceDraft, QStringLiteral("smart_dictation"), std::move(fallbackReason)};
}

DictationProcessingAnswer serviceFails(DictationProcessingError error)
{
    return failure(std::move(error));
}

// Answers after `delay` of virtual time, as a real clean-up call would some turns later.
DictationProcessingTask answerLater(Scheduler* scheduler, Duration delay, DictationProcessingAnswer answer)
{
    // Suspends until the virtual clock has passed the delay, so nothing is answered before run()
    // advances time. The answer was taken by value and lives in the coroutine frame across this
    // wait; a reference could dangle.
    co_await sleepFor(*scheduler, delay);
    co_return answer;
}

// Throws after the suspension rather than during the call, so the exception is stored in the task
// and surfaces where the coordinator awaits it.
DictationProcessingTask throwLater(Scheduler* scheduler, Duration delay)
{
    co_await sleepFor(*scheduler, delay);
    throw std::runtime_error("model runtime crashed");
}

// Operations that answer as scripted and note every call with the arguments that matter.
struct ScriptedOperations {
    // Set by the fixture's constructor. It has to point at a living scheduler before the process
    // operation runs, since both delayed coroutines dereference it.
    Scheduler* scheduler = nullptr;
    DictationProcessingAnswer answer = serviceSucceeds();
    // Must stay below the one second that run() advances, or the call would not finish.
    Duration delay = 10ms;
    bool throws = false;
    // An empty optional means that the check passes; a value is the reason code with which it
    // refuses.
    std::optional<QString> safetyRefusal;
    std::optional<QString> guardRefusal;

    // The call records hold copies, so a test can still inspect the arguments after the call and
    // its request are gone.
    struct SafetyCall {
        QString input, validationInput, output;
        std::optional<QMap<QString, QString>> dictionary;
    };
    struct GuardCall {
        QString rawText, candidate;
        PolishRequest polishRequest;
        bool isThoughtAware;
    };
    struct FinalizeCall {
        QString rawText;
        PolishRequest polishRequest;
        bool allowSelfCorrectionCut;
    };
    std::vector<DictationProcessingExecutionRequest> processCalls;
    std::vector<SafetyCall> safetyCalls;
    std::vector<GuardCall> guardCalls;
    std::vector<FinalizeCall> finalizeCalls;

    // Marks text that came from the plain guard's repair instead of from the model.
    static QString repaired(const QString& raw) { return QStringLiteral("repaired: ") + raw; }
    // Wrapping shows order as well as presence: "annotated(repaired: x)" can only arise when the
    // guard ran before the annotation.
    static QString annotated(const QString& text) { return QStringLiteral("annotated(") + text + QLatin1Char(')'); }
    // Gives each of the later stages its own prefix, so a draft with swapped or dropped stages
    // does not compare equal.
    static TranscriptDraft fallbackDraft(const QString& raw)
    {
        return {raw, QStringLiteral("rules: ") + raw, QStringLiteral("dictionary: ") + raw, QStringLiteral("fallback: ") + raw};
    }

    // The recording lambdas capture this object's address, so it must neither move nor die while a
    // coordinator or a running call can still use them. They read the script at call time, which
    // lets a test change answers and refusals after the operations were handed out.
    Operations operations()
    {
        Operations ops;
        ops.process = [this](DictationProcessingExecutionRequest request, CancellationToken) {
            // Recorded before the delay starts, so a call that is cancelled while waiting still
            // counts as having reached the service.
            processCalls.push_back(request);
            // The answer is copied into the coroutine here; changing the script later affects the
            // next call, not one already under way.
            return throws ? throwLater(scheduler, delay) : answerLater(scheduler, delay, answer);
        };
        ops.thoughtAwareSafetyFallbackReason = [this](const QString& input, const QString& validation, const QString& output,
                                                      const std::optional<QMap<QString, QString>>& dictionary) {
            safetyCalls.push_back({input, validation, output, dictionary});
            return safetyRefusal;
        };
        ops.guardPlainOutput = [this](const QString& raw, const QString& candidate, const PolishRequest& polish, bool ta) {
            guardCalls.push_back({raw, candidate, polish, ta});
            // A refusal brings the repaired text together with its reason, a pass hands the
            // candidate back unchanged. The coordinator therefore has both a usable text and a
            // code to block with, and the request's flags decide which one it takes.
            return guardRefusal ? PlainDictationOutputGuardResult{repaired(raw), guardRefusal}
                                : PlainDictationOutputGuardResult{candidate, std::nullopt};
        };
        ops.finalizeFallback = [this](const QString& raw, const PolishRequest& polish, bool allowCut) {
            finalizeCalls.push_back({raw, polish, allowCut});
            return fallbackDraft(raw);
        };
        // Keeps no record because the wrapper left in the final text already shows that it ran and
        // on which text.
        ops.annotateCodingOutput = [](const QString& text) { return annotated(text); };
        return ops;
    }
};

// The defaults describe a plain dictation with automatic insertion, so a case names only what
// differs from that. Designated initializers must follow the declaration order here, for example
// coding before laterDecision.
struct Flags {
    bool plain = true;
    bool thoughtAware = false;
    bool coding = false;
    bool autoInject = true;
    bool laterDecision = false;
};

// Equal flags give equal requests, and FailedRoads relies on it: it builds the request a second
// time to compare the polish settings that the fallback received.
DictationPostProcessingCoordinatorRequest requestWith(const Flags& flags)
{
    DictationPostProcessingCoordinatorRequest request;
    request.executionRequest.processingRequest.rawTranscript = kRaw;
    request.executionRequest.polishRequest.dictionary = kDictionary;
    request.executionRequest.polishRequest.dictionaryMode = DictionaryMode::preserveExactOnly;
    request.executionRequest.isPlainDictation = flags.plain;
    request.isThoughtAwareDictation = flags.thoughtAware;
    request.hasCodingIntent = flags.coding;
    request.autoInject = flags.autoInject;
    // Without the flag the context stays unset, and that absence is what sends a plain dictation
    // to the plain guard instead of the later-decision check.
    if (flags.laterDecision)
        request.laterDecisionSafetyContext = DictationLaterDecisionSafetyContext{kExpectedVisible, kReplacement};
    return request;
}

class PostProcessingCoordinatorTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the clock already exists when its scheduler's
    // address is taken.
    PostProcessingCoordinatorTest() { script.scheduler = &time.scheduler(); }

    // Runs one call to its end on virtual time; `midway` runs while the service is working.
    DictationPostProcessingCoordinatorOutcome run(const DictationPostProcessingCoordinator& coordinator, const DictationPostProcessingCoordinatorRequest& request,
                const std::function<void()>& midway = {})
    {
        // Declared before the collector because the result is written through a pointer to it;
        // locals are destroyed in reverse, so the target outlives the writer.
        std::optional<DictationPostProcessingCoordinatorOutcome> out;
        auto collector = test::storeResult(coordinator.process(request, token), &out);
        // At this point the call has started but virtual time stands still, so a service that
        // sleeps first is held in its delay. Moving this step below the advance would make the
        // cancellation and lifetime tests act on a finished call.
        if (midway)
            midway();
        // One second comfortably covers the 10 ms that the scripted and fake services wait, at no
        // cost in real time.
        time.advance(1s);
        EXPECT_TRUE(out.has_value()) << "the call did not finish";
        // A missing result has already been reported by the line above; the substitute avoids
        // reading an empty optional and lets the test go on.
        return out.value_or(DictationPostProcessingCoordinatorOutcome::cancelled());
    }

    DictationPostProcessingCoordinatorOutcome run(const Flags& flags)
    {
        // The temporary coordinator lives until this full expression ends, so it is there for the
        // whole run. The service may be null because all operations are supplied.
        return run(DictationPostProcessingCoordinator(nullptr, script.operations()), requestWith(flags));
    }

    // Declared before the script, which keeps a pointer to this clock's scheduler, so that the
    // clock is destroyed after it.
    test::VirtualTime time;
    ScriptedOperations script;
    // Passed to the coordinator by run(); cancelling this member while a call is running reaches
    // that call.
    CancellationToken token;
};

// --- The service answered -----------------------------------------------------------------------

struct AnsweredCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique within its table.
    const char* name;
    Flags flags;
    // A scripted refusal may be set even where the check is expected not to run; such a row proves
    // that the refusal has no influence.
    std::optional<QString> guardRefusal;
    std::optional<QString> safetyRefusal;
    Kind kind;
    QString finalOrReason;  // the final text when processed, the reason when blocked
    // Expected number of calls, as one or zero. In this table at most one of the two checks runs
    // for a dictation.
    bool guardRuns;
    bool safetyRuns;
};

// Prints the short case name; without it GoogleTest would dump the parameter's bytes.
void PrintTo(const AnsweredCase& c, std::ostream* os) { *os << c.name; }

class AnsweredRoads : public PostProcessingCoordinatorTest, public ::testing::WithParamInterface<AnsweredCase> {};

// Runs one table row with a service that succeeded and checks both the outcome and which check was
// consulted. Looking at the calls matters because a right final text alone would not show that the
// wrong check had been asked and ignored.
TEST_P(AnsweredRoads, GuardsDecideWhatLeaves)
{
    const AnsweredCase& c = GetParam();
    script.guardRefusal = c.guardRefusal;
    script.safetyRefusal = c.safetyRefusal;
    // Carries a fallback reason of its own, so a coordinator that dropped it, or put the guard's
    // code in its place, would fail the comparison below.
    script.answer = serviceSucceeds(QStringLiteral("cloud_timeout"));

    const DictationPostProcessingCoordinatorOutcome outcome = run(c.flags);

    // Stops here on a wrong kind, since the expected text or reason would then be compared with an
    // unrelated outcome.
    ASSERT_EQ(outcome.kind, c.kind) << ::testing::PrintToString(outcome);
    if (c.kind == Kind::processed) {
        // Only the final text changes; the service's source and fallback reason pass through.
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::processed(kServiceDraft.applyingFinalText(c.finalOrReason),
                                              QStringLiteral("smart_dictation"), QStringLiteral("cloud_timeout")));
    } else {
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::blocked(c.finalOrReason));
    }
    EXPECT_EQ(script.guardCalls.size(), c.guardRuns ? 1u : 0u);
    EXPECT_EQ(script.safetyCalls.size(), c.safetyRuns ? 1u : 0u);
    // The deterministic fallback belongs to service failures; a refusing guard repairs or blocks
    // without asking for it.
    EXPECT_TRUE(script.finalizeCalls.empty());
}

const QString kGuardCode = QStringLiteral("nested_list_structure_guard");
const QString kSafetyCode = QStringLiteral("thought_aware_missing_fact_guard");
// Safe to compute from kRaw because globals of one source file are initialized in the order of
// their definition.
const QString kRepaired = ScriptedOperations::repaired(kRaw);

// The rows show the order of decisions. A dictation that is not plain skips both checks. A plain
// one with a later-decision context takes the safety check and yields the replacement or a block;
// the others take the plain guard, where a refusal blocks if thought-aware and repairs if not.
// Annotation comes last and only on text that leaves: coding with a guard refusal gives
// "annotated(repaired: so um the meeting is at three)".
INSTANTIATE_TEST_SUITE_P(
    PostProcessingCoordinator, AnsweredRoads,
    ::testing::Values(
        AnsweredCase{"plain_guard_passes", {}, std::nullopt, std::nullopt, Kind::processed, kModelText, true, false},
        AnsweredCase{"plain_guard_repairs", {}, kGuardCode, std::nullopt, Kind::processed, kRepaired, true, false},
        AnsweredCase{"thought_aware_guard_passes", {.thoughtAware = true}, std::nullopt, std::nullopt, Kind::processed,
                     kModelText, true, false},
        AnsweredCase{"thought_aware_guard_refuses_blocks", {.thoughtAware = true}, kGuardCode, std::nullopt,
                     Kind::blocked, QStringLiteral("egress_") + kGuardCode, true, false},
        AnsweredCase{"coding_annotates_after_guard", {.coding = true}, kGuardCode, std::nullopt, Kind::processed,
                     ScriptedOperations::annotated(kRepaired), true, false},
        AnsweredCase{"later_decision_safe_takes_replacement", {.laterDecision = true}, kGuardCode, std::nullopt,
                     Kind::processed, kReplacement, false, true},
        AnsweredCase{"later_decision_safe_with_coding", {.coding = true, .laterDecision = true}, std::nullopt,
                     std::nullopt, Kind::processed, ScriptedOperations::annotated(kReplacement), false, true},
        AnsweredCase{"later_decision_unsafe_blocks_even_with_coding", {.coding = true, .laterDecision = true},
                     std::nullopt, kSafetyCode, Kind::blocked, QStringLiteral("later_decision_egress_") + kSafetyCode,
                     false, true},
        AnsweredCase{"not_plain_is_never_guarded", {.plain = false, .thoughtAware = true, .laterDecision = true},
                     kGuardCode, kSafetyCode, Kind::processed, kModelText, false, false},
        AnsweredCase{"not_plain_coding_annotated", {.plain = false, .coding = true}, kGuardCode, std::nullopt,
                     Kind::processed, ScriptedOperations::annotated(kModelText), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the arguments instead of the outcome, since swapped strings could go unnoticed when the
// scripted checks ignore what they are given.
TEST_F(PostProcessingCoordinatorTest, GuardsReceiveTheTranscriptTheModelOutputAndThePolishSettings)
{
    const auto plain = requestWith({.thoughtAware = true});
    run(DictationPostProcessingCoordinator(nullptr, script.operations()), plain);
    ASSERT_EQ(script.processCalls.size(), 1u);
    // The whole execution request has to reach the service unchanged, not only its transcript.
    EXPECT_EQ(script.processCalls[0], plain.executionRequest);
    ASSERT_EQ(script.guardCalls.size(), 1u);
    EXPECT_EQ(script.guardCalls[0].rawText, kRaw);
    EXPECT_EQ(script.guardCalls[0].candidate, kModelText);
    EXPECT_EQ(script.guardCalls[0].polishRequest, plain.executionRequest.polishRequest);
    EXPECT_TRUE(script.guardCalls[0].isThoughtAware);

    run(DictationPostProcessingCoordinator(nullptr, script.operations()), requestWith({.laterDecision = true}));
    // The records are not cleared between the two runs. One entry is right because the first run
    // had no later-decision context and so made no safety call.
    ASSERT_EQ(script.safetyCalls.size(), 1u);
    // The earlier turns' text, a line feed, then what was said now; checked against the rewrite.
    EXPECT_EQ(script.safetyCalls[0].input, kExpectedVisible + QStringLiteral("\n") + kRaw);
    EXPECT_EQ(script.safetyCalls[0].validationInput, kReplacement);
    // The model's text is what gets judged here, although the text delivered after a pass is the
    // replacement: the answer decides whether the replacement may go out, not what it says.
    EXPECT_EQ(script.safetyCalls[0].output, kModelText);
    EXPECT_EQ(script.safetyCalls[0].dictionary, kDictionary);
}

TEST_F(PostProcessingCoordinatorTest, AnAbsentServiceFallbackReasonStaysAbsent)
{
    script.answer = serviceSucceeds(std::nullopt);
    // Makes a reason code available during the call. It must not end up as the outcome's fallback
    // reason, which speaks for the service alone.
    script.guardRefusal = kGuardCode;
    const DictationPostProcessingCoordinatorOutcome outcome = run({});
    EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::processed(kServiceDraft.applyingFinalText(kRepaired), QStringLiteral("smart_dictation"),
                                          std::nullopt));
}

// --- The service failed -------------------------------------------------------------------------

struct FailedCase {
    const char* name;
    Flags flags;
    Kind kind;
    bool allowSelfCorrectionCut;  // when a fallback is rendered
    // Whether coding annotation is expected on the rendered fallback; read only for rows that end
    // in one.
    bool annotated;
};

void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class FailedRoads : public PostProcessingCoordinatorTest, public ::testing::WithParamInterface<FailedCase> {};

// Runs one table row with a failing service. The same failure is used throughout, so differences
// between outcomes come from the flags alone.
TEST_P(FailedRoads, FailureEndsInFallbackSkipOrBlock)
{
    const FailedCase& c = GetParam();
    const QString code = QStringLiteral("thought_aware_invented_fact_guard");
    // The code sits two levels deep, in a thought-aware error wrapping an unsafe fallback; the
    // outcome is expected to carry the bare code as its reason.
    script.answer = serviceFails(DictationProcessingError::thoughtAware(ThoughtAwareDictationResolutionError::unsafeFallback(code)));

    const DictationPostProcessingCoordinatorOutcome outcome = run(c.flags);

    switch (c.kind) {
    case Kind::deterministicFallback: {
        ASSERT_EQ(script.finalizeCalls.size(), 1u);
        EXPECT_EQ(script.finalizeCalls[0].rawText, kRaw);
        EXPECT_EQ(script.finalizeCalls[0].polishRequest, requestWith(c.flags).executionRequest.polishRequest);
        // In the table this is true exactly for the dictations that are not plain.
        EXPECT_EQ(script.finalizeCalls[0].allowSelfCorrectionCut, c.allowSelfCorrectionCut);
        TranscriptDraft expected = ScriptedOperations::fallbackDraft(kRaw);
        // Only the final text is wrapped; the earlier stages of the draft must come through as
        // rendered.
        if (c.annotated)
            expected.finalText = ScriptedOperations::annotated(expected.finalText);
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::deterministicFallback(expected, code));
        break;
    }
    case Kind::blocked:
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::blocked(code));
        EXPECT_TRUE(script.finalizeCalls.empty());
        break;
    // Reached by the skipped rows. A row with another kind added to the table would also be
    // checked as skipped, so it needs a case of its own.
    default:
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::skippedAfterFailure(code));
        EXPECT_TRUE(script.finalizeCalls.empty());
    }
    // Both checks judge text that the service produced. After a failure there is none, and the
    // fallback is not sent through them either.
    EXPECT_TRUE(script.guardCalls.empty());
    EXPECT_TRUE(script.safetyCalls.empty());
}

// The rows fix the precedence. Plain and thought-aware together block first, even without
// automatic insertion; next, a missing automatic insertion skips; whatever remains gets the
// fallback. Thought-aware alone does not block: with plain off it still falls back.
INSTANTIATE_TEST_SUITE_P(
    PostProcessingCoordinator, FailedRoads,
    ::testing::Values(
        FailedCase{"plain_auto_inject_falls_back_without_cuts", {}, Kind::deterministicFallback, false, false},
        FailedCase{"not_plain_auto_inject_allows_cuts", {.plain = false}, Kind::deterministicFallback, true, false},
        FailedCase{"coding_fallback_annotated", {.coding = true}, Kind::deterministicFallback, false, true},
        FailedCase{"not_plain_thought_aware_still_falls_back", {.plain = false, .thoughtAware = true},
                   Kind::deterministicFallback, true, false},
        FailedCase{"plain_thought_aware_blocks", {.thoughtAware = true, .coding = true, .laterDecision = true},
                   Kind::blocked, false, false},
        FailedCase{"plain_thought_aware_blocks_without_auto_inject", {.thoughtAware = true, .autoInject = false},
                   Kind::blocked, false, false},
        FailedCase{"no_auto_inject_skips", {.coding = true, .autoInject = false}, Kind::skippedAfterFailure, false,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostProcessingCoordinatorTest, AnEngineFailureIsReasonedByItsDescription)
{
    const QString described = QStringLiteral("cloud clean-up returned HTTP 503");
    script.answer = serviceFails(DictationProcessingError::engine(described));
    // With automatic insertion off the failure ends in a skip, so the reason can be checked
    // without a fallback draft.
    EXPECT_EQ(run({.autoInject = false}), DictationPostProcessingCoordinatorOutcome::skippedAfterFailure(described));

    // An empty description. The test asks for some reason but does not fix its wording, so that
    // text can change freely.
    script.answer = serviceFails(DictationProcessingError::engine({}));
    const DictationPostProcessingCoordinatorOutcome blank = run({.autoInject = false});
    EXPECT_EQ(blank.kind, Kind::skippedAfterFailure);
    EXPECT_FALSE(blank.reason.isEmpty()) << "a reason must say something even when the engine did not";
}

TEST_F(PostProcessingCoordinatorTest, AnEscapingExceptionIsAFailureNotACrash)
{
    // The exception's own message is expected as the reason, and the default flags then lead to
    // the fallback just as for a failure that was returned.
    script.throws = true;
    const DictationPostProcessingCoordinatorOutcome outcome = run({});
    EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::deterministicFallback(ScriptedOperations::fallbackDraft(kRaw),
                                                      QStringLiteral("model runtime crashed")));
}

// --- Cancellation -------------------------------------------------------------------------------

TEST_F(PostProcessingCoordinatorTest, AnAlreadyCancelledDictationNeverReachesTheService)
{
    // Cancelled before the call starts. As process calls are recorded on entry, the empty list
    // below shows that the service was not even asked.
    token.cancel();
    EXPECT_EQ(run({}), DictationPostProcessingCoordinatorOutcome::cancelled());
    EXPECT_TRUE(script.processCalls.empty());
}

TEST_F(PostProcessingCoordinatorTest, CancellationDuringTheServiceCallWinsOverAnyAnswer)
{
    // Whether the service then answers or fails, nothing may be delivered: a failure would
    // otherwise become a fallback paste for an automatic insertion.
    const DictationProcessingAnswer answers[] = {
        serviceSucceeds(), serviceFails(DictationProcessingError::engine(QStringLiteral("cancelled")))};
    for (const auto& answer : answers) {
        script.answer = answer;
        // The cancellation falls into the service's delay: the request has been recorded, the
        // answer is still to come.
        const DictationPostProcessingCoordinatorOutcome outcome = run(DictationPostProcessingCoordinator(nullptr, script.operations()),
                                    requestWith({.autoInject = true}), [this] { token.cancel(); });
        EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::cancelled()) << ::testing::PrintToString(outcome);
        // A cancelled token would stop the second round before it reached the service, and the
        // count of two below would not be met.
        token = CancellationToken();
    }
    EXPECT_EQ(script.processCalls.size(), 2u);
    EXPECT_TRUE(script.finalizeCalls.empty());
    EXPECT_TRUE(script.guardCalls.empty());
}

// --- Live operations ----------------------------------------------------------------------------

// A service the test drives, to see what the live operations do with its answer.
class FakeService final : public DictationProcessingService {
public:
    FakeService(Scheduler* scheduler, DictationProcessingAnswer scripted) : answer(std::move(scripted)), scheduler_(scheduler) {}

    DictationProcessingTask process(DictationProcessingExecutionRequest request, CancellationToken) override
    {
        // Recorded before the wait, so the request is visible to a test as soon as the call has
        // begun.
        received.push_back(std::move(request));
        // The coroutine reads its members again after this wait, so somebody must own the service
        // until it resumes; ACallOutlivesItsCoordinator checks that the running call does. It also
        // means the answer is read when the delay is over.
        co_await sleepFor(*scheduler_, 10ms);
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return DictationProcessingAnswer(answer);
    }

    std::vector<DictationProcessingExecutionRequest> received;
    DictationProcessingAnswer answer;

private:
    Scheduler* scheduler_;
};

// A processing service whose every clean-up fails, as one does while no model can run.
std::shared_ptr<DictationProcessingService> failingProcessingService(const QString& description)
{
    // Starts from the live operations and replaces just the two clean-up ones, so the service's
    // own routing and error handling stay in play.
    DictationProcessingService::Operations ops = DictationProcessingService::Operations::live();
    // The generic parameter pack lets one lambda stand in for two operations with different
    // signatures. Its captured text belongs to the lambda object, not to the coroutine frame, and
    // the body reads it without waiting first.
    const auto fails = [description](auto&&...) -> QCoro::Task<DictationProcessingService::DraftAnswer> {
        co_return DictationProcessingService::DraftAnswer(failure(DictationProcessingError::engine(description)));
    };
    ops.finalizeSmart = fails;
    ops.fullPolish = fails;
    return std::make_shared<DictationProcessingService>(ops);
}

TEST_F(PostProcessingCoordinatorTest, WhenTheServiceFailsEveryDictationTakesTheFailureRoad)
{
    const QString unavailable = QStringLiteral("processing_service_unavailable");
    // Given a service but no operations, the coordinator uses its live ones, so the guards and the
    // fallback here are real.
    const DictationPostProcessingCoordinator coordinator(failingProcessingService(unavailable));
    // The fallback is the text polisher's deterministic plain-dictation draft of the raw text.
    const PolishRequest polish = requestWith({}).executionRequest.polishRequest;
    // Must be called with the same settings and switches as the live fallback, or the drafts
    // compared below would differ for reasons unrelated to the failure.
    const TranscriptDraft deterministic = TextPolisher::shared().finalizePlainDictationDraft(
        kRaw, polish.corrections, polish.dictionary, polish.dictionaryMode, false, false, true);
    // Keeps the test meaningful: were the draft equal to the raw text, a fallback that returned
    // its input untouched would pass as well.
    ASSERT_NE(deterministic.finalText, kRaw) << "the rule pipeline must have cleaned the raw text";

    EXPECT_EQ(run(coordinator, requestWith({})), DictationPostProcessingCoordinatorOutcome::deterministicFallback(deterministic, unavailable));
    // Coding changes nothing here, because the sentence names no file that could become a mention.
    EXPECT_EQ(run(coordinator, requestWith({.coding = true})), DictationPostProcessingCoordinatorOutcome::deterministicFallback(deterministic, unavailable));
    EXPECT_EQ(run(coordinator, requestWith({.autoInject = false})), DictationPostProcessingCoordinatorOutcome::skippedAfterFailure(unavailable));
    EXPECT_EQ(run(coordinator, requestWith({.thoughtAware = true})), DictationPostProcessingCoordinatorOutcome::blocked(unavailable));
}

// A developer's dictation whose clean-up fails is typed as their developer dictation writes it,
// not as prose: rendered with the mode off, "camel user profile id" would be pasted as the
// sentence "Camel user profile id." where the identifier was dictated.
TEST_F(PostProcessingCoordinatorTest, AFailedCleanUpOfDeveloperDictationFallsBackToWhatThatModeTypes)
{
    const QString unavailable = QStringLiteral("processing_service_unavailable");
    const DictationPostProcessingCoordinator coordinator(failingProcessingService(unavailable));
    DictationPostProcessingCoordinatorRequest request = requestWith({.coding = false});
    request.executionRequest.processingRequest.rawTranscript = QStringLiteral("camel user profile id");
    // The mode travels inside the polish request, which the fallback receives along with the raw
    // text; this is how a failed call still knows it.
    request.executionRequest.polishRequest.executionSnapshot.developerDictationModeEnabled = true;
    const DictationPostProcessingCoordinatorOutcome outcome = run(coordinator, request);
    ASSERT_EQ(outcome.kind, Kind::deterministicFallback);
    ASSERT_TRUE(outcome.draft.has_value());
    EXPECT_EQ(outcome.draft->finalText, QStringLiteral("userProfileId"));
}

// Built with no arguments, as the application holds it, the coordinator reaches the real
// processing service: a light full polish is the text polisher's draft, no model involved.
TEST_F(PostProcessingCoordinatorTest, DefaultCoordinatorRunsTheRealProcessingService)
{
    const DictationPostProcessingCoordinator coordinator;
    DictationPostProcessingCoordinatorRequest request = requestWith({.plain = false});
    request.executionRequest.polishRequest.level = PolishLevel::light;
    std::optional<DictationPostProcessingCoordinatorOutcome> out;
    auto collector = test::storeResult(coordinator.process(request, token), &out);
    // Waits on the real event loop with a limit of ten seconds. Virtual time cannot drive this
    // call, because the real service is not connected to the fixture's clock.
    ASSERT_TRUE(test::waitUntil([&out] { return out.has_value(); }, 10s));
    const PolishRequest& polish = request.executionRequest.polishRequest;
    const TranscriptDraft expected = TextPolisher::shared().prepareTranscriptDraft(
        kRaw, polish.corrections, polish.dictionary, polish.dictionaryMode, false, false, false);
    // The source names the full polish, the road taken by a dictation that is not plain, and no
    // fallback reason is expected.
    EXPECT_EQ(*out, DictationPostProcessingCoordinatorOutcome::processed(expected, QStringLiteral("full_polish"), std::nullopt));
}

TEST_F(PostProcessingCoordinatorTest, LiveGuardsJudgeModelOutputWithTheTextPolisher)
{
    // Kept as a shared pointer by the test too, so that the answer can be exchanged between runs
    // while the coordinator holds the same object.
    auto service = std::make_shared<FakeService>(&time.scheduler(), serviceSucceeds());
    const DictationPostProcessingCoordinator coordinator(service);
    const PolishRequest polish = requestWith({}).executionRequest.polishRequest;
    // Computed from the raw text and not from the model's answer: this is what a refused answer
    // has to be replaced with.
    const QString deterministic = TextPolisher::shared()
                                      .finalizePlainDictationDraft(kRaw, polish.corrections, polish.dictionary, polish.dictionaryMode,
                                                                   false, false, true)
                                      .finalText;

    // The clean-up policies accept a faithful answer that only dropped the filler.
    const DictationPostProcessingCoordinatorOutcome plain = run(coordinator, requestWith({}));
    EXPECT_EQ(plain.kind, Kind::processed);
    EXPECT_EQ(plain.draft->finalText, kModelText);
    // An answer that makes a list of one spoken sentence gives way to the deterministic text.
    service->answer = DictationProcessingExecutionResult{kServiceDraft.applyingFinalText(QStringLiteral("- The meeting\n- is at 3")),
                                                         QStringLiteral("smart_dictation"), std::nullopt};
    const DictationPostProcessingCoordinatorOutcome listed = run(coordinator, requestWith({}));
    EXPECT_EQ(listed.kind, Kind::processed);
    // The outcome stays processed although the text was replaced, so this comparison is what tells
    // a repair from a pass.
    EXPECT_EQ(listed.draft->finalText, deterministic);
    // Restores the faithful answer, so the two blocks below come from the missing cue and not from
    // the list.
    service->answer = serviceSucceeds();
    // A dictation routed as thought-aware whose words carry no thinking-aloud cue is blocked.
    EXPECT_EQ(run(coordinator, requestWith({.thoughtAware = true})),
              DictationPostProcessingCoordinatorOutcome::blocked(QStringLiteral("egress_thought_aware_missing_cue")));
    EXPECT_EQ(run(coordinator, requestWith({.laterDecision = true})),
              DictationPostProcessingCoordinatorOutcome::blocked(QStringLiteral("later_decision_egress_thought_aware_missing_cue")));
    // Not plain: nothing to guard, the model's text goes out as the service made it.
    EXPECT_EQ(run(coordinator, requestWith({.plain = false})),
              DictationPostProcessingCoordinatorOutcome::processed(kServiceDraft, QStringLiteral("smart_dictation"), std::nullopt));
    // Coding intent: file names become mentions.
    service->answer = DictationProcessingExecutionResult{kServiceDraft.applyingFinalText(QStringLiteral("Open main.swift now.")),
                                                         QStringLiteral("smart_dictation"), std::nullopt};
    EXPECT_EQ(run(coordinator, requestWith({.plain = false, .coding = true})).draft->finalText, QStringLiteral("Open @main.swift now."));
    // One request for each of the six runs above. The two blocked ones count too, since their
    // check comes after the service has answered.
    EXPECT_EQ(service->received.size(), 6u);
}

TEST_F(PostProcessingCoordinatorTest, GivenOperationsWinOverAGivenService)
{
    auto service = std::make_shared<FakeService>(&time.scheduler(), serviceSucceeds());
    // Passes both at once; the supplied operations include their own process, so the service stays
    // idle.
    const DictationPostProcessingCoordinator coordinator(service, script.operations());
    run(coordinator, requestWith({}));
    EXPECT_TRUE(service->received.empty());
    EXPECT_EQ(script.processCalls.size(), 1u);
}

TEST_F(PostProcessingCoordinatorTest, ACallOutlivesItsCoordinator)
{
    auto service = std::make_shared<FakeService>(&time.scheduler(), serviceSucceeds());
    std::weak_ptr<FakeService> watch = service;
    // Moves the test's only strong reference away. Keeping one here would hold the service alive
    // and make both lifetime checks meaningless.
    auto coordinator = std::make_unique<DictationPostProcessingCoordinator>(std::move(service));

    // The reference to the coordinator is used only to start the call, before the callback
    // destroys it; run() does not touch it afterwards.
    const DictationPostProcessingCoordinatorOutcome outcome = run(*coordinator, requestWith({.plain = false}), [&] {
        coordinator.reset();
        EXPECT_FALSE(watch.expired()) << "the running call must keep its service";
    });

    EXPECT_EQ(outcome, DictationPostProcessingCoordinatorOutcome::processed(kServiceDraft, QStringLiteral("smart_dictation"), std::nullopt));
    // By now run() has returned and its task and collector are gone, so a service still alive
    // would mean that something else holds on to it.
    EXPECT_TRUE(watch.expired()) << "nothing keeps the service once the call is over";
}

}  // namespace
}  // namespace ploxen
