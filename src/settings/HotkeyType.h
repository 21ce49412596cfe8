#pragma once

// The trigger keys a shortcut can use. The names are the platform-neutral modifier names; the
// X11 input layer maps physical keys onto them (fn onto a key chosen in settings).

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyType {
    fn,       // "fn"
    control,  // "control"
    option,   // "option"
    command,  // "command"
    shift,    // "shift"
};

QString toString(HotkeyType hotkey);
// Only the exact raw values; anything else gives nothing.
std::optional<HotkeyType> hotkeyTypeFromString(const QString& raw);
QList<HotkeyType> allHotkeyTypes();

}  // namespace ploxen
