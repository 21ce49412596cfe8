#pragma once

// How the hotkey manager currently receives keys.

#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyInputState {
    readyEventTap,  // "readyEventTap"
    fallbackLocalOnly,  // "fallbackLocalOnly"
    fnConflictDegraded,  // "fnConflictDegraded"
    missingAccessibility,  // "missingAccessibility"
};

QString toString(HotkeyInputState value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<HotkeyInputState> hotkeyInputStateFromString(const QString& raw);

}  // namespace ploxen
