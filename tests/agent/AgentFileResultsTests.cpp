#include "agent/AgentFileResults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Under /tmp, which the path pattern accepts.
struct AgentFileResultsTree {
    QTemporaryDir dir{QStringLiteral("/tmp/agent-file-results-XXXXXX")};

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString file(const QString& relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return full;
    }
    QString folder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
};

AgentStep agentFileStep(AgentStepKind kind, const QString& tool, const QString& content)
{
    AgentStep step = AgentStep::make(kind);
    step.toolName = tool;
    if (kind == AgentStepKind::toolCall)
        step.toolArguments = content;
    else
        step.toolResultContent = content;
    return step;
}

QStringList agentFileCardPaths(const QList<AgentResultItem>& items)
{
    QStringList paths;
    for (const AgentResultItem& item : items) {
        EXPECT_EQ(item.kind, AgentResultItem::Kind::fileResult);
        paths.append(item.path);
    }
    return paths;
}

}  // namespace

TEST(AgentFileResults, DecodesFindFilesOutputByWhatWasAskedFor)
{
    struct Row {
        const char* json;
        std::optional<AgentFoundFiles> expected;
    };
    const QList<Row> rows{
        {R"({"kind":"file","matches":[{"path":" /a ","isDirectory":true},{"path":"/b"}]})", AgentFoundFiles{QString(), {{"/b", false}}}},
        {R"({"kind":"folder","root":"/r","matches":[{"path":"/d","type":"DIRECTORY"},{"path":"/f"}]})",
         AgentFoundFiles{"/r", {{"/d", true}}}},
        {R"({"query":"my files in folder","matches":[{"path":"/a"},{"path":"/d","isDirectory":true}]})", AgentFoundFiles{}},
        {R"({"path":3,"root":" /r\n","query":"Notizen .MD","entries":[{"url":"/n.md"},{"url":""},{"path":"/x","kind":"folder"}]})",
         AgentFoundFiles{"/r", {{"/n.md", false}}}},
        // A "matches" array holding a non-object counts as missing, so "entries" is read.
        {R"({"matches":[1],"entries":[{"path":"/e"}]})", AgentFoundFiles{QString(), {{"/e", false}}}},
        {R"(["not an object"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AgentResultParser::decodeFindFilesResult(QString::fromUtf8(row.json)), row.expected) << row.json;
    EXPECT_EQ(AgentResultParser::decodeFindFilesResult(std::nullopt), std::nullopt);

    EXPECT_EQ(AgentResultParser::decodeDirectoryListing(QStringLiteral(R"({"path":" ","entries":[{"path":"/a"}]})")), std::nullopt);
    EXPECT_EQ(AgentResultParser::decodeDirectoryListing(
                  QStringLiteral(R"({"path":"/l","entries":[{"path":"/l/a","type":"Folder"},{"path":" "},{"path":"/l/b"}]})")),
              (AgentFoundFiles{"/l", {{"/l/a", true}, {"/l/b", false}}}));
}

TEST(AgentFileResults, FindsAbsolutePathsInText)
{
    struct Row {
        const char* text;
        QStringList expected;
    };
    const QList<Row> rows{
        {"See /Users/ana/report.pdf, and (/tmp/x).", {"/Users/ana/report.pdf", "/tmp/x"}},
        {R"({"path":"\/home\/ana\/a b.txt"})", {"/home/ana/a"}},
        {"moved to /mnt/disk/Photos]. then /etc/passwd", {"/mnt/disk/Photos"}},
        {"'/var/log/x.log' `/media/usb/y`", {"/var/log/x.log", "/media/usb/y"}},
        {"/tmp/ and /tmp/", {"/tmp/", "/tmp/"}},
        {"nothing here, /opt/app", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AgentResultParser::extractPaths(QString::fromUtf8(row.text)), row.expected) << row.text;
    EXPECT_EQ(AgentResultParser::extractPaths(QStringLiteral("~/Notes/a.md.")), QStringList{QDir::homePath() + "/Notes/a.md"});
}

TEST(AgentFileResults, TakesOnlyLinesThatAreFileNames)
{
    const QString text = QStringLiteral(
        "Here are your files:\n- `report.pdf`\n2) [file] Budget.xlsx\n* notes.longextension1\nsub/dir.txt\n"
        "back\\slash.txt\n.bashrc\n\r\n• a.md\r\n");
    EXPECT_EQ(AgentResultParser::bareFileNames(text), (QStringList{"report.pdf", "Budget.xlsx", "a.md"}));

    const QList<AgentStep> steps{agentFileStep(AgentStepKind::toolResult, "t", "REPORT.pdf\nx.txt")};
    EXPECT_EQ(AgentResultParser::referencedFileNames(steps, QStringLiteral("report.PDF\ny.txt")),
              (QStringList{"REPORT.pdf", "x.txt", "y.txt"}));
}

TEST(AgentFileResults, GathersExistingFilesFromOutputsTextsAndNames)
{
    AgentFileResultsTree tree;
    const QString root = tree.folder("Docs");
    const QString invoice = tree.file("Docs/invoice.pdf");
    const QString listed = tree.folder("Docs/Old");
    const QString inText = tree.file("Elsewhere/plan.txt");
    const QString byName = tree.file("Elsewhere/budget.xlsx");
    const QString findOutput = QStringLiteral(R"({"path":"%1","kind":"file","matches":[{"path":"%2"},{"path":"%3/gone.pdf"}]})")
                                   .arg(root, invoice, root);
    const QList<AgentStep> steps{
        agentFileStep(AgentStepKind::toolCall, "find_files", QStringLiteral(R"({"path":"%1"})").arg(root)),
        agentFileStep(AgentStepKind::toolResult, "find_files", findOutput),
        agentFileStep(AgentStepKind::toolResult, "filesystem_list_directory",
                      QStringLiteral(R"({"path":"%1","entries":[{"path":"%2","kind":"directory"},{"path":"%3"}]})").arg(root, listed, invoice)),
    };
    const QString answer = QStringLiteral("I found %1, %1 and %2.\n- budget.xlsx\n- invoice.pdf\n- missing.doc").arg(inText, root);

    // The search root stays out of the text passes; the vanished match shows no card.
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults(steps, answer)), (QStringList{invoice, listed, inText, byName}));
    const QList<AgentResultItem> cards = AgentResultParser::extractFileResults(steps, answer);
    EXPECT_EQ(cards.first().name, QStringLiteral("invoice.pdf"));
    EXPECT_EQ(cards.first().size, 1);
    EXPECT_TRUE(cards.first().modified.has_value());
}

TEST(AgentFileResults, ANameFoundInTwoFoldersComesFromTheFirstInOrder)
{
    AgentFileResultsTree tree;
    const QString first = tree.file("a/Report.md");
    tree.file("a/REPORT.md");
    tree.file("b/Report.md");
    const QList<AgentStep> steps{agentFileStep(AgentStepKind::toolCall, "shell",
                                               QStringLiteral(R"({"folder":"%1","directory":"%2"})").arg(tree.path("b"), tree.path("a")))};
    // The name in another case is the same name, looked up once.
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults(steps, QStringLiteral("Report.md\nREPORT.md"))), QStringList{first});
}

TEST(AgentFileResults, APathOnlySearchShowsJustTheAnswersPaths)
{
    AgentFileResultsTree tree;
    const QString a = tree.file("a.txt");
    const QString b = tree.file("b.txt");
    const QString c = tree.file("c.txt");
    const QList<AgentStep> steps{
        agentFileStep(AgentStepKind::toolResult, "find_files", QStringLiteral(R"({"pathOnly":true,"matches":[]})")),
        agentFileStep(AgentStepKind::toolResult, "find_files", QStringLiteral(R"({"matches":[{"path":"%1"},{"path":"%2"}]})").arg(c, a)),
    };
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults(steps, QStringLiteral("%1 and %2").arg(b, a))), (QStringList{b, a}));
    EXPECT_EQ(AgentResultParser::pathOnlyFindFileResultPaths(steps, QStringLiteral("none")), QStringList{c});
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults(steps, QStringLiteral("none"))), QStringList{c});
    EXPECT_EQ(AgentResultParser::pathOnlyFindFileResultPaths({steps.last()}, QString()), std::nullopt);
}

TEST(AgentFileResults, ALocalSearchsOwnToolIsNoResult)
{
    AgentFileResultsTree tree;
    const QString tool = tree.file("bin/searchfs");
    const QString hit = tree.file("hit.pdf");
    const QString response = QStringLiteral(
        R"({"status":"success","message":"m","query":"q","searchedRoots":["Home"],"supportsContentSearch":false,"executablePath":"%1",)"
        R"("items":[{"path":"%2","displayName":"hit.pdf","matchedRoot":"Home","fileType":"PDF","fileExtension":"pdf","isDirectory":false}]})")
                                 .arg(tool, hit);
    const QList<AgentStep> steps{agentFileStep(AgentStepKind::toolResult, "local_file_search", response)};
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults(steps, QString())), QStringList{hit});

    // Not a well-formed search answer: its paths only count as text, the tool's own among them.
    QString broken = response;
    broken.replace(QStringLiteral("\"success\""), QStringLiteral("\"done\""));
    EXPECT_EQ(agentFileCardPaths(AgentResultParser::extractFileResults({agentFileStep(AgentStepKind::toolResult, "local_file_search", broken)},
                                                                       QString())),
              (QStringList{tool, hit}));
}

// An answer naming thousands of paths must not stall the caller with as many disk look-ups.
TEST(AgentFileResults, LooksUpAtMostABoundedNumberOfPaths)
{
    AgentFileResultsTree tree;
    QString answer;
    for (int i = 0; i < AgentResultParser::kMaxFileResultCandidates + 50; ++i)
        answer += tree.file(QStringLiteral("f%1.txt").arg(i)) + QLatin1Char('\n');
    EXPECT_EQ(AgentResultParser::extractFileResults({}, answer).size(), AgentResultParser::kMaxFileResultCandidates);
}

TEST(AgentFileResults, KeepsOnlyResultsInsideTheTargetFolder)
{
    const QString home = QDir::homePath();
    QList<AssistantAgentFileResultPayload> results;
    for (const QString& path : {home + "/Docs", home + "/Docs/a/../b.txt", home + "/Docs2/c.txt", QStringLiteral(" "), QStringLiteral("~/Docs/d")}) {
        AssistantAgentFileResultPayload result;
        result.path = path;
        results.append(result);
    }
    AssistantFileOperationContext context;
    context.targetRootPath = QStringLiteral(" ~/Docs/ ");
    QStringList kept;
    for (const AssistantAgentFileResultPayload& result : AgentResultParser::filterFileResults(results, context))
        kept.append(result.path);
    EXPECT_EQ(kept, (QStringList{home + "/Docs", home + "/Docs/a/../b.txt", "~/Docs/d"}));

    context.targetRootPath = QStringLiteral("  ");
    EXPECT_EQ(AgentResultParser::filterFileResults(results, context).size(), results.size());
    EXPECT_EQ(AgentResultParser::filterFileResults(results, std::nullopt).size(), results.size());
    EXPECT_EQ(AgentResultParser::normalizedPath(QStringLiteral("/a/./b//c/../d/")), QStringLiteral("/a/b/d"));
    EXPECT_EQ(AgentResultParser::normalizedPath(QStringLiteral(" \n")), std::nullopt);
}

TEST(AgentFileResults, TheDisplayResultShowsTheCardsBeforeTheAnswer)
{
    AgentFileResultsTree tree;
    const QString file = tree.file("r.txt");
    const QList<AgentStep> steps{agentFileStep(AgentStepKind::toolCall, "read_file", QStringLiteral("{}")),
                                 agentFileStep(AgentStepKind::toolResult, "read_file", file)};
    const AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("q"), steps, QStringLiteral("Done."));
    ASSERT_EQ(result.items.size(), 3);
    EXPECT_EQ(result.items.at(0).kind, AgentResultItem::Kind::toolTrace);
    EXPECT_EQ(result.items.at(1).path, file);
    EXPECT_EQ(result.items.at(2).kind, AgentResultItem::Kind::markdown);
}
