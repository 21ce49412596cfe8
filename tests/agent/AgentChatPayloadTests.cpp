/*
 * Follows whole agent results through AgentResultParser::chatPayload, which joins cards, plan,
 * traces, confirmations, errors and the final sentence into one render payload. Input is either a
 * hand-built AgentDisplayResult or the output of parse, together with an optional file operation
 * context. That context, or one derived from a structured tool payload, sets the target folder
 * that decides which file results are shown. Several tests build real folders in temporary
 * directories, and the expected paths and labels are worked out from those.
 */
#include "agent/AgentChatPayload.h"

#include "support/AgentStepSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The arguments go into the JSON unescaped, so summary must already be valid inside a string, and
// a non-empty extra must begin with a comma because it follows the summary field directly. All
// four are filled in by one arg call, which does not look for markers inside the inserted text.
QString chatPayloadJson(const char* workflow, const char* mode, const QString& summary, const QString& extra = {})
{
    return QStringLiteral(R"({"workflow":"%1","executionMode":"%2","summary":"%3"%4})")
        .arg(QString::fromUtf8(workflow), QString::fromUtf8(mode), summary, extra);
}

}  // namespace

TEST(AgentChatPayload, AnEmptyAnswerGivesAnEmptyPayload)
{
    // A default result and no context must add nothing: no placeholder sentence, no error, nothing
    // to render.
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(AgentDisplayResult{}, std::nullopt);
    EXPECT_EQ(payload, AssistantAgentRenderPayload{});
    EXPECT_FALSE(payload.hasRenderableContent());
}

TEST(AgentChatPayload, FindsTheNewestStructuredPayloadThatDecodes)
{
    using K = AgentStepKind;
    const QString older = chatPayloadJson("generic", "inspect", QStringLiteral("older"));
    // Here the payload object sits two levels down, under "result" and then "payload", and must
    // still be found.
    const QString wrapped = QStringLiteral(R"({"result":{"payload":%1}})").arg(chatPayloadJson("generic", "inspect", QStringLiteral("wrapped")));
    // The inner quotes are escaped so that the payload is a JSON string inside the outer object,
    // not an object itself.
    const QString asText = QStringLiteral(R"({"result":"%1"})").arg(chatPayloadJson("generic", "inspect", QStringLiteral("text")).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
    struct Row {
        QList<AgentStep> steps;
        std::optional<QString> summary;
    };
    // In the first row the newest payload does not decode, so the search goes back to the older
    // one. In the second a result without a tool name takes it from the call before it. In the
    // third no call precedes the unnamed result, so it is not recognised. In the last the payload
    // is text inside JSON, which is not unwrapped. Tool names match in any letter case.
    const Row rows[] = {
        {{test::agentStep(K::toolResult, QStringLiteral("TUSKEL_UI_PAYLOAD"), older),
          test::agentStep(K::toolResult, QStringLiteral("tuskel_ui_payload"), QStringLiteral("{not json"))},
         QStringLiteral("older")},
        {{test::agentStep(K::toolCall, QStringLiteral("Tuskel_UI_Payload")), test::agentStep(K::toolResult, std::nullopt, wrapped)},
         QStringLiteral("wrapped")},
        {{test::agentStep(K::thinking, std::nullopt), test::agentStep(K::toolResult, std::nullopt, older)}, std::nullopt},
        {{test::agentStep(K::toolResult, QStringLiteral("tuskel_ui_payload"), asText)}, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto found = AgentResultParser::structuredPayload(row.steps);
        // Just the summary is compared, since it differs for each payload. A row that expects no
        // payload prints "-" when it fails.
        EXPECT_EQ(found ? std::optional<QString>(found->summary) : std::nullopt, row.summary) << row.summary.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(AgentChatPayload, AFileWorkflowPayloadSetsTheContextAndItsCards)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/Reports");
    ASSERT_TRUE(QDir().mkpath(folder));
    // One result lies inside the temporary root and one outside it. The two actions name different
    // folders as well: the "finder" one points to /nowhere, the "confirm" one to the root, and
    // just the latter may become the target.
    const QString extra = QStringLiteral(R"(,"primaryResults":[{"id":"1","kind":"folder","title":"Reports","path":"%1","items":[],"truncatedCount":0},)"
                                         R"({"id":"2","kind":"file","title":"elsewhere.pdf","path":"/var/elsewhere.pdf","items":[],"truncatedCount":0}],)"
                                         R"("nextActions":[{"id":"n","label":"Open","kind":"finder","followUpText":"","payload":{"targetRootPath":"/nowhere"}},)"
                                         R"({"id":"m","label":"Go","kind":"confirm","followUpText":"go","payload":{"toolName":"batch_move_files","sourceRootPath":"%2","strategy":"by_type"}}])")
                              .arg(folder, root.path());
    AgentDisplayResult result;
    result.query = QStringLiteral("organise");
    result.steps = {test::agentStep(AgentStepKind::toolResult, QStringLiteral("tuskel_ui_payload"),
                                    chatPayloadJson("file", "plan", QStringLiteral("Plan ready"), extra))};
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(result, std::nullopt);
    ASSERT_TRUE(payload.structuredPayload.has_value());
    // No context was passed in, so the mode comes from the payload's executionMode.
    EXPECT_EQ(payload.fileOperationMode, AssistantFileOperationMode::plan);
    // The confirm action's source folder is the target: the result outside it is hidden.
    ASSERT_EQ(payload.fileResults.size(), 1);
    EXPECT_EQ(payload.fileResults.at(0).path, folder);
    ASSERT_TRUE(payload.filePlan.has_value());
    EXPECT_EQ(payload.filePlan->targetRootPath, root.path());
    // The strategy is read from the same confirm action, with "by_type" mapped to byType.
    EXPECT_EQ(payload.filePlan->strategy, AssistantFileOrganizationStrategy::byType);
    ASSERT_EQ(payload.errors.size(), 1);
    EXPECT_TRUE(payload.errors.at(0).message.startsWith(QStringLiteral("Some returned file results were outside")));
    // Two results were returned and one was hidden, so the sentence counts 1. It also replaces the
    // payload's own summary, "Plan ready".
    EXPECT_EQ(payload.markdown, QStringLiteral("Prepared an organization plan for 1 item in “%1”.").arg(root.path().section(QLatin1Char('/'), -1)));

    // A draft without the caller's context sets none.
    AgentDisplayResult draft = result;
    // The payload is the same except for its mode. With no context there is no target folder to
    // compare with, so the result outside the root is shown too.
    draft.steps = {test::agentStep(AgentStepKind::toolResult, QStringLiteral("tuskel_ui_payload"),
                                   chatPayloadJson("file", "draft", QStringLiteral("Draft"), extra))};
    const AssistantAgentRenderPayload drafted = AgentResultParser::chatPayload(draft, std::nullopt);
    EXPECT_FALSE(drafted.fileOperationMode.has_value());
    EXPECT_EQ(drafted.fileResults.size(), 2);
}

TEST(AgentChatPayload, ResultsFromAnotherFolderAreHiddenWithANotice)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.path() + QStringLiteral("/found.txt");
    QFile touch(file);
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    touch.close();
    const QString answer = QStringLiteral("Here it is: ") + file;
    // No steps are given, so the path written in the answer is the one source for the file item.
    const AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("find it"), {}, answer);
    AssistantFileOperationContext elsewhere;
    elsewhere.mode = AssistantFileOperationMode::inspect;
    elsewhere.targetRootPath = QDir::homePath() + QStringLiteral("/Downloads");

    // When every result falls outside the target, the answer itself is replaced as well, because
    // its text would still point at the wrong file. The error offers a retry.
    const AssistantAgentRenderPayload hidden = AgentResultParser::chatPayload(result, elsewhere);
    EXPECT_TRUE(hidden.fileResults.isEmpty());
    EXPECT_EQ(hidden.markdown, QStringLiteral("I checked your Downloads folder, but the agent returned results from a different folder. "
                                              "I hid them instead of showing a wrong answer."));
    ASSERT_EQ(hidden.errors.size(), 1);
    EXPECT_TRUE(hidden.errors.at(0).canRetry);

    // Just the target folder changes from the case above, so the different outcome comes from the
    // folder check alone.
    AssistantFileOperationContext here = elsewhere;
    here.targetRootPath = root.path();
    const AssistantAgentRenderPayload shown = AgentResultParser::chatPayload(result, here);
    ASSERT_EQ(shown.fileResults.size(), 1);
    // The card keeps the id of the parsed item, which lets the two be matched later.
    EXPECT_EQ(shown.fileResults.at(0).id, result.items.at(0).id);
    EXPECT_EQ(shown.fileGroups.size(), 1);
    EXPECT_TRUE(shown.errors.isEmpty());
    EXPECT_EQ(shown.markdown, QStringLiteral("Found 1 item in “%1”.").arg(root.path().section(QLatin1Char('/'), -1)));

    // Without a file operation nothing is hidden.
    EXPECT_EQ(AgentResultParser::chatPayload(result, std::nullopt).fileResults.size(), 1);
}

TEST(AgentChatPayload, TracesConfirmationsAndErrorsCarryOver)
{
    using K = AgentStepKind;
    // One error, one read and one write go in. The read becomes a tool trace, while the write
    // becomes an action confirmation whose detail is the tool's result text.
    AgentDisplayResult result = AgentResultParser::parse(
        QStringLiteral("q"),
        {test::agentStep(K::error, std::nullopt, QStringLiteral("Tool not found")), test::agentStep(K::toolCall, QStringLiteral("read_file")),
         test::agentStep(K::toolResult, QStringLiteral("read_file"), QStringLiteral("text")),
         test::agentStep(K::toolCall, QStringLiteral("write_file"), QStringLiteral("{}")),
         test::agentStep(K::toolResult, QStringLiteral("write_file"), QStringLiteral("written"))},
        QStringLiteral("All done."));
    // This item is added by hand after parsing. It is marked as a confirmation but merely narrates
    // progress, and it must be left out in spite of its capitals and extra spaces.
    AgentResultItem narration;
    narration.kind = AgentResultItem::Kind::actionConfirmation;
    narration.friendlyName = QStringLiteral("  SCANNING   folder ");
    result.items.append(narration);
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(result, std::nullopt);
    ASSERT_EQ(payload.toolTraces.size(), 1);
    EXPECT_EQ(payload.toolTraces.at(0).toolName, QStringLiteral("read_file"));
    // Two confirmation items went in and one comes out, the write. The narration is the one
    // filtered away.
    ASSERT_EQ(payload.actionConfirmations.size(), 1);
    EXPECT_EQ(payload.actionConfirmations.at(0).detail, QStringLiteral("written"));
    ASSERT_EQ(payload.errors.size(), 1);
    // A missing tool would be missing again on a second try, so no retry is offered. The error
    // also leaves the answer text below unchanged.
    EXPECT_FALSE(payload.errors.at(0).canRetry);
    EXPECT_EQ(payload.markdown, QStringLiteral("All done."));
}

// A tidy the runtime answers with a move that waits for the user's click: the plan above its card
// counts what the card moves (one file, into one folder), not the groups of the folder it listed.
TEST(AgentChatPayload, ATidysPlanCountsTheMovesItsCardProposes)
{
    using K = AgentStepKind;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString downloads = home.path() + QStringLiteral("/Downloads");
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(downloads) && QDir().mkpath(documents));
    // Five real files of ten bytes each, agreeing with the names and sizes in the listing below.
    // Each QFile closes at the end of its pass, so the contents are on disk before parsing starts.
    for (const char* name : {"brochure.pdf", "invoice-march.pdf", "packing-list.txt", "receipt-ferry.jpg", "song.mp3"}) {
        QFile file(downloads + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("0123456789") == 10);
    }
    // The marker %1 stands at each place where the folder occurs, and a single arg call replaces
    // them all.
    const QString listing = QStringLiteral(
        R"({"path":"%1","entries":[{"path":"%1/brochure.pdf","name":"brochure.pdf","kind":"file","size":10},)"
        R"({"path":"%1/invoice-march.pdf","name":"invoice-march.pdf","kind":"file","size":10},)"
        R"({"path":"%1/packing-list.txt","name":"packing-list.txt","kind":"file","size":10},)"
        R"({"path":"%1/receipt-ferry.jpg","name":"receipt-ferry.jpg","kind":"file","size":10},)"
        R"({"path":"%1/song.mp3","name":"song.mp3","kind":"file","size":10}],"truncated":false})")
                                .arg(downloads);
    // The letter is repeated 64 times to form the confirmation id, so proposals given different
    // letters have different ids.
    const auto move = [](const QString& from, const QString& to, char id) {
        return QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"move_file:%1",)"
                              R"("tool":"move_file","sourcePath":"%2","destinationPath":"%3"})")
            .arg(QString(64, QLatin1Char(id)), from, to);
    };
    AssistantFileOperationContext tidy;
    tidy.mode = AssistantFileOperationMode::plan;
    tidy.targetRootPath = downloads;
    tidy.requiresConfirmation = true;
    // Puts the same directory listing in front of the given proposals. Each case below therefore
    // sees five listed files, and a different count can come just from the proposals.
    const auto payloadOf = [&](QList<AgentStep> proposals) {
        QList<AgentStep> steps{test::agentStep(K::toolCall, QStringLiteral("list_directory")),
                               test::agentStep(K::toolResult, QStringLiteral("list_directory"), listing)};
        steps += proposals;
        return AgentResultParser::chatPayload(
            AgentResultParser::parse(QStringLiteral("tidy up my downloads"), steps, QStringLiteral("I can move it once you confirm.")), tidy);
    };

    const AssistantAgentRenderPayload one = payloadOf(
        {test::agentStep(K::toolCall, QStringLiteral("move_file")),
         test::agentStep(K::toolResult, QStringLiteral("move_file"),
                         move(downloads + QStringLiteral("/receipt-ferry.jpg"), documents + QStringLiteral("/receipt-ferry.jpg"), 'a'))});
    ASSERT_TRUE(one.filePlan.has_value());
    // Five files were listed but one move is proposed, so the plan counts 1. The destination is
    // the folder that receives the file, and its title is that folder's last name.
    EXPECT_EQ(one.filePlan->itemCount, 1);
    ASSERT_EQ(one.filePlan->destinations.size(), 1);
    EXPECT_EQ(one.filePlan->destinations.at(0).title, QStringLiteral("Documents"));
    EXPECT_EQ(one.filePlan->destinations.at(0).destinationPath, documents);
    EXPECT_EQ(one.filePlan->destinations.at(0).itemCount, 1);
    EXPECT_EQ(one.filePlan->destinations.at(0).sampleItems, QStringList{QStringLiteral("receipt-ferry.jpg")});

    // Three moves into two folders; a proposal that failed and a new folder move nothing.
    AgentStep refused = test::agentStep(K::toolResult, QStringLiteral("move_file"),
                                        move(downloads + QStringLiteral("/song.mp3"), home.path() + QStringLiteral("/Music/song.mp3"), 'e'));
    // The result still reads like a valid proposal; just this flag marks it as failed. Its Music
    // folder must not appear among the destinations.
    refused.toolResultIsError = true;
    // These results have no tool call before them and rely on the tool name they carry themselves.
    const AssistantAgentRenderPayload three = payloadOf(
        {test::agentStep(K::toolResult, QStringLiteral("move_file"),
                         move(downloads + QStringLiteral("/brochure.pdf"), documents + QStringLiteral("/brochure.pdf"), 'b')),
         test::agentStep(K::toolResult, QStringLiteral("move_file"),
                         move(downloads + QStringLiteral("/invoice-march.pdf"), documents + QStringLiteral("/invoice-march.pdf"), 'c')),
         test::agentStep(K::toolResult, QStringLiteral("move_file"),
                         move(downloads + QStringLiteral("/receipt-ferry.jpg"), downloads + QStringLiteral("/Images/receipt-ferry.jpg"), 'd')),
         refused,
         test::agentStep(K::toolResult, QStringLiteral("create_folder"),
                         QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"create_folder:%1",)"
                                        R"("tool":"create_folder","path":"%2/Images","name":"Images"})")
                             .arg(QString(64, QLatin1Char('f')), downloads))});
    ASSERT_TRUE(three.filePlan.has_value());
    // Two moves go to Documents and one to Images, which makes 3 items in 2 destinations. The
    // failed move to Music and the folder creation add nothing to either number.
    EXPECT_EQ(three.filePlan->itemCount, 3);
    ASSERT_EQ(three.filePlan->destinations.size(), 2);
    EXPECT_EQ(three.filePlan->destinations.at(0).itemCount, 2);
    EXPECT_EQ(three.filePlan->destinations.at(1).destinationPath, downloads + QStringLiteral("/Images"));

    // Only a new folder proposed: no plan of moves to head the card.
    const AssistantAgentRenderPayload folderOnly = payloadOf(
        {test::agentStep(K::toolResult, QStringLiteral("create_folder"),
                         QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"create_folder:%1",)"
                                        R"("tool":"create_folder","path":"%2/Images","name":"Images"})")
                             .arg(QString(64, QLatin1Char('f')), downloads))});
    // The listing is present here too, yet it does not fill in for the missing moves: a proposal
    // of any kind is enough to stop the plan from being built out of the listed files.
    EXPECT_FALSE(folderOnly.filePlan.has_value());

    // Without a proposal the plan is the listing's groups, as before.
    const AssistantAgentRenderPayload listed = payloadOf({});
    ASSERT_TRUE(listed.filePlan.has_value());
    EXPECT_EQ(listed.filePlan->itemCount, 5);
}
