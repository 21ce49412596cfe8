#pragma once

// The runtime checks each action against the plan the user approved and reports its verdict in
// tool results. These read a refusal from a run's steps, and a short detail from a failed tool's
// output for recovery texts. Pure.

#include "agent/ActionResult.h"
#include "agent/AgentStep.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AgentRuntimeIntentCheck {

// "The runtime blocked this action." when a tool result's intent check did not pass (a verdict
// that only says nothing matched is no refusal), or a failed intent-check tool; else none.
std::optional<ActionResult> runtimeIntentCheckFailure(const QList<AgentStep>& steps);
// The error, message or reason a JSON object names, else the text itself; none when blank.
std::optional<QString> extractedToolErrorDetail(const std::optional<QString>& content);

}  // namespace ploxen::AgentRuntimeIntentCheck
