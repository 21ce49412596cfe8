#include "input/FnActivationEngine.h"

#include <utility>

namespace ploxen {
namespace {

using Kind = FnActivationState::Kind;

// Timestamps are sums and differences of doubles: 10.22 − 10.00 comes out a hair above 0.22. A
// nanosecond of slack keeps a press released exactly at the limit a tap.
constexpr double kFnActivationEngineTimestampSlack = 1e-9;

}  // namespace

void FnActivationEngine::reset()
{
    state = FnActivationState::idle();
    fnDownAt.reset();
    activeCombo.reset();
    activeComboStartedAt.reset();
}

bool FnActivationEngine::isTap(double duration, double limit)
{
    return duration <= limit + kFnActivationEngineTimestampSlack;
}

FnIntents FnActivationEngine::handle(const FnInputEvent& event)
{
    switch (event.kind) {
    case FnInputEvent::Kind::down:
        return pressed(event.at);
    case FnInputEvent::Kind::up:
        return released(event.at);
    case FnInputEvent::Kind::combo:
        return chord(event.combo, event.isPressed, event.at);
    case FnInputEvent::Kind::system:
        reset();
        return {};
    }
    return {};
}

FnIntents FnActivationEngine::pressed(double at)
{
    if (state.is(Kind::holding) || state.is(Kind::recording) || state.is(Kind::comboActive))
        return {};  // a repeat of the press under way
    const bool wasLocked = state.is(Kind::locked);
    fnDownAt = at;
    activeCombo.reset();
    activeComboStartedAt.reset();
    if (wasLocked) {
        // Only prepares the release that ends the hands-free recording.
        state = FnActivationState::holding(at);
        return {};
    }
    state = FnActivationState::recording(at);
    return {FnIntent::startRecording()};
}

FnIntents FnActivationEngine::released(double at)
{
    if (!fnDownAt) {
        state = FnActivationState::idle();
        return {};
    }
    const double downAt = *std::exchange(fnDownAt, std::nullopt);

    if (!activeCombo) {
        switch (state.kind) {
        case Kind::recording:
            if (isTap(at - state.startedAt, plainFnTapToLockMaxDuration)) {
                state = FnActivationState::locked();
                return {FnIntent::lockActiveRecording()};
            }
            state = FnActivationState::idle();
            return {FnIntent::stopRecording()};
        case Kind::holding:
            // The press and release that end hands-free recording; no timing applies.
            state = FnActivationState::idle();
            return {FnIntent::toggleLock()};
        case Kind::locked:
            return {};
        case Kind::idle:
        case Kind::comboActive:
            state = FnActivationState::idle();
            return {};
        }
        return {};
    }

    const FnComboKind kind = *std::exchange(activeCombo, std::nullopt);
    const double chordStart = std::exchange(activeComboStartedAt, std::nullopt).value_or(downAt);
    if (isTap(at - chordStart, comboTapToLatchMaxDuration)) {
        if (kind == FnComboKind::shift) {
            state = FnActivationState::idle();
            return {};
        }
        state = FnActivationState::locked();
        return {FnIntent::lock(kind)};
    }
    state = FnActivationState::idle();
    if (kind == FnComboKind::shift)
        return {};
    return {FnIntent::run(kind, false)};
}

FnIntents FnActivationEngine::chord(FnComboKind kind, bool isPressed, double at)
{
    if (!fnDownAt || !isPressed)
        return {};  // no Fn press under way, or a chord modifier let go before Fn (Fn's release decides)
    if (!state.is(Kind::holding) && !state.is(Kind::recording))
        return {};  // the first chord of a press stays in force
    activeCombo = kind;
    activeComboStartedAt = at;
    state = FnActivationState::comboActive(kind);
    return {FnIntent::run(kind, true)};
}

}  // namespace ploxen
