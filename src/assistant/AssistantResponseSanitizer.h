#pragma once

// The clean-up every text passes before the assistant chat shows it: model scaffolding, greetings
// and self-introductions, leading reasoning lines, a code fence around the whole text,
// decorative quotation marks and stars are removed, blank lines and spaces tidied. Pure; any
// thread.

#include <QString>

#include <optional>

namespace ploxen::AssistantResponseSanitizer {

// May be empty when the text held nothing but removed parts.
QString sanitizeForUserFacingOutput(const QString& text);
QString normalizeChatStyle(const QString& text);
// A failure text with its recovery hint, the hint left out when it only repeats the failure and
// the failure left out when the hint already says it.
QString mergeFailureMessage(const QString& userMessage, const std::optional<QString>& recoverySuggestion);

// The topic a text leaves for the next turn: white space collapsed and trimmed; none below 16
// characters, else its first 220.
std::optional<QString> topicAnchorCandidate(const QString& text);

}  // namespace ploxen::AssistantResponseSanitizer
