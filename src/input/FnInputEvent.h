#pragma once

// One input of the Fn gesture engine: an Fn edge, a chord edge or a system event, each with its
// time in seconds on the monotonic clock the key events are stamped with.

#include "input/FnComboKind.h"
#include "input/FnSystemEvent.h"

namespace ploxen {

struct FnInputEvent {
    enum class Kind { down, up, combo, system };

    Kind kind = Kind::down;
    double at = 0;
    FnComboKind combo = FnComboKind::control;  // combo only
    bool isPressed = false;                    // combo only
    FnSystemEvent system = FnSystemEvent::sleepWake;  // system only

    static constexpr FnInputEvent down(double at) { return {Kind::down, at}; }
    static constexpr FnInputEvent up(double at) { return {Kind::up, at}; }
    static constexpr FnInputEvent comboEvent(FnComboKind kind, bool isPressed, double at)
    {
        return {Kind::combo, at, kind, isPressed};
    }
    static constexpr FnInputEvent systemEvent(FnSystemEvent event, double at)
    {
        return {Kind::system, at, FnComboKind::control, false, event};
    }
};

}  // namespace ploxen
