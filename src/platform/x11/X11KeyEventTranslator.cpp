#include "platform/x11/X11KeyEventTranslator.h"

#include "platform/x11/X11KeyMapping.h"

namespace ploxen {

quint64 X11KeyEventTranslator::currentFlags() const
{
    quint64 flags = 0;
    for (const HeldKey& key : held_)
        flags |= key.flag;
    return flags;
}

void X11KeyEventTranslator::reset()
{
    held_.clear();
}

void X11KeyEventTranslator::setHeldKeys(const std::vector<std::pair<quint32, quint64>>& keys)
{
    held_.clear();
    for (const auto& [keycode, keysym] : keys) {
        const bool isFn = fnKeycode_ && *fnKeycode_ == keycode;
        held_.insert({keycode, isFn ? MacModifierFlag::fn : X11KeyMapping::modifierFlag(keysym)});
    }
}

std::vector<MonitoredKeyEvent> X11KeyEventTranslator::translate(quint32 keycode, quint64 keysym, bool pressed,
                                                                double timestamp)
{
    const bool isFn = fnKeycode_ && *fnKeycode_ == keycode;
    const quint64 flag = isFn ? MacModifierFlag::fn : X11KeyMapping::modifierFlag(keysym);
    const auto found = held_.find({keycode, 0});
    const bool wasHeld = found != held_.end();

    if (pressed && wasHeld)
        return {};  // autorepeat
    if (pressed)
        held_.insert({keycode, flag});
    else if (wasHeld)
        held_.erase(found);

    using Type = MonitoredKeyEvent::Type;
    const quint64 flags = currentFlags();
    const Type keyType = pressed ? Type::keyDown : Type::keyUp;

    // One event per edge: the engine reads a key down or up of key 63 as a press or release of
    // Fn, so a flagsChanged beside it would be a second press of the same key.
    if (isFn)
        return {{keyType, flags, MacKeyCode::fn, timestamp}};
    const std::optional<qint64> code = X11KeyMapping::macKeyCode(keysym);
    if (flag != 0) {
        if (!pressed && !wasHeld)
            return {};  // held since before we listened: its bit was never counted
        return {{Type::flagsChanged, flags, code, timestamp}};
    }
    return {{keyType, flags, code, timestamp}};
}

}  // namespace ploxen
