#pragma once

// Short previews of a meeting's generated text for cards and lists: Markdown marks and bullets
// removed, and a concise paragraph of the first two sentences.

#include <QString>

#include <optional>

namespace ploxen::MeetingPreviewText {

// One line without its Markdown marks: every "**", "__", "_", "#" and "•" removed, then white
// space and hyphens trimmed from both ends (single asterisks and inner hyphens stay).
QString cleanBullet(const QString& line);

// The text read as plain text (text/MarkdownPlainText: emphasis, bullets and list numbers, code
// marks and link targets gone); then in every non-empty line "**", "__", "_", "#" and "•" are
// removed and white space and hyphens trimmed from both ends; blank lines are dropped; the lines
// are joined with line breaks and the whole trimmed. Absent text counts as empty.
QString sanitize(const std::optional<QString>& text);

// The sanitised text's first two sentences (split at ".", "!" and "?", line breaks read as
// spaces) joined by ". " and closed with "."; the first 180 characters when no sentence is left;
// none when the sanitised text is empty.
std::optional<QString> conciseParagraph(const std::optional<QString>& text);

}  // namespace ploxen::MeetingPreviewText
