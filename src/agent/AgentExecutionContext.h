#pragma once

// The typed reading of an agent request's string payload, the runtime readiness and tool checks
// made before a run, and the tolerant readers of loosely typed tool output. Pure.

#include "agent/ActionResult.h"
#include "agent/AgentAvailabilitySnapshot.h"
#include "agent/AgentToolingRequirements.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/UserCommandReadiness.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

struct AgentExecutionContext {
    QString query;
    AgentToolingRequirements requirements;
    bool useAssistant2Canary = false;
    std::optional<AgentVoiceControlPlan> voicePlan;
    bool requiresOpenTopLocalFileMatchProof = false;
    QString executionLane;
    std::optional<QString> confirmedActionId;  // sanitised: only a well-formed runtime action id
    // The move the confirmed card showed, from "confirmedSourcePath" and "confirmedDestinationPath"
    // (both given, with a confirmed id); the only move the confirmation lets run.
    std::optional<std::pair<QString, QString>> confirmedMove;
    // What else the confirmed card named, from "confirmedTarget" (with a confirmed id): the new
    // folder's path, the undo record's id; the only one of those the confirmation lets run.
    std::optional<QString> confirmedTarget;
};

namespace AgentExecutionChecks {

// A flag is set only by the exact text "true"; a lane given (even empty) is kept, else derived.
AgentExecutionContext agentExecutionContext(const AssistantActionRequest& request);
// The change the confirmed card showed, as the runtime's tool for the id's tool takes it: a move's
// {"sourcePath", "destinationPath"}, a new folder's {"path"}, an undo's {"taskId"}; empty without
// a confirmed id, for another tool, or when the card named no such change.
QJsonObject confirmedChange(const AgentExecutionContext& context);
// The plan of a payload's "voicePlan" text; none when it is not a plan's JSON.
std::optional<AgentVoiceControlPlan> decodedVoicePlanPayload(const std::optional<QString>& text);

QString agentRuntimeNotReadyMessage(const AgentToolingRequirements& requirements);

// How long a run waits for the runtime (seconds) and whether it needs a model provider.
struct ReadinessWait {
    double timeoutSeconds = 10;
    bool requiresModelProvider = true;
};
ReadinessWait readinessWait(const AgentExecutionContext& context);
// None when the runtime is ready.
std::optional<ActionResult> readinessFailure(const AgentToolingRequirements& requirements, const UserCommandReadiness& readiness);

// Whether the preflight renews the runtime's tool status before it judges the snapshot.
bool needsToolStatusRefresh(const AgentToolingRequirements& requirements);
// The refusal the snapshot gives before a run, if any (taken after the refresh when there was one).
std::optional<ActionResult> preflightFailure(const AgentToolingRequirements& requirements, const AgentAvailabilitySnapshot& snapshot);

// A Bool, a number (zero false) or "true"/"1"/"yes"/"y" and "false"/"0"/"no"/"n" (trimmed, any
// case); anything else none.
std::optional<bool> boolValue(const QJsonValue& value);
// A string trimmed (none when empty), a number or Bool in its digits; anything else none.
std::optional<QString> stringValue(const QJsonValue& value);

}  // namespace AgentExecutionChecks

}  // namespace ploxen
