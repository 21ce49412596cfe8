#pragma once

// Markdown as plain text: a model writes headings, lists and emphasis where a view or a file
// shows text as it is, and the marks would show as written ("## Summary", "**beta**"). Every road
// that shows or types a model's Markdown as plain text reads it here. Pure functions.

#include <QList>
#include <QString>

namespace ploxen::MarkdownPlainText {

// One block of the text: a heading's words, or the lines of a paragraph (its line breaks kept).
struct Block {
    QString text;
    bool isHeading = false;

    bool operator==(const Block&) const = default;
};

// The text as blocks: a heading stands alone, a blank line or a rule ends a paragraph; heading
// marks, list bullets and numbers, task boxes, quote marks, emphasis, code marks and link targets
// go; rules and fences are dropped; a table row reads as its cells. White space at the ends of
// each line goes; nothing else of the words is changed.
QList<Block> blocks(const QString& markdown);

// The blocks' lines one under another, without blank lines between them.
QString plainText(const QString& markdown);

// Markdown as plain text on one line: the lines of plainText joined with a space after a
// sentence's end and with " — " otherwise (after a heading, between list items), runs of white
// space made single.
QString oneLine(const QString& markdown);

}  // namespace ploxen::MarkdownPlainText
