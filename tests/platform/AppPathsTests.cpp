/*
 * Checks the folder and file helpers of AppPaths on a real file system: where the application's
 * folders lie, which relative names are let through, and how a file is replaced as a whole or not
 * at all. The tests set up files, folders, links or environment variables, make a call, and then
 * read back content, mode bits and folder listings, so that a stray temporary file shows up as
 * well. Tables of cases name the failing row through SCOPED_TRACE or the message. The last two
 * tests need a small file system of their own that can run out of space.
 */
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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ploxen;
using test::modeOf;
using test::readAll;

namespace {


// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is read in the initialiser list, before the body sets the new one. It is kept
    // as an optional because qgetenv gives an empty array both for an unset and for an empty
    // variable, and the two must be put back differently.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name)
        , old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    // Runs on an early return too, so a failed ASSERT does not leak the changed variable into
    // later tests.
    ~ScopedEnv() { set(old_); }

private:
    // No value removes the variable; an empty one leaves it set to an empty text. The runtime
    // folder test has a row for each.
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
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
        // The XDG variables must be set when this runs: with one unset, the expected folder would
        // be "/Ploxen" at the root.
        const QString expected = qEnvironmentVariable(c.xdgVariable) + QStringLiteral("/Ploxen");
        // Made loose first: an existing folder is tightened too.
        QDir().mkpath(expected);
        // Qt gives each class of user one hex digit, with the owner in the first two: 0x7755 is
        // mode 0755. The call below has to bring it down to 0700.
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
    // The mode given to mkdir is cut by the process's umask: under 077 this folder would come out
    // private and its row would test nothing. The chmod sets 0755 whatever the umask is.
    ASSERT_TRUE(QDir().mkdir(sharedFolder, QFileDevice::Permissions(0x7755)));
    ::chmod(QFile::encodeName(sharedFolder).constData(), 0755);
    const QString fallback = AppPaths::cache() + QStringLiteral("/runtime");

    // Only the first row may be used as it is. The others each break one condition: set, not
    // empty, absolute, existing, closed to others.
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
        // Lives for one round of the loop, so the variable is back at its old value before the
        // next row.
        ScopedEnv env("XDG_RUNTIME_DIR", c.value);
        EXPECT_EQ(AppPaths::runtime(), c.expected);
    }
    // Checked after the loop, when the rows that fall back have already asked for the folder.
    EXPECT_EQ(modeOf(fallback), 0700);
}

TEST(AppPaths, ContainedPathRefusesNamesThatCouldLeaveTheBase)
{
    const QString base = QStringLiteral("/data/base");
    // A ".." standing as a whole part is refused even where the path would end up inside:
    // "sub/../x" comes to /data/base/x and still gives nothing. "..." and "a..b" are ordinary
    // names, and "~" is not expanded. "../base2/x" leads to a neighbour whose path also begins
    // with "/data/base", which a bare comparison of prefixes would let through. Absolute paths are
    // refused even below the base, and so are names that mean the base itself. A zero character
    // would end the name early in system calls.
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
        // Qt compares a null and an empty string as equal, so either counts as a refusal here.
        EXPECT_EQ(AppPaths::containedPath(base, c.name), c.expected);
    }
    // A base that already ends in a slash must not get a second one; for the root that would give
    // "//x".
    EXPECT_EQ(AppPaths::containedPath(QStringLiteral("/data/base/"), QStringLiteral("x")), QStringLiteral("/data/base/x"));
    EXPECT_EQ(AppPaths::containedPath(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
}

TEST(AppPaths, EnsurePrivateFolderCreatesEveryLevelOwnerOnlyAndRefusesAFile)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString nested = scratch.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(nested));
    // All three levels are new, and each is checked: a helper that set the mode of the last one
    // only would leave "a" and "a/b" to the umask.
    for (const char* level : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(modeOf(scratch.filePath(QString::fromLatin1(level))), 0700) << level;
    // Existing levels above the ones it creates are left as they were.
    EXPECT_EQ(modeOf(scratch.path()), 0700);
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0755);
    // QTemporaryDir makes its folder 0700, so the parent is opened to 0755 first; otherwise a
    // change to it would not show.
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(scratch.filePath(QStringLiteral("d"))));
    EXPECT_EQ(modeOf(scratch.path()), 0755);

    const QString file = scratch.filePath(QStringLiteral("file"));
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "x"));
    // Refused both when the file stands where the folder should be and when it stands in place of
    // a parent.
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file));
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file + QStringLiteral("/below")));
    EXPECT_EQ(readAll(file), "x");
}

TEST(AppPaths, WriteFileAtomicallyCreatesAndReplacesWithTheGivenPermissions)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("new/deeper/file.json"));

    // Neither "new" nor "new/deeper" exists, so the write has to make both. With no permissions
    // given, the file gets 0600.
    const auto created = AppPaths::writeFileAtomically(path, "first");
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_EQ(readAll(path), "first");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(scratch.filePath(QStringLiteral("new"))), 0700);
    EXPECT_EQ(modeOf(scratch.filePath(QStringLiteral("new/deeper"))), 0700);

    // A reader that has the old file open keeps reading the old content: the new content arrives
    // as a new file renamed over the old one, not as a rewrite in place.
    QFile reader(path);
    // Nothing has been read through this handle yet, so the read after the replacement fetches
    // from the file it holds open, not from a buffer.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    // Read and write for the owner plus read for the group make 0640, which must win over the 0600
    // of the file being replaced.
    const auto replaced = AppPaths::writeFileAtomically(path, "second, longer",
                                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    EXPECT_EQ(reader.readAll(), "first");
    EXPECT_EQ(readAll(path), "second, longer");
    EXPECT_EQ(modeOf(path), 0640);
    // Hidden files are listed too, because the temporary files of a write have names that begin
    // with a dot.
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

    // The parent cannot be made in the first two rows, the target cannot be replaced by a file in
    // the third, and the last names no target.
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
        // Every string contains the empty one, so for the row without a path this check would
        // prove nothing.
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(result.error().contains(c.path)) << result.error().toStdString();
        }
    }
    EXPECT_EQ(readAll(file), "keep");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(AppPaths, WriteFileAtomicallyThroughALinkReplacesTheFileItPointsTo)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = scratch.filePath(QStringLiteral("real/notes.md"));
    const QString link = scratch.filePath(QStringLiteral("notes.md"));
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "old"));
    // The second argument is the link that is made, the first the file it points to.
    ASSERT_TRUE(QFile::link(file, link));

    ASSERT_TRUE(AppPaths::writeFileAtomically(link, "new"));
    // Renaming over the link itself would turn it into a plain file and leave "old" in
    // real/notes.md.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.md")});
}

// A process killed between creating its temporary file and renaming it over the target leaves a
// full copy of what it wrote; the next run removes such copies and nothing that only looks like one.
TEST(AppPaths, LeftoversOfUnfinishedWritesAreRemovedAndNothingElse)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("store"));
    const QString file = folder + QStringLiteral("/history.json");
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "current"));

    enum class Kind { File, Folder, Link, Held };
    // A leftover is called dot, target name, ".ploxen-save-" and six letters or digits. The near
    // misses each break one part: no leading dot, no target name between the dots, five or seven
    // characters ("Ab12C", "Ab12Cde"), a hyphen, or an ending after the six. The copy for
    // notes.json fits the pattern but belongs to another file, so only the sweep of the whole
    // folder takes it. A folder, a link or a locked file stays even under a fitting name.
    const struct {
        const char* name;
        Kind kind;
        bool removedForTheFile;    // by removeLeftoverWrites(file)
        bool removedInTheFolder;   // by the first ensurePrivateFolder(folder)
    } cases[] = {
        {".history.json.ploxen-save-Ab12Cd", Kind::File, true, true},
        {".history.json.ploxen-save-000000", Kind::File, true, true},
        {".notes.json.ploxen-save-Ab12Cd", Kind::File, false, true},
        {".history.json.ploxen-save-Wr1t3s", Kind::Held, false, false},
        {".history.json.ploxen-save-F0lder", Kind::Folder, false, false},
        {".history.json.ploxen-save-L1nk00", Kind::Link, false, false},
        {"history.json.backup", Kind::File, false, false},
        {"history.json.Ab12Cd", Kind::File, false, false},
        {"history.json.ploxen-save-Ab12Cd", Kind::File, false, false},
        {"..ploxen-save-Ab12Cd", Kind::File, false, false},
        {".history.json.ploxen-save-Ab12C", Kind::File, false, false},
        {".history.json.ploxen-save-Ab12Cde", Kind::File, false, false},
        {".history.json.ploxen-save-Ab-2Cd", Kind::File, false, false},
        {".history.json.ploxen-save-Ab12Cd.json", Kind::File, false, false},
    };
    // A lock lasts as long as its descriptor is open, so these are kept until both removals have
    // been checked.
    std::vector<int> held;
    const auto plant = [&] {
        for (const auto& c : cases) {
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
            // On the second call only the entries removed by the first sweep are made again.
            // Skipping the held file matters: a second descriptor asking for the exclusive lock
            // would wait forever for the first. A link whose target is gone does not count as
            // existing, hence the extra question.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            switch (c.kind) {
            case Kind::File:
            case Kind::Held:
                ASSERT_TRUE(AppPaths::writeFileAtomically(path, "copy")) << c.name;
                break;
            case Kind::Folder:
                ASSERT_TRUE(QDir().mkpath(path)) << c.name;
                break;
            case Kind::Link:
                // Points to the current file, so a removal that followed the link would destroy
                // history.json.
                ASSERT_TRUE(QFile::link(file, path)) << c.name;
                break;
            }
            if (c.kind == Kind::Held) {
                // As a write still going on in another process holds its file.
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                // flock ties the lock to this opening of the file, so another opening conflicts
                // with it even within the same process. That lets the test play the other writer.
                ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                held.push_back(fd);
            }
        }
    };
    // The function passed in picks the column of the table that applies to the sweep just made.
    const auto expectRemoved = [&](bool (*removed)(bool, bool)) {
        for (const auto& c : cases) {
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
            // Compares both ways: an entry that should be gone but is still there fails, and so
            // does one that should have stayed.
            EXPECT_EQ(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed(c.removedForTheFile, c.removedInTheFolder))
                << c.name;
        }
        EXPECT_EQ(readAll(file), "current");
    };

    plant();
    // Given one file, the sweep takes only that file's two unlocked copies.
    AppPaths::removeLeftoverWrites(file);
    expectRemoved([](bool forTheFile, bool) { return forTheFile; });

    // Puts those two copies back, so that the sweep of the folder has three to remove: these and
    // the one for notes.json.
    plant();
    ASSERT_TRUE(AppPaths::ensurePrivateFolder(folder));
    expectRemoved([](bool, bool inTheFolder) { return inTheFolder; });
    for (const int fd : held)
        ::close(fd);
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
    // Written while there is still room, so there is a good file to lose.
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "keep"));
    ASSERT_TRUE(disk.fill());

    // 1000 bytes can sit in a write buffer, so the lack of space may show only when the buffer is
    // written out, which is the failure this test is after.
    const auto full = AppPaths::writeFileAtomically(file, QByteArray(1000, 'n'));
    ASSERT_FALSE(full.ok());
    EXPECT_TRUE(full.error().contains(file)) << full.error().toStdString();
    EXPECT_EQ(readAll(file), "keep");
    // The listing takes in hidden and special entries, so an abandoned temporary file would show
    // up beside kept.json.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.json")});

    // With the space given back the same write goes through: the full disk was the cause, and the
    // failed attempt left nothing in the way.
    ASSERT_TRUE(disk.release());
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, QByteArray(1000, 'n')));
    EXPECT_EQ(readAll(file), QByteArray(1000, 'n'));
}

// A write the disk cuts short leaves the old file as it was and no part of the new one.
TEST(AppPaths, WriteFileAtomicallyCutShortByTheDiskKeepsTheOldFileAndLeavesNothing)
{
    test::SmallFileSystem disk;
    if (!disk.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(disk.whyUnavailable());
    const QString folder = disk.path() + QStringLiteral("/files");
    const QString file = folder + QStringLiteral("/kept.json");
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, "keep"));

    // The disk is not filled beforehand here: the write of 1048576 bytes can begin and runs out of
    // room on the way, unlike the small write above that finds no room at all.
    const auto tooLarge = AppPaths::writeFileAtomically(file, QByteArray(1024 * 1024, 'n'));
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_TRUE(tooLarge.error().contains(file)) << tooLarge.error().toStdString();
    EXPECT_EQ(readAll(file), "keep");
    // The part already written has to be removed as well; left behind, it would go on taking up
    // the little space there is.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.json")});
}
