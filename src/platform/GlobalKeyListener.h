#pragma once

// The session-wide key listener: hears key down, key up and modifier changes of every application
// without consuming or altering them (listen-only; it grabs nothing but Escape, and that only
// while asked to keep it, setKeepsEscape). Events use the input layer's
// conventions of MonitoredKeyEvent: mac modifier bits (shift 0x20000, control 0x40000, option
// 0x80000, command 0x100000, fn 0x800000), mac virtual key codes, one flagsChanged per modifier
// edge carrying the flags after the change, and seconds on the monotonic clock. The physical key
// chosen to stand for Fn arrives as one keyDown or keyUp of key code 63 per edge (the fn bit set
// while it is down), never as the modifier the keyboard map makes of that key. Autorepeat is
// filtered.

#include "platform/KeyEventMonitor.h"

#include <QString>

#include <functional>

namespace ploxen {

class GlobalKeyListener {
public:
    // Why the listener stopped delivering on its own (the server timed it out, or user input such
    // as a grab switched it off).
    enum class DisabledReason { timeout, userInput };

    using EventHandler = std::function<void(const MonitoredKeyEvent&)>;
    using DisabledHandler = std::function<void(DisabledReason)>;

    virtual ~GlobalKeyListener() = default;

    // Creates the listener and enables it. Handlers run on the main thread. False, with the reason
    // in `error`, when this session cannot be listened to (no display, no input access).
    virtual bool create(EventHandler onEvent, DisabledHandler onDisabled, QString* error) = 0;
    virtual void destroy() = 0;
    virtual bool isCreated() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The physical key that stands for fn, as an X keysym name ("Control_R"); empty: the keyboard's
    // own Fn key where it has one, else the listener's default. Listeners without such a choice
    // ignore it.
    virtual void setFnKeysymName(const QString& /*name*/) {}
    // While `keep` is true, Escape pressed without modifiers (the lock keys aside) reaches no
    // application's window: the listener alone hears it, and reports its key down and key up
    // marked keptFromOtherApplications. The wish holds across destroy() and create(). False when
    // Escape is not kept now: another program holds it, the listener is not created (it is tried
    // again at the next create()), or the listener cannot keep keys at all.
    virtual bool setKeepsEscape(bool /*keep*/) { return false; }
};

}  // namespace ploxen
