#pragma once

// Which modifiers the hotkey manager believes are down, updated from every key event it handles.

#include "settings/HotkeyType.h"

namespace ploxen {

struct HotkeyModifierStateMachine {
    bool fnDown = false;
    bool shiftDown = false;
    bool controlDown = false;
    bool optionDown = false;
    bool commandDown = false;

    // The field of a trigger key.
    bool isDown(HotkeyType key) const
    {
        switch (key) {
        case HotkeyType::fn:
            return fnDown;
        case HotkeyType::control:
            return controlDown;
        case HotkeyType::option:
            return optionDown;
        case HotkeyType::command:
            return commandDown;
        case HotkeyType::shift:
            return shiftDown;
        }
        return false;
    }

    friend bool operator==(const HotkeyModifierStateMachine&, const HotkeyModifierStateMachine&) = default;
};

}  // namespace ploxen
