#pragma once

// One step of an agent run as the application sees it: a thought, a tool call, a tool result, a
// piece of streamed answer text, the final answer or an error. Made by the runtime client, handed
// to progress callbacks on the main thread as it arrives, kept in memory for one run only. The
// run's orchestration frames join the record when the payload model that defines them exists.

#include "platform/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

class Clock;

enum class AgentStepKind { thinking, toolCall, toolResult, textChunk, finalAnswer, error };

QString toString(AgentStepKind kind);  // "thinking", "toolCall", ... (the case names)
std::optional<AgentStepKind> agentStepKindFromString(const QString& raw);

struct AgentStep {
    // A new step of `kind` with a fresh random id, stamped with the clock's wall time; every
    // other field absent.
    static AgentStep make(AgentStepKind kind, const Clock& clock);
    static AgentStep make(AgentStepKind kind);  // on the system clock

    QUuid id;
    AgentStepKind kind = AgentStepKind::textChunk;
    Date timestamp;
    std::optional<QString> toolName;
    std::optional<QString> toolArguments;      // JSON text
    std::optional<QString> toolResultContent;  // the output or error text; structured output as JSON text
    std::optional<bool> toolResultIsError;     // absent when the producer says nothing either way
    std::optional<QString> text;
    std::optional<QString> conversationId;

    friend bool operator==(const AgentStep&, const AgentStep&) = default;
};

}  // namespace ploxen
