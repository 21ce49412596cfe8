#pragma once

// What the Fn gesture engine asks for, carried out in order by the intent dispatch: the chord
// presses and releases, starting and stopping hold-to-talk, the hands-free lock in its forms, and
// the meeting toggle.

#include "input/FnComboKind.h"

#include <QString>

#include <vector>

namespace ploxen {

struct FnIntent {
    enum class Kind {
        runFnControl,  // pressed
        runFnCommand,  // pressed
        runFnOption,   // pressed
        startRecording,
        stopRecording,
        toggleLock,
        lockActiveRecording,
        lockFnControl,
        lockFnCommand,
        lockFnOption,
        runFnShift,
        none,
    };

    Kind kind = Kind::none;
    bool pressed = false;  // the three run cases only

    static constexpr FnIntent runFnControl(bool pressed) { return {Kind::runFnControl, pressed}; }
    static constexpr FnIntent runFnCommand(bool pressed) { return {Kind::runFnCommand, pressed}; }
    static constexpr FnIntent runFnOption(bool pressed) { return {Kind::runFnOption, pressed}; }
    static constexpr FnIntent startRecording() { return {Kind::startRecording}; }
    static constexpr FnIntent stopRecording() { return {Kind::stopRecording}; }
    static constexpr FnIntent toggleLock() { return {Kind::toggleLock}; }
    static constexpr FnIntent lockActiveRecording() { return {Kind::lockActiveRecording}; }
    static constexpr FnIntent lockFnControl() { return {Kind::lockFnControl}; }
    static constexpr FnIntent lockFnCommand() { return {Kind::lockFnCommand}; }
    static constexpr FnIntent lockFnOption() { return {Kind::lockFnOption}; }
    static constexpr FnIntent runFnShift() { return {Kind::runFnShift}; }
    static constexpr FnIntent none() { return {Kind::none}; }

    // The chord's press or release (Shift has no release of its own).
    static FnIntent run(FnComboKind combo, bool pressed);
    // The intent that latches a quick chord tap into hands-free recording; none for Shift.
    static FnIntent lock(FnComboKind combo);

    friend bool operator==(const FnIntent& a, const FnIntent& b)
    {
        if (a.kind != b.kind)
            return false;
        const bool hasPayload = a.kind == Kind::runFnControl || a.kind == Kind::runFnCommand || a.kind == Kind::runFnOption;
        return !hasPayload || a.pressed == b.pressed;
    }
};

using FnIntents = std::vector<FnIntent>;

// The case with its payload: "runFnControl(pressed: true)", "lockActiveRecording".
QString describe(const FnIntent& intent);

}  // namespace ploxen
