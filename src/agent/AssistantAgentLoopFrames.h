/*
 * Plain value types that nest into one loop record: the last struct holds the coordinator,
 * specialist, reflection and guardrails by value, the iterations as a list, and the budget,
 * delegation, repair, plan graph and evaluation as optionals. No field is validated or recomputed
 * here, so readers meet the values as they were filled in. Equality is defaulted and compares
 * member by member down through the nested values, so a new field joins the comparison by itself,
 * provided its type has an equality operator. Copies are independent; Qt shares string and list
 * data until one copy is written to.
 */
#pragma once

// The agent loop frame of an answer: how the runtime's loop ran the turn (budget, coordinator,
// specialist, delegation, iterations, reflection, repair, guardrails, stop condition, plan graph,
// evaluation). Written by the runtime; carried, stored and shown, never decided on. Its presence
// alone makes a render payload renderable. JSON form in agent/AssistantPayloadCoding.h.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AssistantAgentLoopCoordinatorPayload {
    QString mode;
    QString strategy;
    QString userGoal;
    friend bool operator==(const AssistantAgentLoopCoordinatorPayload&, const AssistantAgentLoopCoordinatorPayload&) = default;
};

struct AssistantAgentLoopSpecialistPayload {
    QString id;
    QString title;
    QString executionLane;
    QString selectedTool;
    friend bool operator==(const AssistantAgentLoopSpecialistPayload&, const AssistantAgentLoopSpecialistPayload&) = default;
};

struct AssistantAgentLoopDelegationPayload {
    QString protocolName;  // JSON key "protocol"
    QString selectedSpecialist;
    // Not checked against the two lists below: the name may stand in the allowed list, the
    // rejected list, both or neither, so a reader that relies on one of these cases has to test
    // for it.
    QString selectedTool;
    QStringList allowedToolNames;
    QStringList rejectedToolNames;
    QStringList inputPointers;
    QStringList outputPointers;
    QString reason;
    friend bool operator==(const AssistantAgentLoopDelegationPayload&, const AssistantAgentLoopDelegationPayload&) = default;
};

struct AssistantAgentLoopIterationPayload {
    // Stored beside the entry's place in the list and not derived from it: the entry at list
    // position 0 may carry index 1, so sorting or removing entries leaves these numbers as they
    // were.
    qint64 index = 0;
    QString phase;
    QString actor;
    QString status;
    QString summary;
    friend bool operator==(const AssistantAgentLoopIterationPayload&, const AssistantAgentLoopIterationPayload&) = default;
};

struct AssistantAgentLoopReflectionPayload {
    QString status;
    double confidence = 0;
    // Absent and present-but-empty are different values: an empty optional does not equal one
    // holding an empty string, whereas a null and an empty plain QString do compare equal.
    std::optional<QString> bottleneck;
    QString nextAction;
    friend bool operator==(const AssistantAgentLoopReflectionPayload&, const AssistantAgentLoopReflectionPayload&) = default;
};

// `status` is "not_needed", "needs_user_confirmation", "needs_user_input", "not_retryable" or a
// next safe step; `failureCategory` "not_found" or another.
struct AssistantAgentLoopRepairPayload {
    QString status;
    // Free-standing signed counts: 2 used with a maximum of 1 can be held, so a subtraction for
    // the attempts left may give a negative number (here -1). Neither count changes
    // autoRetryAllowed.
    qint64 attemptsUsed = 0;
    qint64 maxAttempts = 0;
    bool autoRetryAllowed = false;
    QString safeRepairAction;
    QString failureCategory;
    std::optional<QString> lastError;
    friend bool operator==(const AssistantAgentLoopRepairPayload&, const AssistantAgentLoopRepairPayload&) = default;
};

struct AssistantAgentLoopGuardrailsPayload {
    // The flags start false and the loop record holds this struct by value, so a default-built one
    // looks the same as one whose flags were set to false on purpose.
    bool noNestedAgents = false;
    bool noAutonomousSidecars = false;
    bool shellIsLastResortForLocalFiles = false;
    bool requiresConfirmationForMutation = false;
    friend bool operator==(const AssistantAgentLoopGuardrailsPayload&, const AssistantAgentLoopGuardrailsPayload&) = default;
};

struct AssistantAgentResourceBudgetPayload {
    qint64 version = 0;
    QString strategy;
    // The limits start at 0, so a zero does not show whether a limit was set. The loop record has
    // a maxIterations of its own, and the two are not kept in step here.
    qint64 maxIterations = 0;
    qint64 maxToolCalls = 0;
    qint64 maxToolResultBytes = 0;
    qint64 maxTranscriptEvents = 0;
    qint64 maxMemoryBytes = 0;
    qint64 maxAutoRepairAttempts = 0;
    qint64 maxConcurrentSubagents = 0;
    bool backgroundWorkAllowed = false;
    bool unboundedRetryAllowed = false;
    QString reason;
    friend bool operator==(const AssistantAgentResourceBudgetPayload&, const AssistantAgentResourceBudgetPayload&) = default;
};

struct AssistantAgentPlanGraphStepPayload {
    QString id;
    qint64 index = 0;
    QString phase;
    QString actor;
    QString status;  // "blocked" marks a step that cannot proceed
    std::optional<QString> toolName;
    std::optional<QString> subagentId;
    // The edges of the graph, as step ids. This type does not ensure that an id names a step or
    // that the edges are free of cycles: step "a" may list "b" while "b" lists "a". A walk over
    // the graph has to cope with a missing target and with a step it has already visited.
    QStringList dependsOnStepIds;
    QStringList inputPointers;
    QStringList outputPointers;
    QString guardrail;
    QString summary;
    friend bool operator==(const AssistantAgentPlanGraphStepPayload&, const AssistantAgentPlanGraphStepPayload&) = default;
};

struct AssistantAgentPlanGraphPayload {
    QString strategy;
    QString objective;
    QString status;
    qint64 stepCount = 0;  // as the runtime counts; not recomputed from `steps`
    qint64 completedStepCount = 0;
    // Kept apart from the status text of the steps: giving a step the status "blocked" does not
    // add its id here, so code that edits one has to edit the other for the two to agree.
    QStringList blockedStepIds;
    QStringList confirmationStepIds;
    QList<AssistantAgentPlanGraphStepPayload> steps;
    friend bool operator==(const AssistantAgentPlanGraphPayload&, const AssistantAgentPlanGraphPayload&) = default;
};

struct AssistantAgentLoopEvaluationCheckPayload {
    QString id;
    QString title;
    QString status;
    // Compared exactly by the defaulted equality, with no tolerance for rounding; a NaN would make
    // a check unequal to its own copy.
    double score = 0;
    QString summary;
    QStringList evidencePointers;
    friend bool operator==(const AssistantAgentLoopEvaluationCheckPayload&, const AssistantAgentLoopEvaluationCheckPayload&) = default;
};

struct AssistantAgentLoopEvaluationPayload {
    qint64 version = 0;
    QString strategy;
    double score = 0;  // 0 to 100
    // A stored verdict, not derived from the score, the checks or the violations; changing one of
    // those leaves it as it was.
    bool passed = false;
    QList<AssistantAgentLoopEvaluationCheckPayload> checks;
    QStringList constraintViolations;
    QString nextAction;
    QString reason;
    friend bool operator==(const AssistantAgentLoopEvaluationPayload&, const AssistantAgentLoopEvaluationPayload&) = default;
};

struct AssistantAgentLoopPayload {
    qint64 version = 0;
    QString loopId;
    qint64 maxIterations = 0;
    // An absent budget differs from a present one full of zeros. Test it before reading through
    // it, since dereferencing an empty optional is undefined behaviour; the same holds for the
    // other optional parts below.
    std::optional<AssistantAgentResourceBudgetPayload> resourceBudget;
    AssistantAgentLoopCoordinatorPayload coordinator;
    AssistantAgentLoopSpecialistPayload specialist;
    std::optional<AssistantAgentLoopDelegationPayload> delegation;
    QList<AssistantAgentLoopIterationPayload> iterations;
    AssistantAgentLoopReflectionPayload reflection;
    std::optional<AssistantAgentLoopRepairPayload> repair;
    AssistantAgentLoopGuardrailsPayload guardrails;
    QString stopCondition;
    std::optional<AssistantAgentPlanGraphPayload> planGraph;
    std::optional<AssistantAgentLoopEvaluationPayload> evaluation;
    friend bool operator==(const AssistantAgentLoopPayload&, const AssistantAgentLoopPayload&) = default;
};

}  // namespace ploxen
