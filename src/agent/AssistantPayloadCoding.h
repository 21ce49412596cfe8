/*
 * Declares, for each assistant payload record, the explicit specialization of recordCoding<T>()
 * that hands out the record's JSON table, so that payload::decode and payload::encode can be used
 * on that record. Nothing is built or read here; the bodies are linked in from the .cpp files. The
 * caller gets a const reference, so it neither owns the table nor can change it. Code that codes
 * one of these records includes this header as well as the record's own, because the
 * specialization has to be visible where it is used.
 */
#pragma once

// The JSON forms of the assistant payload records: one table per record (agent/PayloadCoding.h
// for the rules), declared here and defined in AssistantPayloadCoding+*.cpp.
//
//   payload::decode<AssistantAgentRenderPayload>(value)   the record, or the failing path
//   payload::encode(renderPayload)                        the object, or the non-finite number
//
// Keys are the field names (camelCase, case-sensitive); the one renamed key is "protocol" for the
// loop delegation's `protocolName`. Lenient where the records' forms say so: the structured
// payload's version (1), summary and lists, a next action's style (secondary) and payload, an
// empty receipt, a file result's kind (file), the render payload's lists and a tool-backed turn's
// file artifacts; strict everywhere else.

#include "agent/ActionResult.h"
#include "agent/AgentStep.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantActionSuggestion.h"
#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentLoopFrames.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantAgentRunFrames.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantAgentSubagentFrames.h"
#include "agent/AssistantAgentTaskFrames.h"
#include "agent/AssistantConversationRecords.h"
#include "agent/AssistantFileOperationContext.h"
#include "agent/PayloadCoding.h"
#include "records/AssistantKnowledgeRecord.h"

namespace ploxen::payload {

// Knowledge and the action vocabulary.
template <> const RecordCoding<AssistantSourceReference>& recordCoding<AssistantSourceReference>();
// C++ wants an explicit specialization declared before the first use that would instantiate the
// primary template, in every source file with such a use. A file that breaks this is ill-formed,
// yet the compiler need not say so, which is why the declarations are gathered in one header and
// not repeated beside the callers.
template <> const RecordCoding<AssistantFileOperationContext>& recordCoding<AssistantFileOperationContext>();
// Progress, file, action and structured-result records.
template <> const RecordCoding<AssistantAgentProgressStep>& recordCoding<AssistantAgentProgressStep>();
// A new record needs two entries: the declaration here and one definition of the same
// specialization in a .cpp file. With the declaration alone the code still compiles, and the link
// fails once something uses it.
template <> const RecordCoding<AssistantAgentToolTracePayload>& recordCoding<AssistantAgentToolTracePayload>();
// A full specialization of a function template is an ordinary function to the linker and is not
// implicitly inline. A body written in this header would be defined again by each source file that
// includes it and break the one-definition rule.
template <> const RecordCoding<AssistantAgentFileEntryPayload>& recordCoding<AssistantAgentFileEntryPayload>();
// Because a file result may come without its kind and then counts as a file, a decoded kind of
// file does not tell whether the sender wrote one.
template <> const RecordCoding<AssistantAgentFileResultPayload>& recordCoding<AssistantAgentFileResultPayload>();
template <> const RecordCoding<AssistantAgentFileGroupPayload>& recordCoding<AssistantAgentFileGroupPayload>();
template <> const RecordCoding<AssistantAgentFilePlanDestinationPayload>& recordCoding<AssistantAgentFilePlanDestinationPayload>();
template <> const RecordCoding<AssistantAgentFilePlanPayload>& recordCoding<AssistantAgentFilePlanPayload>();
// Not the receipt of the structured payload: AssistantAgentStructuredExecutionReceiptPayload is
// another type with its own specialization. A field that both receipts should carry has to be
// added for each.
template <> const RecordCoding<AssistantAgentFileExecutionReceiptPayload>& recordCoding<AssistantAgentFileExecutionReceiptPayload>();
template <> const RecordCoding<AssistantStructuredResultRow>& recordCoding<AssistantStructuredResultRow>();
// recordCoding takes no arguments, so nothing is deduced and the type in the angle brackets alone
// picks the table. That matters for names as close as AssistantStructuredResultPayload and
// AssistantAgentStructuredPayload.
template <> const RecordCoding<AssistantStructuredResultPayload>& recordCoding<AssistantStructuredResultPayload>();
// Encoding can fail as well as decoding: JSON has no form for infinity or NaN, so a record that
// holds one yields the number at fault and no object. Callers have to check both directions.
template <> const RecordCoding<AssistantActionRequest>& recordCoding<AssistantActionRequest>();
template <> const RecordCoding<ActionResult>& recordCoding<ActionResult>();
template <> const RecordCoding<AssistantActionSuggestion>& recordCoding<AssistantActionSuggestion>();
// The structured UI payload and confirmations.
template <> const RecordCoding<AssistantAgentStructuredPayload>& recordCoding<AssistantAgentStructuredPayload>();
template <> const RecordCoding<AssistantAgentStructuredPrimaryResultPayload>& recordCoding<AssistantAgentStructuredPrimaryResultPayload>();
// A different type from AssistantAgentFileEntryPayload despite the near name, with a
// specialization of its own. A change to one record's keys has to be weighed separately for the
// other.
template <> const RecordCoding<AssistantAgentStructuredFileEntryPayload>& recordCoding<AssistantAgentStructuredFileEntryPayload>();
template <> const RecordCoding<AssistantAgentStructuredSectionPayload>& recordCoding<AssistantAgentStructuredSectionPayload>();
// The lenient fields decide what the user is asked. An action decoded without a style is
// secondary, so primaryRuntimeConfirmationAction() takes it only when no primary action confirms
// anything. One without a payload has it empty: runtimeConfirmedActionId() then falls back to the
// action's id, and the proposal card uses its generic title with no detail line.
template <> const RecordCoding<AssistantAgentStructuredNextActionPayload>& recordCoding<AssistantAgentStructuredNextActionPayload>();
template <> const RecordCoding<AssistantAgentStructuredExecutionReceiptPayload>& recordCoding<AssistantAgentStructuredExecutionReceiptPayload>();
template <> const RecordCoding<AssistantAgentActionConfirmationPayload>& recordCoding<AssistantAgentActionConfirmationPayload>();
// Task frame, tool pool and loop steps.
template <> const RecordCoding<AssistantAgentTaskFramePayload>& recordCoding<AssistantAgentTaskFramePayload>();
// A strict field that does not decode gives the caller the path to it instead of a record, so no
// half-filled frame is handed on.
template <> const RecordCoding<AssistantAgentTaskStepPayload>& recordCoding<AssistantAgentTaskStepPayload>();
template <> const RecordCoding<AssistantAgentTaskSafetyPayload>& recordCoding<AssistantAgentTaskSafetyPayload>();
template <> const RecordCoding<AssistantAgentTaskArtifactsPayload>& recordCoding<AssistantAgentTaskArtifactsPayload>();
template <> const RecordCoding<AssistantAgentTaskVerifierPayload>& recordCoding<AssistantAgentTaskVerifierPayload>();
template <> const RecordCoding<AssistantAgentToolPoolPayload>& recordCoding<AssistantAgentToolPoolPayload>();
template <> const RecordCoding<AssistantAgentToolPoolCandidatePayload>& recordCoding<AssistantAgentToolPoolCandidatePayload>();
template <> const RecordCoding<AssistantAgentPermissionPolicyPayload>& recordCoding<AssistantAgentPermissionPolicyPayload>();
template <> const RecordCoding<AssistantAgentToolPoolAssemblyStepPayload>& recordCoding<AssistantAgentToolPoolAssemblyStepPayload>();
template <> const RecordCoding<AssistantAgentLoopCoordinatorPayload>& recordCoding<AssistantAgentLoopCoordinatorPayload>();
template <> const RecordCoding<AssistantAgentLoopSpecialistPayload>& recordCoding<AssistantAgentLoopSpecialistPayload>();
// Field and key differ here: encoding writes protocolName under "protocol", and decoding looks for
// "protocol". The key belongs to the JSON form, so a rename of the C++ field must leave it as it
// is.
template <> const RecordCoding<AssistantAgentLoopDelegationPayload>& recordCoding<AssistantAgentLoopDelegationPayload>();
template <> const RecordCoding<AssistantAgentLoopIterationPayload>& recordCoding<AssistantAgentLoopIterationPayload>();
template <> const RecordCoding<AssistantAgentLoopReflectionPayload>& recordCoding<AssistantAgentLoopReflectionPayload>();
template <> const RecordCoding<AssistantAgentLoopRepairPayload>& recordCoding<AssistantAgentLoopRepairPayload>();
template <> const RecordCoding<AssistantAgentLoopGuardrailsPayload>& recordCoding<AssistantAgentLoopGuardrailsPayload>();
// Loop, plan, evaluation and sub-agent frames.
template <> const RecordCoding<AssistantAgentLoopPayload>& recordCoding<AssistantAgentLoopPayload>();
template <> const RecordCoding<AssistantAgentResourceBudgetPayload>& recordCoding<AssistantAgentResourceBudgetPayload>();
template <> const RecordCoding<AssistantAgentPlanGraphPayload>& recordCoding<AssistantAgentPlanGraphPayload>();
template <> const RecordCoding<AssistantAgentPlanGraphStepPayload>& recordCoding<AssistantAgentPlanGraphStepPayload>();
template <> const RecordCoding<AssistantAgentLoopEvaluationPayload>& recordCoding<AssistantAgentLoopEvaluationPayload>();
template <> const RecordCoding<AssistantAgentLoopEvaluationCheckPayload>& recordCoding<AssistantAgentLoopEvaluationCheckPayload>();
template <> const RecordCoding<AssistantAgentSubagentSpawnerPayload>& recordCoding<AssistantAgentSubagentSpawnerPayload>();
template <> const RecordCoding<AssistantAgentSubagentCandidatePayload>& recordCoding<AssistantAgentSubagentCandidatePayload>();
template <> const RecordCoding<AssistantAgentSubagentExecutionStepPayload>& recordCoding<AssistantAgentSubagentExecutionStepPayload>();
template <> const RecordCoding<AssistantAgentSubagentGuardrailsPayload>& recordCoding<AssistantAgentSubagentGuardrailsPayload>();
template <> const RecordCoding<AssistantAgentSubagentDispatchPolicyPayload>& recordCoding<AssistantAgentSubagentDispatchPolicyPayload>();
template <> const RecordCoding<AssistantAgentSubagentParallelExecutionPayload>& recordCoding<AssistantAgentSubagentParallelExecutionPayload>();
// The render payload and its remaining frames.
template <> const RecordCoding<AssistantAgentRenderPayload>& recordCoding<AssistantAgentRenderPayload>();
// Leniency belongs to the record that holds a field, not to the type of the value. The render
// payload above may come without its lists, but that does not loosen the fields inside the frames
// declared from here on.
template <> const RecordCoding<AssistantAgentSidechainTranscriptEventPayload>& recordCoding<AssistantAgentSidechainTranscriptEventPayload>();
template <> const RecordCoding<AssistantAgentSidechainTranscriptPayload>& recordCoding<AssistantAgentSidechainTranscriptPayload>();
template <> const RecordCoding<AssistantAgentContextCompactionLayerPayload>& recordCoding<AssistantAgentContextCompactionLayerPayload>();
template <> const RecordCoding<AssistantAgentContextCompactionPayload>& recordCoding<AssistantAgentContextCompactionPayload>();
template <> const RecordCoding<AssistantAgentMemoryAnchorPayload>& recordCoding<AssistantAgentMemoryAnchorPayload>();
template <> const RecordCoding<AssistantAgentMemoryFramePayload>& recordCoding<AssistantAgentMemoryFramePayload>();
template <> const RecordCoding<AssistantAgentPlannerCandidatePayload>& recordCoding<AssistantAgentPlannerCandidatePayload>();
template <> const RecordCoding<AssistantAgentPlannerGuardrailsPayload>& recordCoding<AssistantAgentPlannerGuardrailsPayload>();
template <> const RecordCoding<AssistantAgentPlannerFramePayload>& recordCoding<AssistantAgentPlannerFramePayload>();
template <> const RecordCoding<AssistantAgentErrorPayload>& recordCoding<AssistantAgentErrorPayload>();
// The conversation thread and turn context.
template <> const RecordCoding<AssistantSessionFileArtifact>& recordCoding<AssistantSessionFileArtifact>();
template <> const RecordCoding<AssistantUndoFollowUpContext>& recordCoding<AssistantUndoFollowUpContext>();
// Only the file artifacts are lenient here: an object without them still decodes, while the turn's
// other fields keep the strict rule.
template <> const RecordCoding<AssistantToolBackedTurnMetadata>& recordCoding<AssistantToolBackedTurnMetadata>();
template <> const RecordCoding<AssistantThreadMetadata>& recordCoding<AssistantThreadMetadata>();
// An agent step, with its orchestration frames.
template <> const RecordCoding<AgentStep>& recordCoding<AgentStep>();

}  // namespace ploxen::payload
