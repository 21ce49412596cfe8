#pragma once

// The decision core of the Fn trigger key: Fn edges, chord edges and system events go in with
// their timestamps, an ordered list of intents comes out. Tap against hold, the hands-free lock
// and the meaning of a chord at Fn's release are decided here and nowhere else. It reads no clock
// and has no side effect, so synthetic events drive it exactly like real ones.

#include "input/FnActivationState.h"
#include "input/FnComboKind.h"
#include "input/FnInputEvent.h"
#include "input/FnIntent.h"

#include <optional>

namespace ploxen {

struct FnActivationEngine {
    static constexpr double plainFnTapToLockMaxDuration = 0.22;
    static constexpr double comboTapToLatchMaxDuration = 0.22;
    static constexpr double deduplicationWindow = 0.035;
    static constexpr double autoLockThreshold = 60;

    FnActivationState state = FnActivationState::idle();
    std::optional<double> fnDownAt;  // the press that began the current gesture
    std::optional<FnComboKind> activeCombo;
    std::optional<double> activeComboStartedAt;

    // Back to the start: idle, no press, no chord.
    void reset();
    // The 60-second hold turned the recording hands-free.
    void markAutoLocked() { state = FnActivationState::locked(); }

    // The transition function; the list is empty or holds one intent.
    FnIntents handle(const FnInputEvent& event);

    // A duration counts as a tap up to and including `limit`, and also when negative (events
    // reordered on their way); only a longer one is a hold.
    static bool isTap(double duration, double limit);

    friend bool operator==(const FnActivationEngine&, const FnActivationEngine&) = default;

private:
    FnIntents pressed(double at);
    FnIntents released(double at);
    FnIntents chord(FnComboKind kind, bool isPressed, double at);
};

}  // namespace ploxen
