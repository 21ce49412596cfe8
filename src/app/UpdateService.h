#pragma once

// Update checks, as the delegate drives them.

#include <functional>
#include <memory>

namespace ploxen {

class UpdateService {
public:
    virtual ~UpdateService() = default;
    // Calls `onState` with the current state at once and on every change until the returned
    // handle is dropped. Without update checks there is one state, told at once.
    [[nodiscard]] virtual std::shared_ptr<void> observeState(std::function<void()> onState)
    {
        if (onState)
            onState();
        return {};
    }
    virtual void refreshIfNeeded(bool /*force*/) {}
};

}  // namespace ploxen
