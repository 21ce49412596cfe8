#pragma once

// The title and detail line of a pending proposal's card for a write through a connected
// application or an automation on this computer, read from the next action the proposal confirms.
//
// The action's payload is model output. When the action carries a runtime confirmation id (the id
// the confirmation sends), the card names what that id will run: its tool and provider give the
// title, the detail's provider and tool. A payload whose "toolName" or "provider" disagrees with
// the id gives no card at all (no title, no detail line), so a card never reads "Run Shortcut"
// while it confirms a shell command. Without an id the payload's own words are used.

#include "agent/AssistantAgentStructuredPayload.h"

#include <QString>

#include <optional>

namespace ploxen {

namespace AssistantConnectorWorkflowProposalCopy {
// "Send Slack message", "Create Notion page", "Create calendar event", "Confirm Slack action" or
// "Confirm connected app action"; none when the payload disagrees with its id.
std::optional<QString> title(const std::optional<AssistantAgentStructuredNextActionPayload>& action);
// "Provider: …  ·  Action: …  ·  Target: …" of the parts present.
std::optional<QString> detailLine(const std::optional<AssistantAgentStructuredNextActionPayload>& action);
}  // namespace AssistantConnectorWorkflowProposalCopy

namespace AssistantMacOSAutomationWorkflowProposalCopy {
// "Run Shortcut" or "Confirm automation"; none when the payload disagrees with its id.
std::optional<QString> title(const std::optional<AssistantAgentStructuredNextActionPayload>& action);
// "Shortcut: …  ·  Tool: …" of the non-blank parts.
std::optional<QString> detailLine(const std::optional<AssistantAgentStructuredNextActionPayload>& action);
}  // namespace AssistantMacOSAutomationWorkflowProposalCopy

}  // namespace ploxen
