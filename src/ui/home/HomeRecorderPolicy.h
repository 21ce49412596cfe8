#pragma once

// The pure decisions of the home page's recorder card and quick settings bar: what the card's
// footer shows, the waveform level a posted microphone level gives, and the names of the
// dictation languages.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::HomeRecorderPolicy {

// "Processing..." for the "processing" state; the progress words of a working state
// ("Listening...", "Planning...", ...); nothing for idle, success, done, error or an unknown word.
// The state is compared trimmed and lower-cased.
std::optional<QString> processingPhaseLabel(const QString& appState);

// The footer under the orb: the live waveform while recording, else the processing phase, else
// the hint to lock dictation.
enum class Footer { waveform, phase, lockHint };
Footer footer(bool isRecording, const QString& appState);

// A posted microphone level as the footer's waveform shows it: ten times, at most 1 (and 0 for
// anything that is not a positive number).
double waveformLevel(double level);

// The seven language codes the menu offers, in its order, and the name shown for a code; any
// other code shows in upper case.
const QStringList& languageCodes();
QString languageName(const QString& code);

}  // namespace ploxen::HomeRecorderPolicy
