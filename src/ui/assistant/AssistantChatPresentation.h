#pragma once

// Between the store's conversation and the bubbles: replies cleaned of internal scaffolding,
// internal check-in lines and overtaken placeholders hidden, each pending action card placed in
// the reply that proposed it (or the newest reply, or above the conversation), and the text a
// copy of a reply puts on the clipboard.

#include "assistant/AssistantMemoryRecords.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen::AssistantChatPresentation {

bool isInternalCheckInMessage(const AssistantChatMessage& message);
QList<AssistantChatMessage> displayedMessages(const QList<AssistantChatMessage>& messages);
// The id of the last assistant message of the displayed list, pending or not.
std::optional<QUuid> latestAssistantMessageID(const QList<AssistantChatMessage>& displayed);
QList<AssistantActionProposal> pendingActionProposals(const AssistantChatMessage& message,
                                                      const QList<AssistantActionProposal>& proposals,
                                                      const std::optional<QUuid>& latestAssistantMessageID);
QList<AssistantActionProposal> rootLevelPendingActionProposals(const QList<AssistantActionProposal>& proposals,
                                                               const std::optional<QUuid>& latestAssistantMessageID);
QString copyablePlainText(const AssistantChatMessage& message);

// `displayedMessages(postprocessMessages(messages))` in one pass that copies each shown message at
// most once: when nothing is hidden or cleaned, the list itself (sharing its data).
QList<AssistantChatMessage> shownMessages(const QList<AssistantChatMessage>& messages);

// A reply's text without status lines, compaction notes, check-in summaries and internal wording.
QString sanitizeAssistantContent(const QString& text);
// The store's list as the chat shows it: assistant replies cleaned; a reply that cleans to nothing
// is dropped only when it carries nothing else to show (a structured result, files or sources).
QList<AssistantChatMessage> postprocessMessages(const QList<AssistantChatMessage>& messages);

}  // namespace ploxen::AssistantChatPresentation
