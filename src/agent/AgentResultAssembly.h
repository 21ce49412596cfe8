#pragma once

// A finished agent run as the runtime reports it, and the readers its text answer and its stream
// events share: tool names, the text form of arguments and results, the failure flag of a tool
// result (the runtime's intent check included) and the eight orchestration frames. Every reader is
// lenient: a member of the wrong type counts as absent and nothing here fails.

#include "agent/AgentStep.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace ploxen {

class Clock;

struct AgentResult : AssistantAgentOrchestrationFrames {
    QString finalText;
    QList<AgentStep> steps;
    std::optional<QString> conversationId;

    friend bool operator==(const AgentResult&, const AgentResult&) = default;
};

namespace AgentResultAssembly {

// The whole answer of a text request (read from its "data" object when it has one): the calls in
// order, each followed by its results; results that match no call after the last call; a failed
// intent check of the answer; the final answer.
AgentResult agentResult(const QJsonObject& answer, const Clock& clock);

// A tool result object as a `toolResult` step.
AgentStep agentToolResultStep(const QJsonObject& result, const Clock& clock);

// The first non-blank of "toolName", "name", "tool_name", "tool", "toolCallId" that is a string,
// trimmed: first in `payload` when given, then in `object`.
std::optional<QString> toolName(const QJsonObject& object, const QJsonObject* payload = nullptr);

// A string as it is; an object or array as compact JSON with sorted keys; any other value as its
// plain text ("3", "true", "null"). Absent for an undefined value.
std::optional<QString> serializedJSONString(const QJsonValue& value);

// "errorText", else the first present of "result", "content", "output", else a failed intent check.
std::optional<QString> serializedToolResultContent(const QJsonObject& object);

// The intent-check object of "intentCheck", "metadata.intentCheck", "structuredContent.intentCheck"
// or, searched again inside, "output".
std::optional<QJsonObject> intentCheckPayload(const QJsonObject& object);

// True when the intent check failed, false when it passed, absent when it does not say.
std::optional<bool> inferredIntentCheckError(const QJsonObject& object);
std::optional<bool> inferredToolResultError(const QJsonValue& value);

// The frames of the object's "metadata" into a step or a result; a frame that does not decode is
// absent and disturbs nothing else.
void decodeMetadataFrames(const QJsonObject& object, AgentStep& into);
void decodeMetadataFrames(const QJsonObject& object, AgentResult& into);

// The first of `keys` present in `object`, of any JSON type; undefined when none is.
QJsonValue firstPresent(const QJsonObject& object, std::initializer_list<const char*> keys);

}  // namespace AgentResultAssembly

}  // namespace ploxen
