#include "platform/Async.h"

namespace ploxen {

namespace detail {

void logDetachedFailure(const QString& label, const QString& what)
{
    LogLine("[Async]", QStringLiteral("❌"), LogLevel::Error)
        .text(QStringLiteral("Detached task failed"))
        .kv(QStringLiteral("task"), label)
        .kv(QStringLiteral("error"), what);
}

struct SleepState {
    bool done = false;
    bool cancelled = false;
    std::coroutine_handle<> waiter;
    TimerHandle timer;
    CancellationToken token;
    quint64 cancelId = 0;

    void finish(bool wasCancelled)
    {
        if (done)
            return;
        done = true;
        cancelled = wasCancelled;
        timer.cancel();
        if (cancelId)
            token.removeOnCancel(cancelId);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

// A constructor and a plain pointer, as RaceAwaiter (see the GCC 12 note in Async.h).
struct SleepAwaiter {
    explicit SleepAwaiter(SleepState* sleepState) : state(sleepState) {}
    SleepState* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

}  // namespace detail

QCoro::Task<bool> sleepFor(Scheduler& scheduler, Duration delay, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    auto state = std::make_shared<detail::SleepState>();
    std::weak_ptr<detail::SleepState> weak = state;
    state->token = token;
    state->timer = scheduler.schedule(delay, [weak] {
        if (auto s = weak.lock())
            s->finish(false);
    });
    state->cancelId = token.onCancel([weak] {
        auto finishCancelled = [weak] {
            if (auto s = weak.lock())
                s->finish(true);
        };
        if (isMainThread())
            finishCancelled();
        else
            postToMainThread(finishCancelled);
    });
    co_await detail::SleepAwaiter(state.get());
    co_return !state->cancelled;
}

}  // namespace ploxen
