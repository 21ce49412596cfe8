#pragma once

// Markdown as a field that takes one line of plain text can hold it: a model writes headings,
// lists and emphasis, and a one-line field would keep their marks and lose the line breaks. Every
// road that types a model's text into such a field flattens it here. Pure functions.

#include <QString>

namespace ploxen::MarkdownPlainText {

// Markdown as plain text on one line: heading marks, list bullets and numbers, quote marks,
// emphasis, code marks and link targets go; rules and fences are dropped; lines are joined with
// a space after a sentence's end and with " — " otherwise (after a heading, between list items).
QString oneLine(const QString& markdown);

}  // namespace ploxen::MarkdownPlainText
