#include "platform/x11/X11ModifierProbe.h"

#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyMapping.h"
#include "platform/x11/X11Keyboard.h"

#include <X11/Xlib.h>

namespace ploxen {

std::unique_ptr<X11ModifierProbe> X11ModifierProbe::create(const Options& options, QString* error)
{
    auto connection = X11Connection::open(options.displayName, error);
    if (!connection)
        return nullptr;
    auto keyboard = std::make_unique<X11Keyboard>();
    if (!keyboard->load(connection->display(), options.fnKeysymName, error))
        return nullptr;
    return std::unique_ptr<X11ModifierProbe>(new X11ModifierProbe(std::move(connection), std::move(keyboard)));
}

X11ModifierProbe::X11ModifierProbe(std::unique_ptr<X11Connection> connection, std::unique_ptr<X11Keyboard> keyboard)
    : connection_(std::move(connection))
    , keyboard_(std::move(keyboard))
{
}

X11ModifierProbe::~X11ModifierProbe() = default;

bool X11ModifierProbe::read(unsigned long long* flags) const
{
    assertMainThread("X11ModifierProbe");
    if (connection_->isBroken())
        return false;
    char keys[32] = {};
    XQueryKeymap(connection_->display(), keys);
    if (connection_->isBroken())
        return false;
    const std::optional<quint32> fn = keyboard_->fnKeycode();
    unsigned long long result = 0;
    for (quint32 keycode = 8; keycode < 256; ++keycode) {
        if (!(keys[keycode / 8] & (1 << (keycode % 8))))
            continue;
        result |= (fn && *fn == keycode) ? MacModifierFlag::fn : X11KeyMapping::modifierFlag(keyboard_->keysym(keycode));
    }
    *flags = result;
    return true;
}

unsigned long long X11ModifierProbe::currentFlags(bool* ok) const
{
    unsigned long long flags = 0;
    const bool read = this->read(&flags);
    if (ok)
        *ok = read;
    return flags;
}

void X11ModifierProbe::setFnKeysymName(const QString& name)
{
    assertMainThread("X11ModifierProbe::setFnKeysymName");
    if (connection_->isBroken())
        return;
    auto keyboard = std::make_unique<X11Keyboard>();
    QString ignored;
    if (keyboard->load(connection_->display(), name, &ignored))
        keyboard_ = std::move(keyboard);
}

bool X11ModifierProbe::isFnHeld(bool* ok) const
{
    unsigned long long flags = 0;
    const bool read = this->read(&flags) && keyboard_->fnKeycode();
    if (ok)
        *ok = read;
    return read && (flags & MacModifierFlag::fn);
}

}  // namespace ploxen
