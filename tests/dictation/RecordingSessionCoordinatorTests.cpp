/*
 * Drives a recording session state machine (idle, recording, processing) through its public calls
 * and judges it by return values, getters and snapshots. A parameterised table runs one operation
 * from one prepared state, then compares the fields with the expected ones or, after a refusal,
 * with a copy taken beforehand. Separate tests cover what a table row cannot hold: snapshot
 * contents, the stop decision that weighs recorded time against a threshold per mode, a second
 * session after the first, and the text form of the phase. Every test builds its own coordinator
 * and passes fixed time points, so none depends on another or on the real clock.
 */
#include "dictation/RecordingSessionCoordinator.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The coordinator is generic; these stand for the delegate's input modes and trigger sources.
enum class RecordingSessionCoordinatorMode { dictation, translate, aiCommand };
enum class RecordingSessionCoordinatorTrigger { hotkey, wakeWord };
using Coordinator = RecordingSessionCoordinator<RecordingSessionCoordinatorMode, RecordingSessionCoordinatorTrigger>;

// Far enough from the clock's zero point that a stop 3 s before the start is still a positive
// time.
const SteadyTime kStart = SteadyTime() + 1000s;
const QUuid kSession(QStringLiteral("7d3c1a9e-2b4f-4c6d-8e0a-1f2b3c4d5e6f"));
// Must differ from kSession, so that a second begin which wrongly replaced the ID would be
// noticed.
const QUuid kOtherSession(QStringLiteral("11111111-2222-4333-8444-555555555555"));

// Every field the coordinator holds, to show that a refused request changed none of them.
struct Fields {
    RecordingSessionPhase phase;
    std::optional<QUuid> sessionID;
    RecordingSessionCoordinatorMode mode;
    RecordingSessionCoordinatorTrigger trigger;
    std::optional<SteadyTime> startedAt;
    bool isLocked;
    bool requiresPhysicalHotkeyRelease;
    // Compares member by member, so a new piece of coordinator state is covered only once it is
    // added both here and in fieldsOf.
    bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const Coordinator& c)
{
    // The values are matched by position. The last two are both bool, so swapping them would still
    // compile.
    return {c.phase(), c.sessionID(), c.mode(), c.trigger(), c.startedAt(), c.isLocked(), c.requiresPhysicalHotkeyRelease()};
}

// What must hold after every operation, whatever it was.
void expectInvariants(const Coordinator& c, const std::string& where)
{
    // A locked session does not wait for the hotkey to be let go, so the two flags exclude each
    // other.
    EXPECT_FALSE(c.isLocked() && c.requiresPhysicalHotkeyRelease()) << where;
    if (c.phase() == RecordingSessionPhase::idle) {
        EXPECT_FALSE(c.snapshot()) << where;
        EXPECT_FALSE(c.sessionID()) << where;
        EXPECT_FALSE(c.startedAt()) << where;
        EXPECT_FALSE(c.isLocked() || c.requiresPhysicalHotkeyRelease()) << where;
        // Idle brings back the mode and trigger given to the constructor. These two checks
        // therefore hold only for coordinators built with dictation and hotkey, as all those in
        // these tests are.
        EXPECT_EQ(c.mode(), RecordingSessionCoordinatorMode::dictation) << where;
        EXPECT_EQ(c.trigger(), RecordingSessionCoordinatorTrigger::hotkey) << where;
    } else {
        // ASSERT leaves this function when there is no snapshot, which keeps the next line from
        // dereferencing an empty optional. The calling test carries on.
        ASSERT_TRUE(c.snapshot()) << where;
        EXPECT_EQ(c.snapshot()->phase, c.phase()) << where;
    }
    if (c.phase() == RecordingSessionPhase::processing) {
        EXPECT_FALSE(c.isLocked() || c.requiresPhysicalHotkeyRelease()) << where;
    }
}

// held and locked are both in the recording phase; they differ only in the lock flag passed to
// begin.
enum class Start { idle, held, locked, processing };

// Reaches the state through real calls, so the table also relies on begin and beginProcessing
// working from idle.
Coordinator coordinatorIn(Start start)
{
    Coordinator c(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey);
    if (start == Start::idle)
        return c;
    // Mode and trigger differ from the constructor's, so a later reset to the defaults is visible.
    // The release flag is always requested: held ends up with locked false and release true,
    // locked with locked true and release false.
    c.begin(RecordingSessionCoordinatorMode::translate, RecordingSessionCoordinatorTrigger::wakeWord, start == Start::locked, true, kSession, kStart);
    if (start == Start::processing)
        c.beginProcessing();
    return c;
}

enum class Op { begin, promote, lock, beginProcessing, finish, cancel };

// Runs `op`; true when the coordinator agreed (cancel always does).
bool run(Coordinator& c, Op op)
{
    switch (op) {
    case Op::begin:
        // Mode, trigger, ID and start time all differ from those in coordinatorIn, so a refused
        // begin that overwrote any of them fails the field comparison.
        return c.begin(RecordingSessionCoordinatorMode::aiCommand, RecordingSessionCoordinatorTrigger::hotkey, false, true, kOtherSession, kStart + 5s);
    case Op::promote:
        return c.promote(RecordingSessionCoordinatorMode::aiCommand);
    case Op::lock:
        return c.lock();
    case Op::beginProcessing:
        // Only whether a snapshot came back counts here; its contents are checked in a separate
        // test.
        return c.beginProcessing().has_value();
    case Op::finish:
        return c.finish();
    case Op::cancel:
        c.cancel();
        return true;
    }
    // Reached only if op holds none of the listed values.
    return false;
}

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct Transition {
    const char* name;
    Start start;
    Op op;
    bool allowed;
    // After an allowed operation:
    RecordingSessionPhase phase = RecordingSessionPhase::idle;
    // The defaults let a refused row end after `allowed`; the test does not read these members for
    // such a row.
    RecordingSessionCoordinatorMode mode = RecordingSessionCoordinatorMode::dictation;
    bool isLocked = false;
    bool requiresRelease = false;
};

class RecordingSessionTransitions : public ::testing::TestWithParam<Transition> {};

TEST_P(RecordingSessionTransitions, AllowedOnesMoveRefusedOnesChangeNothing)
{
    const Transition& t = GetParam();
    Coordinator c = coordinatorIn(t.start);
    // Must be copied before run, since it is the reference for a refused operation.
    const Fields before = fieldsOf(c);
    // EXPECT rather than ASSERT, so a wrong answer still lets the field checks below report what
    // state resulted.
    EXPECT_EQ(run(c, t.op), t.allowed);
    if (!t.allowed) {
        EXPECT_EQ(fieldsOf(c), before) << "a refused request changes nothing";
    } else {
        // Trigger, ID and start time are not in the row. For rows that end idle, expectInvariants
        // checks them.
        EXPECT_EQ(c.phase(), t.phase);
        EXPECT_EQ(c.mode(), t.mode);
        EXPECT_EQ(c.isLocked(), t.isLocked);
        EXPECT_EQ(c.requiresPhysicalHotkeyRelease(), t.requiresRelease);
    }
    expectInvariants(c, t.name);
}

using P = RecordingSessionPhase;
// Expected values follow from coordinatorIn. For example, promote_held starts in translate with
// release required, and ends in aiCommand with release still required; locking the same start
// keeps translate but flips the flags from false, true to true, false.
INSTANTIATE_TEST_SUITE_P(
    RecordingSessionCoordinator, RecordingSessionTransitions,
    ::testing::Values(
        Transition{"begin_from_idle", Start::idle, Op::begin, true, P::recording, RecordingSessionCoordinatorMode::aiCommand, false, true},
        Transition{"begin_while_recording", Start::held, Op::begin, false},
        Transition{"begin_while_processing", Start::processing, Op::begin, false},
        Transition{"promote_held", Start::held, Op::promote, true, P::recording, RecordingSessionCoordinatorMode::aiCommand, false, true},
        Transition{"promote_locked_keeps_mode", Start::locked, Op::promote, false},
        Transition{"promote_idle", Start::idle, Op::promote, false},
        Transition{"promote_processing", Start::processing, Op::promote, false},
        Transition{"lock_clears_release_requirement", Start::held, Op::lock, true, P::recording, RecordingSessionCoordinatorMode::translate, true, false},
        Transition{"lock_idle", Start::idle, Op::lock, false},
        Transition{"lock_processing", Start::processing, Op::lock, false},
        Transition{"processing_from_held", Start::held, Op::beginProcessing, true, P::processing, RecordingSessionCoordinatorMode::translate, false, false},
        Transition{"processing_from_locked", Start::locked, Op::beginProcessing, true, P::processing, RecordingSessionCoordinatorMode::translate, false, false},
        Transition{"processing_twice", Start::processing, Op::beginProcessing, false},
        Transition{"processing_idle", Start::idle, Op::beginProcessing, false},
        Transition{"finish_recording", Start::locked, Op::finish, true, P::idle, RecordingSessionCoordinatorMode::dictation, false, false},
        Transition{"finish_processing", Start::processing, Op::finish, true, P::idle, RecordingSessionCoordinatorMode::dictation, false, false},
        Transition{"finish_idle", Start::idle, Op::finish, false},
        Transition{"cancel_idle", Start::idle, Op::cancel, true, P::idle, RecordingSessionCoordinatorMode::dictation, false, false},
        Transition{"cancel_recording", Start::held, Op::cancel, true, P::idle, RecordingSessionCoordinatorMode::dictation, false, false},
        Transition{"cancel_processing", Start::processing, Op::cancel, true, P::idle, RecordingSessionCoordinatorMode::dictation, false, false}),
    [](const ::testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

TEST(RecordingSessionCoordinator, BeginStoresTheSessionAndALockedStartNeverWaitsForARelease)
{
    Coordinator c(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey);
    EXPECT_EQ(c.phase(), RecordingSessionPhase::idle);
    EXPECT_FALSE(c.snapshot());
    // Asks for both a lock and a release; the lock wins, hence the final true, false in the
    // expected snapshot.
    ASSERT_TRUE(c.begin(RecordingSessionCoordinatorMode::translate, RecordingSessionCoordinatorTrigger::wakeWord, true, true, kSession, kStart));
    const RecordingSessionSnapshot<RecordingSessionCoordinatorMode, RecordingSessionCoordinatorTrigger> expected{kSession, P::recording, RecordingSessionCoordinatorMode::translate, RecordingSessionCoordinatorTrigger::wakeWord, kStart, true, false};
    EXPECT_EQ(c.snapshot(), expected);

    // The snapshot taken on entering processing is no longer locked; its id and start stay.
    const auto processing = c.beginProcessing();
    ASSERT_TRUE(processing);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the template list and braces.
    EXPECT_EQ(*processing, (RecordingSessionSnapshot<RecordingSessionCoordinatorMode, RecordingSessionCoordinatorTrigger>{kSession, P::processing, RecordingSessionCoordinatorMode::translate, RecordingSessionCoordinatorTrigger::wakeWord, kStart, false, false}));
    EXPECT_FALSE(c.beginProcessing());
    EXPECT_EQ(c.phase(), RecordingSessionPhase::processing);
}

TEST(RecordingSessionCoordinator, StopDecisionsMeasureTheRecordingAgainstItsModesThreshold)
{
    // The stop supplies 1.0 s for dictation and 0.22 s for commands.
    const Coordinator::ShortDismissThreshold threshold = [](const RecordingSessionCoordinatorMode& mode) { return mode == RecordingSessionCoordinatorMode::dictation ? 1.0 : 0.22; };
    struct Case {
        const char* name;
        RecordingSessionCoordinatorMode mode;
        Duration recorded;
        double expectedDuration;
        double expectedThreshold;
        bool dismiss;
    };
    // Dismissal needs a duration strictly below the threshold: 0.999 is under 1.0, while 1.0 is
    // not. The 220 ms row also guards the conversion to seconds, since a result even slightly
    // under 0.22 would be dismissed.
    const Case cases[] = {
        {"short dictation", RecordingSessionCoordinatorMode::dictation, 999ms, 0.999, 1.0, true},
        {"exactly at the threshold is processed", RecordingSessionCoordinatorMode::dictation, 1s, 1.0, 1.0, false},
        {"command just long enough", RecordingSessionCoordinatorMode::aiCommand, 220ms, 0.22, 0.22, false},
        {"command too short", RecordingSessionCoordinatorMode::translate, 219ms, 0.219, 0.22, true},
        {"stop before the start counts as zero", RecordingSessionCoordinatorMode::dictation, -3s, 0.0, 1.0, true},
    };
    // Each case needs a new coordinator, because a session accepts one stop only.
    for (const Case& k : cases) {
        Coordinator c(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey);
        c.begin(k.mode, RecordingSessionCoordinatorTrigger::hotkey, false, true, kSession, kStart);
        EXPECT_FALSE(c.stopDecision(kStart + k.recorded, threshold)) << k.name << ": not before processing";
        // This overload both moves the session to processing and returns the decision, so the
        // query above it has to come first.
        const auto decision = c.beginProcessing(kStart + k.recorded, threshold);
        ASSERT_TRUE(decision) << k.name;
        EXPECT_DOUBLE_EQ(decision->duration, k.expectedDuration) << k.name;
        EXPECT_DOUBLE_EQ(decision->shortDismissThreshold, k.expectedThreshold) << k.name;
        EXPECT_EQ(decision->shouldDismissWithoutProcessing(), k.dismiss) << k.name;
        // The session inside the decision is the state after the move, already in the processing
        // phase.
        EXPECT_EQ(decision->session, *c.snapshot()) << k.name;
        EXPECT_EQ(c.stopDecision(kStart + k.recorded, threshold), decision) << k.name << ": asking again changes nothing";
        EXPECT_FALSE(c.beginProcessing(kStart + k.recorded, threshold)) << k.name << ": only one stop";
    }
}

TEST(RecordingSessionCoordinator, AnUnusableThresholdCountsAsZero)
{
    // Both values would also avoid a dismissal if passed through unchanged, as 0.01 < -0.5 and
    // 0.01 < NaN are false. The check that the stored threshold equals 0.0 is what proves they
    // were replaced.
    for (double bad : {-0.5, std::numeric_limits<double>::quiet_NaN()}) {
        Coordinator c(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey);
        c.begin(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey, false, false, kSession, kStart);
        const auto decision = c.beginProcessing(kStart + 10ms, [bad](const RecordingSessionCoordinatorMode&) { return bad; });
        ASSERT_TRUE(decision);
        EXPECT_EQ(decision->shortDismissThreshold, 0.0);
        EXPECT_FALSE(decision->shouldDismissWithoutProcessing());
    }
}

TEST(RecordingSessionCoordinator, AfterTheSessionEndsANewOneCanBegin)
{
    Coordinator c(RecordingSessionCoordinatorMode::dictation, RecordingSessionCoordinatorTrigger::hotkey);
    ASSERT_TRUE(c.begin(RecordingSessionCoordinatorMode::translate, RecordingSessionCoordinatorTrigger::wakeWord, false, true, kSession, kStart));
    ASSERT_TRUE(c.beginProcessing());
    ASSERT_TRUE(c.finish());
    EXPECT_FALSE(c.finish()) << "the session finishes once";
    // ID and start time differ from the first session's, so anything left over from it would show
    // in the checks below.
    ASSERT_TRUE(c.begin(RecordingSessionCoordinatorMode::aiCommand, RecordingSessionCoordinatorTrigger::hotkey, false, false, kOtherSession, kStart + 2s));
    EXPECT_EQ(c.sessionID(), kOtherSession);
    EXPECT_EQ(c.startedAt(), kStart + 2s);
}

TEST(RecordingSessionPhase, RawValuesRoundTrip)
{
    for (RecordingSessionPhase phase : {P::idle, P::recording, P::processing})
        EXPECT_EQ(recordingSessionPhaseFromString(toString(phase)), phase);
    // The round trip would pass with any three distinct strings, so one spelling is pinned here.
    EXPECT_EQ(toString(P::processing), QStringLiteral("processing"));
    // Matching is case sensitive, and unknown text gives no phase instead of falling back to one.
    EXPECT_FALSE(recordingSessionPhaseFromString(QStringLiteral("Recording")));
    EXPECT_FALSE(recordingSessionPhaseFromString(QString()));
}

}  // namespace
