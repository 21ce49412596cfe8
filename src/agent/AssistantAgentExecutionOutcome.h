#pragma once

// What one agent workflow run hands back. The display result, render payload, pending proposal
// and tool-backed turn record join it with the result parser and proposal rules that fill them;
// the agent command flow passes the outcome on and reads nothing else.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"

#include <QString>

namespace ploxen {

struct AssistantAgentExecutionOutcome {
    AssistantActionRequest request;  // the request that was run, unchanged
    QString query;                   // the resolved query of the run, trimmed
    QString finalMessage;            // the user-facing answer, or the cancellation text
    AssistantActionResultStatus actionStatus = AssistantActionResultStatus::failed;
    bool wasCancelled = false;       // the router's message was the cancellation marker

    // The router reported success; a cancelled run that still reported success counts as one.
    bool didSucceed() const { return actionStatus == AssistantActionResultStatus::success; }

    friend bool operator==(const AssistantAgentExecutionOutcome&, const AssistantAgentExecutionOutcome&) = default;
};

}  // namespace ploxen
