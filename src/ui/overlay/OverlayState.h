#pragma once

// The recording pill's states, in declaration order; the raw values are the case names.

#include <QString>

#include <optional>

namespace ploxen {

enum class OverlayState { mini, idle, loading, listening, locked, processing, success, recoverable, error };

QString toString(OverlayState state);
// Any string that is no raw value gives no state.
std::optional<OverlayState> overlayStateFromString(const QString& raw);

namespace OverlayStates {
// The resting looks: the smallest pill and its slightly wider idle form.
inline bool isResting(OverlayState s) { return s == OverlayState::mini || s == OverlayState::idle; }
inline bool isRecording(OverlayState s) { return s == OverlayState::listening || s == OverlayState::locked; }
// States whose look carries the mode badge.
inline bool supportsModeBadge(OverlayState s)
{
    return s == OverlayState::listening || s == OverlayState::locked || s == OverlayState::processing
           || s == OverlayState::success;
}
}  // namespace OverlayStates

}  // namespace ploxen
