#pragma once

// Where the Fn gesture engine stands: Fn held from a locked recording (`holding`), Fn held while
// its recording runs (`recording`), a chord held (`comboActive`), nothing (`idle`) or a
// hands-free recording (`locked`).

#include "input/FnComboKind.h"

#include <QString>

namespace ploxen {

struct FnActivationState {
    enum class Kind { holding, recording, comboActive, idle, locked };

    Kind kind = Kind::idle;
    double startedAt = 0;                      // holding and recording only
    FnComboKind combo = FnComboKind::control;  // comboActive only

    static constexpr FnActivationState holding(double startedAt) { return {Kind::holding, startedAt}; }
    static constexpr FnActivationState recording(double startedAt) { return {Kind::recording, startedAt}; }
    static constexpr FnActivationState comboActive(FnComboKind combo) { return {Kind::comboActive, 0, combo}; }
    static constexpr FnActivationState idle() { return {Kind::idle}; }
    static constexpr FnActivationState locked() { return {Kind::locked}; }

    bool is(Kind k) const { return kind == k; }

    // Payloads compare only where the case has one.
    friend bool operator==(const FnActivationState& a, const FnActivationState& b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::holding:
        case Kind::recording:
            return a.startedAt == b.startedAt;
        case Kind::comboActive:
            return a.combo == b.combo;
        case Kind::idle:
        case Kind::locked:
            return true;
        }
        return true;
    }
};

// The case with its payload, as logs print it: "recording(startedAt: 10.0)", "comboActive(control)",
// "idle".
QString describe(const FnActivationState& state);

}  // namespace ploxen
