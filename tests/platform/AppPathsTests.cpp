#include "platform/AppPaths.h"

#include "support/FileHelpers.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace ploxen;
using test::modeOf;
using test::readAll;

namespace {


// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name)
        , old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnv() { set(old_); }

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

}  // namespace

TEST(AppPaths, ApplicationFoldersAreOneLevelBelowTheXdgFoldersAndOwnerOnly)
{
    const struct {
        const char* name;
        std::function<QString()> folder;
        const char* xdgVariable;
    } cases[] = {
        {"support", AppPaths::applicationSupport, "XDG_DATA_HOME"},
        {"cache", AppPaths::cache, "XDG_CACHE_HOME"},
        {"config", AppPaths::config, "XDG_CONFIG_HOME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = qEnvironmentVariable(c.xdgVariable) + QStringLiteral("/Ploxen");
        // Made loose first: an existing folder is tightened too.
        QDir().mkpath(expected);
        QFile::setPermissions(expected, QFileDevice::Permissions(0x7755));
        EXPECT_EQ(c.folder(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(modeOf(expected), 0700);
    }
    // With only the application name set, Qt's own location agrees: no second "Ploxen" level.
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), AppPaths::applicationSupport());
}

TEST(AppPaths, RuntimeUsesXdgRuntimeDirOnlyWhenItIsAPrivateFolder)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString privateFolder = scratch.filePath(QStringLiteral("private"));
    const QString sharedFolder = scratch.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(privateFolder, QFileDevice::Permissions(0x7700)));
    ASSERT_TRUE(QDir().mkdir(sharedFolder, QFileDevice::Permissions(0x7755)));
    ::chmod(QFile::encodeName(sharedFolder).constData(), 0755);
    const QString fallback = AppPaths::cache() + QStringLiteral("/runtime");

    const struct {
        const char* name;
        std::optional<QByteArray> value;
        QString expected;
    } cases[] = {
        {"private folder", privateFolder.toUtf8(), privateFolder},
        {"unset", std::nullopt, fallback},
        {"empty", QByteArray(""), fallback},
        {"relative", QByteArray("runtime"), fallback},
        {"missing", scratch.filePath(QStringLiteral("missing")).toUtf8(), fallback},
        {"readable by others", sharedFolder.toUtf8(), fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("XDG_RUNTIME_DIR", c.value);
        EXPECT_EQ(AppPaths::runtime(), c.expected);
    }
    EXPECT_EQ(modeOf(fallback), 0700);
}

TEST(AppPaths, ContainedPathRefusesNamesThatCouldLeaveTheBase)
{
    const QString base = QStringLiteral("/data/base");
    const struct {
        QString name;
        QString expected;  // empty: refused
    } cases[] = {
        {QStringLiteral("note.md"), QStringLiteral("/data/base/note.md")},
        {QStringLiteral("sub/note.md"), QStringLiteral("/data/base/sub/note.md")},
        {QStringLiteral("./sub//note.md"), QStringLiteral("/data/base/sub/note.md")},
        {QStringLiteral("sub/"), QStringLiteral("/data/base/sub")},
        {QStringLiteral("..."), QStringLiteral("/data/base/...")},
        {QStringLiteral("a..b"), QStringLiteral("/data/base/a..b")},
        {QStringLiteral("~/x"), QStringLiteral("/data/base/~/x")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("./"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("../base/x"), QString()},
        {QStringLiteral("../base2/x"), QString()},
        {QStringLiteral("sub/../../x"), QString()},
        {QStringLiteral("sub/../x"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral("/data/base/x"), QString()},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(AppPaths::containedPath(base, c.name), c.expected);
    }
    EXPECT_EQ(AppPaths::containedPath(QStringLiteral("/data/base/"), QStringLiteral("x")), QStringLiteral("/data/base/x"));
    EXPECT_EQ(AppPaths::containedPath(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
}

TEST(AppPaths, EnsurePrivateFolderCreatesEveryLevelOwnerOnlyAndRefusesAFile)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString nested = scratch.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(nested));
    for (const char* level : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(modeOf(scratch.filePath(QString::fromLatin1(level))), 0700) << level;
    // Existing levels above the ones it creates are left as they were.
    EXPECT_EQ(modeOf(scratch.path()), 0700);
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0755);
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(scratch.filePath(QStringLiteral("d"))));
    EXPECT_EQ(modeOf(scratch.path()), 0755);

    const QString file = scratch.filePath(QStringLiteral("file"));
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "x"));
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file));
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file + QStringLiteral("/below")));
    EXPECT_EQ(readAll(file), "x");
}

TEST(AppPaths, WriteFileAtomicallyCreatesAndReplacesWithTheGivenPermissions)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("new/deeper/file.json"));

    const auto created = AppPaths::writeFileAtomically(path, "first");
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_EQ(readAll(path), "first");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(scratch.filePath(QStringLiteral("new"))), 0700);
    EXPECT_EQ(modeOf(scratch.filePath(QStringLiteral("new/deeper"))), 0700);

    // A reader that has the old file open keeps reading the old content: the new content arrives
    // as a new file renamed over the old one, not as a rewrite in place.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const auto replaced = AppPaths::writeFileAtomically(path, "second, longer",
                                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    EXPECT_EQ(reader.readAll(), "first");
    EXPECT_EQ(readAll(path), "second, longer");
    EXPECT_EQ(modeOf(path), 0640);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.json")});
}

TEST(AppPaths, WriteFileAtomicallyReportsWhatFailedAndLeavesFilesAlone)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = scratch.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "keep"));
    const QString folder = scratch.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"under a file", file + QStringLiteral("/child.json")},
        {"deeper under a file", file + QStringLiteral("/a/b/child.json")},
        {"a folder", folder},
        {"no name", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = AppPaths::writeFileAtomically(c.path, "new");
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error().isEmpty());
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(result.error().contains(c.path)) << result.error().toStdString();
        }
    }
    EXPECT_EQ(readAll(file), "keep");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Qt's atomic file commits even when writing out its buffer fails, which on a full disk replaced
// a good file with an empty one and reported success.
TEST(AppPaths, WriteFileAtomicallyOnAFullDiskFailsAndKeepsTheOldFile)
{
    test::SmallFileSystem disk;
    if (!disk.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(disk.whyUnavailable());
    const QString folder = disk.path() + QStringLiteral("/files");
    const QString file = folder + QStringLiteral("/kept.json");
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "keep"));
    ASSERT_TRUE(disk.fill());

    const auto full = AppPaths::writeFileAtomically(file, QByteArray(1000, 'n'));
    ASSERT_FALSE(full.ok());
    EXPECT_TRUE(full.error().contains(file)) << full.error().toStdString();
    EXPECT_EQ(readAll(file), "keep");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.json")});

    ASSERT_TRUE(disk.release());
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, QByteArray(1000, 'n')));
    EXPECT_EQ(readAll(file), QByteArray(1000, 'n'));
}
