#include "agent/TuskelAgentWorkspace.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace ploxen {
namespace {

void agentWorkspaceTouch(const QString& path, const QByteArray& bytes = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A home "u1" with its usual folders beside a neighbour "u10", and the workspace in its data folder.
class AgentWorkspaceTest : public ::testing::Test {
protected:
    static QString agentWorkspaceHome(const QTemporaryDir& base)
    {
        for (const char* folder : {"u1/Desktop", "u1/Documents", "u1/Downloads", "u10"})
            QDir(base.path()).mkpath(QLatin1String(folder));
        return QFileInfo(base.path()).canonicalFilePath() + QStringLiteral("/u1");
    }
    QString home() const { return homePath; }
    QString root() const { return workspace.workspaceRoot(); }
    QStringList names(const QJsonObject& listing) const
    {
        QStringList seen;
        for (const QJsonValue& item : listing.value("items").toArray())
            seen << item["name"].toString();
        return seen;
    }

    QTemporaryDir base;
    QString homePath = agentWorkspaceHome(base);
    TuskelAgentWorkspace workspace{homePath, homePath + QStringLiteral("/.local/share/Ploxen")};
};

TEST_F(AgentWorkspaceTest, LooselyWrittenPathsResolveAndWritesStayInTheirRoots)
{
    using A = TuskelAgentWorkspace::Access;
    EXPECT_TRUE(QFileInfo(workspace.receiptsRoot()).isDir());
    const struct {
        QString path;
        A access;
        QString expected;  // empty: refused
    } cases[] = {
        {QString(), A::read, root()},
        {QStringLiteral(" . "), A::write, root()},
        {QStringLiteral("WorkSpace"), A::write, root()},
        {QStringLiteral("desktop"), A::write, home() + "/Desktop"},
        {QStringLiteral("~/DESKTOP"), A::write, home() + "/Desktop"},
        {QStringLiteral("~/Desktop/notes"), A::write, home() + "/Desktop/notes"},
        // A bare tilde is a name in the workspace, not the home folder.
        {QStringLiteral("~"), A::write, root() + "/~"},
        {QStringLiteral("reports/q1"), A::write, root() + "/reports/q1"},
        {home(), A::read, home()},
        {home() + "/x", A::read, home() + "/x"},
        {home(), A::write, QString()},  // the home folder itself is not written in
        {home() + "0", A::read, QString()},
        {QStringLiteral("../../../../.."), A::write, QString()},
        {QStringLiteral("/etc"), A::read, QString()},
        {QStringLiteral("~/.config/autostart"), A::write, QString()},
    };
    for (const auto& c : cases) {
        const auto resolved = workspace.resolvePath(c.path, c.access);
        if (c.expected.isEmpty()) {
            ASSERT_FALSE(resolved) << c.path.toStdString();
            EXPECT_TRUE(resolved.error().startsWith("The path is outside Ploxen's allowed workspace: /")) << resolved.error().toStdString();
        } else {
            ASSERT_TRUE(resolved) << c.path.toStdString() << ": " << resolved.error().toStdString();
            EXPECT_EQ(resolved.value().resolved, c.expected) << c.path.toStdString();
        }
    }
    const auto climbed = workspace.createFolder(QStringLiteral("../../../../../x"));
    ASSERT_FALSE(climbed);
    EXPECT_EQ(climbed.error(), "The path is outside Ploxen's allowed workspace: " + QFileInfo(base.path()).canonicalFilePath() + "/x");
}

TEST_F(AgentWorkspaceTest, AListingKeepsTheFirstFiveHundredSortedByNameWithItsSummary)
{
    agentWorkspaceTouch(home() + "/Documents/banana", "0123456789");
    agentWorkspaceTouch(home() + "/Documents/Cherry", QByteArray(20, 'c'));
    agentWorkspaceTouch(home() + "/Documents/.hidden");
    QDir().mkpath(home() + "/Documents/apricot");
    const auto listed = workspace.listFiles(QStringLiteral("documents"), false);
    ASSERT_TRUE(listed) << listed.error().toStdString();
    EXPECT_EQ(names(listed.value()), (QStringList{"apricot", "banana", "Cherry"}));
    const QJsonObject folder = listed.value().value("items").toArray().first().toObject();
    EXPECT_EQ(folder.value("kind").toString(), "directory");
    EXPECT_FALSE(folder.contains("sizeBytes"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(folder.value("modifiedAt").toString()).hasMatch());
    const QJsonObject summary = listed.value().value("summary").toObject();
    EXPECT_EQ(summary.value("fileCount").toInt(), 2);
    EXPECT_EQ(summary.value("folderCount").toInt(), 1);
    EXPECT_EQ(summary.value("totalSizeBytes").toInt(), 30);
    EXPECT_EQ(listed.value().value("readScope").toString(), "mac");

    const auto file = workspace.listFiles(QStringLiteral("~/Documents/banana"), false);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "This path is not a folder: " + home() + "/Documents/banana");

    // The cap: 499 entries are all there; at exactly 500 and at 600 the listing says it was cut.
    for (const int count : {499, 500, 600}) {
        const QString folderPath = home() + QStringLiteral("/Desktop/n%1").arg(count);
        for (int i = 0; i < count; ++i)
            agentWorkspaceTouch(folderPath + QStringLiteral("/f%1").arg(i));
        const auto flat = workspace.listFiles(folderPath, false);
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat.value().value("items").toArray().size(), std::min(count, 500)) << count;
        EXPECT_EQ(flat.value().value("truncated").toBool(), count >= 500) << count;
    }
    // A walk stops at its 500th entry and lists the tree as one flat list.
    const auto walked = workspace.listFiles(QStringLiteral("desktop"), true);
    ASSERT_TRUE(walked);
    EXPECT_EQ(walked.value().value("items").toArray().size(), 500);
    EXPECT_TRUE(walked.value().value("truncated").toBool());
    EXPECT_TRUE(walked.value().value("recursive").toBool());
}

// A name the file system holds in bytes that are not UTF-8 (an old archive's Latin-1 name) is
// listed under a form that reads, and moving by that form moves exactly that file.
TEST_F(AgentWorkspaceTest, ANameThatIsNotUtf8IsListedReadablyAndMovesByItsBytes)
{
    const QByteArray folder = QFile::encodeName(home() + "/Documents/");
    const QByteArray raw = QByteArray("Caf\xE9 men\xFC ") + "\xE2\x82\xAC.txt";  // Latin-1 é and ü, then a UTF-8 euro sign
    const QByteArray moved = QFile::encodeName(home() + "/Desktop/") + raw;
    // The temporary folder's own removal goes by names it can read: these it would leave.
    const auto removeRaw = qScopeGuard([&] {
        ::unlink((folder + raw).constData());
        ::unlink(moved.constData());
    });
    {
        QFile file;
        ASSERT_TRUE(file.open(::fopen((folder + raw).constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("menu");
    }
    agentWorkspaceTouch(home() + "/Documents/plain.txt");
    const auto listed = workspace.listFiles(QStringLiteral("~/Documents"), false);
    ASSERT_TRUE(listed.ok()) << listed.error().toStdString();
    const QString shown = QStringLiteral("Caf\\xE9 men\\xFC \u20AC.txt");
    EXPECT_EQ(names(listed.value()), (QStringList{shown, QStringLiteral("plain.txt")}));
    const QJsonObject item = listed.value().value("items").toArray().first().toObject();
    EXPECT_EQ(item.value("path").toString(), home() + "/Documents/" + shown);
    EXPECT_EQ(item.value("sizeBytes").toDouble(), 4);
    EXPECT_EQ(listed.value().value("summary").toObject().value("fileCount").toInt(), 2);

    const auto move = workspace.moveItem(item.value("path").toString(), QStringLiteral("~/Desktop/") + shown);
    ASSERT_TRUE(move.ok()) << move.error().toStdString();
    struct stat info {};
    EXPECT_EQ(::lstat(moved.constData(), &info), 0);
    EXPECT_NE(::lstat((folder + raw).constData(), &info), 0);
    // What stands at the target is never replaced.
    ASSERT_EQ(::close(::open((folder + raw).constData(), O_CREAT | O_WRONLY, 0644)), 0);
    EXPECT_FALSE(workspace.moveItem(item.value("path").toString(), QStringLiteral("~/Desktop/") + shown).ok());
    EXPECT_EQ(::lstat((folder + raw).constData(), &info), 0);
}

TEST_F(AgentWorkspaceTest, AMoveTakesAFreeNameBesideWhatIsThereAndNeverReplacesIt)
{
    const QString docs = home() + "/Documents";
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        agentWorkspaceTouch(docs + "/" + name, name);
    QDir().mkpath(docs + "/Notes");
    const struct {
        const char* from;
        const char* to;
        const char* landed;
    } cases[] = {
        {"a.txt", "b.txt", "b 2.txt"},
        {"c.txt", "b.txt", "b 3.txt"},
        {"d.txt", "d.txt", "d 2.txt"},  // onto itself
        {"b 2.txt", "Notes", "Notes 2"},  // beside a folder of that name, not into it
    };
    for (const auto& c : cases) {
        const auto moved = workspace.moveItem("~/Documents/" + QString::fromUtf8(c.from), "~/Documents/" + QString::fromUtf8(c.to));
        ASSERT_TRUE(moved) << c.from << ": " << moved.error().toStdString();
        EXPECT_EQ(moved.value().value("destinationPath").toString(), docs + "/" + QString::fromUtf8(c.landed));
        EXPECT_TRUE(moved.value().value("renamedToAvoidConflict").toBool());
    }
    QFile kept(docs + "/b.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "b.txt");

    const auto renamed = workspace.moveItem("~/Documents/b.txt", "~/Desktop/kept.txt");
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(renamed.value().value("renamedToAvoidConflict").toBool());
    const auto nowhere = workspace.moveItem("~/Desktop/kept.txt", "~/Desktop/missing/kept.txt");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error(), "The destination folder does not exist: " + home() + "/Desktop/missing");
    EXPECT_TRUE(QFileInfo::exists(home() + "/Desktop/kept.txt"));
    const auto gone = workspace.moveItem("~/Desktop/gone.txt", "~/Desktop/x.txt");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "The source item does not exist: " + home() + "/Desktop/gone.txt");

    const auto created = workspace.createFolder(QStringLiteral("~/Documents/Notes"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created.value().value("path").toString(), docs + "/Notes");
}

// A Downloads and a Documents folder made after the workspace was (the application started on a
// home without them) are written in as if they had been there: the roots are those of the use.
TEST(AgentWorkspace, FoldersMadeAfterItStartedAreWrittenInAsThoseThereBefore)
{
    QTemporaryDir base;
    QDir(base.path()).mkpath(QStringLiteral("u1"));
    const QString home = QFileInfo(base.path()).canonicalFilePath() + QStringLiteral("/u1");
    const TuskelAgentWorkspace workspace(home, home + QStringLiteral("/.local/share/Ploxen"));
    agentWorkspaceTouch(home + "/report.txt", "q3 figures");
    const auto early = workspace.moveItem("~/Desktop/report.txt", "~/Downloads/report.txt");
    ASSERT_FALSE(early) << "no Downloads yet";
    EXPECT_EQ(early.error(), "The folder does not exist: " + home + "/Desktop");

    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Downloads")) && QDir(home).mkpath(QStringLiteral("Documents")));
    agentWorkspaceTouch(home + "/Downloads/invoice.pdf", "%PDF invoice");
    const auto out = workspace.moveItem("~/Downloads/invoice.pdf", "~/Documents/invoice.pdf");
    ASSERT_TRUE(out) << out.error().toStdString();
    EXPECT_EQ(out.value().value("destinationPath").toString(), home + "/Documents/invoice.pdf");
    QFile moved(home + "/Documents/invoice.pdf");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "%PDF invoice");
    EXPECT_FALSE(QFileInfo::exists(home + "/Downloads/invoice.pdf"));
    const auto made = workspace.createFolder(QStringLiteral("~/Documents/Harbour"));
    ASSERT_TRUE(made) << made.error().toStdString();
    EXPECT_TRUE(QFileInfo(home + "/Documents/Harbour").isDir());
    EXPECT_TRUE(workspace.writeRoots().contains(home + "/Downloads"));
    // The home itself is still only read.
    EXPECT_FALSE(workspace.moveItem("~/report.txt", "~/Downloads/report.txt"));
    // Taken away again: a move into it is refused as missing.
    ASSERT_TRUE(QDir(home).rmdir(QStringLiteral("Downloads")));
    const auto gone = workspace.moveItem("~/Documents/invoice.pdf", "~/Downloads/invoice.pdf");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "The folder does not exist: " + home + "/Downloads");
    EXPECT_TRUE(QFileInfo::exists(home + "/Documents/invoice.pdf"));
}

TEST_F(AgentWorkspaceTest, WithEveryNumberedNameTakenTheFreeNameCarriesSixUuidCharacters)
{
    const QString folder = home() + "/Downloads";
    agentWorkspaceTouch(folder + "/report.pdf");
    for (int n = 2; n <= 999; ++n)
        agentWorkspaceTouch(folder + QStringLiteral("/report %1.pdf").arg(n));
    const QString free = TuskelAgentWorkspace::availableDestination(folder + "/report.pdf");
    EXPECT_TRUE(QRegularExpression("/report [0-9A-F]{6}\\.pdf$").match(free).hasMatch()) << free.toStdString();
    EXPECT_EQ(TuskelAgentWorkspace::availableDestination(folder + "/other.pdf"), folder + "/other.pdf");
}

}  // namespace
}  // namespace ploxen
