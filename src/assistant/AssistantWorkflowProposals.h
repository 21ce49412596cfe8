#pragma once

// The card an agent answer leaves in the chat when it prepared something that waits for the
// user's word: a connector write or an automation the runtime holds for confirmation, a file
// change the agent offered, or (for a file request) its plan to organise or the files it found.
// At most one card; none when the answer offers nothing to confirm.
//
// What the agent put in an action's payload reaches the card only as the description of its
// target (query, tool, folders, strategy): it never adds or replaces the routed request's own
// keys (tool flags, lane, plan), which are what runs on confirmation.

#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "assistant/AssistantMemoryRecords.h"
#include "platform/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen::AssistantWorkflowProposals {

std::optional<AssistantActionProposal> build(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                             const std::optional<QUuid>& sourceMessageID, Date now);

// The first non-blank "path" in the JSON-object results of the traces of exactly that tool.
std::optional<QString> firstToolTraceStringField(const AssistantAgentRenderPayload& payload, const QString& toolName, const QString& field);
// The action id of a batch move the runtime holds for confirmation ("batch_move_files:…").
std::optional<QString> batchMoveConfirmationActionId(const AssistantAgentRenderPayload& payload);

}  // namespace ploxen::AssistantWorkflowProposals
