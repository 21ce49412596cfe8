/*
 * Converts hotkeys to and from their raw text; parsing compares the input with toString of each
 * listed hotkey, so both directions share one set of names.
 */
#include "settings/HotkeyType.h"

namespace ploxen {

QString toString(HotkeyType hotkey)
{
    switch (hotkey) {
    case HotkeyType::fn:
        return QStringLiteral("fn");
    case HotkeyType::control:
        return QStringLiteral("control");
    case HotkeyType::option:
        return QStringLiteral("option");
    case HotkeyType::command:
        return QStringLiteral("command");
    case HotkeyType::shift:
        return QStringLiteral("shift");
    }
    return {};
}

std::optional<HotkeyType> hotkeyTypeFromString(const QString& raw)
{
    for (HotkeyType hotkey : allHotkeyTypes()) {
        if (toString(hotkey) == raw)
            return hotkey;
    }
    return std::nullopt;
}

QList<HotkeyType> allHotkeyTypes()
{
    // A hotkey left out here would still have a text but could not be parsed back.
    return {HotkeyType::fn, HotkeyType::control, HotkeyType::option, HotkeyType::command, HotkeyType::shift};
}

}  // namespace ploxen
