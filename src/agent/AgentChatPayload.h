#pragma once

// The render payload of a finished agent answer, the one form the agent panel, the assistant chat
// and the assistant memory draw and keep: the answer text cleaned and compacted, the file cards,
// groups, plan and receipt judged against the file operation, the agent's structured UI payload
// when it sent one, its confirmations and errors, and the run's frames. Reads the file system
// once per file card (folder or file); any thread, best off the main one.

#include "agent/AgentDisplayResult.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"

#include <QJsonValue>
#include <QList>

#include <optional>

namespace ploxen::AgentResultParser {

AssistantAgentRenderPayload chatPayload(const AgentDisplayResult& result, const std::optional<AssistantFileOperationContext>& fileOperation);

// The newest structured UI payload among the steps that decodes ("tuskel_ui_payload" results).
std::optional<AssistantAgentStructuredPayload> structuredPayload(const QList<AgentStep>& steps);
std::optional<AssistantAgentStructuredPayload> decodeStructuredPayload(const std::optional<QString>& text);
// The first object holding "workflow" and "executionMode", searched through wrapper keys first.
std::optional<QJsonObject> structuredPayloadCandidate(const QJsonValue& value);

}  // namespace ploxen::AgentResultParser
