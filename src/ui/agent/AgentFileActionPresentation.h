#pragma once

// What the plan and receipt cards of a file organisation say, the answer text beside them, and
// the titles of a pending proposal's action buttons.

#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentStructuredPayload.h"

#include <QString>

namespace ploxen {

struct AgentFileActionSummary {
    QString title;
    QString subtitle;
    QString path;
    QString detail;
    QString badge;
    bool isWarning = false;

    bool operator==(const AgentFileActionSummary&) const = default;
};

namespace AgentFileActionPresentation {

// Nothing beside a plan or receipt card; otherwise the trimmed text.
QString visibleMarkdown(const QString& markdown, bool hasMutationSummary);
AgentFileActionSummary planSummary(const AssistantAgentFilePlanPayload& plan);
AgentFileActionSummary receiptSummary(const AssistantAgentFileExecutionReceiptPayload& receipt);

}  // namespace AgentFileActionPresentation

namespace AgentPendingProposalCard {

// The action's trimmed label, or a title by its kind when the label is blank.
QString buttonTitle(const AssistantAgentStructuredNextActionPayload& action);

}  // namespace AgentPendingProposalCard

}  // namespace ploxen
