/*
 * Pins down how two conversation records are derived from an assistant answer. The answer's file
 * results and file groups are merged into at most one session artifact, with blank and repeated
 * paths dropped and the list capped. An undo action becomes a follow-up context, whose journal
 * path is then resolved against a workspace directory. Small builders feed the first two tests,
 * while the journal test works on a real temporary directory because links and missing files
 * matter there.
 */
#include "agent/AssistantConversationRecords.h"

#include "platform/Clock.h"
#include "support/AssistantPayloadSamples.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace conversationRecords {

// Leaves size and date unset and takes its identifier from the number, so a test can tell which of
// two records with the same path survived.
AssistantAgentFileResultPayload result(QString path, int id)
{
    return {test::sampleUuid(id), QStringLiteral("n"), std::move(path), AssistantAgentFileEntryKind::file, std::nullopt, std::nullopt};
}

AssistantAgentFileEntryPayload entry(QString path, int id)
{
    return {test::sampleUuid(id), QStringLiteral("e"), std::move(path), AssistantAgentFileEntryKind::folder, 7, Date(1)};
}

QStringList pathsOf(const QList<AssistantAgentFileResultPayload>& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.path;
    return out;
}

const QString token = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

AssistantAgentRenderPayload withUndoActions(QList<AssistantAgentStructuredNextActionPayload> actions,
                                            AssistantAgentStructuredWorkflow workflow = AssistantAgentStructuredWorkflow::file)
{
    AssistantAgentRenderPayload payload{.query = QStringLiteral("q"), .markdown = QStringLiteral("m")};
    payload.structuredPayload = AssistantAgentStructuredPayload{.workflow = workflow, .nextActions = std::move(actions)};
    return payload;
}

// The default id "undo" does not qualify as a confirmed action id, so the outcome rests on the
// payload map unless a case passes an id of its own.
AssistantAgentStructuredNextActionPayload undo(QMap<QString, QString> payload, QString id = QStringLiteral("undo"))
{
    return {std::move(id), QStringLiteral("Undo"), AssistantAgentStructuredNextActionKind::confirm,
            AssistantAgentStructuredNextActionStyle::secondary, QStringLiteral("Undo."), std::move(payload)};
}

}  // namespace conversationRecords

// Order decides which duplicate stays: file results are taken first, then the groups in their
// order, and a path already taken is skipped together with its id. Here /b is offered with ids 4,
// 5 and 6 and keeps 4, while /c is offered with 7 and 8 and keeps 7.
TEST(AssistantSessionFileArtifact, AnAnswersFilesBecomeOneArtifactOfUniquePaths)
{
    using namespace conversationRecords;
    VirtualClock clock;
    const AssistantFileOperationContext context{AssistantFileOperationMode::plan, QStringLiteral("/home/u")};
    EXPECT_TRUE(AssistantSessionFileArtifact::artifacts(std::nullopt, QStringLiteral("q"), context, clock).isEmpty());
    AssistantAgentRenderPayload payload{.query = QStringLiteral("q"), .markdown = QStringLiteral("m")};
    payload.fileGroups = {AssistantAgentFileGroupPayload{.title = QStringLiteral("empty")}};
    EXPECT_TRUE(AssistantSessionFileArtifact::artifacts(payload, QStringLiteral("q"), context, clock).isEmpty()) << "no artifact without files";

    // Blankness is judged on the trimmed path, yet the path is stored as given: two spaces or a
    // newline drop out, and " /a " keeps its spaces.
    payload.fileResults = {result(QStringLiteral("  "), 1), result(QStringLiteral("\n"), 2), result(QStringLiteral(" /a "), 3),
                           result(QStringLiteral("/b"), 4), result(QStringLiteral("/b"), 5)};
    // The second group's truncated count of 40 is not carried over. The artifact counts what it
    // leaves out itself, which is 0 here.
    payload.fileGroups = {AssistantAgentFileGroupPayload{.items = {entry(QStringLiteral("/b"), 6), entry(QStringLiteral("/c"), 7)}},
                          AssistantAgentFileGroupPayload{.items = {entry(QStringLiteral("/c"), 8), entry(QStringLiteral("/d"), 9)}, .truncatedCount = 40}};
    const auto made = AssistantSessionFileArtifact::artifacts(payload, QStringLiteral(" sort "), context, clock);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(pathsOf(made[0].items), (QStringList{" /a ", "/b", "/c", "/d"}));
    EXPECT_EQ(made[0].items[1].id, test::sampleUuid(4)) << "the file result wins over the group";
    EXPECT_EQ(made[0].items[2], AssistantAgentFileResultPayload::from(entry(QStringLiteral("/c"), 7))) << "the first group wins, its id kept";
    EXPECT_EQ(made[0].sourceQuery, QStringLiteral(" sort "));
    EXPECT_EQ(made[0].targetRootPath, QStringLiteral("/home/u"));
    EXPECT_EQ(made[0].createdAt, Date::fromDateTime(clock.wallNow()));
    EXPECT_EQ(made[0].truncatedCount, 0);
    EXPECT_FALSE(AssistantSessionFileArtifact::artifacts(payload, QStringLiteral("q"), std::nullopt, clock)[0].targetRootPath);

    // 80 items are kept, the first ones in order, and the rest are only counted: 80 files give a
    // count of 0, 81 give 1 and 200 give 120. The last item kept is therefore /f79 in each run.
    for (const int count : {80, 81, 200}) {
        AssistantAgentRenderPayload many{.query = QStringLiteral("q"), .markdown = QStringLiteral("m")};
        for (int i = 0; i < count; ++i)
            many.fileResults << result(QStringLiteral("/f%1").arg(i), i);
        const auto artifact = AssistantSessionFileArtifact::artifacts(many, QStringLiteral("q"), std::nullopt, clock)[0];
        EXPECT_EQ(artifact.items.size(), 80) << count;
        EXPECT_EQ(artifact.items.last().path, QStringLiteral("/f79")) << count;
        EXPECT_EQ(artifact.truncatedCount, count - 80) << count;
    }
}

// An action qualifies with a matching tool name, a valid confirmed id, a query and a journal id or
// path. The actions are tried in list order, and one that falls short is passed over instead of
// ending the search.
TEST(AssistantUndoFollowUpContext, TheFirstQualifyingUndoActionOfAFileWorkflowIsRemembered)
{
    using namespace conversationRecords;
    const QString id = QStringLiteral("undo_file_operation:") + token;
    // The tool name matches after trimming and without regard to letter case, and the query comes
    // out trimmed as "undo it".
    const QMap<QString, QString> good{{"toolName", " Undo_File_Operation "}, {"confirmedActionId", id}, {"query", " undo it "}, {"journalId", "j1"}};
    struct UndoCase {
        const char* name;
        AssistantAgentRenderPayload payload;
        std::optional<AssistantUndoFollowUpContext> expected;
    };
    auto noJournal = good;
    noJournal.remove(QStringLiteral("journalId"));
    noJournal.insert(QStringLiteral("journalPath"), QStringLiteral("  "));
    // A blank journal id is treated as absent and comes out as none, not as an empty string, and
    // the path is trimmed to /w/.journal.
    auto pathOnly = good;
    pathOnly.insert(QStringLiteral("journalId"), QStringLiteral(" "));
    pathOnly.insert(QStringLiteral("journalPath"), QStringLiteral(" /w/.journal "));
    // The payload's id is unusable here, so the action's own id is tried, trimmed of its leading
    // space where a case supplies a valid one.
    auto ownId = good;
    ownId.insert(QStringLiteral("confirmedActionId"), QStringLiteral("nope"));
    auto plural = good;
    plural.insert(QStringLiteral("toolName"), QStringLiteral("undo_file_operations"));
    // A blank query disqualifies the action. The render payload's own query, "q", is not used in
    // its place.
    auto noQuery = good;
    noQuery.insert(QStringLiteral("query"), QStringLiteral(" "));
    const std::vector<UndoCase> cases{
        {"no structured payload", AssistantAgentRenderPayload{.query = QStringLiteral("q"), .markdown = QStringLiteral("m")}, std::nullopt},
        {"a document workflow", withUndoActions({undo(good)}, AssistantAgentStructuredWorkflow::document), std::nullopt},
        {"a connector workflow", withUndoActions({undo(good)}, AssistantAgentStructuredWorkflow::connector), std::nullopt},
        {"a qualifying action", withUndoActions({undo(good)}), AssistantUndoFollowUpContext{"undo it", id, QStringLiteral("j1"), std::nullopt}},
        {"the action's own id stands in", withUndoActions({undo(ownId, QLatin1Char(' ') + id)}),
         AssistantUndoFollowUpContext{"undo it", id, QStringLiteral("j1"), std::nullopt}},
        {"no valid id at all", withUndoActions({undo(ownId)}), std::nullopt},
        {"a plural tool name", withUndoActions({undo(plural)}), std::nullopt},
        {"a blank query", withUndoActions({undo(noQuery)}), std::nullopt},
        {"without a journal the next one is used", withUndoActions({undo(noJournal), undo(pathOnly)}),
         AssistantUndoFollowUpContext{"undo it", id, std::nullopt, QStringLiteral("/w/.journal")}},
        {"the first of two wins", withUndoActions({undo(good), undo(pathOnly)}),
         AssistantUndoFollowUpContext{"undo it", id, QStringLiteral("j1"), std::nullopt}},
    };
    for (const UndoCase& c : cases)
        EXPECT_EQ(AssistantUndoFollowUpContext::make(c.payload), c.expected) << c.name;
    EXPECT_EQ(AssistantUndoFollowUpContext::make(std::nullopt), std::nullopt);
}

// The journal path is the runtime's word: a local use follows it only inside the workspace.
TEST(AssistantUndoFollowUpContext, AJournalIsUsedLocallyOnlyInsideTheWorkspace)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir root(home.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("workspace/.journals")) && root.mkpath(QStringLiteral("outside")));
    for (const char* file : {"workspace/.journals/j1.json", "outside/secret.json"}) {
        QFile f(root.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link lies inside the workspace by its text but leads outside, which a comparison of
    // unresolved paths would miss.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")), root.filePath(QStringLiteral("workspace/link"))));
    const QString workspace = root.filePath(QStringLiteral("workspace"));
    // canonicalFilePath() gives an empty string for a file that does not exist, so this has to
    // follow the creation of j1.json. It also resolves a temporary directory that is itself
    // reached through a link.
    const QString inside = QFileInfo(root.filePath(QStringLiteral("workspace/.journals/j1.json"))).canonicalFilePath();
    struct JournalCase {
        const char* name;
        std::optional<QString> journalPath;
        std::optional<QString> local;
    };
    // An absolute path, a relative one and one with a dot-dot step lead to the same canonical
    // file. The workspace directory itself is no journal, and a path that names no existing file
    // gives none.
    const std::vector<JournalCase> cases{
        {"a journal inside", inside, inside},
        {"relative to the workspace", QStringLiteral(".journals/j1.json"), inside},
        {"through a dot-dot step back in", workspace + QStringLiteral("/.journals/../.journals/j1.json"), inside},
        {"out through dot-dot", workspace + QStringLiteral("/../outside/secret.json"), std::nullopt},
        {"out through a link", workspace + QStringLiteral("/link/secret.json"), std::nullopt},
        {"a sibling sharing the prefix", root.filePath(QStringLiteral("workspace-other/j.json")), std::nullopt},
        {"the workspace itself", workspace, std::nullopt},
        {"a journal that does not exist", workspace + QStringLiteral("/.journals/none.json"), std::nullopt},
        {"no journal path", std::nullopt, std::nullopt},
    };
    for (const JournalCase& c : cases) {
        const AssistantUndoFollowUpContext context{QStringLiteral("undo"), QStringLiteral("id"), QStringLiteral("j"), c.journalPath};
        EXPECT_EQ(context.localJournalPath(workspace), c.local) << c.name;
    }
}

}  // namespace
}  // namespace ploxen
