#pragma once

// A thrown agent run as a failure the user can read, with what to do about it. Pure except for
// the configuration refresh it may ask for (through `Environment`).

#include "agent/ActionResult.h"
#include "agent/AgentAvailabilitySnapshot.h"
#include "agent/AgentRuntimeClient.h"
#include "agent/AgentToolingRequirements.h"

#include <functional>
#include <optional>

namespace ploxen::AgentExecutionFailures {

// What the mapping reads of the application when it runs.
struct Environment {
    std::function<AgentAvailabilitySnapshot()> snapshot;
    std::function<bool()> isAgentOperational;
    std::function<bool()> isAgentEnabled;
    // The settings' text when the agent's provider has no key, for the given hint.
    std::function<std::optional<QString>(const QString& actionHint)> missingProviderKeyMessage;
    // Reloads the runtime's configuration after the delay, in seconds.
    std::function<void(double delaySeconds)> scheduleConfigurationRefresh;
};

// The failure of a run that threw `error` (cancelled by the caller's token: the cancellation
// marker), first matching rule: file search, web search, a missing key, the model's settings,
// the rate limit, else "Ploxen Agent hit a problem: " with the error's own description.
// What the user is told when the runtime could not be reached: it had stopped or was killed
// while the agent is on; or the user switched the agent off under the run.
extern const QString runtimeStoppedMessage;
extern const QString runtimeStoppedRecovery;
extern const QString switchedOffMessage;

// `asked`: the request as the user made it, which the file search's way out never gives back.
ActionResult agentExecutionFailure(const AgentClientError& error, const AgentToolingRequirements& requirements,
                                   const Environment& environment, const QString& asked = {});

}  // namespace ploxen::AgentExecutionFailures
