#pragma once

// Makes one delegate call on the main thread: at once when already there, otherwise posted to it.
// Either way the call happens only if the delegate still exists when it runs.

#include "input/HotkeyManagerDelegate.h"

namespace ploxen {

class FnActivationCoordinator {
public:
    void dispatch(const HotkeyManagerDelegateRef& delegate, HotkeyDelegateOperation operation) const;
};

}  // namespace ploxen
