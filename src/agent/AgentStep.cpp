#include "agent/AgentStep.h"

#include "platform/Clock.h"
#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<AgentStepKind, const char*>, 6> kStepKinds{{
    {AgentStepKind::thinking, "thinking"},
    {AgentStepKind::toolCall, "toolCall"},
    {AgentStepKind::toolResult, "toolResult"},
    {AgentStepKind::textChunk, "textChunk"},
    {AgentStepKind::finalAnswer, "finalAnswer"},
    {AgentStepKind::error, "error"},
}};

}  // namespace

QString toString(AgentStepKind kind)
{
    return rawValue(kStepKinds, kind);
}

std::optional<AgentStepKind> agentStepKindFromString(const QString& raw)
{
    return caseForRawValue(kStepKinds, raw);
}

AgentStep AgentStep::make(AgentStepKind kind, const Clock& clock)
{
    AgentStep step;
    step.id = QUuid::createUuid();
    step.kind = kind;
    step.timestamp = Date::fromDateTime(clock.wallNow());
    return step;
}

AgentStep AgentStep::make(AgentStepKind kind)
{
    return make(kind, Clock::system());
}

}  // namespace ploxen
