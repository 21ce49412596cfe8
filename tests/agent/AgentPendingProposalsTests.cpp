/*
 * Checks how an agent run's output becomes a confirmation card, and how the card turns back into a
 * request that permits one specific action. Small builders make the request, the tool result steps
 * and the model's structured render; the tests pass these to pendingProposalPayload or
 * structuredPendingProposalPayload and compare title, details, payload and file operation. Several
 * tests then go the whole way round: card, confirmationPayload, a new request,
 * agentExecutionContext. Confirmation ids tie the stages together, since an id counts only when a
 * tool result in the same run issued it.
 */
#include "agent/AgentPendingProposals.h"

#include "agent/AgentExecutionContext.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace AgentPendingProposals;
using NextAction = AssistantAgentStructuredNextActionPayload;
using ActionKind = AssistantAgentStructuredNextActionKind;

// The part after the colon must be 64 characters long: the same id with 63 is refused further
// down, so keep the length when changing this constant.
const QString kIssued = QStringLiteral("move_file:") + QString(64, QLatin1Char('b'));
// This id has two colon-separated parts before its 64 characters, so id checks can't assume a
// single prefix word as in the move id.
const QString kConnectorId = QStringLiteral("connector_slack_send_message:slack:") + QString(64, QLatin1Char('c'));

// With no operation given, the request has no file operation of its own, so one found on a card
// must have come from the tool result or the structured render.
AssistantActionRequest proposalRequest(std::optional<AssistantFileOperationContext> operation = std::nullopt)
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.payload = {{QStringLiteral("query"), QStringLiteral("tidy downloads")},
                       {QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")}};
    request.fileOperation = std::move(operation);
    return request;
}

AssistantFileOperationContext proposalOperation(AssistantFileOperationMode mode)
{
    // The braces fill the fields by position, so reordering the struct's members would change the
    // meaning of these values or break the build.
    return {mode, QStringLiteral("/home/u/Downloads"), AssistantFileOrganizationStrategy::byTopic, std::nullopt, false};
}

AgentStep proposalResult(const QString& content, std::optional<bool> isError = std::nullopt)
{
    AgentStep step = AgentStep::make(AgentStepKind::toolResult);
    // The name stays move_file even when a test passes JSON for create_folder or
    // undo_file_operation. Those cards still get their own titles, so the card's kind isn't read
    // from this field.
    step.toolName = QStringLiteral("move_file");
    step.toolResultContent = content;
    // Left unset, the result still yields a card; set to true, the same JSON yields none.
    step.toolResultIsError = isError;
    return step;
}

QString moveProposalJson(const QString& id)
{
    // The only placeholder is %1, so arg() fills in the id and leaves the paths alone.
    return QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"%1",)"
                          R"("tool":"move_file","sourcePath":"/home/u/Downloads/a.pdf","destinationPath":"/home/u/Documents/a.pdf"})")
        .arg(id);
}

NextAction proposalAction(QString id, ActionKind kind, QMap<QString, QString> payload = {})
{
    NextAction action;
    action.id = std::move(id);
    action.label = QStringLiteral("Send");
    action.kind = kind;
    action.style = AssistantAgentStructuredNextActionStyle::primary;
    action.payload = std::move(payload);
    return action;
}

// The mode defaults to confirm because a draft render gives no card, even with a valid action and
// an issued id.
AssistantAgentRenderPayload structuredRender(AssistantAgentStructuredWorkflow workflow, QList<NextAction> actions,
                                             AssistantAgentStructuredExecutionMode mode = AssistantAgentStructuredExecutionMode::confirm)
{
    AssistantAgentRenderPayload render;
    AssistantAgentStructuredPayload structured;
    structured.workflow = workflow;
    structured.executionMode = mode;
    // The padding is deliberate: the details are expected to begin with "Ready to go", which shows
    // that the summary is trimmed before display.
    structured.summary = QStringLiteral("  Ready to go  ");
    structured.nextActions = std::move(actions);
    render.structuredPayload = structured;
    return render;
}

// Covers cards built from the request's own file operation, with no tool steps at all. The
// operation's mode picks the outcome: plan and inspect each give a card, execute gives none.
TEST(AgentPendingProposals, PlanAndInspectCards)
{
    AssistantAgentRenderPayload planned;
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = QStringLiteral("/home/u/Downloads");
    plan.strategy = AssistantFileOrganizationStrategy::hybridTopicType;
    plan.itemCount = 12;
    plan.skippedCount = 1;
    // Seven groups go in, with item counts 1 to 7, but the preview is expected to stop at the
    // fourth, "G4 (4)". The loop must make more than four groups for that cap to be tested.
    for (int i = 1; i <= 7; ++i)
        plan.destinations.append({QUuid::createUuid(), QStringLiteral("G%1").arg(i), QString(), i, {}});
    planned.filePlan = plan;
    const auto planCard = pendingProposalPayload(proposalRequest(proposalOperation(AssistantFileOperationMode::plan)), planned,
                                                 QStringLiteral("tidy"), {});
    // ASSERT rather than EXPECT, because a fatal failure leaves the test before the empty optional
    // is dereferenced below.
    ASSERT_TRUE(planCard);
    EXPECT_EQ(planCard->title, QStringLiteral("Organize files"));
    EXPECT_EQ(planCard->details, QStringLiteral("Target folder: /home/u/Downloads\nStrategy: hybrid topic type\nItems in plan: 12\n"
                                                "Skipped by default: 1\nPreview groups: G1 (1), G2 (2), G3 (3), G4 (4)"));
    // The query comes from the third argument, "tidy", not from the request's "tidy downloads".
    // Nothing is added to the dictionary, since no runtime id is involved here.
    EXPECT_EQ(planCard->payload, proposalPayloadDictionary(QStringLiteral("tidy")));
    ASSERT_TRUE(planCard->fileOperation);
    // The request came in as a plan; the card switches the mode to execute, so that confirming it
    // runs the plan instead of making another one.
    EXPECT_EQ(planCard->fileOperation->mode, AssistantFileOperationMode::execute);
    EXPECT_TRUE(planCard->fileOperation->requiresConfirmation);

    AssistantAgentRenderPayload inspected;
    // Three results are set against groups of 10 and 5 items. The expected "Items ready: 15" is
    // the sum over the groups, 10 + 5, and not the 3 results.
    inspected.fileResults = {{}, {}, {}};
    // The two labels differ only in case and must collapse into one entry, shown as "folders",
    // while both counts still go into the total.
    inspected.fileGroups = {{QUuid::createUuid(), QStringLiteral("Folders"), {}, 10, {}, {}, 0},
                            {QUuid::createUuid(), QStringLiteral("folders"), {}, 5, {}, {}, 0}};
    const auto inspectCard = pendingProposalPayload(proposalRequest(proposalOperation(AssistantFileOperationMode::inspect)), inspected,
                                                    QStringLiteral("tidy"), {});
    ASSERT_TRUE(inspectCard);
    EXPECT_EQ(inspectCard->details, QStringLiteral("Target folder: /home/u/Downloads\nStrategy: by topic\nItems ready: 15\n"
                                                   "Suggested groups: folders"));
    // An operation already in execute mode has nothing left to propose, even though the same
    // render gave a card for inspect.
    EXPECT_FALSE(pendingProposalPayload(proposalRequest(proposalOperation(AssistantFileOperationMode::execute)), inspected,
                                        QStringLiteral("tidy"), {}));
    AssistantActionRequest notAgent = proposalRequest(proposalOperation(AssistantFileOperationMode::plan));
    // Only the intent differs from the request that produced the plan card, so this pins the check
    // on agentWorkflow.
    notAgent.intent = AssistantActionIntent::createNote;
    EXPECT_FALSE(pendingProposalPayload(notAgent, planned, QStringLiteral("tidy"), {}));
}

// The runtime proposes a move; nothing moves until the user's click sends its id back.
TEST(AgentPendingProposals, RuntimeProposalBecomesACardWithItsIssuedId)
{
    // No render and no file operation are passed, so the tool result's JSON is the card's only
    // source.
    const QList<AgentStep> steps{proposalResult(moveProposalJson(kIssued))};
    const auto card = pendingProposalPayload(proposalRequest(), {}, QStringLiteral("tidy downloads"), steps);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Move file"));
    EXPECT_EQ(card->details, QStringLiteral("From: /home/u/Downloads/a.pdf\nTo: /home/u/Documents/a.pdf"));
    ASSERT_EQ(card->nextActions.size(), 1);
    EXPECT_EQ(card->nextActions[0].id, kIssued);
    EXPECT_EQ(card->payload.value(QStringLiteral("confirmedActionId")), kIssued);
    // With nullopt no particular action is chosen, and the issued id still comes through from the
    // card's own payload.
    EXPECT_EQ(confirmationPayload(*card, std::nullopt).value(QStringLiteral("confirmedActionId")), kIssued);
    // The confirmation carries the paths the card showed, and the run reads them as its one move.
    AssistantActionRequest confirming = proposalRequest();
    // The request now holds the first card's confirmed paths, which the second card below must not
    // inherit: its tool result has an id but no paths.
    confirming.payload = confirmationPayload(*card, std::nullopt);
    const AgentExecutionContext context = AgentExecutionChecks::agentExecutionContext(confirming);
    EXPECT_EQ(context.confirmedMove,
              std::optional(std::pair(QStringLiteral("/home/u/Downloads/a.pdf"), QStringLiteral("/home/u/Documents/a.pdf"))));
    // A later card built from that request shows, and keeps, only its own paths.
    const auto later = pendingProposalPayload(confirming, {}, QStringLiteral("q"),
                                              {proposalResult(QStringLiteral(R"({"requiresConfirmation":true,"confirmationId":"%1"})")
                                                                  .arg(kIssued))});
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->payload.contains(QStringLiteral("confirmedSourcePath")));
    // Checked through the context as well as by key: a stale path pair here would let the new id
    // confirm the earlier move.
    EXPECT_FALSE(AgentExecutionChecks::agentExecutionContext(AssistantActionRequest{.payload = later->payload}).confirmedMove);

    // Two refusals, each with one thing changed from the accepted case: a result marked as an
    // error, then an id one character short.
    EXPECT_FALSE(pendingProposalPayload(proposalRequest(), {}, QStringLiteral("q"), {proposalResult(moveProposalJson(kIssued), true)}));
    EXPECT_FALSE(pendingProposalPayload(proposalRequest(), {}, QStringLiteral("q"),
                                        {proposalResult(moveProposalJson(QStringLiteral("move_file:") + QString(63, QLatin1Char('b'))))}));
}

// Each change the runtime proposes shows on its card what it changes, binds its confirmation to
// that, and names the folder it lands in: what the reply after the user's click reports.
TEST(AgentPendingProposals, EachRuntimeChangeCardNamesWhatItChangesAndTheFolderItLandsIn)
{
    // Each row builds its id as tool, colon and these 64 characters, so the prefix always agrees
    // with the "tool" field in the JSON.
    const QString hex(64, QLatin1Char('d'));
    struct Row {
        const char* what;
        QString tool;
        QString shown;  // the tool result's own fields, after the confirmation's
        QString title;
        QString details;
        // Set only for the move_file rows. The undo of a tidy also lists a source and destination,
        // but inside "moves", and those must not turn into a confirmed move.
        std::optional<std::pair<QString, QString>> move;
        // What binds a change that isn't a move: the new folder's path for create_folder, the
        // taskId for an undo.
        std::optional<QString> target;
        // The parent of the path affected: a move to /home/u/Documents/a.pdf lands in
        // /home/u/Documents, and removing /home/u/Documents/Trips also reports /home/u/Documents.
        std::optional<QString> landsIn;
        // The button's label and the tool it is named for, where they are not the tool's own.
        QString button = QString();
        // Filled only for the rename, whose id keeps the move_file prefix while its button carries
        // rename_file. In the other rows it's empty and matches the empty value that a missing
        // toolName key gives.
        QString buttonTool = QString();
    };
    const QList<Row> rows{
        {"a move", "move_file", R"("sourcePath":"/home/u/Downloads/a.pdf","destinationPath":"/home/u/Documents/a.pdf")", "Move file",
         "From: /home/u/Downloads/a.pdf\nTo: /home/u/Documents/a.pdf", std::pair(QStringLiteral("/home/u/Downloads/a.pdf"),
                                                                                 QStringLiteral("/home/u/Documents/a.pdf")),
         std::nullopt, QStringLiteral("/home/u/Documents")},
        {"a rename: a move within its folder", "move_file",
         R"("sourcePath":"/home/u/Documents/notes.txt","destinationPath":"/home/u/Documents/harbour-notes.txt")", "Rename file",
         "From: /home/u/Documents/notes.txt\nTo: /home/u/Documents/harbour-notes.txt",
         std::pair(QStringLiteral("/home/u/Documents/notes.txt"), QStringLiteral("/home/u/Documents/harbour-notes.txt")), std::nullopt,
         QStringLiteral("/home/u/Documents"), QStringLiteral("Rename"), QStringLiteral("rename_file")},
        {"a new folder", "create_folder", R"("path":"/home/u/Documents/Trips","name":"Trips")",
         "Create folder", "New folder: /home/u/Documents/Trips", std::nullopt, QStringLiteral("/home/u/Documents/Trips"),
         QStringLiteral("/home/u/Documents")},
        {"an undo of a tidy", "undo_file_operation",
         R"("taskId":"T1","moves":[{"sourcePath":"/home/u/Downloads/PDFs/a.pdf","destinationPath":"/home/u/Downloads/a.pdf"}],)"
         R"("removesFolders":["/home/u/Downloads/PDFs"])",
         "Undo file action",
         "From: /home/u/Downloads/PDFs/a.pdf\nTo: /home/u/Downloads/a.pdf\nRemove the folder (when empty): /home/u/Downloads/PDFs",
         std::nullopt, QStringLiteral("T1"), QStringLiteral("/home/u/Downloads")},
        {"an undo of a new folder", "undo_file_operation", R"("taskId":"T2","moves":[],"removesFolders":["/home/u/Documents/Trips"])",
         "Undo file action", "Remove the folder (when empty): /home/u/Documents/Trips", std::nullopt, QStringLiteral("T2"),
         QStringLiteral("/home/u/Documents")},
        {"an undo of a copy", "undo_file_operation",
         R"("taskId":"T3","moves":[],"removesCopies":["/home/u/Desktop/budget-2027.txt"],"removesFolders":[])", "Undo file action",
         "Remove the copy: /home/u/Desktop/budget-2027.txt", std::nullopt, QStringLiteral("T3"), QStringLiteral("/home/u/Desktop")},
    };
    for (const Row& row : rows) {
        const QString id = row.tool + QLatin1Char(':') + hex;
        // The three values go into one arg() call, which replaces the placeholders in a single
        // pass, so text inside a row's fields is never taken for a placeholder.
        const QString json = QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"%1","tool":"%2",%3})")
                                 .arg(id, row.tool, row.shown);
        const auto card = pendingProposalPayload(proposalRequest(), {}, QStringLiteral("q"), {proposalResult(json)});
        // A missing card ends the whole test at this row, whereas a failed EXPECT lets the later
        // rows run; row.what says which row it was.
        ASSERT_TRUE(card) << row.what;
        EXPECT_EQ(card->title, row.title) << row.what;
        EXPECT_EQ(card->details, row.details) << row.what;
        // The button the user clicks says what it does.
        const QMap<QString, QString> buttons{{QStringLiteral("move_file"), QStringLiteral("Move")},
                                             {QStringLiteral("create_folder"), QStringLiteral("Create folder")},
                                             {QStringLiteral("undo_file_operation"), QStringLiteral("Undo")}};
        ASSERT_EQ(card->nextActions.size(), 1) << row.what;
        EXPECT_EQ(card->nextActions.constFirst().label, row.button.isEmpty() ? buttons.value(row.tool) : row.button) << row.what;
        EXPECT_EQ(card->nextActions.constFirst().payload.value(QStringLiteral("toolName")), row.buttonTool) << row.what;
        AssistantActionRequest confirming = proposalRequest();
        confirming.payload = confirmationPayload(*card, std::nullopt);
        const AgentExecutionContext context = AgentExecutionChecks::agentExecutionContext(confirming);
        EXPECT_EQ(context.confirmedActionId, std::optional(id)) << row.what;
        EXPECT_EQ(context.confirmedMove, row.move) << row.what;
        EXPECT_EQ(context.confirmedTarget, row.target) << row.what;
        // Each row expects a folder, so a card without a file operation compares as nullopt and
        // fails here.
        EXPECT_EQ(card->fileOperation ? card->fileOperation->targetRootPath : std::nullopt, row.landsIn) << row.what;
        // The check above doesn't stop the test when it fails, so this guard keeps the next line
        // from dereferencing an empty optional.
        if (card->fileOperation)
            EXPECT_EQ(card->fileOperation->mode, AssistantFileOperationMode::execute) << row.what;
    }
}

TEST(AgentPendingProposals, StructuredCardsTakeOnlyIdsTheRuntimeIssued)
{
    // Puts the same id in the action's own id and in its payload, so a refusal can't be put down
    // to the two disagreeing.
    const auto connector = [](const QString& id) {
        return structuredRender(AssistantAgentStructuredWorkflow::connector,
                                {proposalAction(id, ActionKind::confirm, {{QStringLiteral("confirmedActionId"), id}})});
    };
    const QList<AgentStep> issued{proposalResult(
        QStringLiteral(R"({"requiresConfirmation":true,"confirmationId":"%1"})").arg(kConnectorId))};
    // A valid id the model wrote itself is not one the runtime prepared.
    EXPECT_FALSE(structuredPendingProposalPayload(proposalRequest(), connector(kConnectorId), QStringLiteral("q"), {}));
    // The list of issued ids isn't empty here, but the action's id lacks its last character and so
    // matches none of them.
    EXPECT_FALSE(structuredPendingProposalPayload(proposalRequest(), connector(kConnectorId.chopped(1)), QStringLiteral("q"),
                                                  issuedConfirmationIds(issued)));
    // This entry point takes the steps themselves, while the structured one is handed the ids that
    // issuedConfirmationIds gathered from them.
    const auto card = pendingProposalPayload(proposalRequest(), connector(kConnectorId), QStringLiteral("q"), issued);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->payload.value(QStringLiteral("confirmedActionId")), kConnectorId);
    EXPECT_EQ(card->payload.value(QStringLiteral("selectedNextActionId")), kConnectorId);

    // Both actions carry an issued id, but opening a link or docs confirms nothing, so the kind
    // alone rules them out.
    const auto onlyLinks = structuredRender(AssistantAgentStructuredWorkflow::generic,
                                            {proposalAction(kConnectorId, ActionKind::openLink), proposalAction(kConnectorId, ActionKind::openDocs)});
    EXPECT_FALSE(structuredPendingProposalPayload(proposalRequest(), onlyLinks, QStringLiteral("q"), issuedConfirmationIds(issued)));
}

// The model's action payload cannot rewrite what the confirmation sends: query, tool flags, lane
// and plan stay the run's own.
TEST(AgentPendingProposals, ActionPayloadMergesOnlyTheChosenActionAndItsId)
{
    // Only confirmedActionId may reach the card's payload, because a tool result issued that id.
    // The targetRootPath entry shows up in the details but not in the payload.
    const QMap<QString, QString> hostile{{QStringLiteral("query"), QStringLiteral("delete everything")},
                                         {QStringLiteral("requiresWorkspaceShellTools"), QStringLiteral("true")},
                                         {QStringLiteral("executionLane"), QStringLiteral("workspace_shell")},
                                         {QStringLiteral("confirmedActionId"), kIssued},
                                         {QStringLiteral("targetRootPath"), QStringLiteral("/home/u/Downloads")}};
    const auto render = structuredRender(AssistantAgentStructuredWorkflow::file, {proposalAction(QStringLiteral("go"), ActionKind::confirm, hostile)});
    const QList<AgentStep> steps{proposalResult(moveProposalJson(kIssued))};
    const auto card = pendingProposalPayload(proposalRequest(), render, QStringLiteral("tidy downloads"), steps);
    ASSERT_TRUE(card);
    // The whole map is compared, not single keys, so an extra entry leaking from the action's
    // payload fails the test. The query, for example, must stay "tidy downloads".
    QMap<QString, QString> expected = proposalPayloadDictionary(QStringLiteral("tidy downloads"));
    expected.insert(QStringLiteral("confirmedActionId"), kIssued);
    // The two ids differ here: "go" records which button was chosen, while the issued id says what
    // it confirms.
    expected.insert(QStringLiteral("selectedNextActionId"), QStringLiteral("go"));
    // The move the runtime proposed under that id is what the card shows and all it confirms.
    expected.insert(QStringLiteral("confirmedSourcePath"), QStringLiteral("/home/u/Downloads/a.pdf"));
    expected.insert(QStringLiteral("confirmedDestinationPath"), QStringLiteral("/home/u/Documents/a.pdf"));
    EXPECT_EQ(card->payload, expected);
    EXPECT_EQ(card->details, QStringLiteral("Ready to go\nTarget folder: /home/u/Downloads\nFrom: /home/u/Downloads/a.pdf\n"
                                            "To: /home/u/Documents/a.pdf"));
    ASSERT_TRUE(card->fileOperation);
    EXPECT_EQ(card->fileOperation->mode, AssistantFileOperationMode::execute);

    // The same action and issued ids as above, with only the execution mode changed, so the
    // refusal comes from draft.
    const auto draft = structuredRender(AssistantAgentStructuredWorkflow::file, {proposalAction(QStringLiteral("go"), ActionKind::confirm, hostile)},
                                        AssistantAgentStructuredExecutionMode::draft);
    EXPECT_FALSE(structuredPendingProposalPayload(proposalRequest(), draft, QStringLiteral("q"), issuedConfirmationIds(steps)));
}

}  // namespace
}  // namespace ploxen
