/*
 * Describes the structured answer of an agent run: a top-level payload with result cards,
 * sections, next actions and an optional execution receipt, plus the action confirmation record.
 * The top level and the receipt fill in missing lists, while cards, sections and confirmations are
 * stricter about their own keys. Leniency is decided row by row and is not inherited, so a missing
 * list can be accepted while an incomplete element in it is still an error.
 */
#include "agent/AssistantPayloadCoding.h"

namespace ploxen::payload {

// Read leniently where the runtime may leave things out: version 1, an empty summary, empty
// lists; members are read in table order, so the first bad one is the one named.
template <>
const RecordCoding<AssistantAgentStructuredPayload>& recordCoding<AssistantAgentStructuredPayload>()
{
    using R = AssistantAgentStructuredPayload;
    // The smallest payload has just "workflow" and "executionMode"; it reads as version 1 with an
    // empty summary, three empty lists and no receipt. QString() is a null string, for which
    // isEmpty() is true, so test the summary with isEmpty() and not isNull(): a stored "" need not
    // be null.
    static const RecordCoding<R> coding{
        memberOr("version", &R::version, 1),
        member("workflow", &R::workflow),
        member("executionMode", &R::executionMode),
        memberOr("summary", &R::summary, QString()),
        optionalMember("reasoningDetails", &R::reasoningDetails),
        memberOr("primaryResults", &R::primaryResults, {}),
        memberOr("sections", &R::sections, {}),
        memberOr("nextActions", &R::nextActions, {}),
        optionalMember("executionReceipt", &R::executionReceipt),
    };
    return coding;
}

// "items" and "truncatedCount" are required on every card, whatever its kind.
template <>
const RecordCoding<AssistantAgentStructuredPrimaryResultPayload>& recordCoding<AssistantAgentStructuredPrimaryResultPayload>()
{
    using R = AssistantAgentStructuredPrimaryResultPayload;
    // Since "path", "url", "size" and the rest are optional for all kinds, a card whose kind
    // suggests a path may still lack one. Code must check the optional itself and not rely on
    // "kind".
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("kind", &R::kind),
        member("title", &R::title),
        optionalMember("subtitle", &R::subtitle),
        optionalMember("body", &R::body),
        optionalMember("path", &R::path),
        optionalMember("url", &R::url),
        optionalMember("size", &R::size),
        optionalMember("modifiedAt", &R::modifiedAt),
        optionalMember("totalCount", &R::totalCount),
        optionalMember("combinedSize", &R::combinedSize),
        member("items", &R::items),
        member("truncatedCount", &R::truncatedCount),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentStructuredFileEntryPayload>& recordCoding<AssistantAgentStructuredFileEntryPayload>()
{
    using R = AssistantAgentStructuredFileEntryPayload;
    // This differs from the file entry used in file groups: there is no "id", and the time is
    // under "modifiedAt" instead of "modified". The two tables are not interchangeable, as an
    // entry without an id reads here but fails there.
    static const RecordCoding<R> coding{
        member("name", &R::name),
        member("path", &R::path),
        member("kind", &R::kind),
        optionalMember("size", &R::size),
        optionalMember("modifiedAt", &R::modifiedAt),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentStructuredSectionPayload>& recordCoding<AssistantAgentStructuredSectionPayload>()
{
    using R = AssistantAgentStructuredSectionPayload;
    // A section may go untitled, but it must have "items", even if the list is empty.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        optionalMember("title", &R::title),
        member("kind", &R::kind),
        member("items", &R::items),
    };
    return coding;
}

// A missing style is secondary and a missing payload empty; a style other than the two, or a
// payload value that is not a string, fails the action.
template <>
const RecordCoding<AssistantAgentStructuredNextActionPayload>& recordCoding<AssistantAgentStructuredNextActionPayload>()
{
    using R = AssistantAgentStructuredNextActionPayload;
    // The order matters for error reports: an action lacking "label" and also holding a bad
    // "style" is reported for the label, which is read first.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("label", &R::label),
        member("kind", &R::kind),
        memberOr("style", &R::style, AssistantAgentStructuredNextActionStyle::secondary),
        member("followUpText", &R::followUpText),
        memberOr("payload", &R::payload, {}),
    };
    return coding;
}

// An empty object is a receipt.
template <>
const RecordCoding<AssistantAgentStructuredExecutionReceiptPayload>& recordCoding<AssistantAgentStructuredExecutionReceiptPayload>()
{
    using R = AssistantAgentStructuredExecutionReceiptPayload;
    // An absent "movedCount" stays distinct from a stored 0, whereas a missing list and an empty
    // list look the same after reading.
    static const RecordCoding<R> coding{
        optionalMember("title", &R::title),
        optionalMember("summary", &R::summary),
        optionalMember("targetRootPath", &R::targetRootPath),
        optionalMember("strategy", &R::strategy),
        optionalMember("movedCount", &R::movedCount),
        memberOr("createdFolders", &R::createdFolders, {}),
        memberOr("renamedItems", &R::renamedItems, {}),
        memberOr("skippedItems", &R::skippedItems, {}),
        memberOr("needsAttention", &R::needsAttention, {}),
    };
    return coding;
}

template <>
const RecordCoding<AssistantAgentActionConfirmationPayload>& recordCoding<AssistantAgentActionConfirmationPayload>()
{
    using R = AssistantAgentActionConfirmationPayload;
    // "undoAvailable" has no default, so a confirmation that does not say whether it can be undone
    // is not read as either.
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("action", &R::action),
        member("detail", &R::detail),
        member("undoAvailable", &R::undoAvailable),
    };
    return coding;
}

}  // namespace ploxen::payload
