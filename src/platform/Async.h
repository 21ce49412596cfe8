#pragma once

// How asynchronous work is written here:
//  - An asynchronous operation is a function returning `QCoro::Task<T>`. Calling it starts it at
//    once; `co_await` waits for its result and resumes on the thread that awaited (the main
//    thread for everything that decides or presents).
//  - Work nobody waits for is started with `startDetached`, which logs an escaped exception
//    instead of losing it.
//  - Cancellation is cooperative: the caller hands a `CancellationToken` down; the task checks
//    `token.isCancelled()` after every await and returns there. `sleepFor` and `withDeadline`
//    also wake early when the token is cancelled.
//  - A deadline races the work with `withDeadline`: the caller gets the result, or learns that time
//    ran out or that it was cancelled. The losing work is not stopped (a task cannot be stopped
//    from outside) and its late result is dropped; give it the token so it stops soon.
//  - GCC 12 destroys an aggregate-initialised temporary twice when it sits in a full-expression
//    that contains `co_await` (`co_await Awaiter{ptr}`, `f(Options{...}) + co_await g()`). Give
//    awaiters a constructor, and name such values in a variable of their own first.
//  - QCoro 0.8 moves from a non-const lvalue given to `co_return` (its forwarding `return_value`
//    calls std::move), so `co_return member_;` empties the member. Return a local, or copy
//    explicitly: `co_return T(member_);`.
//  - A lambda's captures live in the lambda, not in its coroutine's frame: a lambda coroutine kept
//    in a `std::function` (an operations table) reads freed memory when it uses a capture after an
//    await and the table went away meanwhile (an account switch, the quit). Wrap such a lambda in
//    `keepingCaptures`, which keeps a copy of it for as long as each call runs.

#include "platform/CancellationToken.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace ploxen {

enum class AwaitStatus { Completed, TimedOut, Cancelled, Failed };

template <typename T>
struct Awaited {
    AwaitStatus status = AwaitStatus::Completed;
    std::optional<T> value;
    bool completed() const { return status == AwaitStatus::Completed; }
};

template <>
struct Awaited<void> {
    AwaitStatus status = AwaitStatus::Completed;
    bool completed() const { return status == AwaitStatus::Completed; }
};

namespace detail {

// The meeting point of a race: the first of completion, deadline and cancellation wins and
// resumes the waiting coroutine; the others find it finished and do nothing.
template <typename T>
struct RaceState : std::enable_shared_from_this<RaceState<T>> {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    AwaitStatus status = AwaitStatus::Completed;
    bool done = false;
    std::coroutine_handle<> waiter;
    TimerHandle timer;
    CancellationToken token;
    quint64 cancelId = 0;

    void finish(AwaitStatus outcome)
    {
        if (done)
            return;
        done = true;
        status = outcome;
        timer.cancel();
        if (cancelId)
            token.removeOnCancel(cancelId);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }

    void watch(Scheduler& scheduler, Duration deadline, const CancellationToken& cancel)
    {
        token = cancel;
        std::weak_ptr<RaceState> weak = this->shared_from_this();
        timer = scheduler.schedule(deadline, [weak] {
            if (auto self = weak.lock())
                self->finish(AwaitStatus::TimedOut);
        });
        cancelId = token.onCancel([weak] {
            auto finishCancelled = [weak] {
                if (auto self = weak.lock())
                    self->finish(AwaitStatus::Cancelled);
            };
            if (isMainThread())
                finishCancelled();
            else
                postToMainThread(finishCancelled);
        });
    }
};

// A constructor, not an aggregate (see the GCC 12 note above: a shared_ptr member was released
// twice), and a plain pointer: the awaiting frame keeps the state alive.
template <typename T>
struct RaceAwaiter {
    explicit RaceAwaiter(RaceState<T>* raceState) : state(raceState) {}
    RaceState<T>* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

template <typename T>
QCoro::Task<void> feedRace(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->finish(AwaitStatus::Completed);
        } else {
            T result = co_await std::move(task);
            if (!state->done)
                state->value = std::move(result);
            state->finish(AwaitStatus::Completed);
        }
    } catch (...) {
        state->finish(AwaitStatus::Failed);
    }
}

void logDetachedFailure(const QString& label, const QString& what);

}  // namespace detail

// Waits `delay` on `scheduler`; true when the whole delay passed, false when the token was
// cancelled first.
QCoro::Task<bool> sleepFor(Scheduler& scheduler, Duration delay, CancellationToken token = {});

// Races `task` with a deadline and the token. Awaited::value holds the result only when the task
// completed first.
template <typename T>
QCoro::Task<Awaited<T>> withDeadline(QCoro::Task<T> task, Scheduler& scheduler, Duration deadline,
                                     CancellationToken token = {})
{
    if (token.isCancelled()) {
        Awaited<T> cancelled;
        cancelled.status = AwaitStatus::Cancelled;
        co_return std::move(cancelled);
    }
    auto state = std::make_shared<detail::RaceState<T>>();
    state->watch(scheduler, deadline, token);
    detail::feedRace<T>(std::move(task), state);
    co_await detail::RaceAwaiter<T>(state.get());
    if constexpr (std::is_void_v<T>) {
        co_return Awaited<void>{state->status};
    } else {
        Awaited<T> out;
        out.status = state->status;
        if (state->status == AwaitStatus::Completed)
            out.value = std::move(state->value);
        co_return out;
    }
}

namespace detail {

template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

// `body` is a parameter, so its copy lives in this coroutine's frame until the call it starts
// has ended.
template <typename F, typename... Args>
std::invoke_result_t<F&, Args...> runKeepingCaptures(F body, Args... args)
{
    if constexpr (std::is_void_v<typename TaskValue<std::invoke_result_t<F&, Args...>>::type>)
        co_await body(std::move(args)...);
    else
        co_return co_await body(std::move(args)...);
}

}  // namespace detail

// A lambda coroutine whose captures stay alive for as long as each of its calls runs, even when
// whatever kept the lambda is destroyed while a call waits.
template <typename F>
auto keepingCaptures(F body)
{
    return [body = std::move(body)](auto... args) { return detail::runKeepingCaptures(body, std::move(args)...); };
}

// Starts `task` without waiting for it. An exception escaping it is logged with `label`.
template <typename T>
void startDetached(QCoro::Task<T> task, QString label)
{
    [](QCoro::Task<T> inner, QString name) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (const std::exception& e) {
            detail::logDetachedFailure(name, QString::fromUtf8(e.what()));
        } catch (...) {
            detail::logDetachedFailure(name, QStringLiteral("unknown exception"));
        }
    }(std::move(task), std::move(label));
}

}  // namespace ploxen
