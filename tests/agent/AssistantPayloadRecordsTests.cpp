/*
 * Pins down the raw spellings of the payload enums, the defaults and derived values of newly built
 * records, and what equality and payload::hashOf tell apart. Spellings are checked from text to
 * case with caseOfRawValue and from case to text with toString or rawValueOf. The tests share no
 * state: each builds its own records or changes copies of the samples.
 */
#include "agent/AssistantActionSuggestion.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantPayloadCoding.h"

#include "support/AssistantPayloadSamples.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AssistantPayloadRecords, RawValuesKeepTheirMixedSpellings)
{
    // The spelling cannot be derived from the enumerator's name: createReminder is written
    // "set_reminder", and "create_reminder" matches nothing. Changing one of these strings changes
    // what stored or received payloads mean.
    EXPECT_EQ(caseOfRawValue<AssistantActionIntent>(QStringLiteral("set_reminder")), AssistantActionIntent::createReminder);
    EXPECT_EQ(caseOfRawValue<AssistantActionIntent>(QStringLiteral("create_reminder")), std::nullopt);
    EXPECT_EQ(toString(AssistantActionIntent::agentWorkflow), QStringLiteral("agent_workflow"));
    // Has to be updated whenever an intent is added or removed.
    EXPECT_EQ(allCasesOf<AssistantActionIntent>().size(), 13);
    EXPECT_EQ(caseOfRawValue<AssistantActionExecutionMode>(QStringLiteral("confirmRequired")), AssistantActionExecutionMode::confirmRequired);
    EXPECT_EQ(caseOfRawValue<AssistantActionExecutionMode>(QStringLiteral("confirm_required")), std::nullopt);
    EXPECT_EQ(caseOfRawValue<AssistantAgentFileEntryKind>(QStringLiteral("Folder")), std::nullopt);
    EXPECT_EQ(rawValueOf(AssistantStructuredResultRowAction::remove), QStringLiteral("delete"));
    EXPECT_EQ(rawValueOf(AssistantAgentStructuredWorkflow::macOSAutomation), QStringLiteral("macos_automation"));
}

TEST(AssistantPayloadRecords, ConstructionDefaultsAndDerivedValues)
{
    const AssistantActionRequest a{.intent = AssistantActionIntent::createNote, .title = QStringLiteral("Note"), .details = QStringLiteral("d")};
    const AssistantActionRequest b{.intent = AssistantActionIntent::createNote, .title = QStringLiteral("Note"), .details = QStringLiteral("d")};
    // The two requests are given the same fields, yet each gets an id of its own when it is built.
    // Comparing whole requests built separately would therefore fail.
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.payload.isEmpty());
    EXPECT_TRUE(a.requiresConfirmation);
    EXPECT_FALSE(a.isPartial);

    using Type = AssistantActionSuggestionType;
    // Runs over every case, so a newly added type is expected to give false until this condition
    // names it.
    for (const Type type : allCasesOf<Type>())
        EXPECT_EQ(AssistantActionSuggestion{.type = type}.prefersComposerDraftBeforeExecution(), type == Type::createEvent || type == Type::createReminder)
            << rawValueOf(type).toStdString();
    const auto open = AssistantActionSuggestion::openWorkspaceDocument(QStringLiteral("Brief"), QStringLiteral("open it"), test::sampleUuid(3));
    EXPECT_EQ(open.sourceRef, QStringLiteral("summary_workspace_document:6F9619FF-8B86-D011-B42D-000000000003"));
    // 27 characters of prefix, colon included, and 36 of UUID without braces make 63.
    EXPECT_EQ(open.sourceRef->size(), 63);
    EXPECT_EQ(open.executionMode, AssistantActionExecutionMode::direct);

    const ActionResult failed = ActionResult::failure(QStringLiteral("No"));
    // Leaving out the second argument means no recovery suggestion at all, not an empty one.
    EXPECT_FALSE(failed.createdObjectRef || failed.recoverySuggestion);
    EXPECT_EQ(ActionResult::unavailable(QStringLiteral("No recent meetings found.")).status, AssistantActionResultStatus::unavailable);

    using Kind = AssistantAgentStructuredNextActionKind;
    // Only automatic and confirm count as confirmation actions; a new kind must answer false here
    // unless it is added to the condition.
    for (const Kind kind : allCasesOf<Kind>())
        EXPECT_EQ(AssistantAgentStructuredNextActionPayload{.kind = kind}.isRuntimeConfirmationAction(), kind == Kind::automatic || kind == Kind::confirm)
            << rawValueOf(kind).toStdString();

    const AssistantAgentErrorPayload error{.message = QStringLiteral("Failed")};
    EXPECT_TRUE(error.canRetry);
    EXPECT_NE(error, (AssistantAgentErrorPayload{.message = QStringLiteral("Failed")})) << "two fresh ids";
}

// Equal records hash alike; a list's order, an absent list against an empty one, an absent score
// against 0 all make different records.
TEST(AssistantPayloadRecords, EqualityAndHashCoverEveryField)
{
    // The copy is made before anything is inserted, so the two differ only in the order of
    // insertion. The payload map sorts by key, and that order leaves no trace in equality or hash.
    AssistantAgentStructuredNextActionPayload action{QStringLiteral("a"), QStringLiteral("Go")};
    AssistantAgentStructuredNextActionPayload reordered = action;
    action.payload.insert(QStringLiteral("b"), QStringLiteral("2"));
    action.payload.insert(QStringLiteral("a"), QStringLiteral("1"));
    reordered.payload.insert(QStringLiteral("a"), QStringLiteral("1"));
    reordered.payload.insert(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(action, reordered);
    EXPECT_EQ(payload::hashOf(action), payload::hashOf(reordered));
    reordered.style = AssistantAgentStructuredNextActionStyle::primary;
    EXPECT_NE(action, reordered);

    // Needs a sample that has a tool pool, and further down one with at least one candidate, as
    // neither access is checked.
    AssistantAgentToolPoolPayload pool = *test::sampleRenderPayload().toolPool;
    AssistantAgentToolPoolPayload empty = pool;
    pool.assemblyPipeline.reset();
    empty.assemblyPipeline = QList<AssistantAgentToolPoolAssemblyStepPayload>{};
    EXPECT_NE(pool, empty);
    EXPECT_NE(payload::hashOf(pool), payload::hashOf(empty));
    AssistantAgentToolPoolCandidatePayload unscored = pool.candidates[0];
    unscored.score.reset();
    AssistantAgentToolPoolCandidatePayload zero = unscored;
    zero.score = 0;
    EXPECT_NE(unscored, zero);

    const AssistantAgentRenderPayload render = test::sampleRenderPayload();
    AssistantAgentRenderPayload swapped = render;
    // The same trace goes to the end of one copy and to the front of the other. The sample must
    // already hold a different trace, or both lists would come out equal.
    swapped.toolTraces << AssistantAgentToolTracePayload{test::sampleUuid(50), QStringLiteral("find_files"), QStringLiteral("Find")};
    AssistantAgentRenderPayload other = render;
    other.toolTraces.prepend(swapped.toolTraces.last());
    EXPECT_NE(swapped, other);
    // The sample is built a second time here, so it has to use fixed ids; generated ones would
    // change the hash.
    EXPECT_EQ(payload::hashOf(render), payload::hashOf(test::sampleRenderPayload()));
    // Unequal records are allowed to collide in general. For this data the test asks for different
    // hashes, so a hash that combines list elements without regard to order would fail.
    EXPECT_NE(payload::hashOf(swapped), payload::hashOf(other));
}

}  // namespace
}  // namespace ploxen
