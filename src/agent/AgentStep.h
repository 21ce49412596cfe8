#pragma once

// One step of an agent run as the application sees it: a thought, a tool call, a tool result, a
// piece of streamed answer text, the final answer or an error. Made by the runtime client, handed
// to progress callbacks on the main thread as it arrives, kept in memory for one run only, with
// the orchestration frames the runtime client decoded from the event's metadata (each absent when
// it had none). JSON form in agent/AssistantPayloadCoding.h.

#include "agent/AssistantAgentOrchestrationFrames.h"
#include "platform/Date.h"
#include "platform/RawValues.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

class Clock;

enum class AgentStepKind { thinking, toolCall, toolResult, textChunk, finalAnswer, error };

template <>
struct RawValueTable<AgentStepKind> {
    using E = AgentStepKind;
    static constexpr std::array<std::pair<E, const char*>, 6> table{{{E::thinking, "thinking"},
                                                                     {E::toolCall, "toolCall"},
                                                                     {E::toolResult, "toolResult"},
                                                                     {E::textChunk, "textChunk"},
                                                                     {E::finalAnswer, "finalAnswer"},
                                                                     {E::error, "error"}}};
};

QString toString(AgentStepKind kind);  // "thinking", "toolCall", ... (the case names)
std::optional<AgentStepKind> agentStepKindFromString(const QString& raw);

struct AgentStep : AssistantAgentOrchestrationFrames {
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

    // A call of a tool that changes something (writes, moves, deletes files, creates notes,
    // reminders or events, sets the clipboard, runs commands), by the tool's name.
    bool isWriteOperation() const;

    friend bool operator==(const AgentStep&, const AgentStep&) = default;
};

}  // namespace ploxen
