/*
 * Pins how the result parser turns file entries and tool steps into what the chat shows about
 * files. Entries are sorted and gathered into titled groups, the groups are cut down to a target
 * folder, and a plan then names one destination for each group. Receipts take another path: they
 * are read from the tool calls and results of a run. The mode in the file operation context steers
 * both, since plans come from plan mode and receipts from execute mode.
 */
#include "agent/AgentFileGroups.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The name is whatever follows the last slash of the path. A size of std::nullopt means unknown
// and is kept apart from 0, which the grouping and sorting tests rely on.
AssistantAgentFileResultPayload groupsFile(const QString& path, std::optional<qint64> size = std::nullopt,
                                           AssistantAgentFileEntryKind kind = AssistantAgentFileEntryKind::file)
{
    AssistantAgentFileResultPayload result;
    result.path = path;
    result.name = path.section(QLatin1Char('/'), -1);
    result.size = size;
    result.kind = kind;
    return result;
}

AssistantFileOperationContext groupsContext(AssistantFileOperationMode mode, std::optional<AssistantFileSortMode> sort = std::nullopt,
                                            std::optional<QString> root = std::nullopt)
{
    AssistantFileOperationContext context;
    context.mode = mode;
    context.requestedSort = sort;
    context.targetRootPath = std::move(root);
    return context;
}

// The text becomes the arguments of a call or the content of a result, depending on the kind.
// Leaving isError empty stands for a runtime that did not say whether the tool failed, so the
// parser has to judge by the content.
AgentStep groupsStep(AgentStepKind kind, const char* tool, const QString& text, std::optional<bool> isError = std::nullopt)
{
    AgentStep step = AgentStep::make(kind);
    step.toolName = QString::fromUtf8(tool);
    if (kind == AgentStepKind::toolCall)
        step.toolArguments = text;
    else
        step.toolResultContent = text;
    step.toolResultIsError = isError;
    return step;
}

}  // namespace

TEST(AgentFileGroups, TopicsComeFromExtensionsThenNames)
{
    // Some extensions settle the topic before the name is looked at: tax-notes.md is Code in spite
    // of "tax", and Trip.PNG is Media. A PDF leaves room for the name, so tax-2024.pdf is Finance
    // while report.pdf falls back to Documents. A name without an extension can still match, as
    // hotel does.
    struct Row {
        const char* path;
        const char* topic;
    };
    for (const Row& row : {Row{"/t/tax-2024.pdf", "Finance"}, Row{"/t/tax-notes.md", "Code"}, Row{"/t/Trip.PNG", "Media"},
                           Row{"/t/family.txt", "Personal"}, Row{"/t/report.pdf", "Documents"}, Row{"/t/.bashrc", "Other"},
                           Row{"/t/hotel", "Travel"}})
        EXPECT_EQ(AgentResultParser::topicalGroup(groupsFile(QString::fromUtf8(row.path))), QString::fromUtf8(row.topic)) << row.path;
}

TEST(AgentFileGroups, DatesNeedAZone)
{
    EXPECT_EQ(AgentResultParser::parsedDate(QStringLiteral("2025-01-31T10:00:00Z")),
              Date::fromDateTime(QDateTime(QDate(2025, 1, 31), QTime(10, 0), Qt::UTC)));
    // The offset is written without a colon and the fraction is kept: 10:00:00.250 at +0100 is
    // 09:00:00.250 in UTC.
    EXPECT_EQ(AgentResultParser::parsedDate(QStringLiteral("2025-01-31T10:00:00.250+0100")),
              Date::fromDateTime(QDateTime(QDate(2025, 1, 31), QTime(9, 0, 0, 250), Qt::UTC)));
    // A date or time without a zone is refused rather than read as local time, which would make
    // the result depend on the machine.
    for (const char* unreadable : {"2025-01-31", "2025-01-31T10:00:00", " ", "yesterday"})
        EXPECT_FALSE(AgentResultParser::parsedDate(QString::fromUtf8(unreadable)).has_value()) << unreadable;
    EXPECT_FALSE(AgentResultParser::parsedDate(std::nullopt).has_value());
}

TEST(AgentFileGroups, GroupsShowTenEntriesWithFoldersFirst)
{
    QList<AssistantAgentFileResultPayload> results;
    // The numbers are padded to two digits, doc00 to doc24, so that order by name matches order by
    // number.
    for (int i = 0; i < 25; ++i)
        results.append(groupsFile(QStringLiteral("/t/doc%1.pdf").arg(i, 2, 10, QLatin1Char('0')), 10));
    results.append(groupsFile(QStringLiteral("/t/notes"), std::nullopt));
    // The folder is added last and must still lead the groups.
    results.append(groupsFile(QStringLiteral("/t/zeta"), 0, AssistantAgentFileEntryKind::folder));
    const auto groups = AgentResultParser::buildFileGroups(results, groupsContext(AssistantFileOperationMode::inspect, AssistantFileSortMode::fileType));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).title, QStringLiteral("Folders"));
    EXPECT_EQ(groups.at(0).subtitle, QStringLiteral("Requested view"));
    EXPECT_FALSE(groups.at(0).combinedSize.has_value());  // a sum of 0 is no size
    EXPECT_EQ(groups.at(1).title, QStringLiteral("Other files"));
    EXPECT_EQ(groups.at(2).title, QStringLiteral("PDF files"));
    EXPECT_EQ(groups.at(2).items.size(), 10);
    EXPECT_EQ(groups.at(2).totalCount, 25);
    EXPECT_EQ(groups.at(2).truncatedCount, 15);
    // The sum covers the whole group, 25 files of 10 bytes, and not just the ten shown, which
    // would give 100.
    EXPECT_EQ(groups.at(2).combinedSize, 250);

    const auto plan = AgentResultParser::buildFileGroups(results, groupsContext(AssistantFileOperationMode::plan));
    for (const AssistantAgentFileGroupPayload& group : plan)
        EXPECT_EQ(group.subtitle, QStringLiteral("Planned destination group")) << group.title.toStdString();
    // Without a context there is no request to describe, so the groups carry no subtitle.
    for (const AssistantAgentFileGroupPayload& group : AgentResultParser::buildFileGroups(results, std::nullopt))
        EXPECT_FALSE(group.subtitle.has_value());
}

TEST(AgentFileGroups, EntriesSortStablyByTheRequestedView)
{
    const auto names = [](const QList<AssistantAgentFileResultPayload>& results) {
        QStringList list;
        for (const auto& result : results)
            list.append(result.name);
        return list;
    };
    const QList<AssistantAgentFileResultPayload> files{groupsFile(QStringLiteral("/t/b.pdf"), 5), groupsFile(QStringLiteral("/t/notes")),
                                                       groupsFile(QStringLiteral("/t/a.PDF"), 0), groupsFile(QStringLiteral("/t/C.txt"), 9)};
    // Entries without an extension come first, then pdf, then txt. PDF and pdf count as the same
    // type, so the name decides between them, and a.PDF moves ahead of b.pdf although it was
    // listed later.
    EXPECT_EQ(names(AgentResultParser::sortEntries(files, AssistantFileSortMode::fileType)),
              (QStringList{QStringLiteral("notes"), QStringLiteral("a.PDF"), QStringLiteral("b.pdf"), QStringLiteral("C.txt")}));
    // Largest first: 9, then 5. The unknown size of notes ranks level with the 0 of a.PDF, and the
    // two keep their input order, so the sort has to be stable.
    EXPECT_EQ(names(AgentResultParser::sortEntries(files, AssistantFileSortMode::size)),
              (QStringList{QStringLiteral("C.txt"), QStringLiteral("b.pdf"), QStringLiteral("notes"), QStringLiteral("a.PDF")}));
    // Without a requested view the names are compared regardless of case. Otherwise the capital
    // would put C.txt first.
    EXPECT_EQ(names(AgentResultParser::sortEntries(files, std::nullopt)),
              (QStringList{QStringLiteral("a.PDF"), QStringLiteral("b.pdf"), QStringLiteral("C.txt"), QStringLiteral("notes")}));
}

TEST(AgentFileGroups, GroupsKeepOnlyEntriesInsideTheTargetFolder)
{
    AssistantAgentFileGroupPayload group;
    group.title = QStringLiteral("Documents");
    // DesktopOld begins with the same characters as the target folder Desktop, so a bare prefix
    // comparison would keep y.txt too. The match has to end at a folder boundary.
    for (const auto& file : {groupsFile(QStringLiteral("/home/me/Desktop/x.txt"), 7), groupsFile(QStringLiteral("/home/me/DesktopOld/y.txt"), 9)})
        group.items.append({file.id, file.name, file.path, file.kind, file.size, file.modified});
    // The totals speak of 30 entries although just two are listed. After filtering they must be
    // worked out again from the entries that stay: one item, none truncated, 7 bytes.
    group.totalCount = 30;
    group.truncatedCount = 28;
    group.combinedSize = 16;
    AssistantAgentFileGroupPayload outside = group;
    // This leaves the copy with y.txt alone, which lies outside the target. A group with nothing
    // left is dropped instead of being shown empty.
    outside.items.removeFirst();
    const auto kept = AgentResultParser::filterFileGroups(
        {group, outside}, groupsContext(AssistantFileOperationMode::inspect, std::nullopt, QStringLiteral("/home/me/Desktop")));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).id, group.id);
    EXPECT_EQ(kept.at(0).items.size(), 1);
    EXPECT_EQ(kept.at(0).totalCount, 1);
    EXPECT_EQ(kept.at(0).truncatedCount, 0);
    EXPECT_EQ(kept.at(0).combinedSize, 7);
    // A blank target folder means no filter. The group comes back unchanged, including its total
    // of 30.
    EXPECT_EQ(AgentResultParser::filterFileGroups({group}, groupsContext(AssistantFileOperationMode::inspect, std::nullopt, QStringLiteral(" "))),
              QList<AssistantAgentFileGroupPayload>{group});
}

TEST(AgentFileGroups, PlanNamesOneDestinationPerGroupOnlyWhilePlanning)
{
    AssistantAgentFileGroupPayload group;
    // The title becomes a folder name: the outer spaces go, and the slash and the colon each turn
    // into a dash, giving "Q1-Q2- plans". A slash left in place would make two nested folders out
    // of one group.
    group.title = QStringLiteral(" Q1/Q2: plans ");
    group.totalCount = 4;
    for (const char* name : {"a", "b", "c", "d"}) {
        AssistantAgentFileEntryPayload entry;
        entry.name = QString::fromUtf8(name);
        group.items.append(entry);
    }
    const auto plan = AgentResultParser::buildFilePlan({group}, groupsContext(AssistantFileOperationMode::plan, std::nullopt, QStringLiteral("/t")));
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->strategy, AssistantFileOrganizationStrategy::hybridTopicType);
    EXPECT_EQ(plan->itemCount, 4);
    ASSERT_EQ(plan->destinations.size(), 1);
    EXPECT_EQ(plan->destinations.at(0).destinationPath, QStringLiteral("/t/Q1-Q2- plans"));
    // Four entries are counted, but no more than the first three are named as samples.
    EXPECT_EQ(plan->destinations.at(0).sampleItems, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_FALSE(AgentResultParser::buildFilePlan({group}, groupsContext(AssistantFileOperationMode::execute, std::nullopt, QStringLiteral("/t"))));
    // Without a target folder there is nowhere to put the destinations, so there is no plan even
    // in plan mode.
    EXPECT_FALSE(AgentResultParser::buildFilePlan({group}, groupsContext(AssistantFileOperationMode::plan)));
}

// The runtime's own changes, once the user confirmed them: a new folder it made, and an undo that
// put two files back and took a folder away (made by the earlier change, not by this one).
TEST(AgentFileGroups, ReceiptReadsTheRuntimesNewFolderAndWhatItsUndoPutBack)
{
    using K = AgentStepKind;
    // The arguments of a confirmed call hold the id alone. What was changed therefore has to be
    // read from the result, not from the call.
    const QString confirmed = QStringLiteral(R"({"confirmedActionId":"x"})");
    const QList<AgentStep> made{
        groupsStep(K::toolCall, "create_folder", confirmed),
        groupsStep(K::toolResult, "create_folder", QStringLiteral(R"({"status":"done","path":"/tmp/out/Harbour Bills"})")),
    };
    const auto folder = AgentResultParser::buildExecutionReceipt(made, groupsContext(AssistantFileOperationMode::execute));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->createdFolders, QStringList{QStringLiteral("Harbour Bills")});
    EXPECT_EQ(folder->movedCount, 0);
    // The same tool and a path in the result, but the status says that it waits for confirmation.
    // The receipt still exists, and it must not list "Later" as a created folder.
    const QList<AgentStep> proposed{
        groupsStep(K::toolCall, "create_folder", QStringLiteral(R"({"path":"/tmp/out/Later"})")),
        groupsStep(K::toolResult, "create_folder",
                   QStringLiteral(R"({"status":"confirmation_required","requiresConfirmation":true,"path":"/tmp/out/Later"})")),
    };
    EXPECT_EQ(AgentResultParser::buildExecutionReceipt(proposed, groupsContext(AssistantFileOperationMode::execute))->createdFolders,
              QStringList());

    const QList<AgentStep> undone{
        groupsStep(K::toolCall, "undo_file_operation", confirmed),
        groupsStep(K::toolResult, "undo_file_operation",
                   QStringLiteral(R"({"status":"done","restored":[{"sourcePath":"/tmp/out/PDFs/a.pdf","destinationPath":"/tmp/in/a.pdf"},)"
                                  R"({"sourcePath":"/tmp/out/PDFs/b.pdf","destinationPath":"/tmp/in/b.pdf"}],"removedFolders":["/tmp/out/PDFs"]})")),
    };
    const auto back = AgentResultParser::buildExecutionReceipt(undone, groupsContext(AssistantFileOperationMode::execute));
    ASSERT_TRUE(back);
    // Each pair under "restored" counts as one move, so two files put back give 2. The folder in
    // "removedFolders" is not counted as a move.
    EXPECT_EQ(back->movedCount, 2);
    EXPECT_EQ(back->createdFolders, QStringList());
    // An undo that only took a folder away: no receipt to say "no files moved"; its answer says it.
    const QList<AgentStep> folderGone{
        groupsStep(K::toolCall, "undo_file_operation", confirmed),
        groupsStep(K::toolResult, "undo_file_operation", QStringLiteral(R"({"status":"done","restored":[],"removedFolders":["/tmp/out/Trips"]})")),
    };
    EXPECT_FALSE(AgentResultParser::buildExecutionReceipt(folderGone, groupsContext(AssistantFileOperationMode::execute)));
}

TEST(AgentFileGroups, ReceiptCountsEachMoveOnceAndNeverAFailedOne)
{
    using K = AgentStepKind;
    // A move_file call names both ends of one move, so its two paths count once. The same
    // arguments are used again below with a failed result, which must add nothing.
    const QString pair = QStringLiteral(R"({"from":"/tmp/in/a.pdf","to":"/tmp/out/a.pdf"})");
    // Six bare paths without any JSON are read as three pairs of source and destination, so the
    // batch adds 3.
    const QString six = QStringLiteral("/tmp/a /tmp/b /tmp/c /tmp/d /tmp/e /tmp/f");
    // The error flag takes three forms here. The first move has none and counts because of its
    // text, the batch is marked as no error, and the second move is marked as failed. Each result
    // follows its call, except for the rename, which has a result alone.
    const QList<AgentStep> steps{
        groupsStep(K::toolCall, "move_file", pair),
        groupsStep(K::toolResult, "move_file", QStringLiteral("moved /tmp/out/a.pdf")),
        groupsStep(K::toolCall, "batch_move_files", six),
        groupsStep(K::toolResult, "batch_move_files", QStringLiteral("ok"), false),
        groupsStep(K::toolCall, "move_file", pair),
        groupsStep(K::toolResult, "move_file", QStringLiteral("b.pdf is locked"), true),
        groupsStep(K::toolCall, "create_directory", QStringLiteral(R"({"path":"/tmp/out/Invoices"})")),
        groupsStep(K::toolResult, "create_directory", QStringLiteral("created /tmp/out/Invoices")),
        groupsStep(K::toolCall, "create_directory", QStringLiteral(R"({"path":"/tmp/out/Failed"})")),
        groupsStep(K::toolResult, "create_directory", QStringLiteral("permission denied"), true),
        groupsStep(K::toolResult, "rename_file", QStringLiteral("c.pdf already exists")),
    };
    const auto receipt = AgentResultParser::buildExecutionReceipt(steps, groupsContext(AssistantFileOperationMode::execute));
    ASSERT_TRUE(receipt.has_value());
    // No target folder was given, so a general label takes its place.
    EXPECT_EQ(receipt->targetRootPath, QStringLiteral("selected folder"));
    EXPECT_EQ(receipt->movedCount, 1 + 3);
    EXPECT_EQ(receipt->createdFolders, QStringList{QStringLiteral("Invoices")});
    EXPECT_EQ(receipt->skippedItems, QStringList{QStringLiteral("b.pdf is locked")});
    // Both errors need attention, but "permission denied" is not among the skipped items, where
    // the locked file is. The two lists answer different questions and may overlap.
    EXPECT_EQ(receipt->needsAttention, (QStringList{QStringLiteral("b.pdf is locked"), QStringLiteral("permission denied")}));
    EXPECT_EQ(receipt->renamedItems, QStringList{QStringLiteral("c.pdf already exists")});

    EXPECT_FALSE(AgentResultParser::buildExecutionReceipt(steps, groupsContext(AssistantFileOperationMode::plan)));
    // A run in execute mode without any steps still gets a receipt, with 0 moves and the folder
    // that was asked for.
    const auto empty = AgentResultParser::buildExecutionReceipt({}, groupsContext(AssistantFileOperationMode::execute, std::nullopt, QStringLiteral("/t")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->movedCount, 0);
    EXPECT_EQ(empty->targetRootPath, QStringLiteral("/t"));
}

// A refused change is named in the receipt by the refusal's own sentence, never by the JSON the
// runtime carried it in.
TEST(AgentFileGroups, AReceiptNamesARefusalInItsOwnWords)
{
    using K = AgentStepKind;
    const QList<AgentStep> steps{
        groupsStep(K::toolCall, "move_file", QStringLiteral(R"({"confirmedActionId":"move_file:ab12"})")),
        groupsStep(K::toolResult, "move_file", QStringLiteral(R"({"error":"The folder does not exist: /home/ada/Downloads"})"), true),
        groupsStep(K::toolCall, "create_folder", QStringLiteral(R"({"confirmedActionId":"create_folder:cd34"})")),
        groupsStep(K::toolResult, "create_folder", QStringLiteral(R"({"error":"Hidden files and folders are not used."})"), true),
    };
    const auto receipt = AgentResultParser::buildExecutionReceipt(steps, groupsContext(AssistantFileOperationMode::execute));
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->movedCount, 0);
    // The sentences come in alphabetical order and not in the order of the steps: the move failed
    // first, but "Hidden" sorts before "The".
    EXPECT_EQ(receipt->needsAttention, (QStringList{QStringLiteral("Hidden files and folders are not used."),
                                                    QStringLiteral("The folder does not exist: /home/ada/Downloads")}));
    // The missing folder appears under needsAttention alone, while the refusal of hidden files
    // also counts as a skipped item.
    EXPECT_EQ(receipt->skippedItems, QStringList{QStringLiteral("Hidden files and folders are not used.")});
}

// A look at one folder is headed by the folder it lists, never by a topic that reads as another
// folder ("Documents" over the PDFs of Downloads); files from several folders, a requested view and
// a plan keep their own groups.
TEST(AgentFileGroups, ALookAtOneFolderIsHeadedByThatFolder)
{
    // Built from the real home folder, so that shortened paths, the name "Home" and the comparison
    // of parent folders hold on any machine.
    const QString downloads = QDir::homePath() + QStringLiteral("/Downloads");
    const QList<AssistantAgentFileResultPayload> listing{
        groupsFile(downloads + QStringLiteral("/ferry-timetable.pdf"), 10), groupsFile(downloads + QStringLiteral("/notes.txt"), 5),
        groupsFile(downloads + QStringLiteral("/harbour.png"), 20), groupsFile(downloads + QStringLiteral("/Invoices"), 0, AssistantAgentFileEntryKind::folder)};
    // Flattens each group to "title=count", so that one list comparison checks titles, order and
    // totals together.
    const auto titles = [](const QList<AssistantAgentFileGroupPayload>& groups) {
        QStringList list;
        for (const auto& group : groups)
            list << group.title + QStringLiteral("=") + QString::number(group.totalCount);
        return list;
    };
    struct Case {
        const char* name;
        QList<AssistantAgentFileResultPayload> results;
        std::optional<AssistantFileOperationContext> context;
        QStringList groups;
    };
    // One file from Desktop is enough to lose the common folder. The groups go back to topics, and
    // the added report.pdf raises Documents to 3, beside the ferry timetable and the notes.
    QList<AssistantAgentFileResultPayload> spread = listing;
    spread.append(groupsFile(QDir::homePath() + QStringLiteral("/Desktop/report.pdf"), 1));
    // By topic these two would land in Documents and Code. A single Downloads group proves that
    // paths starting with a tilde also get the folder heading.
    const QList<AssistantAgentFileResultPayload> tilde{groupsFile(QStringLiteral("~/Downloads/a.pdf")), groupsFile(QStringLiteral("~/Downloads/b.md"))};
    // Folders keep a group of their own in each row that has one, so the folder heading covers the
    // files alone: Downloads=3 leaves out Invoices. The plan row has the same single folder as the
    // listing but stays with topics, because its groups stand for destinations.
    const Case cases[] = {
        {"a listing", listing, std::nullopt, {QStringLiteral("Folders=1"), QStringLiteral("Downloads=3")}},
        {"a look at it", listing, groupsContext(AssistantFileOperationMode::inspect, std::nullopt, downloads),
         {QStringLiteral("Folders=1"), QStringLiteral("Downloads=3")}},
        {"paths written from home", tilde, std::nullopt, {QStringLiteral("Downloads=2")}},
        {"the home folder itself", {groupsFile(QDir::homePath() + QStringLiteral("/todo.txt"))}, std::nullopt, {QStringLiteral("Home=1")}},
        {"files from two folders", spread, std::nullopt,
         {QStringLiteral("Folders=1"), QStringLiteral("Documents=3"), QStringLiteral("Media=1")}},
        {"a requested view", listing, groupsContext(AssistantFileOperationMode::inspect, AssistantFileSortMode::size),
         {QStringLiteral("Folders=1"), QStringLiteral("Sorted by size=3")}},
        {"a plan", listing, groupsContext(AssistantFileOperationMode::plan, std::nullopt, downloads),
         {QStringLiteral("Folders=1"), QStringLiteral("Documents=2"), QStringLiteral("Media=1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(AgentResultParser::buildFileGroups(c.results, c.context)), c.groups);
    }
}
