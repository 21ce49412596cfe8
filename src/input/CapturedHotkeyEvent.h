#pragma once

// One key event on its way from a capture source to the main thread, where the hotkey manager
// handles it.

#include "input/HotkeyEventSource.h"

#include <QString>

#include <optional>

namespace ploxen {

struct CapturedHotkeyEvent {
    quint64 flags = 0;  // modifier bits (HotkeyEventFlags)
    HotkeyEventSource source = HotkeyEventSource::eventTap;
    // "flagsChanged", "keyDown", "keyUp", "nxSysDefined", or "pollFnUp" from the hold-state poll
    // and the injection entries.
    QString eventType;
    std::optional<qint64> keyCode;  // absent when the source has none
    double eventTimestamp = 0;      // seconds on the monotonic clock

    friend bool operator==(const CapturedHotkeyEvent&, const CapturedHotkeyEvent&) = default;
};

}  // namespace ploxen
