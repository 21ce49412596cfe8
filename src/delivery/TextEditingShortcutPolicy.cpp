/*
 * Reduces the modifier word to its upper bits, then picks a selector by exact match: Control with
 * Shift knows one key, Control alone goes through the switch.
 */
#include "delivery/TextEditingShortcutPolicy.h"

namespace ploxen::TextEditingShortcutPolicy {

namespace {

// The device-independent part of a modifier word: its upper 16 bits.
constexpr quint64 kDeviceIndependentFlagsMask = 0xffff0000;
constexpr quint64 kShortcutFlag = 0x40000;  // Control
constexpr quint64 kShiftFlag = 0x20000;

}  // namespace

std::optional<QString> standardTextEditingSelector(quint16 keyCode, quint64 modifierFlags)
{
    // Low bits are dropped before comparing, so 0x40001 counts as 0x40000, plain Control.
    const quint64 flags = modifierFlags & kDeviceIndependentFlagsMask;
    if (flags == (kShortcutFlag | kShiftFlag))
        return keyCode == 6 ? std::optional(QStringLiteral("redo:")) : std::nullopt;
    // Equality rather than a bit test: 0x50000 contains the Control bit but still yields nothing.
    if (flags != kShortcutFlag)
        return std::nullopt;
    switch (keyCode) {
    case 0:
        return QStringLiteral("selectAll:");
    case 6:
        return QStringLiteral("undo:");
    case 7:
        return QStringLiteral("cut:");
    case 8:
        return QStringLiteral("copy:");
    case 9:
        return QStringLiteral("paste:");
    default:
        return std::nullopt;
    }
}

}  // namespace ploxen::TextEditingShortcutPolicy
