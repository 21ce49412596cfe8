/*
 * Holds the tables for what an agent run shows and remembers: the render payload, the
 * orchestration frames, thread and turn metadata, and agent steps. The render payload and the
 * agent step carry the same eight frames, so their tables are joined from vectors, with one helper
 * supplying the frame rows for both. That helper converts base-struct member pointers into
 * pointers on the record itself, which lets the frames sit beside the record's other keys instead
 * of in a nested object. The remaining records use fixed tables, most rows being required.
 */
#include "agent/AssistantPayloadCoding.h"

namespace ploxen::payload {

namespace {

// A frame member of a record made of the frames, read as the record's own.
template <typename R, typename T>
typename RecordCoding<R>::Field frameMember(const char* key, std::optional<T> AssistantAgentOrchestrationFrames::*field)
{
    // T is deduced from the pointer, but R has to be given: a pointer such as &F::toolPool belongs
    // to the frames struct, so deduction would make that struct the record. The cast compiles only
    // where the frames struct is an accessible, unambiguous and non-virtual base of R, and it
    // ensures the row acts on the base part of an R object.
    return optionalMember<R, T>(key, static_cast<std::optional<T> R::*>(field));
}

// The run's orchestration frames, under the same keys in a render payload and in an agent step.
template <typename R>
std::vector<typename RecordCoding<R>::Field> orchestrationFrameMembers()
{
    using F = AssistantAgentOrchestrationFrames;
    // This is the single list of frame keys. A frame added to the struct is not read until it has
    // a row here, and that one row then serves both records. All eight rows are optional, so a
    // record with no frames still reads.
    return {
        frameMember<R>("taskFrame", &F::taskFrame),
        frameMember<R>("toolPool", &F::toolPool),
        frameMember<R>("agentLoop", &F::agentLoop),
        frameMember<R>("subagentSpawner", &F::subagentSpawner),
        frameMember<R>("sidechainTranscript", &F::sidechainTranscript),
        frameMember<R>("contextCompaction", &F::contextCompaction),
        frameMember<R>("memoryFrame", &F::memoryFrame),
        frameMember<R>("plannerFrame", &F::plannerFrame),
    };
}

// Appends tail to head and returns the result, keeping the order within both parts. R cannot be
// deduced from a nested type such as RecordCoding<R>::Field, nor from a braced list, so callers
// must write joinedPayloadFields<R>.
template <typename R>
std::vector<typename RecordCoding<R>::Field> joinedPayloadFields(std::vector<typename RecordCoding<R>::Field> head,
                                                    const std::vector<typename RecordCoding<R>::Field>& tail)
{
    // The rows are copied out of tail, so it may be a temporary that ends with the calling
    // expression. As head is this function's own copy, the insert never changes a caller's vector.
    head.insert(head.end(), tail.begin(), tail.end());
    // A by-value parameter is moved on return, so the joined rows are not copied again.
    return head;
}

}  // namespace

// Only the query and the markdown are required; a missing optional value is absent and a missing
// list empty, but whatever is present must read fully.
template <>
const RecordCoding<AssistantAgentRenderPayload>& recordCoding<AssistantAgentRenderPayload>()
{
    using R = AssistantAgentRenderPayload;
    // The inner call puts the 8 frame rows after the 13 listed first, and the outer call adds
    // "errors", giving 22 rows with "errors" last. A bad frame is therefore met before a bad error
    // entry. The {} defaults take their type from the member pointer, so each one is an empty
    // value of that member's own type.
    static const RecordCoding<R> coding(joinedPayloadFields<R>(joinedPayloadFields<R>({
        member("query", &R::query),
        member("markdown", &R::markdown),
        optionalMember("structuredPayload", &R::structuredPayload),
        optionalMember("reasoningDetails", &R::reasoningDetails),
        optionalMember("progressSummary", &R::progressSummary),
        memberOr("progressSteps", &R::progressSteps, {}),
        memberOr("toolTraces", &R::toolTraces, {}),
        memberOr("fileResults", &R::fileResults, {}),
        memberOr("fileGroups", &R::fileGroups, {}),
        optionalMember("fileOperationMode", &R::fileOperationMode),
        optionalMember("filePlan", &R::filePlan),
        optionalMember("fileExecutionReceipt", &R::fileExecutionReceipt),
        memberOr("actionConfirmations", &R::actionConfirmations, {}),
    }, orchestrationFrameMembers<R>()), {
        memberOr("errors", &R::errors, {}),
    }));
    return coding;
}

template <>
const RecordCoding<AssistantAgentSidechainTranscriptEventPayload>& recordCoding<AssistantAgentSidechainTranscriptEventPayload>()
{
    using R = AssistantAgentSidechainTranscriptEventPayload;
    // An event need not involve a tool: "toolName" and "pointer" may be absent. "index" is stored
    // with the event and is not derived from its position in the list.
    static const RecordCoding<R> coding{
        member("index", &R::index),
        member("type", &R::type),
        member("actor", &R::actor),
        member("status", &R::status),
        member("summary", &R::summary),
        optionalMember("toolName", &R::toolName),
        optionalMember("pointer", &R::pointer),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentSidechainTranscriptPayload>& recordCoding<AssistantAgentSidechainTranscriptPayload>()
{
    using R = AssistantAgentSidechainTranscriptPayload;
    // "compacted" is required but "droppedEventCount" is not, so a transcript can be marked as
    // compacted without saying how many events went. An absent count means unknown here, not zero.
    // "eventCount" is likewise read as stored and not checked against "events" in this table.
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("transcriptId", &R::transcriptId),
        member("source", &R::source),
        member("loopId", &R::loopId),
        member("eventCount", &R::eventCount),
        member("maxEvents", &R::maxEvents),
        member("compacted", &R::compacted),
        optionalMember("droppedEventCount", &R::droppedEventCount),
        member("events", &R::events),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentContextCompactionLayerPayload>& recordCoding<AssistantAgentContextCompactionLayerPayload>()
{
    using R = AssistantAgentContextCompactionLayerPayload;
    // Either pointer may be missing without the other, so a layer can have an input and no output.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("status", &R::status),
        member("summary", &R::summary),
        optionalMember("inputPointer", &R::inputPointer),
        optionalMember("outputPointer", &R::outputPointer),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentContextCompactionPayload>& recordCoding<AssistantAgentContextCompactionPayload>()
{
    using R = AssistantAgentContextCompactionPayload;
    // Total and maximum bytes are both required but are not compared here, so a total above the
    // maximum still reads. "preservedPointers" and "layers" must be present even when nothing was
    // preserved or no layer ran.
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("strategy", &R::strategy),
        member("status", &R::status),
        member("compacted", &R::compacted),
        member("totalToolResultBytes", &R::totalToolResultBytes),
        member("maxToolResultBytes", &R::maxToolResultBytes),
        member("preservedPointers", &R::preservedPointers),
        member("layers", &R::layers),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentMemoryAnchorPayload>& recordCoding<AssistantAgentMemoryAnchorPayload>()
{
    using R = AssistantAgentMemoryAnchorPayload;
    // Unlike the transcript event's, this "pointer" is required: an anchor without one does not
    // read.
    static const RecordCoding<R> coding{
        member("index", &R::index),
        member("kind", &R::kind),
        member("summary", &R::summary),
        member("pointer", &R::pointer),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentMemoryFramePayload>& recordCoding<AssistantAgentMemoryFramePayload>()
{
    using R = AssistantAgentMemoryFramePayload;
    // A frame may lack a path, digest and content pointer, yet it must still carry its byte
    // counts, "anchorCount" and an "anchors" list, which may be empty. Code should check the three
    // optionals one by one, since the table does not tie them to "status" or to each other.
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("source", &R::source),
        member("status", &R::status),
        optionalMember("path", &R::path),
        member("byteCount", &R::byteCount),
        member("maxBytes", &R::maxBytes),
        optionalMember("contentDigest", &R::contentDigest),
        optionalMember("contentPointer", &R::contentPointer),
        member("anchorCount", &R::anchorCount),
        member("anchors", &R::anchors),
        member("summary", &R::summary),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentPlannerCandidatePayload>& recordCoding<AssistantAgentPlannerCandidatePayload>()
{
    using R = AssistantAgentPlannerCandidatePayload;
    // Rejected or not, a candidate needs all eight values, including "selectedTool" and
    // "evidence"; there is no shorter form for one that was not chosen.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("status", &R::status),
        member("score", &R::score),
        member("selectedTool", &R::selectedTool),
        member("executionLane", &R::executionLane),
        member("reason", &R::reason),
        member("evidence", &R::evidence),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentPlannerGuardrailsPayload>& recordCoding<AssistantAgentPlannerGuardrailsPayload>()
{
    using R = AssistantAgentPlannerGuardrailsPayload;
    // None of the flags has a fallback, so a guardrails object that omits one fails instead of
    // reading that guardrail as on or off.
    static const RecordCoding<R> coding{
        member("noHiddenToolDispatch", &R::noHiddenToolDispatch),
        member("noModelFallbackForLocalActions", &R::noModelFallbackForLocalActions),
        member("confirmationRequiredForMutation", &R::confirmationRequiredForMutation),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentPlannerFramePayload>& recordCoding<AssistantAgentPlannerFramePayload>()
{
    using R = AssistantAgentPlannerFramePayload;
    // "selectedCandidateId" is read as a plain value and is not looked up in "candidates" here, so
    // code that follows it has to cope with finding no match.
    static const RecordCoding<R> coding{
        member("version", &R::version),
        member("strategy", &R::strategy),
        member("selectedCandidateId", &R::selectedCandidateId),
        member("candidateCount", &R::candidateCount),
        member("candidates", &R::candidates),
        member("guardrails", &R::guardrails),
    };
    return coding;
}

// The initialiser's defaults (a fresh id, retry allowed) never apply to reading.
template <>
const RecordCoding<AssistantAgentErrorPayload>& recordCoding<AssistantAgentErrorPayload>()
{
    using R = AssistantAgentErrorPayload;
    // The render payload may omit its "errors" list, but an error that is in the list needs all
    // three of these values.
    static const RecordCoding<R> coding{member("id", &R::id), member("message", &R::message), member("canRetry", &R::canRetry)};
    return coding;
}

template <>
const RecordCoding<AssistantSessionFileArtifact>& recordCoding<AssistantSessionFileArtifact>()
{
    using R = AssistantSessionFileArtifact;
    // The leniency of the turn's "fileArtifacts" list stops at the list: an artifact needs its
    // "items" and "truncatedCount", and only the root path may be missing.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("sourceQuery", &R::sourceQuery),
        optionalMember("targetRootPath", &R::targetRootPath),
        member("createdAt", &R::createdAt),
        member("items", &R::items),
        member("truncatedCount", &R::truncatedCount),
    };
    return coding;
}

// Types only: a stored empty query or invalid id reads as stored.
template <>
const RecordCoding<AssistantUndoFollowUpContext>& recordCoding<AssistantUndoFollowUpContext>()
{
    using R = AssistantUndoFollowUpContext;
    // The journal id and path are independent rows, so either can be present alone.
    static const RecordCoding<R> coding{
        member("query", &R::query),
        member("confirmedActionId", &R::confirmedActionId),
        optionalMember("journalId", &R::journalId),
        optionalMember("journalPath", &R::journalPath),
    };
    return coding;
}

// "fileArtifacts" is the one non-optional member read as empty when missing.
template <>
const RecordCoding<AssistantToolBackedTurnMetadata>& recordCoding<AssistantToolBackedTurnMetadata>()
{
    using R = AssistantToolBackedTurnMetadata;
    // For example, a turn with only "query", the two flags and "updatedAt" reads with no file
    // operation, no artifacts and no undo context. Making the flags optional would blur "not used"
    // with "not recorded".
    static const RecordCoding<R> coding{
        member("query", &R::query),
        member("usedFilesystemTools", &R::usedFilesystemTools),
        member("usedFetchTools", &R::usedFetchTools),
        member("updatedAt", &R::updatedAt),
        optionalMember("fileOperation", &R::fileOperation),
        memberOr("fileArtifacts", &R::fileArtifacts, {}),
        optionalMember("undoFollowUp", &R::undoFollowUp),
    };
    return coding;
}

// "threadID" and "activeAgentConversationID" end in upper-case ID.
template <>
const RecordCoding<AssistantThreadMetadata>& recordCoding<AssistantThreadMetadata>()
{
    using R = AssistantThreadMetadata;
    // Key matching depends on the exact spelling, so writing "threadId" here would leave existing
    // thread data without its required id. A thread with no earlier tool-backed turn leaves
    // "lastToolBackedTurn" absent.
    static const RecordCoding<R> coding{
        member("threadID", &R::threadID),
        member("rollingSummary", &R::rollingSummary),
        optionalMember("activeAgentConversationID", &R::activeAgentConversationID),
        optionalMember("lastTopicAnchor", &R::lastTopicAnchor),
        optionalMember("lastRoutingMode", &R::lastRoutingMode),
        optionalMember("lastToolBackedTurn", &R::lastToolBackedTurn),
    };
    return coding;
}

template <>
const RecordCoding<AgentStep>& recordCoding<AgentStep>()
{
    using R = AgentStep;
    // Nine rows of the step's own come first and the 8 shared frame rows follow, 17 in all. Only
    // "id", "kind" and "timestamp" are required. The table does not tie the optional rows to a
    // kind, so code handling a step must test the value it needs, and an absent
    // "toolResultIsError" is not the same as false.
    static const RecordCoding<R> coding(joinedPayloadFields<R>({
        member("id", &R::id),
        member("kind", &R::kind),
        member("timestamp", &R::timestamp),
        optionalMember("toolName", &R::toolName),
        optionalMember("toolArguments", &R::toolArguments),
        optionalMember("toolResultContent", &R::toolResultContent),
        optionalMember("toolResultIsError", &R::toolResultIsError),
        optionalMember("text", &R::text),
        optionalMember("conversationId", &R::conversationId),
    }, orchestrationFrameMembers<R>()));
    return coding;
}

}  // namespace ploxen::payload
