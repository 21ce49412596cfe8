#pragma once

// Lengths of captured text in user-perceived characters (extended grapheme clusters), the unit
// of every captured-text limit, and the whitespace clean-ups the captures share.

#include <QString>

namespace ploxen::CapturedTextLength {

int graphemeCount(const QString& text);
// The first `limit` characters (all of the text when it is shorter).
QString firstGraphemes(const QString& text, int limit);
// The last `limit` characters.
QString lastGraphemes(const QString& text, int limit);

// Trimmed of leading and trailing whitespace and newlines.
QString trimmed(const QString& text);
bool isLineBreak(QChar c);

}  // namespace ploxen::CapturedTextLength
