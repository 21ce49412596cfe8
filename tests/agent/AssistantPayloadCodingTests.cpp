/*
 * Checks how assistant records are read from JSON and written back. The first two tests encode a
 * valid sample, alter one place in the JSON tree and compare the path the reader reports, so the
 * samples must themselves read without error. The later tests cover defaults for absent keys,
 * exact integers and dates, full round trips, identifiers, numbers JSON cannot hold and the
 * wording of failures.
 */
#include "agent/AssistantPayloadCoding.h"

#include "records/RecordJsonCases.h"
#include "support/AssistantPayloadSamples.h"
#include "support/PayloadJsonPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ploxen {
namespace {

namespace payloadCodingTables {

// "ok", or the failing path the reader names.
template <typename R>
QString outcome(const QJsonObject& object)
{
    // Through bytes, as stored documents and the runtime's text arrive.
    const auto read = payload::decode<R>(test::throughBytes(object));
    // The path says where reading failed but not why. Two rows that fail at the same place for
    // different reasons look alike here; the reasons are checked in the last test through
    // describe().
    return read ? QStringLiteral("ok") : read.error().path;
}

// Takes the value without checking for an error, so the record has to be one that can be encoded.
// A record holding NaN goes through payload::encode directly, as in the non-finite test.
template <typename R>
QJsonObject written(const R& record)
{
    return payload::encode(record).value();
}

// One edit to a valid document. Plain function pointers let rows for different record types share
// a table, because both the reader and the sample builder hide the record type behind QJsonObject.
// The path joins keys with dots and puts list positions in brackets, as in
// fileGroups[0].items[1].kind.
struct Change {
    const char* name;
    QString (*read)(const QJsonObject&);
    QJsonObject (*base)();
    QString path;
    std::optional<QJsonValue> value;  // none: the member is removed
    QString expected;                 // "ok" or the failing path
};

// These wrappers give the samples one common signature, so a row can name its sample without
// building it. The document is built anew at each call, and an edit in one row cannot reach the
// next.
QJsonObject render() { return written(test::sampleRenderPayload()); }
QJsonObject thread() { return written(test::sampleThreadMetadata()); }
QJsonObject request() { return written(test::sampleActionRequest()); }
QJsonObject reference() { return written(test::sampleSourceReference()); }
QJsonObject rows() { return written(test::sampleStructuredResult()); }
QJsonObject suggestion() { return written(test::sampleSuggestion()); }
QJsonObject step() { return written(test::sampleAgentStep()); }
QJsonObject actionResult() { return written(ActionResult::failure(QStringLiteral("No"), QStringLiteral("Try again"))); }
QJsonObject structured() { return written(test::sampleStructuredPayload()); }

// Short names for readers that serve several rows; other readers are written out where they are
// used. Each points to one instantiation of outcome(), and the R here has nothing to do with the
// template parameter of that name above.
const auto R = &outcome<AssistantAgentRenderPayload>;
const auto T = &outcome<AssistantThreadMetadata>;
const auto Q = &outcome<AssistantActionRequest>;
const auto S = &outcome<AssistantSourceReference>;
const auto P = &outcome<AssistantAgentStructuredPayload>;

// Not the same edit as std::nullopt: this keeps the key and sets it to null, while std::nullopt
// removes the key. Both matter, since an optional field reads null as none and a required one,
// such as markdown or taskFrame.steps, fails on it.
const QJsonValue kNull = QJsonValue(QJsonValue::Null);
const QString ok = QStringLiteral("ok");

// Rows expecting ok mark what a stored document may lack or vary; the others mark what makes it
// unreadable. Similar fields can follow different rules by place: a file result without a kind is
// read as a file, but a group entry without one fails. A file result takes its date from the
// number "modified" and ignores a text "modifiedAt", while a structured entry rejects a number
// under "modifiedAt".
std::vector<Change> changes()
{
    const QString sp = QStringLiteral("structuredPayload.");
    const QString loop = QStringLiteral("agentLoop.");
    // Integers are judged by value and type: 3.0 reads as 3, 2.5 and the string "3" fail, and
    // 9223372036854775808 fails because it is one more than the largest signed 64-bit integer. A
    // failure inside a list names the element, so replacing the proof list with [1] is reported at
    // [0] and not at the list. A damaged nested part, such as the file operation's mode, fails the
    // whole thread instead of being dropped.
    return {
        // Knowledge and the action vocabulary.
        {"a reference names its provider by raw value", S, reference, "provider", QStringLiteral("slack"), ok},
        {"a capitalised provider fails", S, reference, "provider", QStringLiteral("Slack"), "provider"},
        {"a null sync state is none", S, reference, "syncState", kNull, ok},
        {"work timers are camelCase", S, reference, "sourceType", QStringLiteral("work_timer"), "sourceType"},
        {"a lower-case id reads", S, reference, "id", test::sampleUuid(10).toString(QUuid::WithoutBraces).toLower(), ok},
        {"a braced id fails", S, reference, "id", test::sampleUuid(10).toString(), "id"},
        {"an id with a trailing character fails", S, reference, "id", json::uuidString(test::sampleUuid(10)) + QLatin1Char('0'), "id"},
        {"a date is a number", S, reference, "timestamp", QStringLiteral("2026-12-19"), "timestamp"},
        {"a reference without its source key fails", S, reference, "sourceRef", std::nullopt, "sourceRef"},
        {"the sort is snake_case", Q, request, "fileOperation.requestedSort", QStringLiteral("dateModified"), "fileOperation.requestedSort"},
        {"a context without its confirmation flag fails", Q, request, "fileOperation.requiresConfirmation", std::nullopt,
         "fileOperation.requiresConfirmation"},
        {"reminders are set_reminder", Q, request, "intent", QStringLiteral("create_reminder"), "intent"},
        {"the execution mode is camelCase", Q, request, "executionMode", QStringLiteral("confirm_required"), "executionMode"},
        // Progress, file, action and structured-result records.
        {"a request without a payload fails", Q, request, "payload", std::nullopt, "payload"},
        {"a payload value must be a string", Q, request, "payload.text", 3, "payload.text"},
        {"a request without isPartial fails", Q, request, "isPartial", std::nullopt, "isPartial"},
        {"the resolved feature is camelCase", Q, request, "resolvedFeature", QStringLiteral("ai_research"), "resolvedFeature"},
        {"a file result without a kind is a file", R, render, "fileResults[0].kind", std::nullopt, ok},
        {"a null file result kind is a file", R, render, "fileResults[0].kind", kNull, ok},
        {"a kind in capitals fails", R, render, "fileResults[0].kind", QStringLiteral("Folder"), "fileResults[0].kind"},
        {"a group entry must say its kind", R, render, "fileGroups[0].items[1].kind", std::nullopt, "fileGroups[0].items[1].kind"},
        {"a group without items fails", R, render, "fileGroups[0].items", std::nullopt, "fileGroups[0].items"},
        {"a size of 2.5 fails", R, render, "fileResults[1].size", 2.5, "fileResults[1].size"},
        {"a size of \"3\" fails", R, render, "fileResults[1].size", QStringLiteral("3"), "fileResults[1].size"},
        {"a size of true fails", R, render, "fileResults[1].size", true, "fileResults[1].size"},
        {"a size of 3.0 reads", R, render, "fileResults[1].size", 3.0, ok},
        {"a file result's date is `modified`, a number", R, render, "fileResults[0].modified", QStringLiteral("yesterday"),
         "fileResults[0].modified"},
        {"a file result ignores a text modifiedAt", R, render, "fileResults[0].modifiedAt", QStringLiteral("yesterday"), ok},
        {"a progress step's state is one of three", R, render, "progressSteps[0].state", QStringLiteral("done"), "progressSteps[0].state"},
        {"a trace without isError fails", R, render, "toolTraces[0].isError", std::nullopt, "toolTraces[0].isError"},
        {"a plan without destinations fails", R, render, "filePlan.destinations", std::nullopt, "filePlan.destinations"},
        {"a receipt's lists are required", R, render, "fileExecutionReceipt.needsAttention", std::nullopt,
         "fileExecutionReceipt.needsAttention"},
        {"a null isDone is none", &outcome<AssistantStructuredResultPayload>, rows, "rows[0].isDone", kNull, ok},
        {"a row's source is a UUID", &outcome<AssistantStructuredResultPayload>, rows, "rows[0].sourceId", QStringLiteral("note-1"),
         "rows[0].sourceId"},
        {"a structured result without rows fails", &outcome<AssistantStructuredResultPayload>, rows, "rows", std::nullopt, "rows"},
        {"a result status is lower case", &outcome<ActionResult>, actionResult, "status", QStringLiteral("Failed"), "status"},
        {"a suggestion type is camelCase", &outcome<AssistantActionSuggestion>, suggestion, "type", QStringLiteral("create_report"), "type"},
        // The structured UI payload and confirmations.
        {"a version written as text fails", P, structured, "version", QStringLiteral("1"), "version"},
        {"a payload without its execution mode fails", P, structured, "executionMode", std::nullopt, "executionMode"},
        {"the automation workflow is macos_automation", P, structured, "workflow", QStringLiteral("macOSAutomation"), "workflow"},
        {"a next action's style is one of two", P, structured, "nextActions[0].style", QStringLiteral("Primary"), "nextActions[0].style"},
        {"a missing style is secondary", P, structured, "nextActions[0].style", std::nullopt, ok},
        {"a next action needs its follow-up text", R, render, sp + "nextActions[0].followUpText", std::nullopt,
         sp + "nextActions[0].followUpText"},
        {"a next action's arguments are strings", P, structured, "nextActions[0].payload.query", true, "nextActions[0].payload.query"},
        {"a card needs items whatever its kind", P, structured, "primaryResults[0].items", std::nullopt, "primaryResults[0].items"},
        {"a card needs its truncated count", P, structured, "primaryResults[0].truncatedCount", std::nullopt,
         "primaryResults[0].truncatedCount"},
        {"a card's file entry needs its kind", P, structured, "primaryResults[0].items[0].kind", std::nullopt, "primaryResults[0].items[0].kind"},
        {"a structured entry's modifiedAt is text", P, structured, "primaryResults[0].items[0].modifiedAt", 12, "primaryResults[0].items[0].modifiedAt"},
        {"a null section title is none", P, structured, "sections[0].title", kNull, ok},
        {"a section kind is snake_case", P, structured, "sections[0].kind", QStringLiteral("keyPoints"), "sections[0].kind"},
        {"a receipt strategy is one of three", P, structured, "executionReceipt.strategy", QStringLiteral("by_date"), "executionReceipt.strategy"},
        {"an empty receipt reads", P, structured, "executionReceipt", QJsonObject{}, ok},
        {"a confirmation needs undoAvailable", R, render, "actionConfirmations[0].undoAvailable", std::nullopt,
         "actionConfirmations[0].undoAvailable"},
        // Task frame, tool pool and loop steps.
        {"a null pending operation is none", R, render, "taskFrame.pendingOperation", kNull, ok},
        {"a task frame without steps fails", R, render, "taskFrame.steps", std::nullopt, "taskFrame.steps"},
        {"null steps fail", R, render, "taskFrame.steps", kNull, "taskFrame.steps"},
        {"a safety record without confirmed fails", R, render, "taskFrame.safety.confirmed", std::nullopt, "taskFrame.safety.confirmed"},
        {"a tool pool without its policy reads", R, render, "toolPool.permissionPolicy", std::nullopt, ok},
        {"an empty assembly pipeline reads", R, render, "toolPool.assemblyPipeline", QJsonArray{}, ok},
        {"a null candidate score is none", R, render, "toolPool.candidates[0].score", kNull, ok},
        {"a score is a number", R, render, "toolPool.candidates[0].score", QStringLiteral("0.5"), "toolPool.candidates[0].score"},
        {"a delegation's protocol key is \"protocol\"", R, render, loop + "delegation.protocol", std::nullopt, loop + "delegation.protocol"},
        {"an iteration index of 2.5 fails", R, render, loop + "iterations[0].index", 2.5, loop + "iterations[0].index"},
        {"an iteration index of 2^63 fails", R, render, loop + "iterations[0].index", 9223372036854775808.0, loop + "iterations[0].index"},
        {"a reflection's confidence is required", R, render, loop + "reflection.confidence", std::nullopt, loop + "reflection.confidence"},
        // Loop, plan, evaluation and sub-agent frames.
        {"a loop without a budget reads", R, render, loop + "resourceBudget", std::nullopt, ok},
        {"a plan step needs its dependencies", R, render, loop + "planGraph.steps[0].dependsOnStepIds", std::nullopt,
         loop + "planGraph.steps[0].dependsOnStepIds"},
        {"an evaluation check needs its evidence", R, render, loop + "evaluation.checks[0].evidencePointers", std::nullopt,
         loop + "evaluation.checks[0].evidencePointers"},
        {"a null dispatch index is none", R, render, "subagentSpawner.candidates[0].dispatchIndex", kNull, ok},
        {"a candidate without its reason fails", R, render, "subagentSpawner.candidates[0].reason", std::nullopt,
         "subagentSpawner.candidates[0].reason"},
        {"an empty execution order reads", R, render, "subagentSpawner.executionOrder", QJsonArray{}, ok},
        {"a dispatch policy's proof list is strings", R, render, "subagentSpawner.dispatchPolicy.parallelPromotionRequiredProof",
         QJsonArray{1}, "subagentSpawner.dispatchPolicy.parallelPromotionRequiredProof[0]"},
        // The render payload and its remaining frames.
        {"null errors are none", R, render, "errors", kNull, ok},
        {"null markdown fails", R, render, "markdown", kNull, "markdown"},
        {"a payload without a query fails", R, render, "query", std::nullopt, "query"},
        {"the file-operation mode is one of three", R, render, "fileOperationMode", QStringLiteral("Inspect"), "fileOperationMode"},
        {"a transcript without events fails", R, render, "sidechainTranscript.events", std::nullopt, "sidechainTranscript.events"},
        {"a transcript without a dropped count reads", R, render, "sidechainTranscript.droppedEventCount", std::nullopt, ok},
        {"an error entry needs canRetry", R, render, "errors[0].canRetry", std::nullopt, "errors[0].canRetry"},
        {"planner guardrails are complete", R, render, "plannerFrame.guardrails.noHiddenToolDispatch", std::nullopt,
         "plannerFrame.guardrails.noHiddenToolDispatch"},
        {"a memory anchor always has a pointer", R, render, "memoryFrame.anchors[0].pointer", std::nullopt, "memoryFrame.anchors[0].pointer"},
        {"a compaction layer's pointers are optional", R, render, "contextCompaction.layers[0].inputPointer", std::nullopt, ok},
        {"a null list element fails", R, render, "errors[0]", kNull, "errors[0]"},
        // The conversation thread and turn context.
        {"a turn without file artifacts reads", T, thread, "lastToolBackedTurn.fileArtifacts", std::nullopt, ok},
        {"a turn without usedFetchTools fails", T, thread, "lastToolBackedTurn.usedFetchTools", std::nullopt, "lastToolBackedTurn.usedFetchTools"},
        {"an artifact without its truncated count fails", T, thread, "lastToolBackedTurn.fileArtifacts[0].truncatedCount", std::nullopt,
         "lastToolBackedTurn.fileArtifacts[0].truncatedCount"},
        {"an artifact without a root reads", T, thread, "lastToolBackedTurn.fileArtifacts[0].targetRootPath", std::nullopt, ok},
        {"the routing mode is snake_case", T, thread, "lastRoutingMode", QStringLiteral("researchArticle"), "lastRoutingMode"},
        {"a damaged file operation fails the thread", T, thread, "lastToolBackedTurn.fileOperation.mode", QStringLiteral("browse"),
         "lastToolBackedTurn.fileOperation.mode"},
        {"a thread needs its rolling summary", T, thread, "rollingSummary", std::nullopt, "rollingSummary"},
        {"an undo context reads an invalid id as stored", T, thread, "lastToolBackedTurn.undoFollowUp.confirmedActionId", QString(), ok},
        // An agent step and its frames.
        {"a step's loop frame is read whole", &outcome<AgentStep>, step, "agentLoop.coordinator.userGoal", std::nullopt,
         "agentLoop.coordinator.userGoal"},
        {"a step's kind is its case name", &outcome<AgentStep>, step, "kind", QStringLiteral("final_answer"), "kind"},
    };
}

}  // namespace payloadCodingTables

// Reads twice per row: first the untouched sample, then the edited copy. Without the first read, a
// sample that had gone stale could fail at the expected path and make a row pass for the wrong
// reason.
TEST(AssistantPayloadCoding, EachChangeReadsOrNamesTheFailingPath)
{
    using namespace payloadCodingTables;
    for (const Change& c : changes()) {
        const QJsonObject base = c.base();
        ASSERT_EQ(c.read(base), QStringLiteral("ok")) << c.name << ": the unchanged sample reads";
        const QJsonObject changed = test::changedAt(base, c.path, c.value).toObject();
        EXPECT_EQ(c.read(changed), c.expected) << c.name;
    }
}

// Keys differing from a field only by letter case are someone else's keys.
TEST(AssistantPayloadCoding, KeysAreMatchedExactlyWithTheirTraps)
{
    using namespace payloadCodingTables;
    // Moves a value from one key to a near miss of it under the same parent. An empty parent means
    // the top of the document.
    struct Rename {
        const char* name;
        QString (*read)(const QJsonObject&);
        QJsonObject (*base)();
        QString parent;
        QString from;
        QString to;
        QString expected;
    };
    // The reader complains of the key it wanted, not of the one it found. Moving
    // agentLoop.delegation.protocol to protocolName is thus reported as
    // agentLoop.delegation.protocol, while an optional key moved in the same way gives ok because
    // its absence is allowed.
    const std::vector<Rename> renames{
        {"threadId is not threadID", T, thread, "", "threadID", "threadId", "threadID"},
        {"protocolName is not protocol", R, render, "agentLoop.delegation", "protocol", "protocolName", "agentLoop.delegation.protocol"},
        {"loopID is not loopId", R, render, "agentLoop", "loopId", "loopID", "agentLoop.loopId"},
        {"Markdown is not markdown", R, render, "", "markdown", "Markdown", "markdown"},
        // An optional key under another name is simply absent.
        {"activeAgentConversationId is not the conversation", T, thread, "", "activeAgentConversationID", "activeAgentConversationId", "ok"},
    };
    for (const Rename& r : renames) {
        QJsonObject base = r.base();
        const QString from = r.parent.isEmpty() ? r.from : r.parent + QLatin1Char('.') + r.from;
        // The value is read before the key is removed, otherwise there would be nothing left to
        // move. The two edits then run one after the other on the tree, so the old key and the new
        // one are not both present when it is read.
        const QJsonValue moved = test::valueAt(base, from);
        QJsonValue renamed = test::changedAt(base, from, std::nullopt);
        renamed = test::changedAt(renamed, r.parent.isEmpty() ? r.to : r.parent + QLatin1Char('.') + r.to, moved);
        EXPECT_EQ(r.read(renamed.toObject()), r.expected) << r.name;
    }
    // The renamed key is written under its JSON name only.
    const QJsonObject delegation = written(test::sampleRenderPayload()).value(QStringLiteral("agentLoop")).toObject().value(QStringLiteral("delegation")).toObject();
    EXPECT_TRUE(delegation.contains(QStringLiteral("protocol")));
    EXPECT_FALSE(delegation.contains(QStringLiteral("protocolName")));
}

// Starts from documents with few keys and checks both directions: absent lists get defaults on
// reading, and those defaults appear as real keys on writing. Once written again, a default cannot
// be told from a stored value.
TEST(AssistantPayloadCoding, LenientRecordsFillTheirDefaultsAndWriteThemBack)
{
    const auto structured = payload::decodeText<AssistantAgentStructuredPayload>(R"({"workflow":"file","executionMode":"inspect"})");
    ASSERT_TRUE(structured);
    // The members not listed here take their own defaults on the expected side. The version reads
    // as 1 although the text has none.
    EXPECT_EQ(structured.value(), (AssistantAgentStructuredPayload{1, AssistantAgentStructuredWorkflow::file,
                                                                   AssistantAgentStructuredExecutionMode::inspect}));
    // QJsonObject::keys() is sorted, so these lists are alphabetical and not in field order. Empty
    // lists are written, but an optional member without a value, such as executionReceipt, leaves
    // no key and not even a null.
    EXPECT_EQ(payload::encode(structured.value()).value().keys(),
              (QStringList{"executionMode", "nextActions", "primaryResults", "sections", "summary", "version", "workflow"}));

    // An unknown key does not stop the read, but it is gone from the output: reading and writing a
    // record does not preserve fields it does not know.
    const auto action = payload::decodeText<AssistantAgentStructuredNextActionPayload>(
        R"({"id":"a","label":"Go","kind":"confirm","followUpText":"Go.","unknown":1})");
    ASSERT_TRUE(action);
    EXPECT_EQ(action.value().style, AssistantAgentStructuredNextActionStyle::secondary);
    EXPECT_TRUE(action.value().payload.isEmpty());
    EXPECT_EQ(payload::encode(action.value()).value().keys(), (QStringList{"followUpText", "id", "kind", "label", "payload", "style"}));

    // Markdown is required but may be blank. Two spaces and a newline count as present and are not
    // trimmed.
    const auto render = payload::decodeText<AssistantAgentRenderPayload>(R"({"query":"q","markdown":"  \n"})");
    ASSERT_TRUE(render);
    EXPECT_EQ(render.value().markdown, QStringLiteral("  \n")) << "stored unchanged";
    EXPECT_EQ(payload::encode(render.value()).value().keys(),
              (QStringList{"actionConfirmations", "errors", "fileGroups", "fileResults", "markdown", "progressSteps", "query", "toolTraces"}));

    // The id arrives in lower case and leaves in upper case, so the text changes although the UUID
    // is equal. Identifiers therefore have to be compared as QUuid values, not as strings.
    const auto reference = payload::decode<AssistantSourceReference>(
        test::parseObject(R"({"id":"6f9619ff-8b86-d011-b42d-000000000010","sourceType":"note","title":"t","snippet":"s","timestamp":1.5,"sourceRef":"n"})"));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference.value().id, test::sampleUuid(10));
    EXPECT_FALSE(reference.value().syncState) << "no derived state is filled in";
    const QJsonObject writtenReference = payload::encode(reference.value()).value();
    EXPECT_EQ(writtenReference.keys(), (QStringList{"id", "snippet", "sourceRef", "sourceType", "timestamp", "title"}));
    EXPECT_EQ(writtenReference.value(QStringLiteral("id")).toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-000000000010"));

    // fileArtifacts is missing from the text, reads as an empty list and is written as [] from
    // then on.
    const auto turn = payload::decodeText<AssistantToolBackedTurnMetadata>(
        R"({"query":"q","usedFilesystemTools":true,"usedFetchTools":false,"updatedAt":3.25})");
    ASSERT_TRUE(turn);
    EXPECT_TRUE(turn.value().fileArtifacts.isEmpty());
    EXPECT_EQ(payload::encode(turn.value()).value().value(QStringLiteral("fileArtifacts")), QJsonValue(QJsonArray{}));
}

// Both halves go through JSON text, where a value could lose digits on the way out as well as on
// the way in.
TEST(AssistantPayloadCoding, IntegersAndDatesKeepTheirExactValues)
{
    // 9007199254740993 is 2^53 + 1. Held as a double it would become 9007199254740992, so the
    // number is put in as qint64 and has to stay an integer through the text and the reader.
    QJsonObject object = payloadCodingTables::render();
    // Past 2^53, where a double no longer holds every integer.
    const QByteArray text = QJsonDocument(test::changedAt(object, u"fileResults[0].size", QJsonValue(qint64(9007199254740993))).toObject())
                                .toJson(QJsonDocument::Compact);
    const auto read = payload::decodeText<AssistantAgentRenderPayload>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().fileResults[0].size, qint64(9007199254740993));
    // A date keeps its fraction below the millisecond.
    AssistantAgentRenderPayload payload = test::sampleRenderPayload();
    // The extra 0.000123 would vanish if dates were rounded to milliseconds. Comparing the whole
    // payload afterwards also requires that the number is written with enough digits to give back
    // the same double.
    payload.fileResults[0].modified = Date(7.5e8 + 0.000123);
    const auto back = payload::decodeText<AssistantAgentRenderPayload>(
        QJsonDocument(payload::encode(payload).value()).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), payload);
}

// Comparing whole records catches a field that is written but not read, or the reverse, without a
// row of its own. A field is covered only as far as its sample gives it a value other than the
// default.
TEST(AssistantPayloadCoding, EveryRecordReadsBackEqualFromWhatItWrote)
{
    // The argument arrives as a const reference, so the type is decayed before it is given to
    // decode. The lambda returns a bool as well as recording its own failures, which lets the
    // calling line show which record did not survive.
    const auto roundTrip = [](const auto& record) {
        using Record = std::decay_t<decltype(record)>;
        const auto object = payload::encode(record);
        EXPECT_TRUE(object) << (object ? "" : object.error().describe().toStdString());
        // EXPECT_TRUE does not end the lambda, so this return keeps value() from being called on a
        // failed result.
        if (!object)
            return false;
        const auto read = payload::decode<Record>(test::throughBytes(object.value()));
        EXPECT_TRUE(read) << (read ? "" : read.error().describe().toStdString());
        return read && read.value() == record;
    };
    EXPECT_TRUE(roundTrip(test::sampleRenderPayload(3)));
    EXPECT_TRUE(roundTrip(test::sampleThreadMetadata()));
    EXPECT_TRUE(roundTrip(test::sampleActionRequest()));
    EXPECT_TRUE(roundTrip(test::sampleSourceReference()));
    EXPECT_TRUE(roundTrip(test::sampleStructuredResult()));
    EXPECT_TRUE(roundTrip(test::sampleSuggestion()));
    EXPECT_TRUE(roundTrip(test::sampleAgentStep()));
    EXPECT_TRUE(roundTrip(ActionResult::success(QStringLiteral("Saved"), QStringLiteral("note:1"))));
}

// A record made anew draws an identifier; one being read draws none, since it takes the stored
// one (or is not read), and after the read new records draw again.
TEST(AssistantPayloadCoding, ARecordReadTakesItsStoredIdentifierAndNewRecordsStillDrawOne)
{
    const AssistantAgentRenderPayload stored = test::sampleRenderPayload(80, 10);
    const auto read = payload::decode<AssistantAgentRenderPayload>(test::throughBytes(payloadCodingTables::written(stored)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), stored);
    // A set of identifiers as large as the list shows that no two results share one; together with
    // the null check it shows that each has its own.
    QSet<QUuid> ids;
    for (const AssistantAgentFileResultPayload& result : read.value().fileResults) {
        EXPECT_FALSE(result.id.isNull());
        ids.insert(result.id);
    }
    EXPECT_EQ(ids.size(), stored.fileResults.size());
    {
        // While this guard lives, a record built with defaults gets a null id. The inner braces
        // end it before a and b are created, and those two must draw identifiers again; without
        // the braces they would stay null as well.
        const ReadingStoredRecords reading;
        EXPECT_TRUE(AssistantAgentFileResultPayload{}.id.isNull());
    }
    const AssistantAgentFileResultPayload a;
    const AssistantAgentFileResultPayload b;
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    // The id is required in a stored record although a new one can supply its own, since drawing
    // identifiers is switched off while reading.
    QJsonObject missing = payloadCodingTables::written(stored.fileResults.first());
    missing.remove(QStringLiteral("id"));
    EXPECT_FALSE(payload::decode<AssistantAgentFileResultPayload>(missing)) << "a record without its identifier would keep none";
}

// JSON has no number for NaN or infinity, so encoding returns an error with the offending path
// instead of writing something that would read back differently.
TEST(AssistantPayloadCoding, WritingANonFiniteNumberFailsNamingIt)
{
    // Uses a function pointer so that each row can reach its own field; the lambdas capture
    // nothing and convert to it. They dereference optional frames without a check and so depend on
    // the sample filling them.
    struct NonFinite {
        const char* name;
        void (*spoil)(AssistantAgentRenderPayload&, double);
        QString path;
    };
    // A date is stored as a number, so a date made from NaN fails just as a score does. List
    // positions appear in the path, as in fileGroups[0].items[1].modified.
    const std::vector<NonFinite> cases{
        {"a loop's confidence", [](AssistantAgentRenderPayload& p, double v) { p.agentLoop->reflection.confidence = v; },
         "agentLoop.reflection.confidence"},
        {"an evaluation check's score", [](AssistantAgentRenderPayload& p, double v) { p.agentLoop->evaluation->checks[0].score = v; },
         "agentLoop.evaluation.checks[0].score"},
        {"a candidate's score", [](AssistantAgentRenderPayload& p, double v) { p.toolPool->candidates[0].score = v; },
         "toolPool.candidates[0].score"},
        {"a planner candidate's score", [](AssistantAgentRenderPayload& p, double v) { p.plannerFrame->candidates[0].score = v; },
         "plannerFrame.candidates[0].score"},
        {"a file's date", [](AssistantAgentRenderPayload& p, double v) { p.fileGroups[0].items[1].modified = Date(v); },
         "fileGroups[0].items[1].modified"},
    };
    for (const NonFinite& c : cases) {
        for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
            // A new sample for each value, so that a field spoiled in an earlier pass cannot be
            // the one reported.
            AssistantAgentRenderPayload payload = test::sampleRenderPayload();
            c.spoil(payload, v);
            const auto written = payload::encode(payload);
            ASSERT_FALSE(written) << c.name << " " << v;
            EXPECT_EQ(written.error().path, c.path) << c.name;
        }
    }
    AssistantThreadMetadata thread = test::sampleThreadMetadata();
    thread.lastToolBackedTurn->updatedAt = Date(std::nan(""));
    EXPECT_EQ(payload::encode(thread).error().path, QStringLiteral("lastToolBackedTurn.updatedAt"));
    AssistantSourceReference reference = test::sampleSourceReference();
    reference.freshnessScore = std::numeric_limits<double>::infinity();
    EXPECT_EQ(payload::encode(reference).error().path, QStringLiteral("freshnessScore"));
}

// describe() joins the path and the reason with a colon. When the document itself is at fault
// there is no path and the reason stands alone, as for the array in the last row.
TEST(AssistantPayloadCoding, AFailureSaysWhyAndTheTopIsAnObject)
{
    struct Why {
        const char* json;
        QString described;
    };
    const std::vector<Why> cases{
        {R"({"markdown":"m"})", "query: missing"},
        {R"({"query":null,"markdown":"m"})", "query: null"},
        {R"({"query":1,"markdown":"m"})", "query: not a string"},
        {R"({"query":"q","markdown":"m","fileOperationMode":"browse"})", "fileOperationMode: unknown value"},
        {R"({"query":"q","markdown":"m","errors":[{"id":"x","message":"m","canRetry":true}]})", "errors[0].id: not a UUID"},
        {R"({"query":"q","markdown":"m","errors":{}})", "errors: not an array"},
        {R"(["query"])", "not an object"},
    };
    for (const Why& c : cases) {
        const auto read = payload::decodeText<AssistantAgentRenderPayload>(c.json);
        ASSERT_FALSE(read) << c.json;
        EXPECT_EQ(read.error().describe(), c.described) << c.json;
    }
    // Well-formed JSON whose top is null or a string is refused like the array above; the wording
    // is not checked here.
    EXPECT_FALSE(payload::decodeText<AssistantAgentRenderPayload>("null"));
    EXPECT_FALSE(payload::decodeText<AssistantAgentRenderPayload>("\"text\""));
}

}  // namespace
}  // namespace ploxen
