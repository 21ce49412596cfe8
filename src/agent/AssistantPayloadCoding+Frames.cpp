/*
 * Maps the runtime's orchestration frames to JSON, with one `recordCoding` specialization per
 * record type that pairs key names with pointers to members. The task frame, tool pool, loop and
 * spawner are the larger records, and their nested records have tables of their own further down.
 * The tables are built on first use and then shared read-only. A field added to a struct but not
 * to its table still compiles and takes part in equality, yet is lost when the record goes through
 * JSON.
 */
#include "agent/AssistantPayloadCoding.h"

// The runtime's orchestration frames: every key required unless its field is optional, no
// defaults of any kind (a missing list fails too).

namespace ploxen::payload {

// Top of the task tree: `safety`, `artifacts`, `steps` and `verifier` are required, so a fault in
// one of those nested records costs the whole frame. An empty "steps" array is accepted where a
// missing key is not.
template <>
const RecordCoding<AssistantAgentTaskFramePayload>& recordCoding<AssistantAgentTaskFramePayload>()
{
    using R = AssistantAgentTaskFramePayload;
    // A function-local static is built once, on the first call, and C++ makes that initialization
    // thread-safe. Later calls return a reference to the same table, which stays valid while the
    // program runs.
    static const RecordCoding<R> coding{
        member("goal", &R::goal),
        member("phase", &R::phase),
        member("tool", &R::tool),
        member("executionLane", &R::executionLane),
        optionalMember("pendingOperation", &R::pendingOperation),
        member("safety", &R::safety),
        member("artifacts", &R::artifacts),
        member("steps", &R::steps),
        member("verifier", &R::verifier),
        member("nextAction", &R::nextAction),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentTaskStepPayload>& recordCoding<AssistantAgentTaskStepPayload>()
{
    using R = AssistantAgentTaskStepPayload;
    // The three fields are strings, so a key paired with the wrong member would still compile;
    // check each pair by eye when editing.
    static const RecordCoding<R> coding{member("id", &R::id), member("title", &R::title), member("status", &R::status)};
    return coding;
}

// The struct starts these flags at false, but that does not stand in for a missing key: a safety
// record without "confirmed" fails instead of reading as unconfirmed.
template <>
const RecordCoding<AssistantAgentTaskSafetyPayload>& recordCoding<AssistantAgentTaskSafetyPayload>()
{
    using R = AssistantAgentTaskSafetyPayload;
    static const RecordCoding<R> coding{
        member("readOnly", &R::readOnly),
        member("requiresConfirmation", &R::requiresConfirmation),
        member("confirmed", &R::confirmed),
        member("destructiveBlocked", &R::destructiveBlocked),
    };
    return coding;
}

// Only the flag is required, so {"usesPriorFileArtifact": false} is a complete record and leaves
// the four optionals empty.
template <>
const RecordCoding<AssistantAgentTaskArtifactsPayload>& recordCoding<AssistantAgentTaskArtifactsPayload>()
{
    using R = AssistantAgentTaskArtifactsPayload;
    static const RecordCoding<R> coding{
        member("usesPriorFileArtifact", &R::usesPriorFileArtifact),
        optionalMember("artifactContextId", &R::artifactContextId),
        optionalMember("artifactSourceQuery", &R::artifactSourceQuery),
        optionalMember("artifactItemCount", &R::artifactItemCount),
        optionalMember("matchCount", &R::matchCount),
    };
    return coding;
}

// Status and reason are needed even when "required" is false; a runtime with nothing to say has to
// send empty strings.
template <>
const RecordCoding<AssistantAgentTaskVerifierPayload>& recordCoding<AssistantAgentTaskVerifierPayload>()
{
    using R = AssistantAgentTaskVerifierPayload;
    static const RecordCoding<R> coding{member("required", &R::required), member("status", &R::status), member("reason", &R::reason)};
    return coding;
}

// The policy and the pipeline may be missing as whole records, but once present they must be
// complete by their own tables: a "permissionPolicy" without "modes" is an error, not an absent
// policy.
template <>
const RecordCoding<AssistantAgentToolPoolPayload>& recordCoding<AssistantAgentToolPoolPayload>()
{
    using R = AssistantAgentToolPoolPayload;
    static const RecordCoding<R> coding{
        member("baseEnumerationCount", &R::baseEnumerationCount),
        member("availableCount", &R::availableCount),
        member("selectedTool", &R::selectedTool),
        member("selectedExecutionLane", &R::selectedExecutionLane),
        member("permissionMode", &R::permissionMode),
        optionalMember("permissionPolicy", &R::permissionPolicy),
        optionalMember("assemblyPipeline", &R::assemblyPipeline),
        member("filters", &R::filters),
        member("selectedRequiresConfirmation", &R::selectedRequiresConfirmation),
        member("candidates", &R::candidates),
    };
    return coding;
}

// `score` and `reason` are the optional pair. Making either one required would reject stored
// candidates that were written without it.
template <>
const RecordCoding<AssistantAgentToolPoolCandidatePayload>& recordCoding<AssistantAgentToolPoolCandidatePayload>()
{
    using R = AssistantAgentToolPoolCandidatePayload;
    static const RecordCoding<R> coding{
        member("name", &R::name),
        member("executionLane", &R::executionLane),
        member("readOnly", &R::readOnly),
        member("available", &R::available),
        member("requiresConfirmation", &R::requiresConfirmation),
        optionalMember("score", &R::score),
        optionalMember("reason", &R::reason),
    };
    return coding;
}

// The three name lists are required, so "nothing denied" has to arrive as an empty
// "deniedToolNames" array. `selectedMode` alone may be left out.
template <>
const RecordCoding<AssistantAgentPermissionPolicyPayload>& recordCoding<AssistantAgentPermissionPolicyPayload>()
{
    using R = AssistantAgentPermissionPolicyPayload;
    static const RecordCoding<R> coding{
        member("strategy", &R::strategy),
        member("defaultDecision", &R::defaultDecision),
        member("selectedDecision", &R::selectedDecision),
        optionalMember("selectedMode", &R::selectedMode),
        member("requiresExplicitConfirmation", &R::requiresExplicitConfirmation),
        member("modes", &R::modes),
        member("deniedToolNames", &R::deniedToolNames),
        member("confirmationToolNames", &R::confirmationToolNames),
        member("reason", &R::reason),
    };
    return coding;
}

// Both counts are required integers, so a stage that let nothing through must send 0 rather than
// leave the key out.
template <>
const RecordCoding<AssistantAgentToolPoolAssemblyStepPayload>& recordCoding<AssistantAgentToolPoolAssemblyStepPayload>()
{
    using R = AssistantAgentToolPoolAssemblyStepPayload;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("status", &R::status),
        member("inputCount", &R::inputCount),
        member("outputCount", &R::outputCount),
        member("summary", &R::summary),
    };
    return coding;
}

// Small enough for one line, but under the same rule: the three keys are required.
template <>
const RecordCoding<AssistantAgentLoopCoordinatorPayload>& recordCoding<AssistantAgentLoopCoordinatorPayload>()
{
    using R = AssistantAgentLoopCoordinatorPayload;
    static const RecordCoding<R> coding{member("mode", &R::mode), member("strategy", &R::strategy), member("userGoal", &R::userGoal)};
    return coding;
}

// `selectedTool` is required here and again in the delegation record; the two are read separately
// and not compared.
template <>
const RecordCoding<AssistantAgentLoopSpecialistPayload>& recordCoding<AssistantAgentLoopSpecialistPayload>()
{
    using R = AssistantAgentLoopSpecialistPayload;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("executionLane", &R::executionLane),
        member("selectedTool", &R::selectedTool),
    };
    return coding;
}

// The one renamed key: `protocolName` is "protocol", and a "protocolName" key is not read.
template <>
const RecordCoding<AssistantAgentLoopDelegationPayload>& recordCoding<AssistantAgentLoopDelegationPayload>()
{
    using R = AssistantAgentLoopDelegationPayload;
    // Only the key differs from the member's name. Writing "protocolName" here would make stored
    // and incoming records that use "protocol" fail, as the key is required.
    static const RecordCoding<R> coding{
        member("protocol", &R::protocolName),
        member("selectedSpecialist", &R::selectedSpecialist),
        member("selectedTool", &R::selectedTool),
        member("allowedToolNames", &R::allowedToolNames),
        member("rejectedToolNames", &R::rejectedToolNames),
        member("inputPointers", &R::inputPointers),
        member("outputPointers", &R::outputPointers),
        member("reason", &R::reason),
    };
    return coding;
}

// `index` is read from the record, not taken from its place in the "iterations" array, so the two
// can differ.
template <>
const RecordCoding<AssistantAgentLoopIterationPayload>& recordCoding<AssistantAgentLoopIterationPayload>()
{
    using R = AssistantAgentLoopIterationPayload;
    static const RecordCoding<R> coding{
        member("index", &R::index), member("phase", &R::phase), member("actor", &R::actor),
        member("status", &R::status), member("summary", &R::summary),
    };
    return coding;
}

// `bottleneck` is the one key that may be missing; a reflection without "confidence" fails and
// takes the enclosing loop with it, as the loop requires this record.
template <>
const RecordCoding<AssistantAgentLoopReflectionPayload>& recordCoding<AssistantAgentLoopReflectionPayload>()
{
    using R = AssistantAgentLoopReflectionPayload;
    static const RecordCoding<R> coding{
        member("status", &R::status),
        member("confidence", &R::confidence),
        optionalMember("bottleneck", &R::bottleneck),
        member("nextAction", &R::nextAction),
    };
    return coding;
}

// The attempt numbers are stored side by side and not checked against each other, so attemptsUsed
// 3 with maxAttempts 2 passes this table. `lastError` is optional, which lets a repair record
// exist without an error text.
template <>
const RecordCoding<AssistantAgentLoopRepairPayload>& recordCoding<AssistantAgentLoopRepairPayload>()
{
    using R = AssistantAgentLoopRepairPayload;
    static const RecordCoding<R> coding{
        member("status", &R::status),
        member("attemptsUsed", &R::attemptsUsed),
        member("maxAttempts", &R::maxAttempts),
        member("autoRetryAllowed", &R::autoRetryAllowed),
        member("safeRepairAction", &R::safeRepairAction),
        member("failureCategory", &R::failureCategory),
        optionalMember("lastError", &R::lastError),
    };
    return coding;
}

// The four flags are carried as data: reading true here records what the runtime reported and does
// not enforce the rule.
template <>
const RecordCoding<AssistantAgentLoopGuardrailsPayload>& recordCoding<AssistantAgentLoopGuardrailsPayload>()
{
    using R = AssistantAgentLoopGuardrailsPayload;
    static const RecordCoding<R> coding{
        member("noNestedAgents", &R::noNestedAgents),
        member("noAutonomousSidecars", &R::noAutonomousSidecars),
        member("shellIsLastResortForLocalFiles", &R::shellIsLastResortForLocalFiles),
        member("requiresConfirmationForMutation", &R::requiresConfirmationForMutation),
    };
    return coding;
}

// Root of the loop tree. The coordinator, specialist, iterations, reflection and guardrails must
// be there, while budget, delegation, repair, plan graph and evaluation may be absent. A loop
// written without the optional parts therefore still reads, and a new part should be optional too
// if stored loops are to stay readable.
template <>
const RecordCoding<AssistantAgentLoopPayload>& recordCoding<AssistantAgentLoopPayload>()
{
    using R = AssistantAgentLoopPayload;
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("loopId", &R::loopId),
        member("maxIterations", &R::maxIterations),
        optionalMember("resourceBudget", &R::resourceBudget),
        member("coordinator", &R::coordinator),
        member("specialist", &R::specialist),
        optionalMember("delegation", &R::delegation),
        member("iterations", &R::iterations),
        member("reflection", &R::reflection),
        optionalMember("repair", &R::repair),
        member("guardrails", &R::guardrails),
        member("stopCondition", &R::stopCondition),
        optionalMember("planGraph", &R::planGraph),
        optionalMember("evaluation", &R::evaluation),
    };
    return coding;
}

// Although the budget as a whole is optional in the loop, none of its keys are: a budget that
// lacks a single limit is rejected, so no limit is silently taken as 0. `maxIterations` also
// appears in the loop itself, and the two values are not reconciled here.
template <>
const RecordCoding<AssistantAgentResourceBudgetPayload>& recordCoding<AssistantAgentResourceBudgetPayload>()
{
    using R = AssistantAgentResourceBudgetPayload;
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("strategy", &R::strategy),
        member("maxIterations", &R::maxIterations),
        member("maxToolCalls", &R::maxToolCalls),
        member("maxToolResultBytes", &R::maxToolResultBytes),
        member("maxTranscriptEvents", &R::maxTranscriptEvents),
        member("maxMemoryBytes", &R::maxMemoryBytes),
        member("maxAutoRepairAttempts", &R::maxAutoRepairAttempts),
        member("maxConcurrentSubagents", &R::maxConcurrentSubagents),
        member("backgroundWorkAllowed", &R::backgroundWorkAllowed),
        member("unboundedRetryAllowed", &R::unboundedRetryAllowed),
        member("reason", &R::reason),
    };
    return coding;
}

// `stepCount` and `completedStepCount` are read as sent and not recomputed from `steps`, so a
// graph with stepCount 5 and four entries is still read. The two id lists point at steps by id and
// are not resolved here.
template <>
const RecordCoding<AssistantAgentPlanGraphPayload>& recordCoding<AssistantAgentPlanGraphPayload>()
{
    using R = AssistantAgentPlanGraphPayload;
    static const RecordCoding<R> coding{
        member("strategy", &R::strategy),
        member("objective", &R::objective),
        member("status", &R::status),
        member("stepCount", &R::stepCount),
        member("completedStepCount", &R::completedStepCount),
        member("blockedStepIds", &R::blockedStepIds),
        member("confirmationStepIds", &R::confirmationStepIds),
        member("steps", &R::steps),
    };
    return coding;
}

// A step may lack a tool, a sub-agent or both. `dependsOnStepIds` is required, so a step that
// waits for nothing sends an empty array.
template <>
const RecordCoding<AssistantAgentPlanGraphStepPayload>& recordCoding<AssistantAgentPlanGraphStepPayload>()
{
    using R = AssistantAgentPlanGraphStepPayload;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("index", &R::index),
        member("phase", &R::phase),
        member("actor", &R::actor),
        member("status", &R::status),
        optionalMember("toolName", &R::toolName),
        optionalMember("subagentId", &R::subagentId),
        member("dependsOnStepIds", &R::dependsOnStepIds),
        member("inputPointers", &R::inputPointers),
        member("outputPointers", &R::outputPointers),
        member("guardrail", &R::guardrail),
        member("summary", &R::summary),
    };
    return coding;
}

// `passed` is its own key and is not worked out from `score` or from the checks, so a reader must
// not infer one from the other.
template <>
const RecordCoding<AssistantAgentLoopEvaluationPayload>& recordCoding<AssistantAgentLoopEvaluationPayload>()
{
    using R = AssistantAgentLoopEvaluationPayload;
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("strategy", &R::strategy),
        member("score", &R::score),
        member("passed", &R::passed),
        member("checks", &R::checks),
        member("constraintViolations", &R::constraintViolations),
        member("nextAction", &R::nextAction),
        member("reason", &R::reason),
    };
    return coding;
}

// A check has its own `score` beside the evaluation's overall one; this table does not add them
// up. Evidence is required as a list but may be empty.
template <>
const RecordCoding<AssistantAgentLoopEvaluationCheckPayload>& recordCoding<AssistantAgentLoopEvaluationCheckPayload>()
{
    using R = AssistantAgentLoopEvaluationCheckPayload;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("status", &R::status),
        member("score", &R::score),
        member("summary", &R::summary),
        member("evidencePointers", &R::evidencePointers),
    };
    return coding;
}

// Root of the spawner tree. `executionOrder` must stay an optional member: that is what lets a
// frame without the key come back absent, and one with an empty array come back as an engaged
// empty list. The candidates and guardrails are required, so a spawner that considered nobody
// still sends an empty "candidates" array.
template <>
const RecordCoding<AssistantAgentSubagentSpawnerPayload>& recordCoding<AssistantAgentSubagentSpawnerPayload>()
{
    using R = AssistantAgentSubagentSpawnerPayload;
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("status", &R::status),
        member("strategy", &R::strategy),
        member("spawnMode", &R::spawnMode),
        member("maxConcurrent", &R::maxConcurrent),
        optionalMember("dispatchPolicy", &R::dispatchPolicy),
        optionalMember("parallelExecution", &R::parallelExecution),
        member("spawnedCount", &R::spawnedCount),
        member("selectedSubagentIds", &R::selectedSubagentIds),
        optionalMember("executionOrder", &R::executionOrder),
        member("candidates", &R::candidates),
        member("guardrails", &R::guardrails),
        member("reason", &R::reason),
    };
    return coding;
}

// The dispatch index, dependencies and handoff pointers are optional, so a candidate that was
// never dispatched can leave them out. The selected and allowed tool lists are both required and
// are not checked for one containing the other.
template <>
const RecordCoding<AssistantAgentSubagentCandidatePayload>& recordCoding<AssistantAgentSubagentCandidatePayload>()
{
    using R = AssistantAgentSubagentCandidatePayload;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("executionLane", &R::executionLane),
        member("status", &R::status),
        optionalMember("dispatchIndex", &R::dispatchIndex),
        optionalMember("dependsOnSubagentIds", &R::dependsOnSubagentIds),
        member("selectedToolNames", &R::selectedToolNames),
        member("allowedToolNames", &R::allowedToolNames),
        member("inputPointers", &R::inputPointers),
        member("outputPointers", &R::outputPointers),
        optionalMember("handoffPointers", &R::handoffPointers),
        member("reason", &R::reason),
    };
    return coding;
}

// Stricter than the candidate's table: "dependsOnSubagentIds" and "handoffPointers" are optional
// there but required here, so a step copied from a candidate that lacks them must supply empty
// arrays.
template <>
const RecordCoding<AssistantAgentSubagentExecutionStepPayload>& recordCoding<AssistantAgentSubagentExecutionStepPayload>()
{
    using R = AssistantAgentSubagentExecutionStepPayload;
    static const RecordCoding<R> coding{
        member("index", &R::index),
        member("subagentId", &R::subagentId),
        member("toolNames", &R::toolNames),
        member("dependsOnSubagentIds", &R::dependsOnSubagentIds),
        member("handoffPointers", &R::handoffPointers),
    };
    return coding;
}

// A required record inside the spawner with four required flags; leaving out one flag makes the
// whole spawner frame unreadable.
template <>
const RecordCoding<AssistantAgentSubagentGuardrailsPayload>& recordCoding<AssistantAgentSubagentGuardrailsPayload>()
{
    using R = AssistantAgentSubagentGuardrailsPayload;
    static const RecordCoding<R> coding{
        member("noExternalProcesses", &R::noExternalProcesses),
        member("noBackgroundWatchers", &R::noBackgroundWatchers),
        member("parentLoopBounded", &R::parentLoopBounded),
        member("maxConcurrentEnforced", &R::maxConcurrentEnforced),
    };
    return coding;
}

// The promotion keys are optional one by one, so a policy with a status and no proof list is
// accepted. The two concurrency numbers and both id lists are required.
template <>
const RecordCoding<AssistantAgentSubagentDispatchPolicyPayload>& recordCoding<AssistantAgentSubagentDispatchPolicyPayload>()
{
    using R = AssistantAgentSubagentDispatchPolicyPayload;
    static const RecordCoding<R> coding{
        member("strategy", &R::strategy),
        member("executionMode", &R::executionMode),
        member("actualMaxConcurrent", &R::actualMaxConcurrent),
        member("plannedReadOnlyMaxConcurrent", &R::plannedReadOnlyMaxConcurrent),
        member("selectedToolsReadOnly", &R::selectedToolsReadOnly),
        member("parallelEligibleSubagentIds", &R::parallelEligibleSubagentIds),
        member("dependencyBoundSubagentIds", &R::dependencyBoundSubagentIds),
        optionalMember("parallelPromotionStatus", &R::parallelPromotionStatus),
        optionalMember("parallelPromotionReason", &R::parallelPromotionReason),
        optionalMember("parallelPromotionRequiredProof", &R::parallelPromotionRequiredProof),
        member("reason", &R::reason),
    };
    return coding;
}

// The pointer lists for calls, results and proofs are optional, which lets a group be described
// before or without them. The instance ids are required, and their number is not compared with
// `actualConcurrent`.
template <>
const RecordCoding<AssistantAgentSubagentParallelExecutionPayload>& recordCoding<AssistantAgentSubagentParallelExecutionPayload>()
{
    using R = AssistantAgentSubagentParallelExecutionPayload;
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("status", &R::status),
        member("strategy", &R::strategy),
        member("groupId", &R::groupId),
        member("actualConcurrent", &R::actualConcurrent),
        member("maxConcurrent", &R::maxConcurrent),
        member("selectedToolNames", &R::selectedToolNames),
        member("subagentInstanceIds", &R::subagentInstanceIds),
        optionalMember("toolCallPointers", &R::toolCallPointers),
        optionalMember("toolResultPointers", &R::toolResultPointers),
        optionalMember("proofPointers", &R::proofPointers),
        member("reason", &R::reason),
    };
    return coding;
}

}  // namespace ploxen::payload
