#pragma once

// What the found-file groups and the receipt of a file organisation show beyond their headline:
// a group's count, size and hidden-items note, and the receipt's short lists of created folders,
// renamed, skipped and attention items.

#include "agent/AssistantAgentFileFrames.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace ploxen::AgentFileResultSections {

struct GroupHeader {
    QString count;      // "(12)"
    QString size;       // "1.2 MB"; empty when unknown
    QString subtitle;   // empty: no subtitle line
    QString hiddenNote; // "+3 more hidden for brevity"; empty when nothing was left out
    bool operator==(const GroupHeader&) const = default;
};
GroupHeader groupHeader(const AssistantAgentFileGroupPayload& group, const QLocale& locale = QLocale());

struct ReceiptList {
    QString title;       // shown in upper case
    QString tint;        // "blue", "yellow", "secondary", "red"
    QStringList items;   // at most four, each "• " and the item
    QString more;        // "+2 more"; empty when all are shown
    bool operator==(const ReceiptList&) const = default;
};
// Created folders, renamed, skipped, needs attention: each only when it has items.
QList<ReceiptList> receiptLists(const AssistantAgentFileExecutionReceiptPayload& receipt);

}  // namespace ploxen::AgentFileResultSections
