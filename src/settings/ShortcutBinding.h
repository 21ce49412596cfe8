#pragma once

// One shortcut: a trigger key plus any of the four modifier keys.

#include "settings/HotkeyType.h"
#include "settings/ShortcutAction.h"

#include <QJsonValue>
#include <QMap>

#include <optional>

namespace ploxen {

// Build with all five fields: ShortcutBinding{HotkeyType::fn, withShift, withControl, withOption, withCommand}.
struct ShortcutBinding {
    HotkeyType hotkey = HotkeyType::fn;
    bool withShift = false;
    bool withControl = false;
    bool withOption = false;
    bool withCommand = false;

    // The same modifiers on another trigger key.
    ShortcutBinding withTriggerKey(HotkeyType key) const;

    // {"hotkey": raw value, "withShift": bool, ...}. Reading needs all five keys, a known trigger
    // key and a JSON true or false for each flag.
    QJsonValue toJson() const;
    static std::optional<ShortcutBinding> fromJson(const QJsonValue& value);

    friend bool operator==(const ShortcutBinding&, const ShortcutBinding&) = default;
};

size_t qHash(const ShortcutBinding& binding, size_t seed = 0);

// The user's choice for each action. Ordered by action so that what is written is stable, though
// readers never depend on the order.
using ShortcutBindings = QMap<ShortcutAction, ShortcutBinding>;

}  // namespace ploxen
