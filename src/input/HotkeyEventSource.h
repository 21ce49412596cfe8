#pragma once

// Where a key event came from: the session-wide listener, the application's own key monitors, the timed poll of the modifier state or the Fn device monitor.

#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyEventSource {
    eventTap,  // "event_tap"
    fallbackMonitor,  // "fallback_monitor"
    modifierPoll,  // "modifier_poll"
    hidMonitor,  // "hid_monitor"
};

QString toString(HotkeyEventSource value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<HotkeyEventSource> hotkeyEventSourceFromString(const QString& raw);

}  // namespace ploxen
