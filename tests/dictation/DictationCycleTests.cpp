#include "dictation/DictationCycle.h"
#include "platform/Async.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ploxen;
using namespace std::chrono_literals;

namespace ploxen {
void PrintTo(const DictationCycleID& id, std::ostream* os)
{
    *os << id.logText().toStdString();
}
void PrintTo(const DictationCycleOutcome& outcome, std::ostream* os)
{
    *os << outcome.description().toStdString();
}
}  // namespace ploxen

namespace {

using Decision = DictationCycleFinishDecision;

DictationCycleID cycle(const char* uuid)
{
    return DictationCycleID(QUuid(QString::fromLatin1(uuid)));
}

const DictationCycleID A = cycle("0b6f3c2e-8d1a-4e57-9b0c-3f2a1d4e5c6b");
const DictationCycleID B = cycle("f1e2d3c4-b5a6-4798-8a7b-6c5d4e3f2a10");

TEST(DictationCycleID, FreshCyclesDifferAndAGivenIdentityIsKept)
{
    const DictationCycleID first;
    const DictationCycleID second;
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.rawValue().isNull());
    EXPECT_EQ(A.rawValue(), QUuid(QStringLiteral("0b6f3c2e-8d1a-4e57-9b0c-3f2a1d4e5c6b")));
    EXPECT_EQ(A, cycle("0B6F3C2E-8D1A-4E57-9B0C-3F2A1D4E5C6B"));
    // Logs write the identity upper case, without braces.
    EXPECT_EQ(A.logText(), QStringLiteral("0B6F3C2E-8D1A-4E57-9B0C-3F2A1D4E5C6B"));
    // Hashing follows equality.
    const std::unordered_set<DictationCycleID> set{A, cycle("0b6f3c2e-8d1a-4e57-9b0c-3f2a1d4e5c6b"), B};
    EXPECT_EQ(set.size(), 2u);
}

TEST(DictationCycleID, DeferredWorkRunsOnlyInTheCycleItWasCapturedIn)
{
    struct Case {
        std::optional<DictationCycleID> callback;
        std::optional<DictationCycleID> current;
        bool mayRun;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, {std::nullopt, A, false}, {A, std::nullopt, false}, {A, A, true}, {A, B, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DictationCycleID::deferredWorkMayRun(c.callback, c.current), c.mayRun)
            << (c.callback ? c.callback->logText() : QStringLiteral("none")).toStdString() << " / "
            << (c.current ? c.current->logText() : QStringLiteral("none")).toStdString();
    }
}

TEST(DictationCycleOutcome, EqualOnlyWithTheSameCaseAndValue)
{
    const DictationCycleOutcome outcomes[] = {
        DictationCycleOutcome::delivered(),
        DictationCycleOutcome::completedWithoutInjection(true),
        DictationCycleOutcome::completedWithoutInjection(false),
        DictationCycleOutcome::cancelled(QStringLiteral("escape")),
        DictationCycleOutcome::cancelled(QStringLiteral("short_dismiss")),
        DictationCycleOutcome::failed(QStringLiteral("escape")),
    };
    for (std::size_t i = 0; i < std::size(outcomes); ++i) {
        for (std::size_t j = 0; j < std::size(outcomes); ++j)
            EXPECT_EQ(outcomes[i] == outcomes[j], i == j) << i << " vs " << j;
    }
    EXPECT_EQ(DictationCycleOutcome::failed(QStringLiteral("watchdog")), DictationCycleOutcome::failed(QStringLiteral("watchdog")));
    EXPECT_EQ(DictationCycleOutcome::cancelled(QStringLiteral("escape")).description(), QStringLiteral("cancelled(escape)"));
    EXPECT_EQ(toString(Decision::applied), QStringLiteral("applied"));
    EXPECT_EQ(toString(Decision::duplicate), QStringLiteral("duplicate"));
    EXPECT_EQ(toString(Decision::stale), QStringLiteral("stale"));
}

TEST(DictationCycleFinalizer, ANewFinalizerKnowsNoCycle)
{
    DictationCycleFinalizer finalizer;
    for (const DictationCycleID& x : {A, B, DictationCycleID()}) {
        EXPECT_FALSE(finalizer.isActive(x));
        EXPECT_FALSE(finalizer.canApplyEffect(x));
        EXPECT_EQ(finalizer.finish(x, DictationCycleOutcome::delivered()), Decision::stale);
    }
    EXPECT_FALSE(finalizer.activeCycleID);
    EXPECT_FALSE(finalizer.terminalOutcome);
}

// Each row drives one finalizer through a script of begins and finishes and states what every
// finish answers and where the finalizer ends up.
TEST(DictationCycleFinalizer, EachCycleIsFinishedExactlyOnce)
{
    struct Step {
        enum { begin, finish } kind;
        DictationCycleID cycle;
        std::optional<DictationCycleOutcome> outcome = std::nullopt;
        std::optional<Decision> expected = std::nullopt;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<DictationCycleID> active;
        std::optional<DictationCycleOutcome> terminal;
        bool canApplyToA;
    };
    const DictationCycleOutcome delivered = DictationCycleOutcome::delivered();
    const DictationCycleOutcome escape = DictationCycleOutcome::cancelled(QStringLiteral("escape"));
    const DictationCycleOutcome watchdog = DictationCycleOutcome::failed(QStringLiteral("watchdog"));
    const std::vector<Case> cases = {
        {"running", {{Step::begin, A}}, A, std::nullopt, true},
        {"the first finish wins",
         {{Step::begin, A}, {Step::finish, A, delivered, Decision::applied}, {Step::finish, A, escape, Decision::duplicate}},
         A, delivered, false},
        {"another cycle's finish is stale",
         {{Step::begin, A}, {Step::finish, B, delivered, Decision::stale}},
         A, std::nullopt, true},
        {"beginning an ended cycle again does not reopen it",
         {{Step::begin, A}, {Step::finish, A, escape, Decision::applied}, {Step::begin, A}, {Step::finish, A, watchdog, Decision::duplicate}},
         A, escape, false},
        {"a new cycle clears the outcome and makes the old one stale",
         {{Step::begin, A}, {Step::finish, A, delivered, Decision::applied}, {Step::begin, B}, {Step::finish, A, watchdog, Decision::stale}},
         B, std::nullopt, false},
        {"a cycle replaced while running can no longer finish",
         {{Step::begin, A}, {Step::begin, B}, {Step::finish, A, delivered, Decision::stale}, {Step::finish, B, watchdog, Decision::applied}},
         B, watchdog, false},
    };
    for (const Case& c : cases) {
        DictationCycleFinalizer finalizer;
        for (const Step& step : c.steps) {
            if (step.kind == Step::begin)
                finalizer.begin(step.cycle);
            else
                EXPECT_EQ(finalizer.finish(step.cycle, *step.outcome), *step.expected) << c.name;
        }
        EXPECT_EQ(finalizer.activeCycleID, c.active) << c.name;
        EXPECT_EQ(finalizer.terminalOutcome, c.terminal) << c.name;
        EXPECT_EQ(finalizer.canApplyEffect(A), c.canApplyToA) << c.name;
        // An ended cycle stays active until the next one begins.
        EXPECT_EQ(finalizer.isActive(A), c.active == A) << c.name;
    }
}

TEST(DictationCycleFinalizer, CopiesAreIndependentValues)
{
    DictationCycleFinalizer running;
    running.begin(A);
    DictationCycleFinalizer copy = running;
    EXPECT_EQ(copy.finish(A, DictationCycleOutcome::delivered()), Decision::applied);
    EXPECT_TRUE(running.canApplyEffect(A));
    const DictationCycleFinalizer built{B, DictationCycleOutcome::completedWithoutInjection(true)};
    EXPECT_TRUE(built.isActive(B));
    EXPECT_FALSE(built.canApplyEffect(B));
}

TEST(DictationCycleEffectPolicy, LateEffectsOfAnotherOrEndedCycleAreRefused)
{
    struct Case {
        const char* name;
        std::optional<DictationCycleID> active;
        std::optional<DictationCycleOutcome> terminal;
        bool isCancelled;
        bool mayApply;
    };
    const Case cases[] = {
        {"running and not cancelled", A, std::nullopt, false, true},
        {"the asking task was cancelled", A, std::nullopt, true, false},
        {"no cycle is active", std::nullopt, std::nullopt, false, false},
        {"a newer cycle is active", B, std::nullopt, false, false},
        {"the cycle has ended", A, DictationCycleOutcome::completedWithoutInjection(false), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationCycleEffectPolicy::mayApply(A, c.active, c.terminal, c.isCancelled), c.mayApply) << c.name;
}

// A task that reads its cycle at its start and binds it again after it was resumed.
QCoro::Task<void> recordBoundCycles(Scheduler& scheduler, std::vector<std::optional<DictationCycleID>>& seen)
{
    const auto cycleAtStart = DictationCycleTaskContext::cycleID();
    seen.push_back(cycleAtStart);
    co_await sleepFor(scheduler, 10ms);
    seen.push_back(DictationCycleTaskContext::cycleID());
    DictationCycleTaskContext::Binding bound(cycleAtStart);
    seen.push_back(DictationCycleTaskContext::resolve(std::nullopt, B));
}

TEST(DictationCycleTaskContext, ABindingHoldsForItsScopeAndReachesTasksStartedInside)
{
    EXPECT_FALSE(DictationCycleTaskContext::cycleID());
    {
        DictationCycleTaskContext::Binding outer(A);
        EXPECT_EQ(DictationCycleTaskContext::cycleID(), A);
        {
            DictationCycleTaskContext::Binding inner(std::nullopt);
            EXPECT_FALSE(DictationCycleTaskContext::cycleID());
        }
        EXPECT_EQ(DictationCycleTaskContext::cycleID(), A);
    }
    EXPECT_FALSE(DictationCycleTaskContext::cycleID());

    test::VirtualTime time;
    std::vector<std::optional<DictationCycleID>> inside;
    std::vector<std::optional<DictationCycleID>> outside;
    startDetached(DictationCycleTaskContext::withCycleID(A, [&] { return recordBoundCycles(time.scheduler(), inside); }),
                  QStringLiteral("bound"));
    startDetached(recordBoundCycles(time.scheduler(), outside), QStringLiteral("unbound"));
    EXPECT_FALSE(DictationCycleTaskContext::cycleID()) << "the binding ended with its call";
    time.advance(10ms);
    // The bound task saw A at its start; resumed by the timer it sees nothing until it re-binds,
    // and then resolving without an explicit cycle finds A before the delegate's current one.
    const std::vector<std::optional<DictationCycleID>> expectedInside{A, std::nullopt, A};
    const std::vector<std::optional<DictationCycleID>> expectedOutside{std::nullopt, std::nullopt, B};
    EXPECT_EQ(inside, expectedInside);
    EXPECT_EQ(outside, expectedOutside);
    EXPECT_FALSE(DictationCycleTaskContext::cycleID());
}

TEST(DictationCycleTaskContext, TheExplicitCycleComesFirstThenTheBoundThenTheCurrent)
{
    EXPECT_EQ(DictationCycleTaskContext::resolve(A, B), A);
    EXPECT_EQ(DictationCycleTaskContext::resolve(std::nullopt, B), B);
    EXPECT_FALSE(DictationCycleTaskContext::resolve(std::nullopt, std::nullopt));
    DictationCycleTaskContext::Binding bound(A);
    EXPECT_EQ(DictationCycleTaskContext::resolve(std::nullopt, B), A);
    EXPECT_EQ(DictationCycleTaskContext::resolve(B, std::nullopt), B);
}

}  // namespace
