#include "platform/CancellationToken.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace ploxen {

struct CancellationToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;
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
    std::lock_guard lock(state_->mutex);
    state_->callbacks.erase(id);
}

CancellationToken CancellationToken::child() const
{
    CancellationToken child;
    // The parent holds the child's state only weakly, so children that are done do not pile up
    // behind a long-lived parent beyond their callback entry.
    std::weak_ptr<State> weak = child.state_;
    onCancel([weak] {
        if (auto state = weak.lock()) {
            CancellationToken token;
            token.state_ = state;
            token.cancel();
        }
    });
    return child;
}

}  // namespace ploxen
