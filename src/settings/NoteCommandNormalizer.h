#pragma once

// Turns the words of a spoken "note to myself" command into the body of the note: the command
// phrase goes, the rest is cut into clauses, statements about a third person are dropped, German
// first-person task phrasings are reduced to their core ("ich muss noch Milch kaufen" → "Milch
// kaufen"), and the clauses are joined again. Every text then passes the dictation pipeline's
// final normalisation and a closing full-stop rule.

#include <QString>

#include <functional>

namespace ploxen::NoteCommandNormalizer {

// The final dictation normalisation (developer dictation and telemetry off); empty = unchanged.
using FinalNormalization = std::function<QString(const QString&)>;

// The note body for a raw note text; empty for a blank text.
QString normalizeForCapture(const QString& text, const FinalNormalization& finalNormalization = {});

}  // namespace ploxen::NoteCommandNormalizer
