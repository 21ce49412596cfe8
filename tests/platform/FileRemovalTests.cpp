#include "platform/FileRemoval.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace ploxen;

namespace {

// A folder tree described one entry a line: "d name" a folder, "f name" a file, "l name target"
// a symbolic link. Names are relative to the test's root, which holds "data" (the boundary) and
// "outside" (what must survive every removal).
void build(const QString& root, const QStringList& layout)
{
    for (const QString& line : layout) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString path = root + QLatin1Char('/') + parts.at(1);
        if (parts.at(0) == QLatin1String("d")) {
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
        } else if (parts.at(0) == QLatin1String("f")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write("kept");
        } else {
            const QString target = parts.at(2).startsWith(QLatin1Char('/')) ? parts.at(2) : root + QLatin1Char('/') + parts.at(2);
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
        }
    }
}

bool standsAt(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

const QStringList kOutside{"d outside/sub", "f outside/keep.txt", "f outside/sub/keep.txt"};

struct RemovalCase {
    const char* name;
    QStringList layout;
    QString boundary;  // relative to the root
    QString target;    // relative to the root
    bool filesOnly;
    bool succeeds;
    QStringList gone;     // relative to the root
    QStringList remains;  // relative to the root; "outside/..." always remain
};

class FileRemovalTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(FileRemovalTest, RemovesLinksThemselvesAndNothingOutsideTheBoundary)
{
    const RemovalCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    build(root, kOutside + c.layout);

    const QString target = root + QLatin1Char('/') + c.target;
    const auto removed = c.filesOnly ? FileRemoval::removeFile(root + QLatin1Char('/') + c.boundary, target)
                                     : FileRemoval::remove(root + QLatin1Char('/') + c.boundary, target);
    EXPECT_EQ(removed.ok(), c.succeeds) << (removed.ok() ? std::string() : removed.error().toStdString());

    for (const QString& path : c.gone)
        EXPECT_FALSE(standsAt(root + QLatin1Char('/') + path)) << path.toStdString();
    for (const QString& path : c.remains + QStringList{"outside/keep.txt", "outside/sub/keep.txt"})
        EXPECT_TRUE(standsAt(root + QLatin1Char('/') + path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FileRemoval, FileRemovalTest,
    ::testing::Values(
        RemovalCase{"PlainTree", {"d data/models/a/b", "f data/models/a/b/x", "f data/models/y", "f data/other"},
                    "data", "data/models", false, true, {"data/models"}, {"data", "data/other"}},
        RemovalCase{"TargetIsLinkToFolder", {"d data", "l data/models outside"},
                    "data", "data/models", false, true, {"data/models"}, {"outside/sub"}},
        RemovalCase{"ParentIsLink", {"d data", "l data/models outside"},
                    "data", "data/models/sub", false, false, {}, {"data/models", "outside/sub"}},
        RemovalCase{"GrandparentIsLink", {"d data", "l data/hub outside"},
                    "data", "data/hub/sub/keep.txt", false, false, {}, {"data/hub"}},
        RemovalCase{"LinkBetweenRealLevels", {"d data/models", "l data/models/provider outside", "d outside/sub/deeper"},
                    "data", "data/models/provider/sub/deeper", false, false, {}, {"outside/sub/deeper"}},
        RemovalCase{"LinksInsideTheTree",
                    {"d data/models/a", "l data/models/a/folder outside", "l data/models/a/file outside/keep.txt",
                     "l data/models/loop data/models", "l data/models/dangling nowhere"},
                    "data", "data/models", false, true, {"data/models"}, {"outside/sub", "data"}},
        RemovalCase{"DeepLinkInsideTheTree", {"d data/m/1/2/3/4", "l data/m/1/2/3/4/out outside"},
                    "data", "data/m", false, true, {"data/m"}, {}},
        RemovalCase{"DotDotLeavesTheBoundary", {"d data"}, "data", "data/../outside", false, false, {}, {"data"}},
        RemovalCase{"TheBoundaryItself", {"d data/models", "f data/models/x"}, "data", "data", false, false, {},
                    {"data/models/x"}},
        RemovalCase{"AbsentTarget", {"d data"}, "data", "data/models/none", false, true, {}, {"data"}},
        RemovalCase{"BoundaryIsALinkTheUserMade", {"d real/models/a", "f real/models/a/x", "l data real"},
                    "data", "data/models", false, true, {"real/models"}, {"data", "real"}},
        RemovalCase{"FileOnlyRefusesAFolder", {"d data/models/a"}, "data", "data/models", true, false, {},
                    {"data/models/a"}},
        RemovalCase{"FileOnlyRemovesALinkToAFolder", {"d data", "l data/models outside"},
                    "data", "data/models", true, true, {"data/models"}, {"outside/sub"}},
        RemovalCase{"FileOnlyThroughALinkedParent", {"d data", "l data/models outside"},
                    "data", "data/models/keep.txt", true, false, {}, {}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST(FileRemoval, RemovesReadOnlyFoldersOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    build(dir.path(), {"d data/models/locked/inner", "f data/models/locked/inner/x"});
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/data/models/locked/inner").constData(), 0500), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/data/models/locked").constData(), 0500), 0);

    EXPECT_TRUE(FileRemoval::remove(dir.path() + "/data", dir.path() + "/data/models").ok());
    EXPECT_FALSE(standsAt(dir.path() + "/data/models"));
}

TEST(FileRemoval, BelowComparesCleanedNames)
{
    const struct {
        const char* boundary;
        const char* path;
        bool below;
    } cases[] = {
        {"/a/data", "/a/data/x", true},
        {"/a/data/", "/a/data/x/../y", true},
        {"/a/data", "/a/data", false},
        {"/a/data", "/a/data/", false},
        {"/a/data", "/a/database", false},
        {"/a/data", "/a/data/../other", false},
        {"/a/data", "/a/data/x/../..", false},
        {"", "/a", false},
        {"/", "/a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileRemoval::isBelow(QString::fromLatin1(c.boundary), QString::fromLatin1(c.path)), c.below)
            << c.boundary << " " << c.path;
}

}  // namespace
