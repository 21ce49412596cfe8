#include "platform/CancellationToken.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ploxen {

struct CancellationToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;
    // For a child: the parent's callback that cancels it, removed when the child is gone so that
    // a long-lived parent does not collect one entry per child it ever had.
    std::weak_ptr<State> parent;
    quint64 parentCallbackId = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        if (auto p = parent.lock())
            p->remove(parentCallbackId);
    }

    void remove(quint64 id)
    {
        // The callback is destroyed outside the lock: what it holds may remove callbacks of its own.
        std::function<void()> removed;
        std::lock_guard lock(mutex);
        auto it = callbacks.find(id);
        if (it == callbacks.end())
            return;
        removed = std::move(it->second);
        callbacks.erase(it);
    }
};

CancellationToken::CancellationToken()
    : state_(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    std::map<quint64, std::function<void()>> callbacks;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled.exchange(true))
            return;
        callbacks.swap(state_->callbacks);
    }
    for (auto& [id, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const
{
    return state_->cancelled.load();
}

quint64 CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            const quint64 id = state_->nextId++;
            state_->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancellationToken::removeOnCancel(quint64 id) const
{
    state_->remove(id);
}

CancellationToken CancellationToken::child() const
{
    CancellationToken child;
    // The parent holds the child's state only weakly, and the child removes the parent's entry when
    // it goes, so children that are done do not pile up behind a long-lived parent.
    std::weak_ptr<State> weak = child.state_;
    const quint64 id = onCancel([weak] {
        if (auto state = weak.lock()) {
            CancellationToken token;
            token.state_ = state;
            token.cancel();
        }
    });
    if (id != 0) {
        child.state_->parent = state_;
        child.state_->parentCallbackId = id;
    }
    return child;
}

}  // namespace ploxen
