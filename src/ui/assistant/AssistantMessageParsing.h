#pragma once

// Plain-text rules of the assistant bubble: a reply split into paragraphs, numbered, bullet and
// checklist items; bold heading lines; and a summary of reminders marked done or open. They read
// nothing but their argument, the reply's display text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen::AssistantBubble {

struct ParsedChecklistItem {
    // "todo-" and the zero-based index of the item's line among all lines of the reply.
    QString id;
    QString text;
    bool isDone = false;

    bool operator==(const ParsedChecklistItem&) const = default;
};

struct ParsedAssistantMessage {
    QStringList paragraphs;
    QStringList numberedItems;
    QStringList bulletItems;
    QList<ParsedChecklistItem> checklistItems;
};

struct ReminderSummaryItem {
    QUuid id;
    QString text;
    bool isDone = false;
};

struct ReminderSummaryPayload {
    QString title;
    QList<ReminderSummaryItem> items;
};

ParsedAssistantMessage parseAssistantMessage(const QString& text);
// The heading text of a line such as "**Next steps**" or "**Note:** more", else nothing.
std::optional<QString> sectionHeading(const QString& line);
// A title line mentioning reminders, then items ending in "(done)" or "(open)"; else nothing.
std::optional<ReminderSummaryPayload> parseReminderSummary(const QString& text);

}  // namespace ploxen::AssistantBubble
