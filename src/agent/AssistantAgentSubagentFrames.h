/*
 * Plain value records for the spawner frame, with `AssistantAgentSubagentSpawnerPayload` as the
 * root that holds the other records by value. Records refer to one another through id strings
 * rather than pointers, and nothing here checks that an id in one list has a matching candidate.
 * Optional fields keep a key the runtime left out apart from one it sent empty, and the defaulted
 * equality preserves that difference.
 */
#pragma once

// The sub-agent spawner frame of an answer: the candidates the loop considered, which it selected
// and in what order they run, the dispatch policy, a parallel group and the guardrails. Written by
// the runtime; carried, stored and shown. A candidate counts as selected when its `id` is in
// `selectedSubagentIds` or its `status` is "selected". JSON form in agent/AssistantPayloadCoding.h.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AssistantAgentSubagentCandidatePayload {
    QString id;
    QString title;
    QString executionLane;
    QString status;
    // Index 0 is a real value and does not equal an absent index, so test for presence before
    // reading it.
    std::optional<qint64> dispatchIndex;
    std::optional<QStringList> dependsOnSubagentIds;
    QStringList selectedToolNames;
    QStringList allowedToolNames;
    QStringList inputPointers;
    QStringList outputPointers;
    std::optional<QStringList> handoffPointers;
    QString reason;
    // Lists compare in order: tool names {"a", "b"} and {"b", "a"} make two candidates unequal.
    friend bool operator==(const AssistantAgentSubagentCandidatePayload&, const AssistantAgentSubagentCandidatePayload&) = default;
};

// Tied to its candidate by `subagentId` alone. The dependency and handoff lists are plain here
// though optional in the candidate, so a step cannot express "not sent" for them.
struct AssistantAgentSubagentExecutionStepPayload {
    qint64 index = 0;
    QString subagentId;
    QStringList toolNames;
    QStringList dependsOnSubagentIds;
    QStringList handoffPointers;
    friend bool operator==(const AssistantAgentSubagentExecutionStepPayload&, const AssistantAgentSubagentExecutionStepPayload&) = default;
};

struct AssistantAgentSubagentGuardrailsPayload {
    bool noExternalProcesses = false;
    bool noBackgroundWatchers = false;
    bool parentLoopBounded = false;
    bool maxConcurrentEnforced = false;
    friend bool operator==(const AssistantAgentSubagentGuardrailsPayload&, const AssistantAgentSubagentGuardrailsPayload&) = default;
};

struct AssistantAgentSubagentDispatchPolicyPayload {
    QString strategy;
    QString executionMode;
    qint64 actualMaxConcurrent = 0;
    qint64 plannedReadOnlyMaxConcurrent = 0;
    bool selectedToolsReadOnly = false;
    QStringList parallelEligibleSubagentIds;
    QStringList dependencyBoundSubagentIds;
    // The three promotion fields are separate optionals: a status does not guarantee a reason or a
    // proof list, so test each before use.
    std::optional<QString> parallelPromotionStatus;
    std::optional<QString> parallelPromotionReason;
    std::optional<QStringList> parallelPromotionRequiredProof;
    QString reason;
    friend bool operator==(const AssistantAgentSubagentDispatchPolicyPayload&, const AssistantAgentSubagentDispatchPolicyPayload&) = default;
};

struct AssistantAgentSubagentParallelExecutionPayload {
    qint64 version = 0;
    QString status;
    QString strategy;
    QString groupId;
    qint64 actualConcurrent = 0;
    qint64 maxConcurrent = 0;
    QStringList selectedToolNames;
    QStringList subagentInstanceIds;
    std::optional<QStringList> toolCallPointers;
    std::optional<QStringList> toolResultPointers;
    std::optional<QStringList> proofPointers;
    QString reason;
    friend bool operator==(const AssistantAgentSubagentParallelExecutionPayload&, const AssistantAgentSubagentParallelExecutionPayload&) = default;
};

struct AssistantAgentSubagentSpawnerPayload {
    qint64 version = 0;
    QString status;
    QString strategy;
    QString spawnMode;
    qint64 maxConcurrent = 0;
    std::optional<AssistantAgentSubagentDispatchPolicyPayload> dispatchPolicy;
    std::optional<AssistantAgentSubagentParallelExecutionPayload> parallelExecution;
    // Stored as sent, not computed from `selectedSubagentIds` or `candidates`; a count of 2 beside
    // a single selected id is representable.
    qint64 spawnedCount = 0;
    QStringList selectedSubagentIds;
    std::optional<QList<AssistantAgentSubagentExecutionStepPayload>> executionOrder;  // absent differs from empty
    QList<AssistantAgentSubagentCandidatePayload> candidates;
    AssistantAgentSubagentGuardrailsPayload guardrails;
    QString reason;
    friend bool operator==(const AssistantAgentSubagentSpawnerPayload&, const AssistantAgentSubagentSpawnerPayload&) = default;
};

}  // namespace ploxen
