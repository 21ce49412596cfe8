#pragma once

// What every recognizer's text goes through before anything else reads it. A transcript is text a
// person spoke: control characters, broken UTF-16 and bidirectional overrides never belong in it,
// and pasted into a terminal or a form they act instead of reading (a NUL ends the paste, an
// escape sequence can end a terminal's bracketed paste, an override reorders what the user sees).
// Delivery applies the same rule (platform/ControlCharacters) to every text it puts elsewhere.

#include <QString>

namespace ploxen::TranscriptText {

// `text` without C0 controls (tab and line feed stay), DEL, C1 controls, unpaired surrogates and
// the bidirectional embedding, override and isolate characters (U+202A..U+202E, U+2066..U+2069).
// Everything else, the right-to-left and left-to-right marks included, is kept as it was.
QString withoutControls(const QString& text);

// The most characters a recogniser's text may hold: hours of speech fit, a runaway or hostile
// answer of megabytes does not reach the paste, the history or a note.
inline constexpr qsizetype maximumLength = 100000;
// `text` when it fits; else its start up to `maximumLength`, and a log line saying it was cut.
QString bounded(const QString& text);
// Whether `text` holds more than `maximumLength` characters, so that `bounded` cuts it.
bool exceedsMaximumLength(const QString& text);
// What the user is told when their transcript was cut.
inline const QString shortenedNotice = QStringLiteral("Only the first 100,000 characters of the transcript were kept.");

}  // namespace ploxen::TranscriptText
