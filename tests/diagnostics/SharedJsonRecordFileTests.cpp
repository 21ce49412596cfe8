/*
 * Checks how JSON records reach a file on disk: bounded to a limit, kept when a write fails, set
 * aside when unreadable, and written without following links. Most tests append records, which go
 * onto a queue on virtual time, then call settle() to let the queued work run, and then read the
 * file back with Qt's own JSON parser, so the class under test does not vouch for itself. Anything
 * asserted about the file therefore has to come after settle(). The two-process test skips the
 * queue and writes directly, and the last test exercises the same kind of bounded file through the
 * feedback store.
 */
#include "diagnostics/SharedJsonRecordFile.h"

#include "diagnostics/LocalFeedbackStore.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace ploxen;

namespace {

// The integer becomes a JSON number, so these records pass the isDouble() check that
// boundedFormat() sets up.
QJsonObject numbered(const QString& writer, int n)
{
    return QJsonObject{{QStringLiteral("writer"), writer}, {QStringLiteral("n"), n}};
}

// The order is used twice, as the format's own setting and inside the bound, and the two must
// agree: the bound has to cut at the end where the oldest records lie. With limit 3 and
// oldestFirst, [1,2,3,4,5] loses 1 and 2 from the front and leaves [3,4,5].
SharedJsonRecordFile::Format boundedFormat(const QString& path, int limit, SharedJsonRecordFile::Order order)
{
    SharedJsonRecordFile::Format format;
    format.path = path;
    format.order = order;
    // A record without "n" yields an undefined value here, for which isDouble() is false, so
    // {"x":2} is invalid while {"n":1} is valid.
    format.isValidRecord = [](const QJsonObject& object) { return object.value(QStringLiteral("n")).isDouble(); };
    // Captures by value because the closure is called after this function has returned. The limit
    // must be zero or more, since even an empty array would exceed a negative one.
    format.bound = [limit, order](QJsonArray& records) {
        while (records.size() > limit) {
            if (order == SharedJsonRecordFile::Order::oldestFirst)
                records.removeFirst();
            else
                records.removeLast();
        }
    };
    return format;
}

// Members are destroyed in reverse order, so the folder is declared first to outlive the virtual
// time and its queues; the directory is deleted last.
class SharedJsonRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name = QStringLiteral("records.json")) const { return folder.filePath(name); }
    // Text that does not parse, or whose root is not an array, comes back as an empty array, so
    // such a file shows up as a wrong size in the tests.
    QJsonArray fileRecords(const QString& file) const { return QJsonDocument::fromJson(test::readAll(file)).array(); }
    QStringList asideFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("records.json.unreadable-*")}, QDir::Files | QDir::System);
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    test::LogCapture logs;
};

}  // namespace

TEST_F(SharedJsonRecordFileTest, KeepsTheNewestWithinItsBoundOwnerOnly)
{
    SharedJsonRecordFile file(boundedFormat(path(), 3, SharedJsonRecordFile::Order::oldestFirst), time.queue(QStringLiteral("records")));
    QJsonArray lastWritten;
    for (int n = 1; n <= 5; ++n)
        file.append(numbered(QStringLiteral("a"), n), [&](const QJsonArray& all) { lastWritten = all; });
    // Holds because the queued work waits for settle(); this check must stay ahead of that call.
    EXPECT_FALSE(QFile::exists(path())) << "nothing is written on the caller's thread";
    time.settle();
    const QJsonArray records = fileRecords(path());
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("n")).toInt(), 3);
    EXPECT_EQ(records.last().toObject().value(QStringLiteral("n")).toInt(), 5);
    // The callback receives the array as it was written, after the bound was applied, so the last
    // call matches the file: 3, 4, 5 and not all five. It captures lastWritten by reference, which
    // must therefore live until settle() is done.
    EXPECT_EQ(lastWritten, records);
    EXPECT_EQ(test::modeOf(path()), 0600);

    // New records go to the front here, so the bound cuts at the back: after 1, 2 and 3 with limit
    // 2, the file holds 3 and 2.
    SharedJsonRecordFile newestFirst(boundedFormat(path(QStringLiteral("newest.json")), 2, SharedJsonRecordFile::Order::newestFirst),
                                     time.queue(QStringLiteral("newest")));
    for (int n = 1; n <= 3; ++n)
        newestFirst.append(numbered(QStringLiteral("a"), n));
    time.settle();
    const QJsonArray newest = fileRecords(path(QStringLiteral("newest.json")));
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest.first().toObject().value(QStringLiteral("n")).toInt(), 3);
}

TEST_F(SharedJsonRecordFileTest, AnUnreadableFileIsKeptAsideNotReplaced)
{
    // Three ways to be unreadable: no JSON at all, valid JSON whose root is an object, and an
    // array in which a single record fails isValidRecord.
    for (const QByteArray& unreadable : {QByteArray("{not json"), QByteArray("{\"n\":1}"), QByteArray("[{\"n\":1},{\"x\":2}]")}) {
        // Clears what the previous round left, so that the count of one below belongs to this
        // round.
        for (const QString& aside : asideFiles())
            QFile::remove(folder.filePath(aside));
        QFile original(path());
        ASSERT_TRUE(original.open(QIODevice::WriteOnly | QIODevice::Truncate));
        original.write(unreadable);
        // Closing flushes the buffered bytes, which must be on disk before the queued append reads
        // the file.
        original.close();

        SharedJsonRecordFile file(boundedFormat(path(), 10, SharedJsonRecordFile::Order::oldestFirst), time.queue(QStringLiteral("aside")));
        file.append(numbered(QStringLiteral("a"), 7));
        time.settle();
        ASSERT_EQ(asideFiles().size(), 1) << unreadable.constData();
        EXPECT_EQ(test::readAll(folder.filePath(asideFiles().front())), unreadable);
        // The new file holds just the appended record. In the third case even the valid {"n":1} is
        // not carried over; it survives in the file kept aside.
        EXPECT_EQ(fileRecords(path()).size(), 1);
        EXPECT_TRUE(logs.contains({QStringLiteral("Unreadable record file kept aside"), QStringLiteral("aside=")}));
    }
}

TEST_F(SharedJsonRecordFileTest, AFailedWriteLosesNoRecord)
{
    // A file where the folder should be: nothing can be written until it is gone.
    const QString blocked = path(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = blocked + QStringLiteral("/records.json");
    SharedJsonRecordFile file(boundedFormat(target, 10, SharedJsonRecordFile::Order::oldestFirst), time.queue(QStringLiteral("blocked")));
    file.append(numbered(QStringLiteral("a"), 1));
    file.append(numbered(QStringLiteral("a"), 2));
    time.settle();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(logs.contains(QStringLiteral("Record file not written, the records are kept for the next write")));

    // Removing the blocker frees the name but creates no folder, so the next write has to create
    // it before it can place the file.
    ASSERT_TRUE(QFile::remove(blocked));
    file.append(numbered(QStringLiteral("a"), 3));
    time.settle();
    const QJsonArray records = fileRecords(target);
    // The two records from the failed write go in ahead of the new one, so the order stays 1, 2,
    // 3.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0).toObject().value(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(records.at(2).toObject().value(QStringLiteral("n")).toInt(), 3);
}

TEST_F(SharedJsonRecordFileTest, LinksPlantedAtTheFileOrItsLockAreNeverFollowed)
{
    const QString victim = path(QStringLiteral("victim"));
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("precious");
    victimFile.close();

    // A link at the record file is moved aside as it is; the file it points at stays untouched.
    ASSERT_TRUE(QFile::link(victim, path()));
    SharedJsonRecordFile file(boundedFormat(path(), 10, SharedJsonRecordFile::Order::oldestFirst), time.queue(QStringLiteral("links")));
    file.append(numbered(QStringLiteral("a"), 1));
    time.settle();
    EXPECT_EQ(test::readAll(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(fileRecords(path()).size(), 1);

    // A link at the lock file stops the write; the records wait.
    const QString other = path(QStringLiteral("other.json"));
    ASSERT_TRUE(QFile::link(victim, other + QStringLiteral(".lock")));
    SharedJsonRecordFile locked(boundedFormat(other, 10, SharedJsonRecordFile::Order::oldestFirst), time.queue(QStringLiteral("lock")));
    locked.append(numbered(QStringLiteral("a"), 1));
    time.settle();
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(test::readAll(victim), QByteArray("precious"));
}

TEST_F(SharedJsonRecordFileTest, TwoProcessesAppendingAtOnceLoseNothing)
{
    // The limit lies far above the 300 records written, so the bound drops none and a missing
    // record can only mean a lost write.
    const SharedJsonRecordFile::Format format = boundedFormat(path(), 100000, SharedJsonRecordFile::Order::oldestFirst);
    constexpr int kEach = 150;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit status, because a failed expectation in its copy of
        // the test framework would not reach the parent. It leaves with _exit() so that no
        // destructors run; otherwise it would delete the temporary folder that the parent is still
        // using.
        int failures = 0;
        for (int n = 0; n < kEach; ++n)
            failures += SharedJsonRecordFile::appendNow(format, {numbered(QStringLiteral("child"), n)}).ok() ? 0 : 1;
        ::_exit(failures == 0 ? 0 : 1);
    }
    int failures = 0;
    for (int n = 0; n < kEach; ++n)
        failures += SharedJsonRecordFile::appendNow(format, {numbered(QStringLiteral("parent"), n)}).ok() ? 0 : 1;
    int status = 0;
    // The parent has to wait before reading the file, as the child may still be appending when the
    // parent's own loop ends.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, 0);

    QSet<QString> seen;
    for (const QJsonValue& value : fileRecords(path())) {
        const QJsonObject record = value.toObject();
        // Keys look like "child0" or "parent149". A set counts a duplicate once, so a record
        // written twice cannot make up for one that was lost.
        seen.insert(record.value(QStringLiteral("writer")).toString() + QString::number(record.value(QStringLiteral("n")).toInt()));
    }
    EXPECT_EQ(seen.size(), 2 * kEach);
}

TEST_F(SharedJsonRecordFileTest, FeedbackStoreBoundsAutomaticEntriesAndKeepsPeoplesOwn)
{
    auto& queue = time.queue(QStringLiteral("feedback"));
    const QDateTime at(QDate(2025, 1, 31), QTime(9, 15), Qt::UTC);
    // The clock is a closure returning a fixed moment, which makes the timestamp checked below
    // exact.
    LocalFeedbackStore store(LocalFeedbackStore::Dependencies{path(QStringLiteral("feedback.json")), queue, [at] { return at; },
                                                              QStringLiteral("0.9"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")});
    store.submitLocal(FeedbackSubmission{9, QStringLiteral("great"), QStringLiteral("general"), std::nullopt, std::nullopt, std::nullopt});
    // Submits three more than the limit, numbered from 0, so entries 0, 1 and 2 must go. The
    // person's own entry is older than all of them, yet it stays and does not count towards the
    // limit.
    for (int i = 0; i < LocalFeedbackStore::maximumLatencyEntries + 3; ++i)
        store.submitLocal(FeedbackSubmission{5, QStringLiteral("dictation_latency:failed"), QStringLiteral("dictation_latency"),
                                             QStringLiteral("{\"i\":%1}").arg(i), QStringLiteral("1"), QStringLiteral("dictation_latency_v1")});
    time.settle();
    // Keeps the raw bytes, because the indentation is lost once the text is parsed.
    const QByteArray bytes = test::readAll(path(QStringLiteral("feedback.json")));
    EXPECT_TRUE(bytes.contains("\n    ")) << "the file is pretty-printed";
    const QJsonArray entries = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(entries.size(), LocalFeedbackStore::maximumLatencyEntries + 1);
    const QJsonObject first = entries.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("comment")).toString(), QStringLiteral("great"));
    EXPECT_EQ(first.value(QStringLiteral("rating")).toInt(), 5) << "ratings are clamped into 1...5";
    EXPECT_EQ(first.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2025-01-31T09:15:00Z"));
    EXPECT_EQ(first.value(QStringLiteral("osVersion")).toString(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // Fields submitted as nullopt are left out altogether; contains() would also be true for a key
    // holding null.
    EXPECT_FALSE(first.contains(QStringLiteral("diagnosticsPayload")));
    EXPECT_FALSE(first.contains(QStringLiteral("transcriptText")));
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("diagnosticsPayload")).toString(), QStringLiteral("{\"i\":3}"))
        << "the three oldest latency entries went";
    // The total of 501 is 500 latency entries plus the person's own, so this text has to change
    // along with maximumLatencyEntries.
    EXPECT_TRUE(logs.contains(QStringLiteral("[FeedbackManager] Feedback saved locally (total: 501)")));
}
