/*
 * Checks how an agent's raw steps are turned into what the user sees. Parsing takes the steps and
 * the final answer, joins a tool call with the result that follows it, and gives a list of items
 * plus the untouched answer text. The other tests cover the small rules around this: sorting error
 * messages, telling write tools from the rest, and making a folder name out of a group title. Most
 * are tables of an input and its expected value, with an empty optional where no value may come
 * out.
 */
#include "agent/AgentDisplayResult.h"

#include "support/AgentStepSample.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Reduces the items to their kinds, so one comparison checks both the number and the order of
// items.
QList<AgentResultItem::Kind> displayKinds(const AgentDisplayResult& result)
{
    QList<AgentResultItem::Kind> kinds;
    for (const AgentResultItem& item : result.items)
        kinds.append(item.kind);
    return kinds;
}

}  // namespace

TEST(AgentDisplayResult, SortsErrorMessagesByTheirFirstMatchingRule)
{
    using C = AgentErrorCategory;
    struct Row {
        const char* message;
        std::optional<C> category;
    };
    // The order of the rules matters: "Request timed out (500)" counts as network despite its
    // status code. "mcp" alone matches nothing, whereas "MCP server missing" does, and letter case
    // plays no part in "UNAVAILABLE". A message without a match gives no category, which differs
    // from generic.
    for (const Row& row : {Row{"Connection refused by host", C::backendDown}, Row{"Request timed out (500)", C::network},
                           Row{"429: rate limit", C::rateLimit}, Row{"MCP server missing", C::toolMissing},
                           Row{"mcp said hello", std::nullopt}, Row{"Service UNAVAILABLE 503", C::toolMissing},
                           Row{"Unknown error", C::generic}, Row{"all good", std::nullopt}})
        EXPECT_EQ(AgentErrorCategories::classify(QString::fromUtf8(row.message)), row.category) << row.message;
}

TEST(AgentDisplayResult, ShowsWritesAsChangesAndEverythingElseAsTraces)
{
    // Longer than the 300 characters kept as detail of a change, so the cut is visible.
    const QString longResult(500, QLatin1Char('r'));
    // Eight steps become six items: the write_file and read_file calls each merge with their
    // result, the text chunk gives no item, and the final answer adds the markdown one.
    const QList<AgentStep> steps{
        test::agentStep(AgentStepKind::error, std::nullopt, QStringLiteral("Tool not found: calendar")),
        test::agentStep(AgentStepKind::error),
        test::agentStep(AgentStepKind::toolCall, QStringLiteral("write_file"), QStringLiteral("{\"path\":\"a\"}")),
        test::agentStep(AgentStepKind::toolResult, QStringLiteral("write_file"), longResult, false),
        test::agentStep(AgentStepKind::toolCall, QStringLiteral("list_directory")),
        test::agentStep(AgentStepKind::toolCall, QStringLiteral("read_file")),
        test::agentStep(AgentStepKind::toolResult, QStringLiteral("read_file"), QStringLiteral("text")),
        test::agentStep(AgentStepKind::textChunk, std::nullopt, QStringLiteral("partial")),
    };
    const AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("q"), steps, QStringLiteral("Done.\n"));
    using K = AgentResultItem::Kind;
    ASSERT_EQ(displayKinds(result), (QList<K>{K::error, K::error, K::actionConfirmation, K::toolTrace, K::toolTrace, K::markdown}));
    // A missing tool cannot be retried, while an error without text gets a default message and can
    // be.
    EXPECT_FALSE(result.items.at(0).canRetry);
    EXPECT_EQ(result.items.at(1).text, QStringLiteral("Unknown error"));
    EXPECT_TRUE(result.items.at(1).canRetry);
    EXPECT_EQ(result.items.at(2).detail, longResult.left(300));
    EXPECT_EQ(result.items.at(3).result, std::nullopt) << "a call followed by a call has no result";
    EXPECT_EQ(result.items.at(4).result, QStringLiteral("text"));
    EXPECT_EQ(result.items.at(5).text, QStringLiteral("Done.\n"));
    EXPECT_EQ(result.rawMarkdown, QStringLiteral("Done.\n"));

    // A blank answer makes no markdown item, yet its raw text is kept as it came.
    const AgentDisplayResult blank = AgentResultParser::parse(QStringLiteral("q"), {}, QStringLiteral(" \n "));
    EXPECT_TRUE(blank.items.isEmpty());
    EXPECT_EQ(blank.rawMarkdown, QStringLiteral(" \n "));
}

// A write the tool reported as failed is no confirmed change.
TEST(AgentDisplayResult, AFailedWriteIsShownAsAFailedTraceNotAsAChange)
{
    // The last argument of the result step marks it as failed. That flag alone moves a write from
    // confirmation to trace, since "move_file" would otherwise count as a change.
    const AgentDisplayResult result = AgentResultParser::parse(
        QStringLiteral("q"),
        {test::agentStep(AgentStepKind::toolCall, QStringLiteral("move_file"), QStringLiteral("{}")),
         test::agentStep(AgentStepKind::toolResult, QStringLiteral("move_file"), QStringLiteral("EACCES"), true)},
        QString());
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items.first().kind, AgentResultItem::Kind::toolTrace);
    EXPECT_TRUE(result.items.first().isError);
}

TEST(AgentDisplayResult, AFolderScanIsATraceAndTheLatestFrameWins)
{
    // Case and runs of white space are evened out first, then the whole title must match, so the
    // plural is a different title.
    EXPECT_TRUE(AgentResultParser::isLowValueActionConfirmationTitle(QStringLiteral("Scan  FOLDER \n")));
    EXPECT_FALSE(AgentResultParser::isLowValueActionConfirmationTitle(QStringLiteral("scan folders")));

    AgentStep first = test::agentStep(AgentStepKind::thinking);
    first.taskFrame = AssistantAgentTaskFramePayload{};
    first.taskFrame->goal = QStringLiteral("first");
    AgentStep second = test::agentStep(AgentStepKind::finalAnswer);
    second.taskFrame = AssistantAgentTaskFramePayload{};
    second.taskFrame->goal = QStringLiteral("second");
    // The third step has no frame and must not clear the one from the second.
    const AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("q"), {first, second, test::agentStep(AgentStepKind::thinking)}, {});
    ASSERT_TRUE(result.taskFrame);
    EXPECT_EQ(result.taskFrame->goal, QStringLiteral("second"));
    EXPECT_FALSE(result.toolPool);
}

TEST(AgentDisplayResult, WriteToolsAreKnownByName)
{
    struct Row {
        AgentStepKind kind;
        std::optional<QString> name;
        bool write;
    };
    // Names match whatever their case, as "Local_File_Create_Folder" shows. Only a call counts as
    // a write: the result step of write_file does not, nor does a call without a name.
    for (const Row& row : {Row{AgentStepKind::toolCall, QStringLiteral("Local_File_Create_Folder"), true},
                           Row{AgentStepKind::toolCall, QStringLiteral("batch_move_files"), true},
                           Row{AgentStepKind::toolCall, QStringLiteral("undo_file_operation"), true},
                           Row{AgentStepKind::toolCall, QStringLiteral("read_file"), false},
                           Row{AgentStepKind::toolCall, std::nullopt, false},
                           Row{AgentStepKind::toolResult, QStringLiteral("write_file"), false}})
        EXPECT_EQ(test::agentStep(row.kind, row.name).isWriteOperation(), row.write) << row.name.value_or("none").toStdString();
}

TEST(AgentDisplayResult, AGroupTitleNamesAFolderOnlyInsideTheTarget)
{
    struct Row {
        const char* title;
        std::optional<QString> name;
    };
    // Slashes and colons are replaced one for one, so "a//b" keeps two hyphens, and outer blanks
    // are trimmed. Names that start with a dot, are blank, or hold control or zero-width
    // characters are refused rather than repaired, because "..", for one, would lead out of the
    // target folder.
    for (const Row& row : {Row{"Q1/Q2: plans ", QStringLiteral("Q1-Q2- plans")}, Row{"a//b", QStringLiteral("a--b")},
                           Row{"Invoices", QStringLiteral("Invoices")}, Row{"..", std::nullopt}, Row{".", std::nullopt},
                           Row{" ../", std::nullopt}, Row{"   ", std::nullopt}, Row{".ssh", std::nullopt},
                           Row{"bad\nname", std::nullopt}, Row{"tab\tname", std::nullopt}, Row{"zero\u200bwidth", std::nullopt}})
        EXPECT_EQ(AgentResultParser::safeFolderName(QString::fromUtf8(row.title)), row.name) << row.title;
}
