#pragma once

// What one agent workflow run hands back, and the change it prepared that waits for the user's
// confirmation.

#include "agent/ActionResult.h"
#include "agent/AgentDisplayResult.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantConversationRecords.h"
#include "agent/AssistantFileOperationContext.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ploxen {

// A change the agent is ready to make once the user agrees: what its card shows, the buttons it
// offers, the file operation to carry out and the string payload sent back on confirmation.
struct AssistantAgentPendingProposalPayload {
    QString query;    // of the run that produced it
    QString title;
    QString details;  // one fact per line
    QMap<QString, QString> payload;
    std::optional<AssistantFileOperationContext> fileOperation;
    QList<AssistantAgentStructuredNextActionPayload> nextActions;
    friend bool operator==(const AssistantAgentPendingProposalPayload&, const AssistantAgentPendingProposalPayload&) = default;
};

struct AssistantAgentExecutionOutcome {
    AssistantActionRequest request;  // the request that was run, unchanged
    QString query;                   // the resolved query of the run, trimmed
    QString finalMessage;            // the user-facing answer, or the cancellation text
    AssistantActionResultStatus actionStatus = AssistantActionResultStatus::failed;
    bool wasCancelled = false;       // the router's message was the cancellation marker
    // The parsed answer: its items, the streamed steps and the run's frames.
    AgentDisplayResult displayResult;
    // The answer as the chat renders it; a chat message keeps it only when it has renderable
    // content.
    AssistantAgentRenderPayload renderPayload;
    std::optional<AssistantAgentPendingProposalPayload> pendingProposal;  // awaits the user's confirmation in the chat
    // The record of this tool-backed turn; none for a run that was not an agent workflow.
    std::optional<AssistantToolBackedTurnMetadata> toolBackedTurn;
    // For a run that did not succeed: what the user can do about it ("It starts again with your
    // next request..."), as the run's result gave it; the chat shows it under the answer.
    std::optional<QString> recoverySuggestion;

    // The router reported success; a cancelled run that still reported success counts as one.
    bool didSucceed() const { return actionStatus == AssistantActionResultStatus::success; }

    friend bool operator==(const AssistantAgentExecutionOutcome&, const AssistantAgentExecutionOutcome&) = default;
};

}  // namespace ploxen
