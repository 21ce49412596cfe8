#pragma once

// Tells whether a transcript starts a countdown timer, with its length and label: the timer phrase
// detector's reading, of which only countdown starts are kept. No state of its own.

#include "notes/timers/TimeCommandIntents.h"

#include <QString>

#include <optional>

namespace ploxen {

class CountdownTimerIntentDetector {
public:
    static const CountdownTimerIntentDetector& shared();

    // Nothing for any other timer command (work timer, panel, pause, resume, stop, status) and for
    // text that is no timer command.
    std::optional<CountdownTimerIntent> parse(const QString& transcript) const;
};

}  // namespace ploxen
