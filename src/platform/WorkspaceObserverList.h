#pragma once

// The observer bookkeeping that every Workspace form shares: handlers by token for activation,
// sleep and wake, called in the order they were added. A handler may remove observers (itself
// included) while it runs.

#include "platform/Workspace.h"

#include <map>

namespace ploxen {

class WorkspaceObserverList {
public:
    Workspace::Token addActivation(std::function<void(const RunningApplicationInfo&)> handler)
    {
        activation_[++last_] = std::move(handler);
        return last_;
    }
    Workspace::Token addWillSleep(std::function<void()> handler)
    {
        willSleep_[++last_] = std::move(handler);
        return last_;
    }
    Workspace::Token addDidWake(std::function<void()> handler)
    {
        didWake_[++last_] = std::move(handler);
        return last_;
    }
    void remove(Workspace::Token token)
    {
        activation_.erase(token);
        willSleep_.erase(token);
        didWake_.erase(token);
    }

    // Handlers registered now, of every kind.
    int count() const { return int(activation_.size() + willSleep_.size() + didWake_.size()); }

    void notifyActivation(const RunningApplicationInfo& info) const { callEach(activation_, info); }
    void notifyWillSleep() const { callEach(willSleep_); }
    void notifyDidWake() const { callEach(didWake_); }

private:
    template <typename Map, typename... Args>
    static void callEach(const Map& handlers, const Args&... args)
    {
        // A copy: handlers may add or remove observers.
        const Map copy = handlers;
        for (const auto& [token, handler] : copy) {
            if (handlers.count(token))
                handler(args...);
        }
    }

    Workspace::Token last_ = 0;
    std::map<Workspace::Token, std::function<void(const RunningApplicationInfo&)>> activation_;
    std::map<Workspace::Token, std::function<void()>> willSleep_;
    std::map<Workspace::Token, std::function<void()>> didWake_;
};

}  // namespace ploxen
