#pragma once

// Why wake-phrase listening that the user switched on does not run, in the words the switch's row
// shows, and what makes the listener try again: a language it can hear, a speech model, a
// microphone. Plain values.

#include "speech/WakeWordManagerDelegate.h"

#include <QString>

namespace ploxen {

struct WakeWordListeningProblem {
    // What the listener waits for.
    enum class Awaits {
        language,          // a dictation language it has a speech model for
        speechModel,       // the speech model that hears the phrase, installed
        microphone,        // a microphone it can open
        nextEvaluation,    // the next dictation, or the switch turned off and on
    };
    WakeWordManagerError error = WakeWordManagerError::recognizerUnavailable;
    Awaits awaits = Awaits::nextEvaluation;
    QString text;

    friend bool operator==(const WakeWordListeningProblem&, const WakeWordListeningProblem&) = default;
};

namespace WakeWordListeningProblems {

// How often a listener that waits for a speech model or a microphone looks again: neither says
// when it arrives.
inline constexpr int kRetrySeconds = 10;

// What the listener knows when no speech model serves the language it was to listen in.
struct LanguageFacts {
    QString settingsLanguage;  // the input language setting: "auto", "de", ...
    QString systemLocale;      // this computer's locale name: "de_DE", "C", ...
    bool englishHeard = false;  // a recognizer for English would listen here
};

WakeWordListeningProblem noModelForLanguage(WakeWordManagerError error, const LanguageFacts& facts);
WakeWordListeningProblem speechModelMissing();
WakeWordListeningProblem noMicrophone(WakeWordManagerError error);
WakeWordListeningProblem microphoneFailed(const QString& message);
WakeWordListeningProblem recognizerFailed(WakeWordManagerError error, const QString& description);

}  // namespace WakeWordListeningProblems

}  // namespace ploxen
