#pragma once

// Where the work timer stands, and the names a timer gets when none is given. Kept apart from
// the engine so that callers which only branch on the state need not include it.

#include "platform/RawValues.h"
#include "records/TimerRecords.h"  // WorkTimerDefaults

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ploxen {

enum class WorkTimerState { idle, running, paused };

inline constexpr std::array<std::pair<WorkTimerState, const char*>, 3> kWorkTimerStates{{
    {WorkTimerState::idle, "idle"},
    {WorkTimerState::running, "running"},
    {WorkTimerState::paused, "paused"},
}};

inline QString toString(WorkTimerState state) { return rawValue(kWorkTimerStates, state); }
// Nothing for a text that is none of the three raw values.
inline std::optional<WorkTimerState> workTimerStateFromString(const QString& raw)
{
    return caseForRawValue(kWorkTimerStates, raw);
}

}  // namespace ploxen
