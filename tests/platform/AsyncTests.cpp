/*
 * Exercises cancellation tokens, coroutine sleeps and deadlines, detached tasks and
 * capture-keeping lambdas. The coroutine tests run on virtual time: a task is started through the
 * fixture, which records its result, resume count and elapsed time in an Outcome, and the test
 * then advances the clock and checks that record. QCoro tasks begin running when called, so timers
 * are already pending before the first advance. Locals that a coroutine writes through pointers
 * have to outlive it, including tasks whose waiter has already given up. The last tests destroy a
 * lambda while its calls are suspended and use shared_ptr counts to see how long the captures
 * live.
 */
#include "platform/Async.h"
#include "platform/CancellationToken.h"
#include "platform/SharedCompletion.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// ---- CancellationToken ----

TEST(CancellationToken, CallbackRunsOnceAndAtOnceWhenAlreadyCancelled)
{
    CancellationToken token;
    int calls = 0;
    int removedCalls = 0;
    token.onCancel([&] { ++calls; });
    // The returned id is the handle for removal; once removed, the callback must stay silent when
    // the token is cancelled.
    const quint64 removed = token.onCancel([&] { ++removedCalls; });
    token.removeOnCancel(removed);
    EXPECT_FALSE(token.isCancelled());
    token.cancel();
    // A repeated cancel has to be a no-op, so calls stays at 1.
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(removedCalls, 0);

    int late = 0;
    // On a cancelled token the callback runs inside onCancel itself, and the id is 0 because no
    // registration is left to remove.
    EXPECT_EQ(token.onCancel([&] { ++late; }), 0u);
    EXPECT_EQ(late, 1);
    // Copies share one state, so a copy taken after the cancel reports it too.
    CancellationToken copy = token;
    EXPECT_TRUE(copy.isCancelled());
}

TEST(CancellationToken, ConcurrentCancelsRunTheCallbackOnce)
{
    CancellationToken token;
    // Atomic because whichever of the eight threads wins the cancel may run the callback.
    std::atomic<int> calls{0};
    token.onCancel([&] { ++calls; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([token] { token.cancel(); });
    // Joining first makes the count final before it is read, and keeps the counter alive for as
    // long as a thread could touch it.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(CancellationToken, ChildFollowsItsParentButNotTheOtherWay)
{
    CancellationToken parent;
    CancellationToken child = parent.child();
    // Two levels deep, so cancelling the parent has to travel through child to get here.
    CancellationToken grandchild = child.child();
    CancellationToken sibling = parent.child();
    int childCalls = 0;
    child.onCancel([&] { ++childCalls; });

    // Cancelling one child must reach neither its parent nor the other children.
    sibling.cancel();
    EXPECT_FALSE(parent.isCancelled());
    EXPECT_FALSE(child.isCancelled());

    parent.cancel();
    EXPECT_TRUE(child.isCancelled());
    EXPECT_TRUE(grandchild.isCancelled());
    EXPECT_EQ(childCalls, 1);
    // A child made after the cancel starts out cancelled; it does not wait for a notification that
    // has already gone by.
    EXPECT_TRUE(parent.child().isCancelled());
}

TEST(CancellationToken, DroppedChildrenLeaveTheParentClean)
{
    CancellationToken parent;
    // A callback that owns the only copy of a child: removing it lets the child go, and the child
    // then removes its own entry from the same parent.
    quint64 id = 0;
    {
        // When this scope ends, the copy captured by the callback is the last owner of the child.
        CancellationToken child = parent.child();
        id = parent.onCancel([child] { child.cancel(); });
    }
    // Destroying the callback re-enters the parent's removal from inside its own removal, so that
    // call has to tolerate nesting.
    parent.removeOnCancel(id);
    for (int i = 0; i < 1000; ++i)
        parent.child();
    // After a thousand short-lived children, a callback registered now must still be reached
    // exactly once.
    int calls = 0;
    parent.onCancel([&] { ++calls; });
    parent.cancel();
    EXPECT_EQ(calls, 1);
}

// ---- Coroutine helpers ----

template <typename T>
struct Outcome {
    // Empty until the awaited task delivers, which keeps "no result yet" apart from a default
    // value such as false or 0.
    std::optional<T> value;
    // Counted rather than flagged, so that a waiter resumed twice shows up as 2.
    int resumes = 0;
    Duration at{};
};

// std::optional<void> is not allowed, so a void task records a plain flag instead.
template <>
struct Outcome<void> {
    bool done = false;
    int resumes = 0;
    Duration at{};
};

// Awaits `task` and notes its result and the virtual time it arrived at.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, Outcome<T>* out, test::VirtualTime* time, SteadyTime start)
{
    // The branch must be chosen at compile time, since a void co_await cannot be assigned to a
    // value.
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        out->done = true;
    } else {
        out->value = co_await std::move(task);
    }
    // Reached only if the await did not throw: an exception that escapes the task leaves resumes
    // at 0.
    ++out->resumes;
    out->at = time->clock().now() - start;
}

// `finished` is written when the sleep ends whether or not anyone still awaits the value, so it
// shows that an abandoned task ran to its end.
QCoro::Task<int> valueAfter(Scheduler* scheduler, Duration delay, int value, bool* finished)
{
    co_await sleepFor(*scheduler, delay);
    *finished = true;
    co_return value;
}

// Has no suspension point, so the task is already complete when the caller receives it.
QCoro::Task<int> valueNow(int value)
{
    co_return value;
}

QCoro::Task<void> nothingAfter(Scheduler* scheduler, Duration delay, bool* finished)
{
    co_await sleepFor(*scheduler, delay);
    *finished = true;
}

// With a zero delay the sleep is skipped and the exception is stored in the task before the call
// returns; otherwise it arrives after the delay.
QCoro::Task<int> throwAfter(Scheduler* scheduler, Duration delay)
{
    if (delay > Duration::zero())
        co_await sleepFor(*scheduler, delay);
    throw std::runtime_error("boom");
    co_return 0;
}

QCoro::Task<std::unique_ptr<int>> uniqueAfter(Scheduler* scheduler, Duration delay)
{
    co_await sleepFor(*scheduler, delay);
    co_return std::make_unique<int>(5);
}

// Gives each test its own virtual clock. Members initialise in declaration order, so `time` has to
// come before the scheduler reference and the start point taken from it.
class Async : public ::testing::Test {
protected:
    // Hands collect pointers to `out` and to the fixture's clock, so both must stay alive until
    // the returned task has finished.
    template <typename T>
    QCoro::Task<void> run(QCoro::Task<T> task, Outcome<T>& out)
    {
        return collect<T>(std::move(task), &out, &time, start);
    }

    test::VirtualTime time;
    Scheduler& scheduler = time.scheduler();
    const SteadyTime start = time.clock().now();
};

// ---- sleepFor ----

TEST_F(Async, SleepForCompletesAfterExactlyItsDelay)
{
    Outcome<bool> out;
    auto task = run(sleepFor(scheduler, 300ms), out);
    // One millisecond short of the delay: 299 ms must not wake the sleeper, and the next 1 ms
    // brings it to exactly 300.
    time.advance(299ms);
    EXPECT_EQ(out.resumes, 0);
    time.advance(1ms);
    ASSERT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value, true);
    EXPECT_EQ(out.at, Duration(300ms));
}

TEST_F(Async, SleepForReturnsFalseWhenCancelled)
{
    CancellationToken token;
    Outcome<bool> out;
    auto task = run(sleepFor(scheduler, 300ms, token), out);
    time.advance(100ms);
    token.cancel();
    time.settle();
    ASSERT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value, false);
    EXPECT_EQ(out.at, Duration(100ms));
    EXPECT_EQ(time.scheduler().pendingCount(), 0);  // its timer went with it
    // Moves to 1100 ms, well past the original 300 ms, where a leftover timer would resume the
    // waiter a second time.
    time.advance(1s);
    EXPECT_EQ(out.resumes, 1);

    // Cancelled from a worker: it wakes on the main thread.
    CancellationToken workerToken;
    Outcome<bool> fromWorker;
    auto workerTask = run(sleepFor(scheduler, 300ms, workerToken), fromWorker);
    std::thread worker([workerToken] { workerToken.cancel(); });
    worker.join();
    ASSERT_TRUE(test::waitUntil([&] { return fromWorker.resumes == 1; }));
    EXPECT_EQ(fromWorker.value, false);

    // Already cancelled: false at once, nothing scheduled.
    Outcome<bool> already;
    auto alreadyTask = run(sleepFor(scheduler, 300ms, token), already);
    EXPECT_EQ(already.resumes, 1);
    EXPECT_EQ(already.value, false);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

// ---- withDeadline ----

TEST_F(Async, WithDeadlineGivesTheValueWhenTheTaskWins)
{
    bool finished = false;
    Outcome<Awaited<int>> out;
    auto task = run(withDeadline(valueAfter(&scheduler, 100ms, 42, &finished), scheduler, 500ms), out);
    time.advance(100ms);
    ASSERT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value->status, AwaitStatus::Completed);
    EXPECT_TRUE(out.value->completed());
    EXPECT_EQ(out.value->value, 42);
    EXPECT_EQ(out.at, Duration(100ms));
    EXPECT_EQ(time.scheduler().pendingCount(), 0);  // the deadline timer was called off

    // A task that is already done completes the race at once.
    Outcome<Awaited<int>> ready;
    // The value exists before the race starts, so the result is checked without advancing the
    // clock.
    auto readyTask = run(withDeadline(valueNow(7), scheduler, 500ms), ready);
    ASSERT_EQ(ready.resumes, 1);
    EXPECT_EQ(ready.value->value, 7);

    // Move-only results are handed over.
    Outcome<Awaited<std::unique_ptr<int>>> unique;
    auto uniqueTask = run(withDeadline(uniqueAfter(&scheduler, 10ms), scheduler, 500ms), unique);
    time.advance(10ms);
    ASSERT_EQ(unique.resumes, 1);
    ASSERT_TRUE(unique.value->value.has_value());
    // The first dereference opens the optional inside Awaited, the second the unique_ptr it holds.
    EXPECT_EQ(**unique.value->value, 5);
}

TEST_F(Async, WithDeadlineTimesOutAndDropsTheLateValue)
{
    bool finished = false;
    Outcome<Awaited<int>> out;
    auto task = run(withDeadline(valueAfter(&scheduler, 1s, 42, &finished), scheduler, 200ms), out);
    time.advance(200ms);
    ASSERT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value->status, AwaitStatus::TimedOut);
    EXPECT_FALSE(out.value->value.has_value());
    EXPECT_EQ(out.at, Duration(200ms));

    // The losing task runs on to its end; its result goes nowhere and nothing resumes again.
    time.advance(1s);
    EXPECT_TRUE(finished);
    EXPECT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value->status, AwaitStatus::TimedOut);

    // A late task that then fails is just as harmless.
    Outcome<Awaited<int>> failingLate;
    // Starts at 1.2 s on the virtual clock, so it times out at 1.4 s and throws at 2.2 s, both
    // inside the 2 s advance.
    auto failingTask = run(withDeadline(throwAfter(&scheduler, 1s), scheduler, 200ms), failingLate);
    time.advance(2s);
    ASSERT_EQ(failingLate.resumes, 1);
    EXPECT_EQ(failingLate.value->status, AwaitStatus::TimedOut);
}

TEST_F(Async, WithDeadlineStopsWaitingWhenCancelled)
{
    CancellationToken token;
    bool finished = false;
    Outcome<Awaited<int>> out;
    auto task = run(withDeadline(valueAfter(&scheduler, 1s, 42, &finished), scheduler, 500ms, token), out);
    time.advance(50ms);
    token.cancel();
    time.settle();
    ASSERT_EQ(out.resumes, 1);
    EXPECT_EQ(out.value->status, AwaitStatus::Cancelled);
    EXPECT_FALSE(out.value->value.has_value());
    EXPECT_EQ(out.at, Duration(50ms));
    // Runs to 2050 ms, past both the 500 ms deadline and the task's end at 1 s; neither may resume
    // the waiter again.
    time.advance(2s);
    EXPECT_TRUE(finished);
    EXPECT_EQ(out.resumes, 1);

    // Cancelled from a worker: the waiter resumes on the main thread.
    CancellationToken workerToken;
    Outcome<Awaited<int>> fromWorker;
    auto workerTask = run(withDeadline(valueAfter(&scheduler, 1s, 1, &finished), scheduler, 500ms, workerToken), fromWorker);
    std::thread worker([workerToken] { workerToken.cancel(); });
    worker.join();
    ASSERT_TRUE(test::waitUntil([&] { return fromWorker.resumes == 1; }));
    EXPECT_EQ(fromWorker.value->status, AwaitStatus::Cancelled);

    // Already cancelled: the answer comes at once and the task still runs to its end unharmed.
    finished = false;
    Outcome<Awaited<int>> already;
    auto alreadyTask = run(withDeadline(valueAfter(&scheduler, 100ms, 1, &finished), scheduler, 500ms, token), already);
    ASSERT_EQ(already.resumes, 1);
    EXPECT_EQ(already.value->status, AwaitStatus::Cancelled);
    time.advance(2s);
    EXPECT_TRUE(finished);
    EXPECT_EQ(already.resumes, 1);
}

TEST_F(Async, WithDeadlineReportsAFailedTask)
{
    Outcome<Awaited<int>> later;
    auto laterTask = run(withDeadline(throwAfter(&scheduler, 10ms), scheduler, 500ms), later);
    Outcome<Awaited<int>> atOnce;
    // The zero delay makes the task fail before withDeadline receives it, so this covers a failure
    // that is present from the start.
    auto atOnceTask = run(withDeadline(throwAfter(&scheduler, 0ms), scheduler, 500ms), atOnce);
    ASSERT_EQ(atOnce.resumes, 1);
    EXPECT_EQ(atOnce.value->status, AwaitStatus::Failed);
    time.advance(10ms);
    ASSERT_EQ(later.resumes, 1);
    // The exception becomes a status and is not rethrown to the waiter; a rethrow would have
    // skipped the resume count in collect.
    EXPECT_EQ(later.value->status, AwaitStatus::Failed);
    EXPECT_FALSE(later.value->value.has_value());
    EXPECT_EQ(later.at, Duration(10ms));
    time.advance(1s);
    EXPECT_EQ(later.resumes, 1);
}

TEST_F(Async, WithDeadlineOnVoidTasks)
{
    bool finished = false;
    Outcome<Awaited<void>> completed;
    auto completedTask = run(withDeadline(nothingAfter(&scheduler, 100ms, &finished), scheduler, 200ms), completed);
    bool lateFinished = false;
    Outcome<Awaited<void>> timedOut;
    // Both races share the 200 ms limit: the 100 ms task beats it, while the 300 ms task loses and
    // ends later, during the 1 s advance.
    auto timedOutTask = run(withDeadline(nothingAfter(&scheduler, 300ms, &lateFinished), scheduler, 200ms), timedOut);
    time.advance(100ms);
    ASSERT_EQ(completed.resumes, 1);
    EXPECT_TRUE(completed.value->completed());
    EXPECT_EQ(timedOut.resumes, 0);
    time.advance(100ms);
    ASSERT_EQ(timedOut.resumes, 1);
    EXPECT_EQ(timedOut.value->status, AwaitStatus::TimedOut);
    time.advance(1s);
    EXPECT_TRUE(lateFinished);
    EXPECT_EQ(timedOut.resumes, 1);
}

// ---- startDetached ----

QCoro::Task<void> throwNonStandard(Scheduler* scheduler)
{
    // Throws an int, which has no what() text, so the log has to fall back to "unknown exception".
    co_await sleepFor(*scheduler, 5ms);
    throw 42;
}

TEST_F(Async, StartDetachedLogsAnEscapedException)
{
    test::LogCapture log;
    bool finished = false;
    startDetached(valueAfter(&scheduler, 5ms, 1, &finished), QStringLiteral("quiet"));
    startDetached(throwAfter(&scheduler, 10ms), QStringLiteral("history save"));
    startDetached(throwNonStandard(&scheduler), QStringLiteral("odd"));
    // All three tasks are still asleep here; the failures come at 5 ms and 10 ms, both within the
    // advance that follows.
    EXPECT_TRUE(log.texts().isEmpty());
    time.advance(10ms);
    EXPECT_TRUE(finished);
    EXPECT_EQ(log.count({QStringLiteral("[Async]"), QStringLiteral("Detached task failed"),
                         QStringLiteral("task=history save"), QStringLiteral("error=boom")}),
              1)
        << log.texts().join('\n').toStdString();
    EXPECT_EQ(log.count({QStringLiteral("task=odd"), QStringLiteral("error=unknown exception")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("quiet")}), 0);
    // One line for each of the two failures; the task that succeeded adds none.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().front().level, LogLevel::Error);
}

}  // namespace

// An operations table goes away (an account switch, the quit) while one of its calls waits: the
// call's captures are still there when it goes on, and a second call waiting beside it has its own.
TEST(KeepingCaptures, ACallsCapturesLiveUntilItEndsThoughTheLambdaThatMadeItIsGone)
{
    test::VirtualTime time;
    SharedCompletion<bool> gate;
    auto payload = std::make_shared<QString>(QStringLiteral("kept"));
    // Watches the string without owning it. The strong pointer is moved into the lambda, so the
    // test itself keeps nothing alive.
    const std::weak_ptr<QString> watched = payload;
    auto holder = std::make_unique<std::function<QCoro::Task<QString>(QString)>>(
        keepingCaptures([payload = std::move(payload), gate](QString suffix) -> QCoro::Task<QString> {
            // A lambda coroutine reaches its captures through the lambda object, not through its
            // own frame. Without keepingCaptures, reading payload after this wait would touch a
            // destroyed object once the holder is reset.
            co_await gate.wait();
            co_return *payload + suffix;
        }));
    std::optional<QString> first;
    std::optional<QString> second;
    auto firstCall = test::storeResult((*holder)(QStringLiteral(" 1")), &first);
    auto secondCall = test::storeResult((*holder)(QStringLiteral(" 2")), &second);
    // Destroys the function and the lambda in it while both calls are suspended at the gate.
    holder.reset();
    time.settle();
    EXPECT_FALSE(watched.expired()) << "the waiting calls keep what the lambda captured";
    // The lambda holds a copy of the gate, so completing this one releases both calls only because
    // copies share their state.
    gate.complete(true);
    time.settle();
    EXPECT_EQ(first, QStringLiteral("kept 1"));
    EXPECT_EQ(second, QStringLiteral("kept 2"));
    EXPECT_TRUE(watched.expired()) << "nothing is kept once the calls ended";
}

// A call that returns nothing keeps its captures too.
TEST(KeepingCaptures, ACallOfNoValueKeepsItsCapturesUntilItEnds)
{
    test::VirtualTime time;
    SharedCompletion<bool> gate;
    auto seen = std::make_shared<int>(0);
    auto holder = std::make_unique<std::function<QCoro::Task<void>()>>(keepingCaptures([seen, gate]() -> QCoro::Task<void> {
        co_await gate.wait();
        ++*seen;
    }));
    {
        // The inner scope destroys the task handle before the final count is taken.
        auto call = (*holder)();
        holder.reset();
        // One reference is the test's own and the other belongs to the suspended call; the
        // destroyed holder no longer adds any.
        EXPECT_EQ(seen.use_count(), 2) << "the waiting call keeps what the lambda captured";
        gate.complete(true);
        time.settle();
        EXPECT_EQ(*seen, 1);
    }
    EXPECT_EQ(seen.use_count(), 1) << "nothing is kept once the call is over";
}
