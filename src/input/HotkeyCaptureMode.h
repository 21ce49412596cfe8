#pragma once

// Whether captured key events only pass by (the mode in use) or would be swallowed.

#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyCaptureMode {
    passiveObserve,  // "passive_observe"
    activeConsumeExperimental,  // "active_consume_experimental"
};

QString toString(HotkeyCaptureMode value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<HotkeyCaptureMode> hotkeyCaptureModeFromString(const QString& raw);

}  // namespace ploxen
