#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace ploxen {

// Cooperative cancellation shared by a task and whoever may call it off. Copies share one state.
// A task checks `isCancelled()` after each await and stops there; awaits that take a token
// (sleepFor, withDeadline) also wake early when it is cancelled.
class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    // Calls `callback` once when the token is cancelled, on the cancelling thread (at once when it
    // already is). The returned id removes it again.
    quint64 onCancel(std::function<void()> callback) const;
    void removeOnCancel(quint64 id) const;

    // A token that is cancelled when this one is, and can also be cancelled on its own.
    CancellationToken child() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
