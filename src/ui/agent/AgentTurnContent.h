#pragma once

// What one agent answer shows, and in which of its fixed sections: decided from the answer's
// render payload and where it is shown (the agent panel shows the working details too; a chat
// bubble only the resolved content).

#include "agent/AssistantAgentRenderPayload.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct AgentTurnTrace {
    QUuid id;
    QString friendlyName;
    QString toolName;
    std::optional<QString> args;
    std::optional<QString> result;
    bool isError = false;

    bool operator==(const AgentTurnTrace&) const = default;
};

struct AgentRepairAdvice {
    QString title;
    QString detail;

    bool operator==(const AgentRepairAdvice&) const = default;
};

class AgentTurnContent {
public:
    enum class Presentation { panel, inlineResolved };

    AgentTurnContent(const AssistantAgentRenderPayload& payload, Presentation presentation);

    Presentation presentation;
    QString query;
    std::optional<QString> reasoningDetails;  // trimmed
    std::optional<QString> progressSummary;
    QList<AssistantAgentProgressStep> progressSteps;
    QList<AgentTurnTrace> toolTraces;
    QList<AssistantAgentFileResultPayload> fileResults;
    QList<AssistantAgentFileGroupPayload> fileGroups;
    std::optional<AssistantAgentFilePlanPayload> filePlan;
    std::optional<AssistantAgentFileExecutionReceiptPayload> fileExecutionReceipt;
    QList<AssistantAgentActionConfirmationPayload> actionConfirmations;
    bool hasOrchestrationFrame = false;  // a planner frame, a subagent spawner or a plan graph
    std::optional<QString> repairStatus;
    std::optional<QString> repairSafeAction;  // trimmed
    std::optional<QString> repairFailureCategory;
    QList<AssistantAgentErrorPayload> errors;
    QString markdownText;

    // The progress steps as traces: state words "running", "done" and "failed".
    QList<AgentTurnTrace> progressStepTraces() const;
    // Text, files, a plan or a receipt of its own: the working details then give way.
    bool hasResolvedPrimaryContent() const;

    bool showsProgress() const;
    // "Progress" unless the payload names the progress (even with an empty name).
    QString progressHeader() const;
    bool showsToolCalls() const;
    bool showsOrchestrationStrip() const;
    bool showsFoundFiles() const;
    // "12 items" over the groups' total counts, or "3 files found" without groups.
    QString foundFilesHeader() const;
    bool showsReasoning() const;
    QList<AssistantAgentActionConfirmationPayload> distinctActionConfirmations() const;
    bool shouldShowActionConfirmations() const;
    std::optional<AgentRepairAdvice> repairAdvice() const;
    // The trimmed answer text, or nothing beside a plan or receipt card.
    QString visibleMarkdown() const;

    // Lower-cased, whitespace runs made one blank, trimmed.
    static QString normalizeComparisonText(const QString& text);
    // Whitespace runs made one blank and trimmed; past 120 characters cut there with "…".
    static QString compactReasoningSnippet(const QString& text);
};

}  // namespace ploxen
