#pragma once

namespace ploxen {

// The hotkey manager's flags that the runtime health file reports.
struct HotkeyPowerDebugState {
    bool isProcessing = false;
    bool isLockedRecording = false;
    bool isHotkeyDown = false;
    bool suppressFnUntilRelease = false;

    friend bool operator==(const HotkeyPowerDebugState&, const HotkeyPowerDebugState&) = default;
};

}  // namespace ploxen
