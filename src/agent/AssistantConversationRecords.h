#pragma once

// What the assistant keeps of its conversation from turn to turn: the files a turn produced
// (`AssistantSessionFileArtifact`), how to undo the last file operation, the record of the last
// turn the agent ran with tools, the thread state stored beside the chat messages, and the
// read-only context handed to the answering side for one turn. JSON forms in
// agent/AssistantPayloadCoding.h (the snapshot has none).

#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantFileOperationContext.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

class Clock;

struct AssistantSessionFileArtifact {
    static constexpr qsizetype kMaxItems = 80;

    QUuid id = QUuid::createUuid();
    QString sourceQuery;
    std::optional<QString> targetRootPath;
    Date createdAt;
    QList<AssistantAgentFileResultPayload> items;
    qint64 truncatedCount = 0;  // further unique files left out of `items`

    // The files of an answer as one artifact, or none when it found no file: its file results
    // and then its groups' entries, blank paths skipped and the first of each path kept, at most
    // `kMaxItems`.
    static QList<AssistantSessionFileArtifact> artifacts(const std::optional<AssistantAgentRenderPayload>& payload, const QString& query,
                                                         const std::optional<AssistantFileOperationContext>& fileOperation,
                                                         const Clock& clock);

    friend bool operator==(const AssistantSessionFileArtifact&, const AssistantSessionFileArtifact&) = default;
};

struct AssistantUndoFollowUpContext {
    QString query;
    QString confirmedActionId;
    std::optional<QString> journalId;
    std::optional<QString> journalPath;  // the runtime's word: see `localJournalPath`

    // From a file workflow's answer: its first "undo_file_operation" next action with a valid
    // confirmation id, a query and a journal.
    static std::optional<AssistantUndoFollowUpContext> make(const std::optional<AssistantAgentRenderPayload>& payload);

    // The journal's canonical path, only when it lies inside the canonical `workspaceRoot`: the
    // path comes from the runtime, so nothing local follows it out of the workspace (through
    // "..", or a link). None when either does not exist.
    std::optional<QString> localJournalPath(const QString& workspaceRoot) const;

    friend bool operator==(const AssistantUndoFollowUpContext&, const AssistantUndoFollowUpContext&) = default;
};

struct AssistantToolBackedTurnMetadata {
    QString query;
    bool usedFilesystemTools = false;
    bool usedFetchTools = false;
    Date updatedAt;
    std::optional<AssistantFileOperationContext> fileOperation;
    QList<AssistantSessionFileArtifact> fileArtifacts;
    std::optional<AssistantUndoFollowUpContext> undoFollowUp;
    friend bool operator==(const AssistantToolBackedTurnMetadata&, const AssistantToolBackedTurnMetadata&) = default;
};

struct AssistantThreadMetadata {
    QUuid threadID = QUuid::createUuid();
    QString rollingSummary;
    std::optional<QString> activeAgentConversationID;
    std::optional<QString> lastTopicAnchor;
    std::optional<AssistantConversationRoutingMode> lastRoutingMode;
    std::optional<AssistantToolBackedTurnMetadata> lastToolBackedTurn;
    friend bool operator==(const AssistantThreadMetadata&, const AssistantThreadMetadata&) = default;
};

struct AssistantUnifiedContextSnapshot {
    QUuid threadID;
    QString rollingSummary;  // trimmed
    QString recentConversation;
    QString localTuskelOverview;
    std::optional<QString> lastTopicAnchor;
    std::optional<QString> activeAgentConversationID;
    std::optional<AssistantConversationRoutingMode> lastRoutingMode;
    std::optional<AssistantToolBackedTurnMetadata> lastToolBackedTurn;
    // What the user asked to remember, newest first: it outlives the conversation.
    QStringList rememberedFacts;
};

}  // namespace ploxen
