#pragma once

// What the hotkey manager tells the application about trigger-key gestures. Every operation is
// called on the main thread. The manager holds its delegate weakly (HotkeyManagerDelegateRef): a
// delegate that is gone is simply not called.

#include <memory>

namespace ploxen {

class HotkeyManagerDelegate {
public:
    virtual ~HotkeyManagerDelegate() = default;

    virtual void hotkeyPressed() = 0;
    virtual void hotkeyReleased() = 0;
    virtual void hotkeyLockedStopRequested() {}
    virtual void hotkeyDoublePressed() = 0;
    virtual void hotkeyHeldLong() = 0;
    virtual void hotkeyFnShiftPressed() = 0;
    virtual void hotkeyFnControlPressed() = 0;
    virtual void hotkeyFnControlReleased() = 0;
    virtual void hotkeyFnCommandPressed() {}
    virtual void hotkeyFnCommandReleased() {}
    virtual void hotkeyFnOptionPressed() {}
    virtual void hotkeyFnOptionReleased() {}
    virtual void hotkeySystemWillSleep() {}
    virtual void hotkeySystemDidWake() {}
    virtual void hotkeyEventTapUnrecoverable() {}

private:
    friend class HotkeyManagerDelegateRef;
    // Expires with the delegate, whoever owns it; weak references watch it.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

using HotkeyDelegateOperation = void (HotkeyManagerDelegate::*)();

// A weak reference to a delegate, usable on the main thread.
class HotkeyManagerDelegateRef {
public:
    HotkeyManagerDelegateRef() = default;
    explicit HotkeyManagerDelegateRef(HotkeyManagerDelegate* delegate)
        : delegate_(delegate)
        , lifetime_(delegate ? std::weak_ptr<int>(delegate->lifetime_) : std::weak_ptr<int>())
    {
    }

    // The delegate while it exists, else null.
    HotkeyManagerDelegate* get() const { return lifetime_.expired() ? nullptr : delegate_; }

private:
    HotkeyManagerDelegate* delegate_ = nullptr;
    std::weak_ptr<int> lifetime_;
};

}  // namespace ploxen
