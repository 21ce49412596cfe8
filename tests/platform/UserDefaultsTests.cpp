#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ploxen;
using test::LogCapture;
using test::modeOf;
using test::readAll;
using namespace std::chrono_literals;

namespace {

// The tag every line this layer logs starts with.
const QString kUserDefaultsLogTag = QStringLiteral("[UserDefaults]");

QJsonObject sampleObject()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Draft")},
                       {QStringLiteral("nested"), QJsonObject{{QStringLiteral("ratio"), 0.25}}},
                       {QStringLiteral("list"), QJsonArray{true, QJsonValue(), QStringLiteral("x"), 3}}};
}

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// One value of every kind the defaults keep, including the edges a text format tends to lose.
QList<std::pair<QString, QVariant>> samples()
{
    return {
        {QStringLiteral("bool.true"), QVariant(true)},
        {QStringLiteral("bool.false"), QVariant(false)},
        {QStringLiteral("integer.max"), QVariant(std::numeric_limits<qint64>::max())},
        {QStringLiteral("integer.min"), QVariant(std::numeric_limits<qint64>::min())},
        {QStringLiteral("integer.zero"), QVariant(qint64(0))},
        {QStringLiteral("double.tenth"), QVariant(0.1)},
        {QStringLiteral("double.integral"), QVariant(3.0)},
        {QStringLiteral("double.huge"), QVariant(-1e300)},
        {QStringLiteral("double.tiny"), QVariant(5e-324)},
        {QStringLiteral("string"), QVariant(QStringLiteral("ünï 🎙 \"quoted\"\n\ttab"))},
        {QStringLiteral("string.empty"), QVariant(QString())},
        {QStringLiteral("list"), QVariant(QStringList{QStringLiteral("a"), QString(), QStringLiteral("ß")})},
        {QStringLiteral("list.empty"), QVariant(QStringList())},
        {QStringLiteral("data"), QVariant(everyByte())},
        {QStringLiteral("data.empty"), QVariant(QByteArray())},
        {QStringLiteral("json.object"), QVariant(sampleObject())},
        {QStringLiteral("json.array"), QVariant(QJsonArray{1, QStringLiteral("two"), QJsonObject()})},
        {QStringLiteral("group/key with spaces"), QVariant(QStringLiteral("slash and spaces"))},
    };
}

// What a fresh process would read from `file` as a standard domain: the file is copied into a
// new folder, so nothing cached in this process about the original path plays a part.
QVariantMap storedValues(const QString& file)
{
    QTemporaryDir copy;
    if (!QFile::copy(file, copy.filePath(QStringLiteral("defaults.json"))))
        return {{QStringLiteral("<missing>"), file}};
    FileDefaultsDomain domain(copy.path());
    const auto defaults = domain.standard();
    QVariantMap values;
    for (const QString& key : defaults->keys())
        values.insert(key, defaults->value(key));
    return values;
}

// Every typed read that finds a value, by the getter's name.
QVariantMap typedReads(const UserDefaults& defaults, const QString& key)
{
    QVariantMap reads;
    if (const auto v = defaults.boolValue(key))
        reads[QStringLiteral("bool")] = *v;
    if (const auto v = defaults.integerValue(key))
        reads[QStringLiteral("integer")] = QVariant::fromValue(*v);
    if (const auto v = defaults.doubleValue(key))
        reads[QStringLiteral("double")] = *v;
    if (const auto v = defaults.stringValue(key))
        reads[QStringLiteral("string")] = *v;
    if (const auto v = defaults.stringListValue(key))
        reads[QStringLiteral("stringList")] = *v;
    if (const auto v = defaults.dataValue(key))
        reads[QStringLiteral("data")] = *v;
    if (const auto v = defaults.jsonValue(key))
        reads[QStringLiteral("json")] = QVariant::fromValue(*v);
    return reads;
}

std::string describe(const QVariantMap& reads)
{
    QStringList parts;
    for (auto it = reads.begin(); it != reads.end(); ++it) {
        const QString shown = it->typeId() == QMetaType::QJsonValue
            ? QString::fromUtf8(QJsonDocument::fromVariant(it->toJsonValue().toVariant()).toJson(QJsonDocument::Compact))
            : it->toString();
        parts << it.key() + QLatin1Char('=') + shown;
    }
    return parts.join(QStringLiteral(", ")).toStdString();
}

// Runs `work` on a thread of its own and waits for it. False when it has not finished after a
// generous while; then writers are opened on `fifo` for a moment, again and again, each ending a
// blocked open of it, so that the test can report instead of hanging.
bool finishesWithoutHanging(const std::function<void()>& work, const QString& fifo)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    return inTime;
}

// Both forms, so that the rules they share are checked on each.
struct Forms {
    QTemporaryDir dir;
    InMemoryDefaultsDomain memory;
    FileDefaultsDomain file{dir.path()};
    std::vector<std::pair<const char*, DefaultsDomain*>> all() { return {{"in memory", &memory}, {"file", &file}}; }
};

}  // namespace

TEST(FileDefaultsDomain, EveryTypeSurvivesARestartInOwnerOnlyFiles)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("defaults"));
    const QString suiteName = QStringLiteral("com.tuskel.account.v1.3f2a");
    QString standardFile;
    QString suiteFile;
    {
        FileDefaultsDomain domain(folder);
        standardFile = domain.filePath();
        suiteFile = domain.filePath(suiteName);
        const auto standard = domain.standard();
        const auto suite = domain.suite(suiteName);
        for (const auto& [key, value] : samples()) {
            ASSERT_TRUE(standard->setValue(key, value)) << key.toStdString();
            ASSERT_TRUE(suite->setValue(key, value)) << key.toStdString();
        }
        ASSERT_TRUE(standard->synchronize());
        // The suite is left to be written when the domain goes away.
    }
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(standardFile), 0600);
    EXPECT_EQ(modeOf(suiteFile), 0600);

    const auto check = [](const std::shared_ptr<UserDefaults>& defaults) {
        QStringList expectedKeys;
        for (const auto& [key, value] : samples()) {
            expectedKeys << key;
            const QVariant read = defaults->value(key);
            EXPECT_EQ(read.typeId(), value.typeId()) << key.toStdString();
            EXPECT_EQ(read, value) << key.toStdString();
        }
        expectedKeys.sort();
        QStringList keys = defaults->keys();
        keys.sort();
        EXPECT_EQ(keys, expectedKeys);
    };
    {
        SCOPED_TRACE("same folder");
        FileDefaultsDomain domain(folder);
        check(domain.standard());
        check(domain.suite(suiteName));
    }
    {
        SCOPED_TRACE("copied files");
        QTemporaryDir copy;
        ASSERT_TRUE(QFile::copy(standardFile, copy.filePath(QFileInfo(standardFile).fileName())));
        ASSERT_TRUE(QFile::copy(suiteFile, copy.filePath(QFileInfo(suiteFile).fileName())));
        FileDefaultsDomain domain(copy.path());
        check(domain.standard());
        check(domain.suite(suiteName));
    }
}

TEST(FileDefaultsDomain, ChangesAreWrittenSoonAfterwardsOnTheSaveQueueAndByReplacingTheFile)
{
    QTemporaryDir dir;
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("defaults.save"));
    FileDefaultsDomain domain(dir.path(), queue);
    const auto defaults = domain.standard();

    defaults->setInteger(QStringLiteral("launches"), 1);
    defaults->setString(QStringLiteral("name"), QStringLiteral("first"));
    EXPECT_FALSE(QFile::exists(domain.filePath()));
    EXPECT_EQ(queue.pendingCount(), 1);
    time.advance(1s);
    EXPECT_EQ(storedValues(domain.filePath()),
              (QVariantMap{{QStringLiteral("launches"), qint64(1)}, {QStringLiteral("name"), QStringLiteral("first")}}));

    QFile reader(domain.filePath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray before = readAll(domain.filePath());
    defaults->remove(QStringLiteral("name"));
    time.advance(1s);
    EXPECT_EQ(storedValues(domain.filePath()), (QVariantMap{{QStringLiteral("launches"), qint64(1)}}));
    // The open reader still sees the whole old file: the write replaced it instead of rewriting it.
    EXPECT_EQ(reader.readAll(), before);
    EXPECT_EQ(modeOf(domain.filePath()), 0600);

    // An object held past its domain is written when the domain goes, and by itself from then on.
    auto other = std::make_unique<FileDefaultsDomain>(dir.filePath(QStringLiteral("other")), queue);
    const QString otherFile = other->filePath();
    auto held = other->standard();
    held->setBool(QStringLiteral("held"), true);
    other.reset();
    EXPECT_EQ(storedValues(otherFile), (QVariantMap{{QStringLiteral("held"), true}}));
    const int pendingBefore = queue.pendingCount();
    held->setBool(QStringLiteral("later"), true);
    EXPECT_EQ(queue.pendingCount(), pendingBefore);
    held.reset();
    EXPECT_EQ(storedValues(otherFile), (QVariantMap{{QStringLiteral("held"), true}, {QStringLiteral("later"), true}}));
}

TEST(FileDefaultsDomain, AFailedWriteIsReportedAndKeptForTheNextOne)
{
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("defaults"));
    test::VirtualTime time;
    FileDefaultsDomain domain(folder, time.queue(QStringLiteral("defaults.save")));
    const auto defaults = domain.standard();
    defaults->setString(QStringLiteral("k"), QStringLiteral("v"));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(AppPaths::writeFileAtomically(folder, "a file where the folder was"));
    {
        LogCapture log;
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Could not write defaults")}))
            << log.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(defaults->stringValue(QStringLiteral("k")), QStringLiteral("v"));

    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(storedValues(domain.filePath()), (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
}

// On a real disk that fails to take a save: the first failed save used to leave its changes
// pending inside the settings layer, so the next save failed while reading, took the good file for
// an unreadable one and renamed it aside; when its own write failed too, no file was left.
TEST(FileDefaultsDomain, WhenADiskRefusesSavesTheLastGoodFileStaysAndTheValuesAreWrittenOnceItTakesThem)
{
    const struct {
        const char* name;
        // Makes saves into `folder` fail; the standard domain's file may already be a link.
        std::function<bool(test::SmallFileSystem&, const QString& folder)> prepare;
        std::function<bool(test::SmallFileSystem&)> refuse;
        std::function<bool(test::SmallFileSystem&)> accept;
    } cases[] = {
        {"no space left",
         [](test::SmallFileSystem&, const QString&) { return true; },
         [](test::SmallFileSystem& disk) { return disk.fill(); },
         [](test::SmallFileSystem& disk) { return disk.release(); }},
        {"a link into a folder that is not writable",
         [](test::SmallFileSystem& disk, const QString& folder) {
             return QDir().mkpath(disk.path() + QStringLiteral("/linked")) && QDir().mkpath(folder)
                 && QFile::link(QStringLiteral("../linked/defaults.json"), folder + QStringLiteral("/defaults.json"));
         },
         [](test::SmallFileSystem& disk) { return disk.makeReadOnly(QStringLiteral("linked")); },
         [](test::SmallFileSystem& disk) { return disk.makeWritable(QStringLiteral("linked")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallFileSystem disk;
        if (!disk.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(disk.whyUnavailable());
        const QString folder = disk.path() + QStringLiteral("/config");
        ASSERT_TRUE(c.prepare(disk, folder));
        test::VirtualTime time;
        FileDefaultsDomain domain(folder, time.queue(QStringLiteral("defaults.save")));
        const QString file = domain.filePath();
        const auto defaults = domain.standard();
        ASSERT_TRUE(defaults->setBool(QStringLiteral("onboarded"), true));
        ASSERT_TRUE(defaults->synchronize());
        const QByteArray good = readAll(file);
        const bool linked = QFileInfo(file).isSymLink();

        ASSERT_TRUE(c.refuse(disk));
        LogCapture log;
        for (const char* value : {"first", "second", "third"}) {
            defaults->setString(QStringLiteral("draft"), QString::fromLatin1(value));
            EXPECT_FALSE(defaults->synchronize());
            time.advance(std::chrono::minutes(1));  // and the retries in between
        }
        EXPECT_EQ(readAll(file), good);
        EXPECT_EQ(QFileInfo(file).isSymLink(), linked);
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("defaults.json.*")}, QDir::AllEntries | QDir::System), QStringList());
        EXPECT_FALSE(log.contains({kUserDefaultsLogTag, QStringLiteral("nreadable")})) << log.texts().join(u'\n').toStdString();
        EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Could not write defaults")})) << log.texts().join(u'\n').toStdString();
        EXPECT_EQ(defaults->stringValue(QStringLiteral("draft")), QStringLiteral("third"));

        // Written by a retry of its own, with no further change to prompt it.
        ASSERT_TRUE(c.accept(disk));
        time.advance(std::chrono::minutes(10));
        EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("onboarded"), true}, {QStringLiteral("draft"), QStringLiteral("third")}}));
        EXPECT_EQ(QFileInfo(file).isSymLink(), linked);
    }
}

// At quit (the domain letting go) values the disk refuses are not dropped: they go to a rescue
// file in the defaults' own format, loudly, and when even that fails the loss is logged.
TEST(FileDefaultsDomain, ValuesTheDiskRefusesAtTheLastSaveGoToARescueFileAndAreNeverDroppedSilently)
{
    const struct {
        const char* name;
        std::function<bool(test::SmallFileSystem&)> refuse;
        bool rescueFolderWritable;
    } cases[] = {
        {"no space left", [](test::SmallFileSystem& disk) { return disk.fill(); }, true},
        {"a read-only folder", [](test::SmallFileSystem& disk) { return disk.makeReadOnly(QStringLiteral("config")); }, true},
        {"nowhere to rescue to", [](test::SmallFileSystem& disk) { return disk.fill(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallFileSystem disk;
        if (!disk.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(disk.whyUnavailable());
        const QString folder = disk.path() + QStringLiteral("/config");
        ASSERT_TRUE(QDir().mkpath(folder));
        QTemporaryDir rescue;
        const QString rescueFolder = c.rescueFolderWritable ? rescue.filePath(QStringLiteral("Unsaved settings"))
                                                            : disk.path() + QStringLiteral("/config/rescue");
        QString file;
        QByteArray good;
        LogCapture log;
        {
            test::VirtualTime time;
            FileDefaultsDomain domain(folder, time.queue(QStringLiteral("defaults.save")));
            domain.setRescueFolders({rescueFolder});
            file = domain.filePath(QStringLiteral("account"));
            const auto suite = domain.suite(QStringLiteral("account"));
            ASSERT_TRUE(suite->setString(QStringLiteral("notes"), QStringLiteral("first")));
            ASSERT_TRUE(suite->synchronize());
            good = readAll(file);
            ASSERT_TRUE(c.refuse(disk));
            ASSERT_TRUE(suite->setString(QStringLiteral("notes"), QStringLiteral("second")));
            EXPECT_FALSE(suite->synchronize());
        }
        EXPECT_EQ(readAll(file), good);
        const QStringList rescued = QDir(rescueFolder).entryList({QStringLiteral("defaults.account.json.unsaved-*")}, QDir::Files);
        if (c.rescueFolderWritable) {
            ASSERT_EQ(rescued.size(), 1);
            EXPECT_EQ(storedValues(QDir(rescueFolder).filePath(rescued.first())),
                      (QVariantMap{{QStringLiteral("notes"), QStringLiteral("second")}}));
            EXPECT_EQ(log.count({kUserDefaultsLogTag, QStringLiteral("every value was written to a rescue file instead")}), 1)
                << log.texts().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(rescued, QStringList());
            EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("the changes since the last save are lost")}))
                << log.texts().join(u'\n').toStdString();
        }
    }
}

namespace {

// The live writer, failing as a full disk does while `diskFull` is set.
FileDefaultsDomain::FileWriter writerRefusingWhile(const bool& diskFull)
{
    return [&diskFull](const QString& path, const QByteArray& content) -> Result<void, QString> {
        if (diskFull)
            return failure(QStringLiteral("No space left on device"));
        return AppPaths::writeFileAtomically(path, content);
    };
}

// A defaults file in the stored format holding `values` (strings), last written at `modified`.
void writeStringDefaults(const QString& file, const QVariantMap& values, std::optional<QDateTime> modified = std::nullopt)
{
    QJsonObject root;
    for (auto it = values.begin(); it != values.end(); ++it)
        root.insert(it.key(), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), it.value().toString()}});
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, QJsonDocument(root).toJson()));
    if (modified) {
        QFile opened(file);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
        ASSERT_TRUE(opened.setFileTime(*modified, QFileDevice::FileModificationTime));
    }
}

}  // namespace

// What the last run could not write comes back when the file is opened: a value the file lacks
// always, a value it holds otherwise only when the file is older than the rescue; the rescue file
// goes once the file holds what it gave back, and the user can be told which keys came back.
TEST(FileDefaultsDomain, ARescueFileGivesBackWhatTheFileLacksOrHoldsOlderAndGoesOnceWritten)
{
    const QDateTime rescued(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::utc());
    const struct {
        const char* name;
        QDateTime fileWritten;
        QVariantMap expected;
        QStringList restoredKeys;
    } cases[] = {
        {"file written before the rescue", rescued.addDays(-1),
         {{"kept", "file"}, {"changed", "from rescue"}, {"missing", "from rescue"}}, {"changed", "missing"}},
        {"file written after the rescue", rescued.addDays(1),
         {{"kept", "file"}, {"changed", "old in file"}, {"missing", "from rescue"}}, {"missing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QTemporaryDir rescueDir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        const QString rescue = rescueDir.filePath(QStringLiteral("defaults.json.unsaved-20220101T000000Z"));
        writeStringDefaults(file, {{"kept", "file"}, {"changed", "old in file"}}, c.fileWritten);
        writeStringDefaults(rescue, {{"kept", "file"}, {"changed", "from rescue"}, {"missing", "from rescue"}});
        writeStringDefaults(rescueDir.filePath(QStringLiteral("defaults.other.json.unsaved-20220101T000000Z")), {{"other", "suite"}});

        test::VirtualTime time;
        FileDefaultsDomain domain(dir.path(), time.queue(QStringLiteral("defaults.save")));
        domain.setRescueFolders({rescueDir.path()});
        const auto defaults = domain.standard();
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(defaults->stringValue(it.key()), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(storedValues(file), c.expected);
        EXPECT_FALSE(QFileInfo::exists(rescue));
        EXPECT_EQ(QDir(rescueDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.other.json.unsaved-20220101T000000Z")});

        // Opened before anyone listened (the settings are, at launch): told when a handler comes.
        std::vector<DefaultsDomain::RestoredValues> told;
        domain.setRestoredValuesHandler([&](const DefaultsDomain::RestoredValues& restored) { told.push_back(restored); });
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].suiteName, QString());
        EXPECT_EQ(QSet<QString>(told[0].keys.begin(), told[0].keys.end()), QSet<QString>(c.restoredKeys.begin(), c.restoredKeys.end()));
    }
}

// Until the file takes what a rescue file gave back, the rescue file stays: a refused write keeps
// it (and the values), and the write that lands removes it.
TEST(FileDefaultsDomain, ARescueFileStaysUntilTheValuesItGaveBackAreWritten)
{
    QTemporaryDir dir;
    QTemporaryDir rescueDir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    const QString rescue = rescueDir.filePath(QStringLiteral("defaults.json.unsaved-20220101T000000Z"));
    writeStringDefaults(rescue, {{"draft", "unsaved words"}});
    test::VirtualTime time;
    bool diskFull = true;
    FileDefaultsDomain domain(dir.path(), time.queue(QStringLiteral("defaults.save")), writerRefusingWhile(diskFull));
    domain.setRescueFolders({rescueDir.path()});
    std::vector<DefaultsDomain::RestoredValues> told;
    domain.setRestoredValuesHandler([&](const DefaultsDomain::RestoredValues& restored) { told.push_back(restored); });

    const auto defaults = domain.standard();
    EXPECT_EQ(defaults->stringValue(QStringLiteral("draft")), QStringLiteral("unsaved words"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].keys, QStringList{QStringLiteral("draft")});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(rescue));
    time.advance(std::chrono::minutes(1));  // the retries fail as well
    EXPECT_TRUE(QFileInfo::exists(rescue));

    diskFull = false;
    time.advance(std::chrono::minutes(10));  // a retry of its own lands
    EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("draft"), QStringLiteral("unsaved words")}}));
    EXPECT_FALSE(QFileInfo::exists(rescue));
}

// The same fault with the failure injected where a full disk makes the write fail, for the
// standard domain and an account suite, over a good file and over one spoiled while open.
TEST(FileDefaultsDomain, AFailedSaveLeavesTheFileAsItWasAndIsTriedAgainUntilItIsWritten)
{
    const struct {
        const char* name;
        QString suiteName;
        QByteArray spoiled;  // written over the good file before the saves fail; empty: none
    } cases[] = {
        {"standard domain", QString(), {}},
        {"account suite", QStringLiteral("com.tuskel.account.v1.3f2a"), {}},
        {"file spoiled while open", QString(), QByteArray("{ truncated")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        test::VirtualTime time;
        bool diskFull = false;
        int attempts = 0;
        FileDefaultsDomain domain(dir.path(), time.queue(QStringLiteral("defaults.save")),
                                  [&](const QString& path, const QByteArray& content) -> Result<void, QString> {
                                      ++attempts;
                                      if (diskFull)
                                          return failure(QStringLiteral("No space left on device"));
                                      return AppPaths::writeFileAtomically(path, content);
                                  });
        const auto defaults = c.suiteName.isEmpty() ? domain.standard() : domain.suite(c.suiteName);
        const QString file = domain.filePath(c.suiteName);
        ASSERT_TRUE(defaults->setBool(QStringLiteral("onboarded"), true));
        ASSERT_TRUE(defaults->synchronize());
        if (!c.spoiled.isEmpty()) {
            ASSERT_TRUE(AppPaths::writeFileAtomically(file, c.spoiled));
        }
        const QByteArray before = readAll(file);
        const auto asideFiles = [&] {
            return QDir(dir.path()).entryList({QFileInfo(file).fileName() + QStringLiteral(".corrupt-*")}, QDir::AllEntries | QDir::System);
        };

        diskFull = true;
        LogCapture log;
        for (const char* value : {"first", "second"}) {
            defaults->setString(QStringLiteral("draft"), QString::fromLatin1(value));
            EXPECT_FALSE(defaults->synchronize());
        }
        const int attemptsBeforeWaiting = attempts;
        time.advance(std::chrono::minutes(10));
        EXPECT_GT(attempts, attemptsBeforeWaiting);
        EXPECT_EQ(readAll(file), before);
        EXPECT_EQ(asideFiles(), QStringList());
        EXPECT_FALSE(log.contains({kUserDefaultsLogTag, QStringLiteral("Set aside")}));
        const QStringList lines = log.texts();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& line) { return line.contains(QStringLiteral("Could not write defaults")); }), 1)
            << lines.join(u'\n').toStdString();

        diskFull = false;
        time.advance(std::chrono::minutes(2));
        EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("onboarded"), true}, {QStringLiteral("draft"), QStringLiteral("second")}}));
        EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Wrote defaults after failed attempts")}));
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), c.spoiled.isEmpty() ? 0 : 1);
        if (!aside.isEmpty()) {
            EXPECT_EQ(readAll(dir.filePath(aside.first())), c.spoiled);
        }
    }
}

// Out of file descriptors (a flood of connections can do it) the file cannot be opened, but that
// says nothing about the file: it is neither set aside nor written over with what little is in
// memory, and its values are read under the new ones by the next save that can open it.
TEST(FileDefaultsDomain, AFileThatCannotBeOpenedForWantOfDescriptorsIsKeptAndReadLater)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        FileDefaultsDomain earlier(dir.path());
        earlier.standard()->setBool(QStringLiteral("onboarded"), true);
    }
    const QByteArray before = readAll(file);
    test::VirtualTime time;
    // The process is out of descriptors for the open of the file alone: the sanitizers' type
    // check needs some of its own while the domain's code runs (see docs/building.md).
    bool shortOfDescriptors = true;
    int openError = 0;
    const auto openFile = [&](const QByteArray& path) {
        struct rlimit saved {};
        const int lowestFree = shortOfDescriptors && ::getrlimit(RLIMIT_NOFILE, &saved) == 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
        if (lowestFree >= 0) {
            // The lowest free descriptor becomes the limit, so the open fails with EMFILE.
            struct rlimit tight = saved;
            tight.rlim_cur = rlim_t(lowestFree);
            ::setrlimit(RLIMIT_NOFILE, &tight);
            ::close(lowestFree);
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const int error = errno;
        if (lowestFree >= 0)
            ::setrlimit(RLIMIT_NOFILE, &saved);
        openError = fd < 0 ? error : 0;
        errno = error;
        return fd;
    };
    FileDefaultsDomain domain(dir.path(), time.queue(QStringLiteral("defaults.save")), {}, openFile);
    LogCapture log;
    const std::shared_ptr<UserDefaults> defaults = domain.standard();
    shortOfDescriptors = false;
    EXPECT_EQ(openError, EMFILE) << std::strerror(openError);
    EXPECT_TRUE(defaults->keys().isEmpty());
    EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Could not read the defaults file now")})) << log.texts().join(u'\n').toStdString();
    EXPECT_FALSE(log.contains({kUserDefaultsLogTag, QStringLiteral("Set aside")}));
    EXPECT_EQ(readAll(file), before);

    defaults->setString(QStringLiteral("draft"), QStringLiteral("new"));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("onboarded"), true}, {QStringLiteral("draft"), QStringLiteral("new")}}));
    EXPECT_EQ(defaults->boolValue(QStringLiteral("onboarded")), true);
}

TEST(FileDefaultsDomain, AnUnreadableFileIsKeptAsideIntactAndTheDomainStartsEmpty)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } fixtures[] = {
        {"garbage bytes", QByteArray("\x00\xff\xfe{\"volume\": garbage", 21)},
        {"JSON of another shape", QByteArray("[1, 2, 3]")},
        {"an entry that never ends", QByteArray(R"({"volume": {"type": "string", "value": "loud)")},
        {"brackets that do not match", QByteArray(R"({"volume": {"type": "stringList", "value": ["a"}})")},
        {"text after the object", QByteArray(R"({"volume": {"type": "bool", "value": true}} trailing)")},
    };
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        ASSERT_TRUE(AppPaths::writeFileAtomically(file, fixture.bytes));

        LogCapture log;
        FileDefaultsDomain domain(dir.path());
        const auto defaults = domain.standard();
        EXPECT_TRUE(defaults->keys().isEmpty());
        EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Set aside an unreadable defaults file")}));

        ASSERT_TRUE(defaults->setString(QStringLiteral("fresh"), QStringLiteral("start")));
        ASSERT_TRUE(defaults->synchronize());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
        EXPECT_EQ(readAll(dir.filePath(aside.first())), fixture.bytes);
        EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("fresh"), QStringLiteral("start")}}));
    }
}

// One entry that cannot be read costs only itself: every other value loads, and the entry's bytes
// are kept in a file of their own before anything writes the defaults file without them.
TEST(FileDefaultsDomain, AnUnreadableEntryIsKeptAsideWithItsBytesAndEveryOtherValueLoads)
{
    const struct {
        const char* name;
        QByteArray entry;
    } variants[] = {
        {"bad bool", R"("sound": {"type": "bool", "value": "yes"})"},
        {"unknown type tag", R"("sound": {"type": "date", "value": "2026-01-01"})"},
        {"integer of 1e30", R"("sound": {"type": "integer", "value": 1e30})"},
        {"fractional integer", R"("sound": {"type": "integer", "value": 1.5})"},
        {"NaN", R"("sound": {"type": "double", "value": NaN})"},
        {"1e999", R"("sound": {"type": "double", "value": 1e999})"},
        {"key starting with '/'", R"("/sound": {"type": "string", "value": "x"})"},
        {"key with '//'", R"("a//b": {"type": "string", "value": "x"})"},
        {"entry without a type", R"("sound": 0.5)"},
        {"bad base64", R"("sound": {"type": "data", "value": "not base64!"})"},
        {"string list holding a number", R"("sound": {"type": "stringList", "value": ["a", 1]})"},
        {"bare word", R"("sound": yes)"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        ASSERT_TRUE(AppPaths::writeFileAtomically(
            file, "{\n  \"onboarded\": {\"type\": \"bool\", \"value\": true},\n  " + v.entry
                      + ",\n  \"volume\": {\"type\": \"double\", \"value\": 0.5}\n}\n"));

        LogCapture log;
        FileDefaultsDomain domain(dir.path());
        const auto defaults = domain.standard();
        EXPECT_EQ(defaults->boolValue(QStringLiteral("onboarded")), true);
        EXPECT_EQ(defaults->doubleValue(QStringLiteral("volume")), 0.5);
        EXPECT_EQ(defaults->keys().size(), 2) << defaults->keys().join(u' ').toStdString();
        EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Kept unreadable entries of a defaults file aside")}));

        ASSERT_TRUE(defaults->setString(QStringLiteral("fresh"), QStringLiteral("value")));
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files), QStringList());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir.filePath(aside.first())), "{\n" + v.entry + "\n}\n");
        EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("onboarded"), true},
                                                   {QStringLiteral("volume"), 0.5},
                                                   {QStringLiteral("fresh"), QStringLiteral("value")}}));
    }
}

// Where the entries cannot be kept (a full disk), the defaults file is not written without them;
// the save is tried again and succeeds once they are kept.
TEST(FileDefaultsDomain, TheDefaultsFileIsNotWrittenUntilItsUnreadableEntriesAreKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    const QByteArray original = R"({"onboarded": {"type": "bool", "value": true}, "sound": {"type": "bool", "value": "yes"}})";
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, original));
    test::VirtualTime time;
    bool diskFull = true;
    FileDefaultsDomain domain(dir.path(), time.queue(QStringLiteral("defaults.save")), writerRefusingWhile(diskFull));
    const auto defaults = domain.standard();
    EXPECT_EQ(defaults->boolValue(QStringLiteral("onboarded")), true);
    ASSERT_TRUE(defaults->setString(QStringLiteral("fresh"), QStringLiteral("value")));
    EXPECT_FALSE(defaults->synchronize());
    diskFull = false;
    EXPECT_EQ(readAll(file), original);
    EXPECT_TRUE(defaults->synchronize());
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), QByteArray("{\n\"sound\": {\"type\": \"bool\", \"value\": \"yes\"}\n}\n"));
    EXPECT_EQ(storedValues(file), (QVariantMap{{QStringLiteral("onboarded"), true}, {QStringLiteral("fresh"), QStringLiteral("value")}}));
}

TEST(FileDefaultsDomain, AFileSpoiledWhileOpenIsKeptAsideBeforeTheNextWrite)
{
    QTemporaryDir dir;
    FileDefaultsDomain domain(dir.path());
    const auto defaults = domain.standard();
    defaults->setBool(QStringLiteral("a"), true);
    ASSERT_TRUE(defaults->synchronize());

    const QByteArray spoiled = "{ truncated";
    ASSERT_TRUE(AppPaths::writeFileAtomically(domain.filePath(), spoiled));
    defaults->setBool(QStringLiteral("b"), true);
    ASSERT_TRUE(defaults->synchronize());

    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), spoiled);
    EXPECT_EQ(storedValues(domain.filePath()), (QVariantMap{{QStringLiteral("a"), true}, {QStringLiteral("b"), true}}));
}

// A FIFO in place of the file used to hang start-up: opening it for reading waits for a writer,
// and the termination signals, whose handler restarts the call, could not end the wait. Nothing
// but a regular file is opened; anything else is set aside like an unreadable file, at start-up
// and when it appears while the domain is open.
TEST(FileDefaultsDomain, WhatIsNoRegularFileIsSetAsideUnopenedAtStartAndBeforeAWrite)
{
    const struct {
        const char* name;
        std::function<bool(const QString& path)> make;
    } kinds[] = {
        {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"socket",
         [](const QString& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(path);
             if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
        {"device through a link", [](const QString& path) { return QFile::link(QStringLiteral("/dev/null"), path); }},
        {"folder", [](const QString& path) { return QDir().mkdir(path); }},
    };
    const auto kindOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & S_IFMT) : -1;
    };
    for (const auto& kind : kinds) {
        for (const bool whileOpen : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (whileOpen ? " while open" : " at start"));
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("defaults.json"));
            if (!whileOpen) {
                ASSERT_TRUE(kind.make(file));
            }
            const int madeKind = kindOf(file);
            LogCapture log;
            std::unique_ptr<FileDefaultsDomain> domain;
            std::shared_ptr<UserDefaults> defaults;
            bool saved = false;
            const bool finished = finishesWithoutHanging(
                [&] {
                    domain = std::make_unique<FileDefaultsDomain>(dir.path());
                    defaults = domain->standard();
                    if (whileOpen) {
                        defaults->setBool(QStringLiteral("before"), true);
                        if (!defaults->synchronize() || !QFile::remove(file) || !kind.make(file))
                            return;
                    }
                    defaults->setString(QStringLiteral("fresh"), QStringLiteral("start"));
                    saved = defaults->synchronize();
                },
                file);
            ASSERT_TRUE(finished) << "blocked on the " << kind.name;
            EXPECT_TRUE(saved);
            EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Set aside an unreadable defaults file")})) << log.texts().join(u'\n').toStdString();
            EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("not a regular file")})) << log.texts().join(u'\n').toStdString();

            const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::AllEntries | QDir::System);
            ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
            if (!whileOpen) {
                EXPECT_EQ(kindOf(dir.filePath(aside.first())), madeKind);
            }
            EXPECT_EQ(kindOf(file), int(S_IFREG));
            QVariantMap expected{{QStringLiteral("fresh"), QStringLiteral("start")}};
            if (whileOpen)
                expected.insert(QStringLiteral("before"), true);
            EXPECT_EQ(storedValues(file), expected);
            defaults.reset();
            domain.reset();
        }
    }
}

TEST(UserDefaults, TypedReadsFindOnlyTheirOwnTypeWithIntegralNumbersReadingBothWays)
{
    const QJsonArray array{1, 2};
    const struct {
        const char* name;
        QVariant stored;
        QVariantMap expected;
    } cases[] = {
        {"bool", QVariant(true), {{"bool", true}}},
        {"integer", QVariant(qint64(7)), {{"integer", qint64(7)}, {"double", 7.0}}},
        {"int widened", QVariant(int(-5)), {{"integer", qint64(-5)}, {"double", -5.0}}},
        {"largest integer", QVariant(std::numeric_limits<qint64>::max()),
         {{"integer", std::numeric_limits<qint64>::max()}, {"double", 9223372036854775807.0}}},
        {"fractional double", QVariant(2.5), {{"double", 2.5}}},
        {"integral double", QVariant(3.0), {{"double", 3.0}, {"integer", qint64(3)}}},
        {"float widened", QVariant(1.5f), {{"double", 1.5}}},
        {"smallest integral double", QVariant(-9223372036854775808.0),
         {{"double", -9223372036854775808.0}, {"integer", std::numeric_limits<qint64>::min()}}},
        {"integral double beyond 64 bits", QVariant(9223372036854775808.0), {{"double", 9223372036854775808.0}}},
        {"string of a bool", QVariant(QStringLiteral("true")), {{"string", QStringLiteral("true")}}},
        {"string of a number", QVariant(QStringLiteral("7")), {{"string", QStringLiteral("7")}}},
        {"string list", QVariant(QStringList{QStringLiteral("a")}), {{"stringList", QStringList{QStringLiteral("a")}}}},
        {"data", QVariant(QByteArray("abc")), {{"data", QByteArray("abc")}}},
        {"json object", QVariant(sampleObject()), {{"json", QVariant::fromValue(QJsonValue(sampleObject()))}}},
        {"json array", QVariant(array), {{"json", QVariant::fromValue(QJsonValue(array))}}},
        {"json value of an array", QVariant::fromValue(QJsonValue(array)), {{"json", QVariant::fromValue(QJsonValue(array))}}},
    };
    Forms forms;
    for (const auto& [formName, domain] : forms.all()) {
        const auto defaults = domain->standard();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formName) + ": " + c.name);
            const QString key = QString::fromLatin1(c.name);
            ASSERT_TRUE(defaults->setValue(key, c.stored));
            EXPECT_TRUE(defaults->contains(key));
            const QVariantMap reads = typedReads(*defaults, key);
            EXPECT_TRUE(reads == c.expected) << "read " << describe(reads) << "\nwant " << describe(c.expected);
        }
        EXPECT_TRUE(typedReads(*defaults, QStringLiteral("absent")).isEmpty());
    }
}

TEST(UserDefaults, RefusedValuesAndKeysStoreNothingAndKeepTheOldValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString key = QStringLiteral("kept");
    const struct {
        const char* name;
        std::function<bool(UserDefaults&)> attempt;
    } cases[] = {
        {"NaN", [&](UserDefaults& d) { return d.setDouble(key, nan); }},
        {"infinity", [&](UserDefaults& d) { return d.setDouble(key, inf); }},
        {"minus infinity", [&](UserDefaults& d) { return d.setValue(key, QVariant(-inf)); }},
        {"float NaN", [&](UserDefaults& d) { return d.setValue(key, QVariant(std::numeric_limits<float>::quiet_NaN())); }},
        {"unsigned beyond 64-bit signed", [&](UserDefaults& d) { return d.setValue(key, QVariant(std::numeric_limits<quint64>::max())); }},
        {"invalid variant", [&](UserDefaults& d) { return d.setValue(key, QVariant()); }},
        {"date", [&](UserDefaults& d) { return d.setValue(key, QVariant(QDateTime::currentDateTimeUtc())); }},
        {"variant map", [&](UserDefaults& d) { return d.setValue(key, QVariant(QVariantMap{{QStringLiteral("a"), 1}})); }},
        {"variant list", [&](UserDefaults& d) { return d.setValue(key, QVariant(QVariantList{1, 2})); }},
        {"JSON string", [&](UserDefaults& d) { return d.setJson(key, QJsonValue(QStringLiteral("x"))); }},
        {"JSON number", [&](UserDefaults& d) { return d.setJson(key, QJsonValue(5)); }},
        {"JSON null", [&](UserDefaults& d) { return d.setJson(key, QJsonValue()); }},
        {"JSON bool as variant", [&](UserDefaults& d) { return d.setValue(key, QVariant::fromValue(QJsonValue(true))); }},
        {"empty key", [](UserDefaults& d) { return d.setBool(QString(), true); }},
        {"key with an empty part", [](UserDefaults& d) { return d.setBool(QStringLiteral("a//b"), true); }},
        {"key with a leading slash", [](UserDefaults& d) { return d.setBool(QStringLiteral("/a"), true); }},
    };
    Forms forms;
    for (const auto& [formName, domain] : forms.all()) {
        const auto defaults = domain->standard();
        ASSERT_TRUE(defaults->setString(key, QStringLiteral("old")));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formName) + ": " + c.name);
            LogCapture log;
            EXPECT_FALSE(c.attempt(*defaults));
            EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Refused")}));
            EXPECT_EQ(defaults->keys(), QStringList{key});
            EXPECT_EQ(defaults->value(key), QVariant(QStringLiteral("old")));
        }
    }
}

TEST(DefaultsDomain, SuiteNamesThatCouldReachOtherFilesAreRefused)
{
    const QString longest(200, QLatin1Char('x'));
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {QStringLiteral("com.tuskel.account.v1.3f2a9c1e-5b7d-4e2a-9f1c-0a1b2c3d4e5f"), true},
        {QStringLiteral("a"), true},
        {QStringLiteral("Az_0-9.x"), true},
        {QStringLiteral("json.lock"), true},
        {longest, true},
        {longest + QLatin1Char('x'), false},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("/abs"), false},
        {QStringLiteral(".hidden"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("ü"), false},
        {QStringLiteral("a") + QChar(u'\0'), false},
    };
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("defaults"));
    FileDefaultsDomain file(folder);
    InMemoryDefaultsDomain memory;
    QSet<QString> files{QFileInfo(file.filePath()).fileName()};
    file.standard()->setBool(QStringLiteral("standard"), true);
    file.standard()->synchronize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        LogCapture log;
        EXPECT_EQ(DefaultsDomain::isValidSuiteName(c.name), c.valid);
        EXPECT_EQ(memory.suite(c.name) != nullptr, c.valid);
        EXPECT_EQ(memory.removeSuite(c.name), c.valid);
        const auto suite = file.suite(c.name);
        ASSERT_EQ(suite != nullptr, c.valid);
        EXPECT_EQ(file.removeSuite(c.name), c.valid);
        if (!c.name.isEmpty()) {  // an empty name asks for the standard domain's file
            EXPECT_EQ(file.filePath(c.name).isEmpty(), !c.valid);
        }
        if (!suite) {
            EXPECT_TRUE(log.contains({kUserDefaultsLogTag, QStringLiteral("Refused an invalid suite name")}));
            continue;
        }
        EXPECT_EQ(QFileInfo(file.filePath(c.name)).path(), folder);
        ASSERT_TRUE(suite->setString(QStringLiteral("suite"), c.name));
        ASSERT_TRUE(suite->synchronize());
        files.insert(QFileInfo(file.filePath(c.name)).fileName());
    }
    // One file per domain, all in the folder, none overwriting another (the standard domain's
    // included), and nothing written beside the folder.
    const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()), files);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("defaults")});
    EXPECT_EQ(storedValues(file.filePath()), (QVariantMap{{QStringLiteral("standard"), true}}));
}

TEST(FileDefaultsDomain, ASuiteIsOneObjectWhileInUseAndRemovingItEmptiesItAndDeletesItsFile)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("com.tuskel.account.v1.a");
    FileDefaultsDomain domain(dir.path());
    auto first = domain.suite(name);
    EXPECT_EQ(domain.suite(name), first);
    EXPECT_NE(domain.suite(QStringLiteral("other")), first);
    EXPECT_NE(domain.standard(), first);
    EXPECT_EQ(first->suiteName(), name);
    first->setString(QStringLiteral("k"), QStringLiteral("v"));

    // Released: its changes are written as it goes, and the next object reads them back.
    std::weak_ptr<UserDefaults> released = first;
    first.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(storedValues(domain.filePath(name)), (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
    const auto second = domain.suite(name);
    EXPECT_EQ(second->stringValue(QStringLiteral("k")), QStringLiteral("v"));

    EXPECT_TRUE(domain.removeSuite(name));
    EXPECT_TRUE(second->keys().isEmpty());
    EXPECT_FALSE(QFile::exists(domain.filePath(name)));
    EXPECT_EQ(domain.suite(name), second);
    EXPECT_TRUE(domain.removeSuite(QStringLiteral("never.used")));

    InMemoryDefaultsDomain memory;
    const auto kept = memory.suite(name);
    EXPECT_EQ(memory.suite(name), kept);
    kept->setBool(QStringLiteral("k"), true);
    EXPECT_TRUE(memory.removeSuite(name));
    EXPECT_TRUE(kept->keys().isEmpty());
}

// A suite cleared and then cut off mid-write must not keep its old values in a temporary copy.
TEST(FileDefaultsDomain, OpeningASuiteRemovesWhatAnUnfinishedWriteLeftOfItsFile)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("com.tuskel.account.v1.a");
    FileDefaultsDomain domain(dir.path());
    const QString file = domain.filePath(name);
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, QJsonDocument(QJsonObject{}).toJson()));
    const QString fileName = QFileInfo(file).fileName();
    const QString leftover = dir.filePath(QLatin1Char('.') + fileName + QStringLiteral(".ploxen-save-K1lled"));
    const QString backup = file + QStringLiteral(".backup");
    for (const QString& copy : {leftover, backup})
        ASSERT_TRUE(QFile::copy(file, copy));

    EXPECT_TRUE(domain.suite(name)->keys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(backup));
}

TEST(FileDefaultsDomain, MainThreadReadsWhileAWorkerWritesAndAnotherSaves)
{
    QTemporaryDir dir;
    FileDefaultsDomain domain(dir.path());
    const auto defaults = domain.standard();
    constexpr int kMinimumWrites = 3000;
    constexpr int kReads = 500;
    std::atomic<bool> readerDone{false};
    std::atomic<bool> writerDone{false};
    int lastWritten = -1;

    // The writer keeps going until the reader has finished, so the two always overlap.
    std::thread writer([&] {
        int i = 0;
        for (; i < kMinimumWrites || !readerDone; ++i) {
            defaults->setInteger(QStringLiteral("count"), i);
            defaults->setString(QStringLiteral("key%1").arg(i % 50), QString::number(i));
        }
        lastWritten = i - 1;
        writerDone = true;
    });
    std::thread saver([&] {
        while (!writerDone)
            defaults->synchronize();
    });
    qint64 last = -1;
    for (int read = 0; read < kReads; ++read) {
        const auto count = defaults->integerValue(QStringLiteral("count"));
        if (count) {
            EXPECT_GE(*count, last);
            last = *count;
        }
        for (const QString& key : defaults->keys())
            EXPECT_TRUE(defaults->stringValue(key) || key == QLatin1String("count")) << key.toStdString();
    }
    readerDone = true;
    writer.join();
    saver.join();

    EXPECT_EQ(defaults->integerValue(QStringLiteral("count")), lastWritten);
    EXPECT_EQ(defaults->keys().size(), 51);
    ASSERT_TRUE(defaults->synchronize());
    const QVariantMap stored = storedValues(domain.filePath());
    EXPECT_EQ(stored.value(QStringLiteral("count")), QVariant(qint64(lastWritten)));
    EXPECT_EQ(stored.value(QStringLiteral("key%1").arg(lastWritten % 50)), QVariant(QString::number(lastWritten)));
    EXPECT_EQ(stored.value(QStringLiteral("key%1").arg((lastWritten - 1) % 50)), QVariant(QString::number(lastWritten - 1)));
    EXPECT_EQ(stored.size(), 51);
}
