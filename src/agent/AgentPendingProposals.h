#pragma once

// The change a successful agent run prepared that waits for the user's click: files to organise,
// a runtime write to confirm, an action the agent offered. Nothing here runs anything; a proposal
// only says what its card shows and what goes back to the agent once the user confirms. Pure.

#include "agent/AgentStep.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/AssistantAgentRenderPayload.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ploxen::AgentPendingProposals {

// The confirmation ids the runtime issued in the run's successful tool results ("confirmationId"
// of a result that requires confirmation), well-formed ones only.
QSet<QString> issuedConfirmationIds(const QList<AgentStep>& steps);

// The proposal of a successful run, if any: the agent's structured proposal, else a runtime write
// waiting for confirmation, else the plan or inspect proposal of the request's file operation.
// A confirmation id goes on only when the runtime issued it in this run.
std::optional<AssistantAgentPendingProposalPayload> pendingProposalPayload(const AssistantActionRequest& request,
                                                                           const AssistantAgentRenderPayload& renderPayload,
                                                                           const QString& query,
                                                                           const QList<AgentStep>& steps);

std::optional<AssistantAgentPendingProposalPayload> structuredPendingProposalPayload(
    const AssistantActionRequest& request, const AssistantAgentRenderPayload& renderPayload, const QString& query,
    const QSet<QString>& issuedIds);

// A runtime tool result that asks for confirmation ({"requiresConfirmation":true,
// "confirmationId":…}) as a card with one confirm action.
std::optional<AssistantAgentPendingProposalPayload> runtimeConfirmationProposal(const AssistantActionRequest& request,
                                                                                const QString& query,
                                                                                const QList<AgentStep>& steps);

QMap<QString, QString> proposalPayloadDictionary(const QString& query);
QString workflowTitle(AssistantAgentStructuredWorkflow workflow,
                      const std::optional<AssistantAgentStructuredNextActionPayload>& selectedAction);

// The payload sent back when the user confirms `selectedNextActionId` (trimmed; else the primary
// runtime confirmation action): the proposal's payload, its confirmation id kept only when
// well-formed, and the chosen action's id added when none is there.
QMap<QString, QString> confirmationPayload(const AssistantAgentPendingProposalPayload& proposal,
                                           const std::optional<QString>& selectedNextActionId);

// The answer that came with a card moving one file (its payload names "confirmedSourcePath" and
// "confirmedDestinationPath"), as it reads while the move waits for the user's click: its caption
// says what waits ("Ready to move 1 item to your Documents folder."), not where the file was
// found. Any other answer or card: the answer as it is.
AssistantAgentRenderPayload whileTheMoveWaits(AssistantAgentRenderPayload answer, const QMap<QString, QString>& cardPayload);
// The same answer once the card's move was made: the file where it is now (in its group, named for
// the folder it is in), and the caption "Moved 1 item to your Documents folder."; a rename (a new
// name in the same folder) keeps its caption, and waits with it too.
AssistantAgentRenderPayload afterTheMove(AssistantAgentRenderPayload answer, const QMap<QString, QString>& cardPayload);

}  // namespace ploxen::AgentPendingProposals
