#include "input/HotkeyBindingMatcher.h"

#include "input/HotkeyEventFlags.h"

#include <QStringList>

#include <array>

namespace ploxen {
namespace {

constexpr std::array<HotkeyType, 4> kModifiers{HotkeyType::shift, HotkeyType::control, HotkeyType::option,
                                               HotkeyType::command};

bool wants(const ShortcutBinding& binding, HotkeyType modifier)
{
    if (binding.hotkey == modifier)
        return true;
    switch (modifier) {
    case HotkeyType::shift:
        return binding.withShift;
    case HotkeyType::control:
        return binding.withControl;
    case HotkeyType::option:
        return binding.withOption;
    case HotkeyType::command:
        return binding.withCommand;
    case HotkeyType::fn:
        return false;
    }
    return false;
}

bool isFnOwnKeyDown(const QString& eventType, std::optional<qint64> keyCode)
{
    return eventType == QLatin1String("keyDown") && keyCode == HotkeyEventFlags::fnKeyCode;
}

}  // namespace

ShortcutBinding HotkeyBindingMatcher::binding(const ShortcutBindings& bindings, ShortcutAction action, HotkeyType currentHotkey)
{
    if (auto found = bindings.constFind(action); found != bindings.constEnd())
        return *found;
    ShortcutBinding fallback{currentHotkey, false, false, false, false};
    switch (action) {
    case ShortcutAction::meetingMode:
        fallback.withShift = true;
        break;
    case ShortcutAction::translateMode:
        fallback.withCommand = true;
        break;
    case ShortcutAction::aiCommandMode:
        fallback.withControl = true;
        break;
    case ShortcutAction::agentMode:
        fallback.withOption = true;
        break;
    default:
        break;
    }
    return fallback;
}

bool HotkeyBindingMatcher::isPlainFn(const ShortcutBinding& binding)
{
    return binding.hotkey == HotkeyType::fn && !binding.withShift && !binding.withControl && !binding.withOption
        && !binding.withCommand;
}

bool HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType hotkey, quint64 flags, const QString& eventType,
                                               std::optional<qint64> keyCode)
{
    if (HotkeyEventFlags::contains(flags, hotkey))
        return true;
    return hotkey == HotkeyType::fn && isFnOwnKeyDown(eventType, keyCode);
}

bool HotkeyBindingMatcher::matchesWithStateFallback(quint64 flags, const ShortcutBinding& binding, const QString& eventType,
                                                    std::optional<qint64> keyCode,
                                                    const HotkeyModifierStateMachine& modifierState)
{
    const HotkeyType key = binding.hotkey;
    bool flagsExact = true;
    bool stateExact = true;
    for (HotkeyType modifier : kModifiers) {
        flagsExact = flagsExact && HotkeyEventFlags::contains(flags, modifier) == wants(binding, modifier);
        stateExact = stateExact && modifierState.isDown(modifier) == wants(binding, modifier);
    }
    const bool keyInFlags = HotkeyEventFlags::contains(flags, key);
    const bool keyInState = modifierState.isDown(key);
    if (keyInFlags && flagsExact)
        return true;
    if (keyInState && stateExact)
        return true;
    const bool keyDown = keyInState || keyInFlags || (key == HotkeyType::fn && isFnOwnKeyDown(eventType, keyCode));
    return keyDown && flagsExact;
}

QString HotkeyBindingMatcher::describeBinding(const ShortcutBinding& binding)
{
    QStringList parts{toString(binding.hotkey)};
    if (binding.withShift)
        parts << QStringLiteral("shift");
    if (binding.withControl)
        parts << QStringLiteral("control");
    if (binding.withOption)
        parts << QStringLiteral("option");
    if (binding.withCommand)
        parts << QStringLiteral("command");
    return parts.join(QLatin1Char('+'));
}

}  // namespace ploxen
