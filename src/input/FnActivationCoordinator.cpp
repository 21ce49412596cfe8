/*
 * Captures the delegate reference and operation by value, so a posted call outlives dispatch() and
 * looks the delegate up only when it runs.
 */
#include "input/FnActivationCoordinator.h"

#include "platform/MainThread.h"

namespace ploxen {

void FnActivationCoordinator::dispatch(const HotkeyManagerDelegateRef& delegate, HotkeyDelegateOperation operation) const
{
    auto call = [delegate, operation] {
        if (HotkeyManagerDelegate* target = delegate.get())
            (target->*operation)();
    };
    if (isMainThread())
        call();
    else
        postToMainThread(call);
}

}  // namespace ploxen
