#pragma once

// A result that several coroutines wait for at once: single-flight work (one token refresh, one
// credential issue, one session restore) resolves it once, and every waiter, early or late, gets
// a copy. Main thread only. Waiters resume inside `resolve`, one after the other in the order they
// started waiting, so the resolver continues only after they have all reached their next await.

#include <qcoro6/qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ploxen {

template <typename T>
class SharedPromise {
public:
    SharedPromise() : state_(std::make_shared<State>()) {}

    bool isResolved() const { return state_->value.has_value(); }

    // The first call wins; later calls do nothing.
    void resolve(T value)
    {
        if (state_->value)
            return;
        state_->value = std::move(value);
        // A waiter may resolve or drop other promises, or this one's holder, while it runs.
        const std::shared_ptr<State> keep = state_;
        auto waiters = std::exchange(keep->waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    // The value, once resolved. The promise's state stays alive while anyone waits.
    QCoro::Task<T> wait() const
    {
        const std::shared_ptr<State> state = state_;
        co_await Awaiter(state.get());
        co_return T(*state->value);
    }

    bool sameAs(const SharedPromise& other) const { return state_ == other.state_; }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // A constructor, not an aggregate: see the GCC 12 note in platform/Async.h.
    struct Awaiter {
        explicit Awaiter(State* s) : state(s) {}
        State* state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<State> state_;
};

}  // namespace ploxen
