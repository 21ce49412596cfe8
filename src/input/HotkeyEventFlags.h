#pragma once

// The modifier bits and key codes that key events carry on their way to the hotkey manager. The
// input layer reports every key in these terms whatever the keyboard underneath: one bit per
// modifier in the event flags, and the Fn key as key code 63 (a physical key chosen in settings
// stands in for it on keyboards where Fn never reaches the system).

#include "settings/HotkeyType.h"

#include <QtGlobal>

namespace ploxen::HotkeyEventFlags {

inline constexpr quint64 maskShift = 0x20000;
inline constexpr quint64 maskControl = 0x40000;
inline constexpr quint64 maskAlternate = 0x80000;  // option
inline constexpr quint64 maskCommand = 0x100000;
inline constexpr quint64 maskSecondaryFn = 0x800000;

// The Fn key's own key code.
inline constexpr qint64 fnKeyCode = 63;

// The modifier bit of a trigger key.
constexpr quint64 flagMask(HotkeyType hotkey)
{
    switch (hotkey) {
    case HotkeyType::fn:
        return maskSecondaryFn;
    case HotkeyType::control:
        return maskControl;
    case HotkeyType::option:
        return maskAlternate;
    case HotkeyType::command:
        return maskCommand;
    case HotkeyType::shift:
        return maskShift;
    }
    return 0;
}

// Flags contain a key when every bit of its mask is set.
constexpr bool contains(quint64 flags, quint64 mask) { return (flags & mask) == mask; }
constexpr bool contains(quint64 flags, HotkeyType hotkey) { return contains(flags, flagMask(hotkey)); }

}  // namespace ploxen::HotkeyEventFlags
