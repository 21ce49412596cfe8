#pragma once

// What a reply's bubble shows, the first form that applies: its progress while pending, the
// thinking label, the agent's answer, a structured result card, the saved-note chip, a status
// chip, a reminder summary, Markdown, or the reply parsed into paragraphs, a key-points or
// next-steps card and a checklist. Reads nothing but the message.

#include "assistant/AssistantMemoryRecords.h"

#include <QString>

#include <optional>

namespace ploxen::AssistantBubbleContent {

enum class Kind { pending, thinking, agentAnswer, structuredResult, savedNote, status, reminderSummary, markdown, parsed };

struct StatusHint {
    QString label;  // "Reminder" or "Draft"
    QString message;
    bool reminder = false;
    friend bool operator==(const StatusHint&, const StatusHint&) = default;
};

// "thinking…" or "thinking...", trimmed, in any case.
bool isThinkingMessage(const QString& text);
// The progress text (or the text), trimmed; "Working…" when that is empty.
QString pendingDisplayText(const AssistantChatMessage& message);
std::optional<StatusHint> statusHintPayload(const QString& text);
// "Key points" without numbered items; "Choose next" when enough of them ask the user; else
// "Suggested next steps".
QString listCardTitle(const QStringList& numberedItems);
QList<AssistantActionSuggestion> visibleActionSuggestions(const QList<AssistantActionSuggestion>& suggestions);
Kind kind(const AssistantChatMessage& message);

}  // namespace ploxen::AssistantBubbleContent
