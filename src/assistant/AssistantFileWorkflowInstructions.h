#pragma once

// A file card's manual roads: the folders opened in the file manager with steps to follow, or the
// shell commands that would do the same work (for a look, the listings that show the same files),
// posted in the chat. Neither changes a file; the card stays pending. Also the buttons a file card
// offers when the agent named none.

#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"
#include "assistant/AssistantMemoryRecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantMemoryStore;

namespace AssistantFileWorkflowInstructions {

// "query" (unchanged), then the operation's target folder, strategy and requested sort when set.
QMap<QString, QString> inferredActionPayload(const QString& query, const AssistantFileOperationContext& fileOperation);
// Use Files and Show Terminal Commands for an inspection; Do It Automatically before them
// otherwise. All carry the inferred payload of the operation's folder (else "file workflow").
QList<AssistantAgentStructuredNextActionPayload> defaultNextActions(const QString& query, const AssistantFileOperationContext& fileOperation);

// The card's own buttons; for a file card without any, the default ones.
QList<AssistantAgentStructuredNextActionPayload> resolvedNextActions(const AssistantActionProposal& card);
// A card that offers no buttons at all counts as offering every kind.
bool supportsNextAction(const AssistantActionProposal& card, AssistantAgentStructuredNextActionKind kind);
bool supportsAutomaticConfirmation(const AssistantActionProposal& card);

struct Desktop {
    // Opens an existing folder in the file manager.
    std::function<void(const QString& folder)> openFolder;
    std::function<bool(const QString& path)> isFolder;
};

// The text shown (and posted, when there is something to say).
QString presentFinderInstructions(AssistantMemoryStore& store, const QUuid& cardId, const Desktop& desktop);
QString presentTerminalCommands(AssistantMemoryStore& store, const QUuid& cardId);

}  // namespace AssistantFileWorkflowInstructions
}  // namespace ploxen
