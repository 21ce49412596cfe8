#include "agent/AgentStep.h"

#include "platform/Clock.h"

namespace ploxen {

QString toString(AgentStepKind kind)
{
    return rawValueOf(kind);
}

std::optional<AgentStepKind> agentStepKindFromString(const QString& raw)
{
    return caseOfRawValue<AgentStepKind>(raw);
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
