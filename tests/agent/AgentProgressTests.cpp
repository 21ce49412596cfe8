/*
 * Checks how agent steps become what the user sees while a run is under way: a label, a notch
 * phase, a short pill text, a row title, and the payload that gathers the rows. The tests build
 * steps with test::agentStep and pass them to the AgentResultParser functions, which take their
 * input as arguments, so no test depends on another. Titles depend on the file operation context
 * as well as on the step. Compaction is tried first on hand-made rows, then the payload is built
 * from a whole list of steps.
 */
#include "agent/AgentProgress.h"

#include "records/NotchProgressPhase.h"
#include "support/AgentStepSample.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Builds a row as compaction receives it. The id is not set here, so a test that cares which row
// survived has to keep the row and compare with its id.
AssistantAgentProgressStep progressRow(const char* title, AssistantAgentProgressStepState state = AssistantAgentProgressStepState::active,
                                       std::optional<QString> detail = std::nullopt)
{
    AssistantAgentProgressStep row;
    row.title = QString::fromUtf8(title);
    row.state = state;
    row.detail = std::move(detail);
    return row;
}

// Keeps the order of the rows, so comparing the lists checks order and number as well as wording.
QStringList progressTitles(const QList<AssistantAgentProgressStep>& rows)
{
    QStringList titles;
    for (const AssistantAgentProgressStep& row : rows)
        titles.append(row.title);
    return titles;
}

}  // namespace

// Tool names match whatever their case and with a prefix before them, as Files.OPEN_FILE shows. A
// name no row knows is shown as it is, and a call without a name becomes "Using tool…". Thinking
// text is trimmed before it is shown, while an error's text keeps its outer spaces; when either is
// blank, a fixed label stands in.
TEST(AgentProgress, LabelsEachStepByItsKindAndTheFirstMatchingToolRow)
{
    using K = AgentStepKind;
    struct Row {
        AgentStep step;
        const char* label;
    };
    const Row rows[] = {
        {test::agentStep(K::thinking, std::nullopt, QStringLiteral("  Looking at Downloads \n")), "Looking at Downloads"},
        {test::agentStep(K::thinking, std::nullopt, QStringLiteral(" \n")), "Thinking…"},
        {test::agentStep(K::toolCall, QStringLiteral("Files.OPEN_FILE")), "Opening file…"},
        {test::agentStep(K::toolCall, QStringLiteral("summarize_url")), "Reading page…"},
        {test::agentStep(K::toolCall, QStringLiteral("rewrite_selected_text")), "Rewriting selection…"},
        {test::agentStep(K::toolCall, QStringLiteral("list_notes")), "Reading notes…"},
        {test::agentStep(K::toolCall, QStringLiteral("list_directory")), "Scanning folder…"},
        {test::agentStep(K::toolCall, QStringLiteral("share_file")), "Sharing…"},
        {test::agentStep(K::toolCall, QStringLiteral("frobnicate")), "Using frobnicate…"},
        {test::agentStep(K::toolCall, QStringLiteral("web_search")), "Scanning folder…"},
        {test::agentStep(K::toolCall), "Using tool…"},
        {test::agentStep(K::toolResult, QStringLiteral("batch_move_files"), std::nullopt), "Moved files"},
        {test::agentStep(K::toolResult, QStringLiteral("batch_move_files"), std::nullopt, true), "Move step failed"},
        {test::agentStep(K::toolResult, QStringLiteral("frobnicate"), std::nullopt, false), "frobnicate done"},
        {test::agentStep(K::toolResult, QStringLiteral("open_in_browser"), std::nullopt, true), "URL open failed"},
        {test::agentStep(K::textChunk, std::nullopt, QStringLiteral("abc")), "Writing…"},
        {test::agentStep(K::finalAnswer), "Answer ready"},
        {test::agentStep(K::error, std::nullopt, QStringLiteral(" Rate limit ")), " Rate limit "},
        {test::agentStep(K::error, std::nullopt, QStringLiteral("  ")), "Something went wrong"},
    };
    // The labels hold a non-ASCII ellipsis, so they have to be read as UTF-8 to compare equal.
    for (const Row& row : rows)
        EXPECT_EQ(AgentResultParser::progressLabel(row.step), QString::fromUtf8(row.label)) << row.label;
}

// A phase needs a name even where the step has none: a nameless call is reported as "tool", and an
// error as a failed result of "agent". The second argument of agentToolResult is the failure flag,
// false for a result that was not marked as an error.
TEST(AgentProgress, MapsStepsToNotchPhases)
{
    using K = AgentStepKind;
    EXPECT_EQ(AgentResultParser::progressPhase(test::agentStep(K::toolCall)), NotchProgressPhase::agentToolCall(QStringLiteral("tool")));
    EXPECT_EQ(AgentResultParser::progressPhase(test::agentStep(K::toolResult, QStringLiteral("read_file"))),
              NotchProgressPhase::agentToolResult(QStringLiteral("read_file"), false));
    EXPECT_EQ(AgentResultParser::progressPhase(test::agentStep(K::error)), NotchProgressPhase::agentToolResult(QStringLiteral("agent"), true));
    EXPECT_EQ(AgentResultParser::progressPhase(test::agentStep(K::finalAnswer)), NotchProgressPhase::ready());
    EXPECT_EQ(AgentResultParser::progressPhase(test::agentStep(K::textChunk)), NotchProgressPhase::agentStreaming());
}

TEST(AgentProgress, PillTextIsOneLineOfAtMostFortyTwoCharacters)
{
    // Exactly at the limit, so nothing is cut and no dots are added.
    const QString fortyTwo(42, QLatin1Char('a'));
    EXPECT_EQ(AgentResultParser::progressPillText(fortyTwo), fortyTwo);
    // This text has 30 + 12 + 10 = 52 characters. Collapsing the spaces first would leave 41,
    // which fits uncut, so the expected value shows that the length is judged with the run of
    // spaces intact. The spaces left at the end of the cut text go before the dots are added.
    EXPECT_EQ(AgentResultParser::progressPillText(QString(30, QLatin1Char('b')) + QString(12, QLatin1Char(' ')) + QString(10, QLatin1Char('c'))),
              QString(30, QLatin1Char('b')) + QStringLiteral("..."));
    // A line break turns into a space and the outer blanks go; text that is blank throughout falls
    // back to "Working", so the pill is not left empty.
    EXPECT_EQ(AgentResultParser::progressPillText(QStringLiteral("Moving\nfiles ")), QStringLiteral("Moving files"));
    EXPECT_EQ(AgentResultParser::progressPillText(QStringLiteral(" \n ")), QStringLiteral("Working"));
}

// The folder comes from a call's arguments, either a path in JSON or a folder word in plain text,
// whatever its case. Blank arguments give the generic "Scanning folder". Moves, folder creation
// and writes keep a fixed title even when a path is given. For thinking and error steps the
// context decides: an error is "Needs attention" within a file operation and "Step failed" without
// one.
TEST(AgentProgress, FileOperationTitlesNameTheFolderInScope)
{
    using K = AgentStepKind;
    AssistantFileOperationContext plan;
    plan.mode = AssistantFileOperationMode::plan;
    AssistantFileOperationContext execute;
    execute.mode = AssistantFileOperationMode::execute;
    // The trailing slash is deliberate input: the title must still end in Downloads and not in an
    // empty last part.
    const QString downloads = QStringLiteral(R"({"targetPath": "/home/u/Downloads/"})");
    struct Row {
        AgentStep step;
        std::optional<AssistantFileOperationContext> context;
        const char* title;
    };
    const Row rows[] = {
        {test::agentStep(K::thinking), plan, "Preparing plan"},
        {test::agentStep(K::thinking), execute, "Classifying files"},
        {test::agentStep(K::thinking), std::nullopt, "Thinking"},
        {test::agentStep(K::toolCall, QStringLiteral("local_file_search"), downloads), execute, "Searching Downloads"},
        {test::agentStep(K::toolResult, QStringLiteral("local_file_search"), downloads), execute, "Scanning folder"},
        {test::agentStep(K::toolCall, QStringLiteral("list_directory"), QStringLiteral(R"({"path":"~/Projects"})")), execute, "Checking Projects"},
        {test::agentStep(K::toolCall, QStringLiteral("list_directory"), QStringLiteral("look in my DOCUMENTS")), execute, "Checking Documents"},
        {test::agentStep(K::toolCall, QStringLiteral("list_directory"), QStringLiteral(" ")), execute, "Scanning folder"},
        {test::agentStep(K::toolCall, QStringLiteral("batch_move_files"), downloads), execute, "Moving files"},
        {test::agentStep(K::toolCall, QStringLiteral("make_directory")), execute, "Creating folders"},
        {test::agentStep(K::toolCall, QStringLiteral("create_folder"), QStringLiteral(R"({"path":"/h/Documents/Trips"})")), execute,
         "Creating folders"},
        // A move within its folder is the rename it is.
        {test::agentStep(K::toolCall, QStringLiteral("move_file"), QStringLiteral(R"({"sourcePath":"/h/Desktop/a.txt","destinationPath":"/h/Desktop/b.txt"})")),
         execute, "Renaming file"},
        {test::agentStep(K::toolCall, QStringLiteral("move_file"), QStringLiteral(R"({"sourcePath":"/h/Desktop/a.txt","destinationPath":"/h/Documents/a.txt"})")),
         execute, "Moving files"},
        {test::agentStep(K::toolCall, QStringLiteral("write_file")), execute, "Finishing up"},
        {test::agentStep(K::error), execute, "Needs attention"},
        {test::agentStep(K::error), std::nullopt, "Step failed"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AgentResultParser::progressTitle(row.step, row.context), QString::fromUtf8(row.title)) << row.title;
    // A result's arguments are absent; the scope then comes from nothing.
    AgentStep result = test::agentStep(K::toolResult, QStringLiteral("local_file_search"));
    // Set by hand because the text agentStep takes for a result does not count as its arguments:
    // the same JSON gave "Scanning folder" in the table above, and gives "Checked Downloads" here.
    result.toolArguments = downloads;
    EXPECT_EQ(AgentResultParser::progressTitle(result, execute), QStringLiteral("Checked Downloads"));
    // The tilde stands for the home of whoever runs the test, so the expected name is worked out
    // from it; with /home/u it is "u".
    EXPECT_EQ(AgentFilesystemProgressScope::displayScope(QStringLiteral(R"({"path":"~/"})")), QDir::homePath().section(QLatin1Char('/'), -1));
}

// Rows about the same activity become one, and the more specific title wins whichever came first.
// The limit of six drops rows from the front, so the latest activity stays visible.
TEST(AgentProgress, CompactionMergesOneActivityAndKeepsTheLastSixRows)
{
    using S = AssistantAgentProgressStepState;
    // A named scan replaces the generic one before it, and a generic one after a named one goes.
    EXPECT_EQ(progressTitles(AgentResultParser::compactProgressSteps({progressRow("Scanning folder"), progressRow("Searching Downloads")})),
              QStringList{QStringLiteral("Searching Downloads")});
    EXPECT_EQ(progressTitles(AgentResultParser::compactProgressSteps({progressRow("Searching Downloads"), progressRow("Scanning folder")})),
              QStringList{QStringLiteral("Searching Downloads")});

    // The earlier row has a failure and a detail, the later one neither, so the merge shows what
    // each side gives: id, detail and failed state from the first, title from the second.
    const AssistantAgentProgressStep searching = progressRow("Searching Downloads", S::failed, QStringLiteral("args"));
    const auto merged = AgentResultParser::compactProgressSteps({searching, progressRow("Checked Downloads", S::completed)});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.at(0).id, searching.id);
    EXPECT_EQ(merged.at(0).title, QStringLiteral("Checked Downloads"));
    EXPECT_EQ(merged.at(0).detail, QStringLiteral("args"));
    EXPECT_EQ(merged.at(0).state, S::failed);  // a failure is never overwritten by a later success

    QList<AssistantAgentProgressStep> ten;
    // Bare digits name no activity, so none of the ten rows merge and the limit alone shortens the
    // list. The temporary byte array lives until the append is done, and progressRow has copied
    // its text into a QString by then.
    for (int i = 0; i < 10; ++i)
        ten.append(progressRow(QByteArray::number(i).constData()));
    // Ten rows less the first four leave 4 to 9, still in order.
    EXPECT_EQ(progressTitles(AgentResultParser::compactProgressSteps(ten)),
              (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}));
    // Six rows are exactly the limit and all stay.
    EXPECT_EQ(AgentResultParser::compactProgressSteps(ten.mid(0, 6)).size(), 6);
}

// Eight steps give three rows. The read_file call and its result share one, the open_url result
// gets its own though no call came before it, and the error adds the last. Thinking and text steps
// add no row, but the frames they carry can still reach the payload.
TEST(AgentProgress, PayloadRowsFollowCallsAndTheirResults)
{
    using K = AgentStepKind;
    using S = AssistantAgentProgressStepState;
    QString arguments;
    for (int i = 0; i < 50; ++i)
        arguments += QStringLiteral("line %1\n").arg(i);
    // Two planner frames at different places in the list, told apart by their strategy, show that
    // the later one is the one kept.
    AgentStep olderPlanner = test::agentStep(K::thinking);
    olderPlanner.plannerFrame = AssistantAgentPlannerFramePayload{};
    olderPlanner.plannerFrame->strategy = QStringLiteral("old");
    AgentStep memory = test::agentStep(K::thinking);
    memory.memoryFrame = AssistantAgentMemoryFramePayload{};
    AgentStep newerPlanner = test::agentStep(K::textChunk);
    newerPlanner.plannerFrame = AssistantAgentPlannerFramePayload{};
    newerPlanner.plannerFrame->strategy = QStringLiteral("new");
    AgentStep task = test::agentStep(K::thinking);
    task.taskFrame = AssistantAgentTaskFramePayload{};
    const QList<AgentStep> steps{
        olderPlanner,
        memory,
        test::agentStep(K::toolCall, QStringLiteral("read_file"), arguments),
        test::agentStep(K::toolResult, QStringLiteral("read_file"), QStringLiteral("  \n")),
        test::agentStep(K::toolResult, QStringLiteral("open_url"), QString(300, QLatin1Char('x')), true),
        newerPlanner,
        task,
        test::agentStep(K::error, std::nullopt, QStringLiteral("  ")),
    };
    AssistantFileOperationContext inspect;
    inspect.mode = AssistantFileOperationMode::inspect;
    const AssistantAgentRenderPayload payload =
        AgentResultParser::progressPayload(QStringLiteral("q"), steps, QStringLiteral("so far"), QStringLiteral("Reading"), std::nullopt);
    // Stops the test on a mismatch, since the checks below index rows 0 to 2 and would run past
    // the end of a shorter list.
    ASSERT_EQ(progressTitles(payload.progressSteps),
              (QStringList{NotchProgressPhase::friendlyToolName(QStringLiteral("read_file")),
                           NotchProgressPhase::friendlyToolName(QStringLiteral("open_url")), QStringLiteral("Step failed")}));
    const QString oneLine = arguments.simplified().left(140);
    EXPECT_EQ(payload.progressSteps.at(0).detail, oneLine);  // a blank result keeps the call's arguments
    EXPECT_EQ(payload.progressSteps.at(0).state, S::completed);
    // A result's text is cut at 180 characters, a longer limit than the 140 of a call's arguments.
    EXPECT_EQ(payload.progressSteps.at(1).detail, QString(180, QLatin1Char('x')));
    EXPECT_EQ(payload.progressSteps.at(1).state, S::failed);
    // Unlike a blank result, a blank error keeps its text as the detail, for there is no call to
    // take one from.
    EXPECT_EQ(payload.progressSteps.at(2).detail, QStringLiteral("  "));
    EXPECT_EQ(payload.markdown, QStringLiteral("so far"));
    EXPECT_EQ(payload.progressSummary, QStringLiteral("Reading"));
    EXPECT_EQ(payload.plannerFrame->strategy, QStringLiteral("new"));
    EXPECT_TRUE(payload.memoryFrame.has_value());
    // The task step holds a default-built frame, as the memory step does, yet only the memory
    // frame comes through.
    EXPECT_FALSE(payload.taskFrame.has_value());
    EXPECT_FALSE(payload.fileOperationMode.has_value());
    // With no steps and no text at all, the mode still comes through, so it is taken from the
    // context and not from the rows.
    EXPECT_EQ(AgentResultParser::progressPayload({}, {}, {}, std::nullopt, inspect).fileOperationMode, AssistantFileOperationMode::inspect);
}

// Every file change the agent can carry out is named in words in its reply, never by its tool.
TEST(AgentProgress, FileChangesAreNamedInWords)
{
    // Two tools that create a folder share the same words, so the wording tells what was done and
    // not which tool did it.
    const QList<std::pair<const char*, const char*>> rows{{"create_folder", "folder create"},
                                                          {"local_file_create_folder", "folder create"},
                                                          {"undo_file_operation", "file undo"},
                                                          {"move_file", "file move"}};
    for (const auto& [tool, words] : rows)
        EXPECT_EQ(NotchProgressPhase::friendlyToolName(QString::fromLatin1(tool)), QString::fromLatin1(words)) << tool;
}
