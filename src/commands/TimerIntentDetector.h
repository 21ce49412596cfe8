#pragma once

// Reads spoken timer commands in English and German: a countdown of a given length ("set a timer
// for 10 minutes", "stell einen Timer auf zwei Minuten", "einen Zehn-Minuten-Timer"), opening the
// timer panel, pausing, resuming, stopping or asking about the running timer ("stopp den Timer",
// "brich den Countdown ab", "Timer pausieren"), and starting the work timer, optionally for a
// named task, which is named in the words as said (the chat names the work timer with the same
// reading). A rule-based classifier over normalised text; it holds no state, so the shared
// instance serves every thread.

#include "notes/timers/TimeCommandIntents.h"

#include <QString>

#include <optional>

namespace ploxen {

class TimerIntentDetector {
public:
    static const TimerIntentDetector& shared();

    // Nothing when the text is no timer command (and for blank or punctuation-only text).
    std::optional<TimerIntent> parse(const QString& text) const;

    // A countdown asked for with a length that no one can count ("set a timer for a few minutes",
    // "stell einen Timer auf ein paar Minuten", "a timer for a while"), which `parse` does not read:
    // the length as said. Nothing for any other text; asked where `parse` found no timer command.
    std::optional<QString> parseUnreadLength(const QString& text) const;
};

}  // namespace ploxen
