/*
 * Ties string keys to struct members for the assistant's plain records, such as source references,
 * file results and plans, action requests and their results. Code asks for recordCoding<T>() and
 * gets the table for that type; each row says whether a missing key is an error, an absent
 * optional or a stated default. The tables are function-local statics, built on the first call
 * under the language's thread-safe initialisation and then shared as const references. Reading
 * follows row order, so moving a row can change which bad member is named first.
 */
#include "agent/AssistantPayloadCoding.h"

namespace ploxen::payload {

template <>
const RecordCoding<AssistantSourceReference>& recordCoding<AssistantSourceReference>()
{
    using R = AssistantSourceReference;
    // The key literal is separate from the C++ member name. Renaming the member leaves stored data
    // readable, but changing a literal such as "sourceType" makes that required key missing in
    // data stored earlier.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("sourceType", &R::sourceType),
        member("title", &R::title),
        member("snippet", &R::snippet),
        member("timestamp", &R::timestamp),
        optionalMember("confidence", &R::confidence),
        member("sourceRef", &R::sourceRef),
        optionalMember("provider", &R::provider),
        optionalMember("sourceDomain", &R::sourceDomain),
        optionalMember("freshnessScore", &R::freshnessScore),
        optionalMember("syncState", &R::syncState),
    };
    // Callers get a reference, not a copy. It stays valid until static objects are destroyed at
    // program exit; without static on the table it would dangle as soon as the function returned.
    return coding;
}

template <>
const RecordCoding<AssistantFileOperationContext>& recordCoding<AssistantFileOperationContext>()
{
    using R = AssistantFileOperationContext;
    // "requiresConfirmation" has no default here, so a context without the flag fails to read
    // instead of being taken as either yes or no.
    static const RecordCoding<R> coding{
        member("mode", &R::mode),
        optionalMember("targetRootPath", &R::targetRootPath),
        optionalMember("organizationStrategy", &R::organizationStrategy),
        optionalMember("requestedSort", &R::requestedSort),
        member("requiresConfirmation", &R::requiresConfirmation),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentProgressStep>& recordCoding<AssistantAgentProgressStep>()
{
    using R = AssistantAgentProgressStep;
    // A step without "detail" still reads; the other three rows have no fallback.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        optionalMember("detail", &R::detail),
        member("state", &R::state),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentToolTracePayload>& recordCoding<AssistantAgentToolTracePayload>()
{
    using R = AssistantAgentToolTracePayload;
    // "args" and "result" may be absent, but "isError" may not. A trace with no result therefore
    // still states whether it failed, and a missing result must not be taken as an error.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("toolName", &R::toolName),
        member("friendlyName", &R::friendlyName),
        optionalMember("args", &R::args),
        optionalMember("result", &R::result),
        member("isError", &R::isError),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentFileEntryPayload>& recordCoding<AssistantAgentFileEntryPayload>()
{
    using R = AssistantAgentFileEntryPayload;
    // A missing "size" gives an empty optional, not zero, so users of the entry can tell an
    // unknown size from a file of 0 bytes.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("name", &R::name),
        member("path", &R::path),
        member("kind", &R::kind),
        optionalMember("size", &R::size),
        optionalMember("modified", &R::modified),
    };
    return coding;
}

// A result without a kind is a file; an entry inside a group must say.
template <>
const RecordCoding<AssistantAgentFileResultPayload>& recordCoding<AssistantAgentFileResultPayload>()
{
    using R = AssistantAgentFileResultPayload;
    // The fallback applies only when the key is missing. An object with just "id", "name" and
    // "path" reads as kind file with no size and no modified value, while a "kind" that is present
    // must still be a valid one.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("name", &R::name),
        member("path", &R::path),
        memberOr("kind", &R::kind, AssistantAgentFileEntryKind::file),
        optionalMember("size", &R::size),
        optionalMember("modified", &R::modified),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentFileGroupPayload>& recordCoding<AssistantAgentFileGroupPayload>()
{
    using R = AssistantAgentFileGroupPayload;
    // "totalCount" and "truncatedCount" are rows of their own and are not worked out from "items"
    // here, so code that shortens the list has to set them itself.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        optionalMember("subtitle", &R::subtitle),
        member("totalCount", &R::totalCount),
        optionalMember("combinedSize", &R::combinedSize),
        member("items", &R::items),
        member("truncatedCount", &R::truncatedCount),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentFilePlanDestinationPayload>& recordCoding<AssistantAgentFilePlanDestinationPayload>()
{
    using R = AssistantAgentFilePlanDestinationPayload;
    // No row is optional: a destination with nothing to sample still has to carry an empty
    // "sampleItems" list.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("title", &R::title),
        member("destinationPath", &R::destinationPath),
        member("itemCount", &R::itemCount),
        member("sampleItems", &R::sampleItems),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentFilePlanPayload>& recordCoding<AssistantAgentFilePlanPayload>()
{
    using R = AssistantAgentFilePlanPayload;
    // A plan must name its root path and strategy, although a file operation context may leave
    // "targetRootPath" out. Code that builds a plan from such a context has to settle the root
    // first.
    static const RecordCoding<R> coding{
        member("targetRootPath", &R::targetRootPath),
        member("strategy", &R::strategy),
        member("itemCount", &R::itemCount),
        member("skippedCount", &R::skippedCount),
        member("destinations", &R::destinations),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentFileExecutionReceiptPayload>& recordCoding<AssistantAgentFileExecutionReceiptPayload>()
{
    using R = AssistantAgentFileExecutionReceiptPayload;
    // The four lists are required even when empty, and "renamedCount" may be missing although
    // "renamedItems" may not. The structured execution receipt has a table of its own that accepts
    // missing lists, so a change here does not carry over to it.
    static const RecordCoding<R> coding{
        member("targetRootPath", &R::targetRootPath),
        optionalMember("strategy", &R::strategy),
        member("movedCount", &R::movedCount),
        member("createdFolders", &R::createdFolders),
        member("renamedItems", &R::renamedItems),
        member("skippedItems", &R::skippedItems),
        member("needsAttention", &R::needsAttention),
        optionalMember("renamedCount", &R::renamedCount),
    };
    return coding;
}

template <>
const RecordCoding<AssistantStructuredResultRow>& recordCoding<AssistantStructuredResultRow>()
{
    using R = AssistantStructuredResultRow;
    // An absent "isDone" is distinct from a stored false, so a row that has no done state need not
    // pretend to be unfinished.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("kind", &R::kind),
        member("sourceId", &R::sourceId),
        member("title", &R::title),
        member("body", &R::body),
        optionalMember("secondaryText", &R::secondaryText),
        optionalMember("isDone", &R::isDone),
    };
    return coding;
}

template <>
const RecordCoding<AssistantStructuredResultPayload>& recordCoding<AssistantStructuredResultPayload>()
{
    using R = AssistantStructuredResultPayload;
    static const RecordCoding<R> coding{
        member("title", &R::title),
        member("kind", &R::kind),
        member("rows", &R::rows),
        optionalMember("footer", &R::footer),
    };
    return coding;
}

// The initialiser's defaults (empty payload, confirmation required, not partial) never apply
// to reading.
template <>
const RecordCoding<AssistantActionRequest>& recordCoding<AssistantActionRequest>()
{
    using R = AssistantActionRequest;
    // Five rows may be absent, and each of them stays an empty optional. Absence is not replaced
    // by a fallback mode or feature at this level, so whoever uses the request must handle it.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("intent", &R::intent),
        member("title", &R::title),
        member("details", &R::details),
        member("payload", &R::payload),
        member("requiresConfirmation", &R::requiresConfirmation),
        optionalMember("executionMode", &R::executionMode),
        optionalMember("resolvedFeature", &R::resolvedFeature),
        optionalMember("resultKind", &R::resultKind),
        optionalMember("fileOperation", &R::fileOperation),
        optionalMember("clarificationPrompt", &R::clarificationPrompt),
        member("isPartial", &R::isPartial),
    };
    return coding;
}

template <>
const RecordCoding<ActionResult>& recordCoding<ActionResult>()
{
    using R = ActionResult;
    // Neither optional row is tied to "status" here, so code should test each of them rather than
    // infer its presence from the status.
    static const RecordCoding<R> coding{
        member("status", &R::status),
        member("userMessage", &R::userMessage),
        optionalMember("createdObjectRef", &R::createdObjectRef),
        optionalMember("recoverySuggestion", &R::recoverySuggestion),
    };
    return coding;
}

template <>
const RecordCoding<AssistantActionSuggestion>& recordCoding<AssistantActionSuggestion>()
{
    using R = AssistantActionSuggestion;
    // Here "executionMode" may be missing, whereas the structured payload's table requires it.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("type", &R::type),
        member("title", &R::title),
        member("promptTemplate", &R::promptTemplate),
        optionalMember("sourceRef", &R::sourceRef),
        optionalMember("executionMode", &R::executionMode),
    };
    return coding;
}

}  // namespace ploxen::payload
