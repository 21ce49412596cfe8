/*
 * Answers two yes-or-no questions about a render payload without changing it: one by testing which
 * fields are filled, the other by parsing tool results and handing JSON objects to
 * AssistantOpenProof until one proves an open.
 */
#include "agent/AssistantAgentRenderPayload.h"

#include "agent/AssistantOpenProof.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ploxen {

// For the optional frames, presence is enough: a default-built taskFrame makes this true, while
// markdown of two line breaks alone does not. A new content field has to be added to this chain,
// or an answer holding nothing else counts as empty.
bool AssistantAgentRenderPayload::hasRenderableContent() const
{
    // QString::trimmed removes exactly the tab, the space separators and the line breaks
    // U+000A-U+000D, U+0085, U+2028 and U+2029.
    return !markdown.trimmed().isEmpty() || structuredPayload || (reasoningDetails && !reasoningDetails->trimmed().isEmpty())
           || !progressSteps.isEmpty() || !toolTraces.isEmpty() || !fileResults.isEmpty() || !fileGroups.isEmpty() || filePlan
           || fileExecutionReceipt || !actionConfirmations.isEmpty() || taskFrame || toolPool || agentLoop || subagentSpawner
           || sidechainTranscript || contextCompaction || memoryFrame || plannerFrame || !errors.isEmpty();
}

bool AssistantAgentRenderPayload::hasSuccessfulOpenProof() const
{
    for (const AssistantAgentToolTracePayload& trace : toolTraces) {
        if (trace.isError || !trace.result)
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trace.result->toUtf8(), &error);
        // The plain text "opened" fails to parse, and "[]" parses but is no object; either one
        // skips just this trace, so a later trace can still supply the proof.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        if (AssistantOpenProof::hasSuccessfulOpenProof(document.object(), trace.toolName))
            return true;
    }
    return false;
}

}  // namespace ploxen
