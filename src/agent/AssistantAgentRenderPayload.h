#pragma once

// Everything shown for one agent answer: the request, the Markdown answer, the structured UI
// payload, reasoning, progress, tool traces, found files and groups, the file plan and receipt,
// confirmations, the run's orchestration frames and its errors. The agent panel and the chat
// share it, and chat messages store it (JSON form in agent/AssistantPayloadCoding.h). Every field
// is kept exactly as given.

#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentOrchestrationFrames.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct AssistantAgentRenderPayload : AssistantAgentOrchestrationFrames {
    QString query;
    QString markdown;
    std::optional<AssistantAgentStructuredPayload> structuredPayload;
    std::optional<QString> reasoningDetails;
    std::optional<QString> progressSummary;
    QList<AssistantAgentProgressStep> progressSteps;
    QList<AssistantAgentToolTracePayload> toolTraces;
    QList<AssistantAgentFileResultPayload> fileResults;
    QList<AssistantAgentFileGroupPayload> fileGroups;
    std::optional<AssistantFileOperationMode> fileOperationMode;
    std::optional<AssistantAgentFilePlanPayload> filePlan;
    std::optional<AssistantAgentFileExecutionReceiptPayload> fileExecutionReceipt;
    QList<AssistantAgentActionConfirmationPayload> actionConfirmations;
    QList<AssistantAgentErrorPayload> errors;

    // Whether the answer has anything to show: non-blank markdown or reasoning, or any other
    // content field present or non-empty. The query, progress summary and file-operation mode
    // never count. Decides whether a chat message keeps the payload at all.
    bool hasRenderableContent() const;
    // Whether a non-error tool trace's result, parsed as a JSON object, proves that an open-type
    // tool opened its target (AssistantOpenProof).
    bool hasSuccessfulOpenProof() const;

    friend bool operator==(const AssistantAgentRenderPayload&, const AssistantAgentRenderPayload&) = default;
};

}  // namespace ploxen
