#pragma once

// Reads the physical state of keys right now, independent of any event stream; the hold poller
// uses it to heal a lost key-up.

class QString;

namespace ploxen {

class ModifierProbe {
public:
    virtual ~ModifierProbe() = default;
    // The modifier bits (mac convention, fn 0x800000 for the key standing for Fn) held now, or
    // nothing usable when the probe cannot see the keyboard: `ok` is set to false then.
    virtual unsigned long long currentFlags(bool* ok) const = 0;
    // Whether the key standing for Fn is held now; `ok` false when unknown.
    virtual bool isFnHeld(bool* ok) const = 0;
    // The X keysym name of the key standing for Fn, as the key listener is given it (empty: the
    // default key). The probe must name the same key as the listener, or a chosen key reads as a
    // plain modifier while the listener hears it as Fn.
    virtual void setFnKeysymName(const QString& name) = 0;
};

}  // namespace ploxen
