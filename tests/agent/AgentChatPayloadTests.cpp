#include "agent/AgentChatPayload.h"

#include "support/AgentStepSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QString chatPayloadJson(const char* workflow, const char* mode, const QString& summary, const QString& extra = {})
{
    return QStringLiteral(R"({"workflow":"%1","executionMode":"%2","summary":"%3"%4})")
        .arg(QString::fromUtf8(workflow), QString::fromUtf8(mode), summary, extra);
}

}  // namespace

TEST(AgentChatPayload, AnEmptyAnswerGivesAnEmptyPayload)
{
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(AgentDisplayResult{}, std::nullopt);
    EXPECT_EQ(payload, AssistantAgentRenderPayload{});
    EXPECT_FALSE(payload.hasRenderableContent());
}

TEST(AgentChatPayload, FindsTheNewestStructuredPayloadThatDecodes)
{
    using K = AgentStepKind;
    const QString older = chatPayloadJson("generic", "inspect", QStringLiteral("older"));
    const QString wrapped = QStringLiteral(R"({"result":{"payload":%1}})").arg(chatPayloadJson("generic", "inspect", QStringLiteral("wrapped")));
    const QString asText = QStringLiteral(R"({"result":"%1"})").arg(chatPayloadJson("generic", "inspect", QStringLiteral("text")).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
    struct Row {
        QList<AgentStep> steps;
        std::optional<QString> summary;
    };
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
        EXPECT_EQ(found ? std::optional<QString>(found->summary) : std::nullopt, row.summary) << row.summary.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(AgentChatPayload, AFileWorkflowPayloadSetsTheContextAndItsCards)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/Reports");
    ASSERT_TRUE(QDir().mkpath(folder));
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
    EXPECT_EQ(payload.fileOperationMode, AssistantFileOperationMode::plan);
    // The confirm action's source folder is the target: the result outside it is hidden.
    ASSERT_EQ(payload.fileResults.size(), 1);
    EXPECT_EQ(payload.fileResults.at(0).path, folder);
    ASSERT_TRUE(payload.filePlan.has_value());
    EXPECT_EQ(payload.filePlan->targetRootPath, root.path());
    EXPECT_EQ(payload.filePlan->strategy, AssistantFileOrganizationStrategy::byType);
    ASSERT_EQ(payload.errors.size(), 1);
    EXPECT_TRUE(payload.errors.at(0).message.startsWith(QStringLiteral("Some returned file results were outside")));
    EXPECT_EQ(payload.markdown, QStringLiteral("Prepared an organization plan for 1 item in “%1”.").arg(root.path().section(QLatin1Char('/'), -1)));

    // A draft without the caller's context sets none.
    AgentDisplayResult draft = result;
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
    const AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("find it"), {}, answer);
    AssistantFileOperationContext elsewhere;
    elsewhere.mode = AssistantFileOperationMode::inspect;
    elsewhere.targetRootPath = QDir::homePath() + QStringLiteral("/Downloads");

    const AssistantAgentRenderPayload hidden = AgentResultParser::chatPayload(result, elsewhere);
    EXPECT_TRUE(hidden.fileResults.isEmpty());
    EXPECT_EQ(hidden.markdown, QStringLiteral("I checked your Downloads folder, but the agent returned results from a different folder. "
                                              "I hid them instead of showing a wrong answer."));
    ASSERT_EQ(hidden.errors.size(), 1);
    EXPECT_TRUE(hidden.errors.at(0).canRetry);

    AssistantFileOperationContext here = elsewhere;
    here.targetRootPath = root.path();
    const AssistantAgentRenderPayload shown = AgentResultParser::chatPayload(result, here);
    ASSERT_EQ(shown.fileResults.size(), 1);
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
    AgentDisplayResult result = AgentResultParser::parse(
        QStringLiteral("q"),
        {test::agentStep(K::error, std::nullopt, QStringLiteral("Tool not found")), test::agentStep(K::toolCall, QStringLiteral("read_file")),
         test::agentStep(K::toolResult, QStringLiteral("read_file"), QStringLiteral("text")),
         test::agentStep(K::toolCall, QStringLiteral("write_file"), QStringLiteral("{}")),
         test::agentStep(K::toolResult, QStringLiteral("write_file"), QStringLiteral("written"))},
        QStringLiteral("All done."));
    AgentResultItem narration;
    narration.kind = AgentResultItem::Kind::actionConfirmation;
    narration.friendlyName = QStringLiteral("  SCANNING   folder ");
    result.items.append(narration);
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(result, std::nullopt);
    ASSERT_EQ(payload.toolTraces.size(), 1);
    EXPECT_EQ(payload.toolTraces.at(0).toolName, QStringLiteral("read_file"));
    ASSERT_EQ(payload.actionConfirmations.size(), 1);
    EXPECT_EQ(payload.actionConfirmations.at(0).detail, QStringLiteral("written"));
    ASSERT_EQ(payload.errors.size(), 1);
    EXPECT_FALSE(payload.errors.at(0).canRetry);
    EXPECT_EQ(payload.markdown, QStringLiteral("All done."));
}
