/*
 * Two independent value trees: `AssistantAgentTaskFramePayload` says where a run stands, and
 * `AssistantAgentToolPoolPayload` says which tools were weighed and under what permissions. Both
 * hold their parts by value and compare member by member, so a change in a nested step or
 * candidate makes the whole frame unequal. The types enforce no relation between fields; counts,
 * names and flags are kept just as they were set.
 */
#pragma once

// The task frame and the tool pool of an agent run, as the managed runtime writes them in the
// "metadata" of its results and events. The identifier strings (phases, lanes, statuses, modes,
// decisions) are the runtime's own; the application carries, stores and shows these frames and
// decides nothing from them. JSON form in agent/AssistantPayloadCoding.h.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AssistantAgentTaskStepPayload {
    QString id;
    QString title;
    QString status;
    friend bool operator==(const AssistantAgentTaskStepPayload&, const AssistantAgentTaskStepPayload&) = default;
};

// The flags are independent, and no combination is ruled out: `confirmed` can be true while
// `requiresConfirmation` is false.
struct AssistantAgentTaskSafetyPayload {
    bool readOnly = false;
    bool requiresConfirmation = false;
    bool confirmed = false;
    bool destructiveBlocked = false;
    friend bool operator==(const AssistantAgentTaskSafetyPayload&, const AssistantAgentTaskSafetyPayload&) = default;
};

struct AssistantAgentTaskArtifactsPayload {
    bool usesPriorFileArtifact = false;
    std::optional<QString> artifactContextId;
    std::optional<QString> artifactSourceQuery;
    // A count of 0 differs from no count: 0 says that a number was given and nothing was found.
    std::optional<qint64> artifactItemCount;
    std::optional<qint64> matchCount;
    friend bool operator==(const AssistantAgentTaskArtifactsPayload&, const AssistantAgentTaskArtifactsPayload&) = default;
};

struct AssistantAgentTaskVerifierPayload {
    bool required = false;
    QString status;
    QString reason;
    friend bool operator==(const AssistantAgentTaskVerifierPayload&, const AssistantAgentTaskVerifierPayload&) = default;
};

struct AssistantAgentTaskFramePayload {
    QString goal;
    QString phase;
    QString tool;
    QString executionLane;
    // Absent when no operation is named as pending; an engaged empty string is a different value
    // and compares unequal.
    std::optional<QString> pendingOperation;
    AssistantAgentTaskSafetyPayload safety;
    AssistantAgentTaskArtifactsPayload artifacts;
    QList<AssistantAgentTaskStepPayload> steps;
    AssistantAgentTaskVerifierPayload verifier;
    QString nextAction;
    friend bool operator==(const AssistantAgentTaskFramePayload&, const AssistantAgentTaskFramePayload&) = default;
};

struct AssistantAgentToolPoolCandidatePayload {
    QString name;
    QString executionLane;
    bool readOnly = false;
    bool available = false;
    bool requiresConfirmation = false;
    // Absent means unscored, which is not a score of 0.0. The defaulted equality compares doubles
    // exactly, so a NaN score would make a candidate unequal even to its own copy.
    std::optional<double> score;
    std::optional<QString> reason;
    friend bool operator==(const AssistantAgentToolPoolCandidatePayload&, const AssistantAgentToolPoolCandidatePayload&) = default;
};

struct AssistantAgentPermissionPolicyPayload {
    QString strategy;
    QString defaultDecision;
    QString selectedDecision;
    std::optional<QString> selectedMode;
    bool requiresExplicitConfirmation = false;
    QStringList modes;
    QStringList deniedToolNames;
    QStringList confirmationToolNames;
    QString reason;
    friend bool operator==(const AssistantAgentPermissionPolicyPayload&, const AssistantAgentPermissionPolicyPayload&) = default;
};

// The counts describe one stage of the assembly. Nothing ties one step's `outputCount` to the next
// step's `inputCount`, so a reader should not rely on them matching.
struct AssistantAgentToolPoolAssemblyStepPayload {
    QString id;
    QString title;
    QString status;
    qint64 inputCount = 0;
    qint64 outputCount = 0;
    QString summary;
    friend bool operator==(const AssistantAgentToolPoolAssemblyStepPayload&, const AssistantAgentToolPoolAssemblyStepPayload&) = default;
};

struct AssistantAgentToolPoolPayload {
    // Neither count is derived from `candidates`, so use the list's own size when walking it.
    qint64 baseEnumerationCount = 0;
    qint64 availableCount = 0;
    QString selectedTool;
    QString selectedExecutionLane;
    QString permissionMode;
    std::optional<AssistantAgentPermissionPolicyPayload> permissionPolicy;
    // Absent (the runtime sent none) differs from empty.
    std::optional<QList<AssistantAgentToolPoolAssemblyStepPayload>> assemblyPipeline;
    QStringList filters;
    bool selectedRequiresConfirmation = false;
    QList<AssistantAgentToolPoolCandidatePayload> candidates;
    friend bool operator==(const AssistantAgentToolPoolPayload&, const AssistantAgentToolPoolPayload&) = default;
};

}  // namespace ploxen
