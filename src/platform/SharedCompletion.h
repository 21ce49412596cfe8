#pragma once

// A result that many coroutines can wait for. A QCoro::Task can be awaited only once; work that
// several callers join (a model load, a worker start) completes one of these instead, and every
// waiter resumes with a copy of the value. Main thread only.

#include <qcoro6/qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

template <typename T>
class SharedCompletion {
public:
    // The first completion wins; later ones are ignored. Waiters resume inside this call, in the
    // order they began to wait.
    void complete(T value) const
    {
        if (state_->value)
            return;
        state_->value = std::move(value);
        std::vector<std::coroutine_handle<>> waiters = std::move(state_->waiters);
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    bool isComplete() const { return state_->value.has_value(); }
    const std::optional<T>& value() const { return state_->value; }

    QCoro::Task<T> wait() const
    {
        std::shared_ptr<State> state = state_;
        co_await Awaiter(state.get());
        co_return T(*state->value);
    }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        explicit Awaiter(State* waitedState) : state(waitedState) {}
        State* state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ploxen
