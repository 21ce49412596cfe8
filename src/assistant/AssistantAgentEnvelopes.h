#pragma once

// What the agent runtime is sent instead of the bare user message: the thread envelope (thread
// id, routing mode, rolling summary, recent turns, local overview, topic anchor, last tool-backed
// turn, the file operation in force) and the file-workflow envelope (the file operation, and the
// earlier file results and undo context when the message refers to them). Also the two thread
// updates that belong with them. Main thread.

#include "agent/AssistantConversationRecords.h"
#include "agent/AssistantFileOperationContext.h"

#include <QString>

#include <optional>

namespace ploxen {

class AssistantMemoryStore;

namespace AssistantAgentEnvelopes {

QString conversationEnvelope(const AssistantMemoryStore& store, const QString& userMessage, AssistantConversationRoutingMode routingMode,
                             const std::optional<AssistantFileOperationContext>& fileOperation, int maxTurns,
                             const QString& localOverview = {});
QString filesystemEnvelope(const AssistantMemoryStore& store, const QString& userMessage,
                           const std::optional<AssistantFileOperationContext>& fileOperation);
bool shouldIncludePriorFileArtifactContext(const QString& message);
bool shouldIncludePriorUndoContext(const QString& message);
QString fileOperationContextBlock(const std::optional<AssistantFileOperationContext>& fileOperation);
QString fileArtifactContextBlock(const QList<AssistantSessionFileArtifact>& artifacts);

// Mirrors the agent's conversation id into the thread; none ends the agent conversation, so the
// next agent turn starts a new one.
void syncAgentConversationID(AssistantMemoryStore& store, const std::optional<QString>& id);
// A question answered outside the chat becomes the thread's topic.
void registerExternalConversationContext(AssistantMemoryStore& store, const QString& question, const QString& answer);
// The last `maxLines` lines of the work log at `path` (the caller's, chosen at run time); empty
// when it cannot be read as UTF-8.
QString worklogTail(const QString& path, int maxLines);

}  // namespace AssistantAgentEnvelopes
}  // namespace ploxen
