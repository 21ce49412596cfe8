/*
 * Checks when the outcome of an agent run becomes a card that waits for the user's confirmation,
 * and what that card holds. Each test fills a request and a render payload by hand, passes both to
 * the builder and reads the title, details, payload and next steps of the card. The payloads cover
 * the different origins of a card: structured next actions, a file plan with its tool trace, and
 * plain lists of files. An action id that names a tool and ends in a token ties the card to the
 * step to be confirmed, and an id without that shape is dropped.
 */
#include "assistant/AssistantWorkflowProposals.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace Proposals = AssistantWorkflowProposals;

// Used as the tail of the action ids below, which are built as a tool name, a colon and this
// token, with the connector name in between for Slack.
const QString kWorkflowToken = QString(64, QLatin1Char('a'));

// Without a file operation this is a plain connector request; the file tests pass one in to set
// the mode and folder.
AssistantActionRequest workflowProposalRequest(std::optional<AssistantFileOperationContext> operation = std::nullopt)
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = QStringLiteral("post the notes to slack");
    // The request grants no fetch tools. The connector test relies on this value to show that the
    // agent's payload cannot raise it.
    request.payload = {{QStringLiteral("query"), QStringLiteral("post the notes to slack")},
                       {QStringLiteral("requiresFetchTools"), QStringLiteral("false")}};
    request.fileOperation = std::move(operation);
    return request;
}

// The label repeats the id because no test here looks at labels.
AssistantAgentStructuredNextActionPayload workflowAction(const QString& id, AssistantAgentStructuredNextActionKind kind,
                                                         AssistantAgentStructuredNextActionStyle style, QMap<QString, QString> payload = {})
{
    AssistantAgentStructuredNextActionPayload action;
    action.id = id;
    action.label = id;
    action.kind = kind;
    action.style = style;
    action.payload = std::move(payload);
    return action;
}

TEST(AssistantWorkflowProposals, AConnectorWriteBecomesACardThatTheAgentCannotWidenAndALinkDoesNot)
{
    using Kind = AssistantAgentStructuredNextActionKind;
    using Style = AssistantAgentStructuredNextActionStyle;
    AssistantAgentRenderPayload payload;
    AssistantAgentStructuredPayload structured;
    structured.workflow = AssistantAgentStructuredWorkflow::connector;
    // The blanks around the text are there to be trimmed; the card's details must start with the
    // sentence itself.
    structured.summary = QStringLiteral("  A message for #team is ready.  ");
    const QString sendId = QStringLiteral("connector_slack_send_message:slack:") + kWorkflowToken;
    // The plain "draft" step comes first, yet the card has to settle on the send step, whose id
    // carries the token. That step's payload also asks for shell and fetch tools, neither of which
    // the request granted.
    structured.nextActions = {workflowAction(QStringLiteral("draft"), Kind::confirm, Style::secondary),
                              workflowAction(sendId, Kind::confirm, Style::primary,
                                             {{QStringLiteral("query"), QStringLiteral("send it")},
                                              {QStringLiteral("toolName"), QStringLiteral("connector_slack_send_message")},
                                              {QStringLiteral("requiresShellTools"), QStringLiteral("true")},
                                              {QStringLiteral("requiresFetchTools"), QStringLiteral("true")}})};
    payload.structuredPayload = structured;
    // The card keeps this id, which links it to the message it came from.
    const QUuid message = QUuid::createUuid();
    const auto card = Proposals::build(workflowProposalRequest(), payload, message, Date(1000));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, AssistantActionStatus::pending);
    EXPECT_EQ(card->sourceMessageID, message);
    // Both steps stay on the card even though only one of them is selected and confirmed.
    EXPECT_EQ(card->nextActions.size(), 2);
    EXPECT_EQ(card->payload.value(QStringLiteral("confirmedActionId")), sendId);
    EXPECT_EQ(card->payload.value(QStringLiteral("selectedNextActionId")), sendId);
    // The query is one thing the agent's step may replace: "send it" takes the place of the
    // request's own text.
    EXPECT_EQ(card->payload.value(QStringLiteral("query")), QStringLiteral("send it"));
    // The key is absent from the request and so must not appear on the card, while the fetch
    // setting keeps the request's "false" over the step's "true".
    EXPECT_FALSE(card->payload.contains(QStringLiteral("requiresShellTools")));
    EXPECT_EQ(card->payload.value(QStringLiteral("requiresFetchTools")), QStringLiteral("false"));
    EXPECT_TRUE(card->details.startsWith(QStringLiteral("A message for #team is ready.")));

    // Opening a link writes nothing, so there is nothing to confirm and no card. The structured
    // part is assigned again because the payload holds its own copy from before this change.
    structured.nextActions = {workflowAction(QStringLiteral("https://slack.com"), Kind::openLink, Style::primary)};
    payload.structuredPayload = structured;
    EXPECT_FALSE(Proposals::build(workflowProposalRequest(), payload, message, Date(1000)));
}

TEST(AssistantWorkflowProposals, AFilePlanBecomesAnOrganizeCardHeldByTheRuntimesMove)
{
    AssistantAgentRenderPayload payload;
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = QStringLiteral("/home/anna/Downloads");
    plan.strategy = AssistantFileOrganizationStrategy::hybridTopicType;
    plan.itemCount = 12;
    plan.skippedCount = 2;
    // Six groups are more than the card previews: the details name the first four with their
    // counts and leave out groups 5 and 6.
    for (int i = 1; i <= 6; ++i)
        plan.destinations.append({QUuid::createUuid(), QStringLiteral("Group %1").arg(i), QStringLiteral("/d/%1").arg(i), i, {}});
    payload.filePlan = plan;
    // The plan itself has no action id. It comes from the output of the move tool in the trace
    // below, a JSON object that says confirmation is required and names the action.
    const QString moveId = QStringLiteral("batch_move_files:") + kWorkflowToken;
    payload.toolTraces = {{QUuid::createUuid(), QStringLiteral("batch_move_files"), QString(), std::nullopt,
                           QStringLiteral("{\"confirmationRequired\":true,\"actionId\":\"%1\"}").arg(moveId), false}};
    // The request is still in plan mode. The card switches the operation to execute and marks it
    // as needing confirmation, as the last two checks show.
    const auto card = Proposals::build(
        workflowProposalRequest(AssistantFileOperationContext{AssistantFileOperationMode::plan, std::nullopt, std::nullopt, std::nullopt, false}),
        payload, std::nullopt, Date(1000));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Organize files"));
    EXPECT_EQ(card->details, QStringLiteral("Target folder: /home/anna/Downloads\nStrategy: hybrid topic type\nItems in plan: 12\n"
                                            "Skipped by default: 2\nPreview groups: Group 1 (1), Group 2 (2), Group 3 (3), Group 4 (4)"));
    EXPECT_EQ(card->payload.value(QStringLiteral("confirmedActionId")), moveId);
    EXPECT_EQ(card->payload.value(QStringLiteral("targetRootPath")), QStringLiteral("/home/anna/Downloads"));
    // Asserted before the first step is read by index.
    ASSERT_EQ(card->nextActions.size(), 3);
    EXPECT_EQ(card->nextActions[0].id, QStringLiteral("automatic"));
    ASSERT_TRUE(card->fileOperation);
    EXPECT_EQ(card->fileOperation->mode, AssistantFileOperationMode::execute);
    EXPECT_TRUE(card->fileOperation->requiresConfirmation);
}

TEST(AssistantWorkflowProposals, InspectedFilesBecomeANextStepCardCountedByTheirGroups)
{
    AssistantAgentRenderPayload payload;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        payload.fileResults.append({QUuid::createUuid(), QString::fromLatin1(name), QStringLiteral("/x/") + QString::fromLatin1(name),
                                    AssistantAgentFileEntryKind::file, std::nullopt, std::nullopt});
    // The group reports more files than the results list, and its total wins: 40 items with three
    // named leaves "37 more".
    AssistantAgentFileGroupPayload group;
    group.totalCount = 40;
    payload.fileGroups = {group};
    const auto inspect = AssistantFileOperationContext{AssistantFileOperationMode::inspect, std::nullopt, std::nullopt, std::nullopt, false};
    auto request = workflowProposalRequest(inspect);
    // This id does not have the form of a tool name with a token, so it must not be carried over
    // from the request to the card.
    request.payload.insert(QStringLiteral("confirmedActionId"), QStringLiteral("not-an-id"));
    const auto card = Proposals::build(request, payload, std::nullopt, Date(1000));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Next step"));
    EXPECT_EQ(card->details, QStringLiteral("40 items  \u00B7  a.pdf, b.pdf, c.pdf and 37 more"));
    EXPECT_FALSE(card->payload.contains(QStringLiteral("confirmedActionId"))) << "an invalid id is dropped";
    ASSERT_EQ(card->nextActions.size(), 2);
    // The step carries a query of its own and not the request's text about Slack.
    EXPECT_EQ(card->nextActions[0].payload.value(QStringLiteral("query")), QStringLiteral("file workflow"));

    // With both lists empty there is nothing to offer, so the same request that gave a card above
    // now gives none.
    payload.fileResults.clear();
    payload.fileGroups.clear();
    EXPECT_FALSE(Proposals::build(request, payload, std::nullopt, Date(1000)));
}

// A listed folder's card names the files it counts, or says how many it does not name.
TEST(AssistantWorkflowProposals, AListedFolderCardNamesEveryFileItCountsOrSaysHowManyMore)
{
    // Up to four names are shown in full, and from the fifth file on the rest is counted: seven
    // files give four names and "3 more". A single file reads "1 item". There are no groups here,
    // so the count comes from the list itself.
    const struct {
        QStringList files;
        const char* details;
    } cases[] = {
        {{"notes.txt"}, "Folder: Downloads  \u00B7  1 item  \u00B7  notes.txt"},
        {{"a.pdf", "b.jpg", "c.txt", "d.zip"}, "Folder: Downloads  \u00B7  4 items  \u00B7  a.pdf, b.jpg, c.txt, d.zip"},
        {{"a.pdf", "b.jpg", "c.txt", "d.zip", "e.docx"}, "Folder: Downloads  \u00B7  5 items  \u00B7  a.pdf, b.jpg, c.txt, d.zip and 1 more"},
        {{"a.pdf", "b.jpg", "c.txt", "d.zip", "e.docx", "f.mp3", "g.png"},
         "Folder: Downloads  \u00B7  7 items  \u00B7  a.pdf, b.jpg, c.txt, d.zip and 3 more"},
    };
    // The folder path in the operation supplies the "Folder: Downloads" part, which shows only the
    // last section of the path. The test before this one gives no path and has no such part.
    const auto inspect = AssistantFileOperationContext{AssistantFileOperationMode::inspect, QStringLiteral("/home/anna/Downloads"),
                                                       std::nullopt, std::nullopt, false};
    for (const auto& c : cases) {
        AssistantAgentRenderPayload payload;
        for (const QString& name : c.files)
            payload.fileResults.append({QUuid::createUuid(), name, QStringLiteral("/home/anna/Downloads/") + name,
                                        AssistantAgentFileEntryKind::file, std::nullopt, std::nullopt});
        const auto card = Proposals::build(workflowProposalRequest(inspect), payload, std::nullopt, Date(1000));
        // The expected details are streamed to tell which row failed.
        ASSERT_TRUE(card) << c.details;
        EXPECT_EQ(card->details, QString::fromUtf8(c.details));
    }
}

TEST(AssistantWorkflowProposals, AStructuredBatchMoveTakesItsRootFromTheSearchTrace)
{
    AssistantAgentRenderPayload payload;
    AssistantAgentStructuredPayload structured;
    structured.workflow = AssistantAgentStructuredWorkflow::file;
    const QString moveId = QStringLiteral("batch_move_files:") + kWorkflowToken;
    // The step names a destination but not the folder the files come from, and it brings a
    // selected id of its own, "other", which the card must overwrite with the real move id.
    structured.nextActions = {workflowAction(moveId, AssistantAgentStructuredNextActionKind::confirm, AssistantAgentStructuredNextActionStyle::primary,
                                             {{QStringLiteral("toolName"), QStringLiteral("batch_move_files")},
                                              {QStringLiteral("destinationDirectory"), QStringLiteral("/home/anna/Invoices")},
                                              {QStringLiteral("selectedNextActionId"), QStringLiteral("other")}})};
    payload.structuredPayload = structured;
    // The search that ran earlier knows the source folder. Its path is read from the JSON output
    // and trimmed, and becomes the root of the operation.
    payload.toolTraces = {{QUuid::createUuid(), QStringLiteral("find_files"), QString(), std::nullopt,
                           QStringLiteral("{\"path\":\"  /home/anna/Downloads \"}"), false}};
    // The request has no file operation, so the one on the card is made entirely from the move
    // step and the trace.
    const auto card = Proposals::build(workflowProposalRequest(), payload, std::nullopt, Date(1000));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Move files"));
    // The target line shows where the files go, while the root path checked below is where they
    // come from.
    EXPECT_EQ(card->details, QStringLiteral("Target: /home/anna/Invoices"));
    ASSERT_TRUE(card->fileOperation);
    EXPECT_EQ(card->fileOperation->targetRootPath, QStringLiteral("/home/anna/Downloads"));
    EXPECT_EQ(card->payload.value(QStringLiteral("selectedNextActionId")), moveId);
    EXPECT_EQ(card->payload.value(QStringLiteral("confirmedActionId")), moveId);
}

}  // namespace
}  // namespace ploxen
