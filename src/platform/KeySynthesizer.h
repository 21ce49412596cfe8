#pragma once

// Sends synthetic keystrokes to whatever has the keyboard focus. The shortcuts are named by what
// they do so each platform maps them to its own keys (copy = Ctrl+C here).

namespace ploxen {

class KeySynthesizer {
public:
    enum class Shortcut { copy, paste, undo, selectAll };

    virtual ~KeySynthesizer() = default;
    // False when no keystroke could be sent (no display, extension missing).
    virtual bool send(Shortcut shortcut) = 0;
    // A single key given by mac virtual key code with mac modifier bits.
    virtual bool sendKey(long long macKeyCode, unsigned long long modifierFlags) = 0;
};

}  // namespace ploxen
