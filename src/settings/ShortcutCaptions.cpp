#include "settings/ShortcutCaptions.h"

#include "platform/KeyCaptions.h"
#include "settings/ShortcutBindingsPolicy.h"

#include <QStringList>

namespace ploxen::ShortcutCaptions {

namespace {

ShortcutBindings& currentBindings()
{
    static ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    return bindings;
}

// "Left Ctrl" for "Right Ctrl" and the other way round; none for a key without a side.
QString otherSide(const QString& caption)
{
    if (caption.startsWith(QLatin1String("Right ")))
        return QStringLiteral("Left ") + caption.mid(6);
    if (caption.startsWith(QLatin1String("Left ")))
        return QStringLiteral("Right ") + caption.mid(5);
    return {};
}

// A modifier held with `trigger`, named by the other side when it is a key of the same kind.
QString modifierCaption(const QString& trigger, HotkeyType modifier);

}  // namespace

QString key(HotkeyType key)
{
    switch (key) {
    case HotkeyType::fn: return KeyCaptions::fnKey();
    case HotkeyType::control: return QStringLiteral("Ctrl");
    case HotkeyType::option: return QStringLiteral("Alt");
    case HotkeyType::command: return QStringLiteral("Super");
    case HotkeyType::shift: return QStringLiteral("Shift");
    }
    return {};
}

QString binding(const ShortcutBinding& binding)
{
    const QString trigger = key(binding.hotkey);
    QStringList parts{trigger};
    const auto add = [&](bool held, HotkeyType modifier) {
        if (held && modifier != binding.hotkey)
            parts << modifierCaption(trigger, modifier);
    };
    // Shift, Ctrl, Alt, Super: the order the desktop's own accelerator labels use.
    add(binding.withShift, HotkeyType::shift);
    add(binding.withControl, HotkeyType::control);
    add(binding.withOption, HotkeyType::option);
    add(binding.withCommand, HotkeyType::command);
    return parts.join(QLatin1Char('+'));
}

QString chord(const QString& triggerCaption, HotkeyType modifier)
{
    return triggerCaption + QStringLiteral(" + ") + modifierCaption(triggerCaption, modifier);
}

namespace {

QString modifierCaption(const QString& trigger, HotkeyType modifier)
{
    const QString caption = key(modifier);
    const QString other = otherSide(trigger);
    return !other.isEmpty() && other.endsWith(QLatin1Char(' ') + caption) ? other : caption;
}

}  // namespace

QString chordModifier(const QString& triggerCaption, HotkeyType modifier)
{
    return modifierCaption(triggerCaption, modifier);
}

QString action(ShortcutAction action)
{
    const ShortcutBindings& bindings = currentBindings();
    const auto found = bindings.constFind(action);
    if (found != bindings.constEnd())
        return binding(*found);
    return binding(ShortcutBindingsPolicy::defaultShortcutBindings().value(action));
}

void setCurrentBindings(const ShortcutBindings& bindings)
{
    currentBindings() = bindings;
}

}  // namespace ploxen::ShortcutCaptions
