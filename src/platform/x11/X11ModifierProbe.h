#pragma once

// The physical key state right now, from XQueryKeymap on a private connection: which modifier
// keys are down (mac bits) and whether the key standing for Fn is down.

#include "platform/ModifierProbe.h"

#include <QString>

#include <memory>

namespace ploxen {

class X11Connection;
class X11Keyboard;

class X11ModifierProbe final : public ModifierProbe {
public:
    struct Options {
        QString displayName;  // empty: DISPLAY
        QString fnKeysymName;  // as the key listener's
    };

    // Null with the reason in `error` when no X display is reachable.
    static std::unique_ptr<X11ModifierProbe> create(const Options& options, QString* error);
    ~X11ModifierProbe() override;

    unsigned long long currentFlags(bool* ok) const override;
    bool isFnHeld(bool* ok) const override;
    // Reads the keyboard map again for the new key; the old key stays when the map cannot be read.
    void setFnKeysymName(const QString& name) override;

private:
    X11ModifierProbe(std::unique_ptr<X11Connection> connection, std::unique_ptr<X11Keyboard> keyboard);
    // The flags of the keys down, fn included; false when the keyboard cannot be read.
    bool read(unsigned long long* flags) const;

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
};

}  // namespace ploxen
