#pragma once

// A streamed agent step for a test table: the content lands where the kind keeps it (a call's
// arguments, a result's output, any other step's text).

#include "agent/AgentStep.h"

#include <QString>

#include <optional>

namespace ploxen::test {

inline AgentStep agentStep(AgentStepKind kind, std::optional<QString> toolName = std::nullopt, std::optional<QString> content = std::nullopt,
                           std::optional<bool> isError = std::nullopt)
{
    AgentStep step = AgentStep::make(kind);
    step.toolName = std::move(toolName);
    if (kind == AgentStepKind::toolCall)
        step.toolArguments = std::move(content);
    else if (kind == AgentStepKind::toolResult)
        step.toolResultContent = std::move(content);
    else
        step.text = std::move(content);
    step.toolResultIsError = isError;
    return step;
}

}  // namespace ploxen::test
