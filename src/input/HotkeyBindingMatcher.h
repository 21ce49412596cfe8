#pragma once

// Matching key events against the user's shortcut bindings. A binding needs its trigger key and
// exactly its modifiers: Fn+Shift does not match while Control is also held.

#include "settings/ShortcutBinding.h"
#include "input/HotkeyModifierStateMachine.h"

#include <QString>

#include <optional>

namespace ploxen {

class HotkeyBindingMatcher {
public:
    // The binding the manager uses for `action`: the user's when the table has one, else the
    // trigger key alone (push-to-talk) or with the action's modifier (meeting: Shift, translate:
    // Command, AI command: Control, agent: Option).
    static ShortcutBinding binding(const ShortcutBindings& bindings, ShortcutAction action, HotkeyType currentHotkey);

    // Plain Fn: Fn without modifiers, the binding the Fn gesture engine serves.
    static bool isPlainFn(const ShortcutBinding& binding);

    // The key's bit is in the flags, or, for Fn only, the event is the Fn key's own key down.
    static bool isBaseHotkeyPressed(HotkeyType hotkey, quint64 flags, const QString& eventType, std::optional<qint64> keyCode);

    // The binding's key is down (by the flags, by the tracked state, or by the Fn key's own key
    // down) and each of Shift, Control, Option and Command is down exactly when the binding wants
    // it (asks for it or it is the binding's own key).
    static bool matchesWithStateFallback(quint64 flags, const ShortcutBinding& binding, const QString& eventType,
                                         std::optional<qint64> keyCode, const HotkeyModifierStateMachine& modifierState);

    // "fn+shift": the key's raw value and each requested modifier, joined by "+".
    static QString describeBinding(const ShortcutBinding& binding);
};

}  // namespace ploxen
