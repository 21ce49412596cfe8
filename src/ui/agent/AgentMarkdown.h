#pragma once

// Answer text from a language model or the agent runtime, turned into blocks and small rich text.
//
// The blocks come from our own line parser, which never fails. The text inside paragraphs and list
// items goes through md4c, one line at a time, and is written back as rich text of our own: every
// text escaped, only <b> <i> <s> <code> and <a>, whitespace kept (white-space:pre-wrap). Raw HTML
// stays literal, an image shows its alt text, and a link is an anchor only when `isOpenableLink`
// allows it, so no text an answer carries can fetch, run or open anything by being shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ploxen::AgentMarkdown {

struct Block {
    enum class Kind { text, bulletList, orderedList, codeBlock, heading };
    Kind kind = Kind::text;
    // The paragraph, the heading text or the code.
    QString text;
    // The list items, markers removed.
    QStringList items;
    // The fence's language; may be empty.
    QString language;
    // 1, 2 or 3 for headings.
    int level = 0;

    bool operator==(const Block&) const = default;
};

// The answer's blocks, in order: fences, three levels of headings, flat lists and paragraphs.
QList<Block> parseBlocks(const QString& text);

enum class InlineSyntax {
    // Only spans: a line that would open a block (quote, heading, list, rule, fence) shows its
    // marker as written.
    spansOnly,
    // Spans, and one leading block marker of a line is dropped, as a full parse shows it.
    spansAndBlockMarkers,
};

// The rich-text body of `text` (fully trimmed first), or nothing when md4c cannot parse it and the
// caller shows the plain string. Emphasis does not reach across lines: each line is parsed alone,
// so its leading and trailing whitespace and the line breaks stay exactly as written.
std::optional<QString> inlineRichText(const QString& text, InlineSyntax syntax = InlineSyntax::spansOnly);
// A body as the document a rich-text TextEdit shows.
QString richTextDocument(const QString& body);

// Links that may open: http and https with a host. Checked when the anchor is written and again
// when it is clicked (the click's address comes from the view, not from us).
bool isOpenableLink(const QUrl& url);

}  // namespace ploxen::AgentMarkdown
