#pragma once

// Turns the raw key presses and releases of an X keyboard into the listener's events: mac key
// codes, one flagsChanged for every press or release of a modifier key carrying the flags after
// it, the key standing for Fn as a key down or up of key code 63 (and as nothing else, whatever
// modifier the keymap gives that key), and no autorepeat. Pure state, no X connection, so the key
// rules test without a server.

#include "platform/KeyEventMonitor.h"

#include <QtGlobal>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ploxen {

class X11KeyEventTranslator {
public:
    // The X keycode of the key that stands for Fn; none leaves every key as itself.
    void setFnKeycode(std::optional<quint32> keycode) { fnKeycode_ = keycode; }
    std::optional<quint32> fnKeycode() const { return fnKeycode_; }

    // One raw edge of the key `keycode` whose first-level keysym is `keysym`, at `timestamp`
    // (seconds on the monotonic clock). Gives the events to deliver, in order:
    // - a press of a key already down is autorepeat: nothing;
    // - a modifier key: flagsChanged with the key's code and the flags after the edge;
    // - the Fn key: keyDown (keyUp) with code 63 alone, the fn bit set on press and clear on
    //   release: one event per edge, as for every other key;
    // - any other key: keyDown or keyUp with its code (none when it has no mac code) and the
    //   flags held.
    // A release of a key never seen pressed (it was down before listening began and was not
    // named by setHeldKeys) changes no flag.
    std::vector<MonitoredKeyEvent> translate(quint32 keycode, quint64 keysym, bool pressed, double timestamp);

    // Forgets the keys held and takes these (keycode, first-level keysym) as down instead: the keys
    // found down when listening begins, so that their bits count and their releases are heard.
    void setHeldKeys(const std::vector<std::pair<quint32, quint64>>& keys);

    // The modifier bits held now, as far as the events seen tell.
    quint64 currentFlags() const;

    // Forgets every key held (after the listener restarts, keys held meanwhile are unknown).
    void reset();

private:
    struct HeldKey {
        quint32 keycode;
        quint64 flag;
        bool operator<(const HeldKey& other) const { return keycode < other.keycode; }
    };

    std::optional<quint32> fnKeycode_;
    std::set<HeldKey> held_;
};

}  // namespace ploxen
