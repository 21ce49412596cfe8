#pragma once

// The assistant bubble's small decisions: which note a source reference names, when a reply earns
// the saved-note chip, which action a key-point line offers (the reply's own suggestion or a
// reminder derived from the line), a structured card as plain text, and the line test that makes
// a reply render as Markdown.

#include "agent/AssistantActionSuggestion.h"
#include "records/AssistantKnowledgeRecord.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen::AssistantBubble {

struct NoteFeedbackPayload {
    QString text;
    std::optional<QString> sourceRef;
    // What was done to the note, the chip's label: "Saved note", or "Moved note" for a note moved
    // to another drawer.
    QString label = QStringLiteral("Saved note");

    bool operator==(const NoteFeedbackPayload&) const = default;
};

// "note:<uuid>", a bare UUID, a link whose first ref/noteid/id query item holds one, or
// ploxen://source/<uuid>.
std::optional<QUuid> noteID(const QString& sourceRef);
std::optional<NoteFeedbackPayload> noteFeedbackPayload(const QString& text, const QList<AssistantSourceReference>& sourceRefs);
// The first of `visibleSuggestions` whose keywords the line holds.
std::optional<AssistantActionSuggestion> quickActionSuggestion(const QString& line,
                                                               const QList<AssistantActionSuggestion>& visibleSuggestions);
// A "Set Reminder" for a line that mentions a reminder or timer, for its duration or 45 minutes.
std::optional<AssistantActionSuggestion> derivedBulletActionSuggestion(const QString& line);
QString reminderSubject(const QString& line);
QString plainText(const AssistantStructuredResultPayload& payload);
// A heading, bullet or numbered line ("1. ", "12) "), after horizontal whitespace; or a code
// fence ("```", "```bash") at the start of the line, where the Markdown view opens a code block.
bool isMarkdownStructureLine(const QString& line);

}  // namespace ploxen::AssistantBubble
