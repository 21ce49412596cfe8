#pragma once

// Text from outside (a recogniser, a model, the screen, a file) can be any size; what the system
// keeps or draws of it is bounded. A cut never splits a character the user sees: it falls on a
// grapheme boundary at or before the limit.

#include <QString>

namespace ploxen::BoundedText {

// Whether `text` is longer than `limit` UTF-16 units.
inline bool exceeds(const QString& text, qsizetype limit) { return text.size() > limit; }

// `text` itself when it holds at most `limit` UTF-16 units; else its start, cut at the last
// grapheme boundary at or before `limit`. Only the start of a long text is examined.
QString head(const QString& text, qsizetype limit);

// The number of words (runs of characters that are not white space) in `text`.
int wordCount(QStringView text);

}  // namespace ploxen::BoundedText
