#pragma once

// A bullet or step row's texts: a leading "note:", "task:"… becomes a small category badge and
// the rest is the row's text.

#include <QString>

#include <optional>

namespace ploxen::AssistantBulletRowText {

// "Note" for "NOTE: buy milk"; none unless the text is one known label of at most 12
// characters, a colon and more.
std::optional<QString> badgeText(const QString& text);
// The text after the badge's colon (the badge itself when nothing follows), else the text as is.
QString mainText(const QString& text);

}  // namespace ploxen::AssistantBulletRowText
