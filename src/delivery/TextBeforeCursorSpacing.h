#pragma once

// A dictation pasted at the end of what the field already holds is set off from it by one space,
// as the user would type it: "...late." and "So I think..." become "...late. So I think...". Only
// where the character before the cursor plainly ends a word or a sentence and the text plainly
// starts a new one; nothing after white space, an opening bracket or quote, a dash or a slash,
// nothing before a mark that belongs to the word before it, and nothing between characters of
// scripts written without spaces.

#include <QString>

#include <optional>

namespace ploxen::TextBeforeCursorSpacing {

// `previous`: the character just before the cursor (one UTF-16 unit), none for an empty field or
// one that could not be read. `text` is the text to be pasted.
bool needsSeparatingSpace(std::optional<QChar> previous, const QString& text);

// `text`, with one space in front when `needsSeparatingSpace` holds.
QString setOff(std::optional<QChar> previous, const QString& text);

}  // namespace ploxen::TextBeforeCursorSpacing
