#pragma once

// What one agent workflow run hands back. The render payload, pending proposal and tool-backed
// turn record travel in their JSON forms: the result parser and proposal rules that make them own
// their typed records, and the agent command flow only hands them on to the assistant memory.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

struct AssistantAgentExecutionOutcome {
    AssistantActionRequest request;  // the request that was run, unchanged
    QString query;                   // the resolved query of the run, trimmed
    QString finalMessage;            // the user-facing answer, or the cancellation text
    AssistantActionResultStatus actionStatus = AssistantActionResultStatus::failed;
    bool wasCancelled = false;       // the router's message was the cancellation marker
    std::optional<QJsonObject> renderPayload;
    // The payload's producer decides whether it has anything to show; one without is not kept.
    bool renderPayloadHasRenderableContent = false;
    std::optional<QJsonObject> pendingProposal;  // awaits the user's confirmation in the chat
    std::optional<QJsonObject> toolBackedTurn;

    // The router reported success; a cancelled run that still reported success counts as one.
    bool didSucceed() const { return actionStatus == AssistantActionResultStatus::success; }

    friend bool operator==(const AssistantAgentExecutionOutcome&, const AssistantAgentExecutionOutcome&) = default;
};

}  // namespace ploxen
