#pragma once

// Where the countdown stands. Kept apart from the countdown engine so that callers which only
// branch on the state (the time command coordinator) need not include the engine.

#include "platform/RawValues.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ploxen {

enum class CountdownTimerState { idle, running, paused };

inline constexpr std::array<std::pair<CountdownTimerState, const char*>, 3> kCountdownTimerStates{{
    {CountdownTimerState::idle, "idle"},
    {CountdownTimerState::running, "running"},
    {CountdownTimerState::paused, "paused"},
}};

inline QString toString(CountdownTimerState state) { return rawValue(kCountdownTimerStates, state); }
// Nothing for a text that is none of the three raw values.
inline std::optional<CountdownTimerState> countdownTimerStateFromString(const QString& raw)
{
    return caseForRawValue(kCountdownTimerStates, raw);
}

}  // namespace ploxen
