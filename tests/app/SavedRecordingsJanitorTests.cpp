/*
 * Runs the janitor over a real temporary folder while the clock and the work queue are virtual.
 * Each test creates files of a chosen age, sets what the two reference sources answer, and
 * compares the paths reported as removed with what is left on disk. The clock has to be set before
 * a file is made, because file ages are counted back from it.
 */
#include "app/SavedRecordingsJanitor.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class FixedReferences final : public RecordingReferenceSource {
public:
    // No value means the source cannot tell; an empty set is a definite answer that no recording
    // is in use.
    std::optional<QSet<QUuid>> ids;
    std::optional<QSet<QUuid>> recordingIdsInUse() const override { return ids; }
};

class SavedRecordingsJanitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        time.clock().setWallNow(QDateTime::currentDateTimeUtc());
    }

    // A file in the folder, last modified `age` before the test's wall time.
    QString file(const QString& name, std::chrono::seconds age = 3600s)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.flush();  // a later flush would stamp the file with the real time again
        f.setFileTime(time.clock().wallNow().addSecs(-age.count()), QFileDevice::FileModificationTime);
        return path;
    }

    // Returns the removed paths, or the single entry "<not run>" if the callback never came, so a
    // refusal differs from a run that removed nothing.
    QStringList run(std::vector<const RecordingReferenceSource*> sources)
    {
        ManualSerialQueue& io = time.queue(QStringLiteral("io"));
        SavedRecordingsJanitor janitor([this] { return std::optional<QString>(dir.path()); }, std::move(sources), io,
                                       time.clock());
        QStringList removed;
        bool finished = false;
        janitor.removeUnreferencedRecordings([&](const QStringList& paths) {
            removed = paths;
            finished = true;
        });
        // The callback writes to locals of this function, so the queued work has to finish here,
        // before they are read and go out of scope.
        time.settle();
        if (!finished)
            return {QStringLiteral("<not run>")};
        return removed;
    }

    QTemporaryDir dir;
    test::VirtualTime time;
    FixedReferences history;
    FixedReferences retryCache;
};

TEST_F(SavedRecordingsJanitorTest, RemovesOnlyOldRecordingsNothingRefersTo)
{
    const QUuid inHistory = QUuid::createUuid(), inRetry = QUuid::createUuid();
    const QUuid orphan = QUuid::createUuid(), fresh = QUuid::createUuid();
    history.ids = QSet<QUuid>{inHistory};
    retryCache.ids = QSet<QUuid>{inRetry};
    const QString historyFile = file(inHistory.toString(QUuid::WithoutBraces) + QStringLiteral(".wav"));
    // Upper case in the name checks that an id still matches its reference whatever its case.
    const QString retryFile = file(inRetry.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav"));
    const QString orphanFile = file(orphan.toString(QUuid::WithoutBraces) + QStringLiteral(".WAV"));
    // A recording whose dictation may still be in flight is too young to judge.
    const QString freshFile = file(fresh.toString(QUuid::WithoutBraces) + QStringLiteral(".wav"), 300s);
    // These three are 3600 s old like the orphan and unreferenced, so only their names can spare
    // them: no id, an id in braces, and another extension.
    const QString foreign = file(QStringLiteral("meeting notes.wav"));
    const QString braced = file(QUuid::createUuid().toString() + QStringLiteral(".wav"));
    const QString other = file(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".txt"));
    const QString target = file(QStringLiteral("target-elsewhere"));
    const QString link = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav"));
    // The link has a recording's name but points elsewhere. isFile() follows links, so the check
    // below fails if either the link or its target is gone.
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(run({&history, &retryCache}), QStringList{orphanFile});
    for (const QString& kept : {historyFile, retryFile, freshFile, foreign, braced, other, target, link})
        EXPECT_TRUE(QFileInfo(kept).isFile()) << qPrintable(kept);
    EXPECT_FALSE(QFile::exists(orphanFile));
}

TEST_F(SavedRecordingsJanitorTest, KeepsEverythingWhenAnySourceCannotTell)
{
    // History answers here, with nothing in use, so the retry cache's missing answer alone must
    // stop the removal.
    history.ids = QSet<QUuid>{};
    retryCache.ids = std::nullopt;
    const QString orphanFile = file(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav"));
    EXPECT_EQ(run({&history, &retryCache}), QStringList{QStringLiteral("<not run>")});
    EXPECT_TRUE(QFile::exists(orphanFile));
    // A missing source is as unknown as a silent one.
    EXPECT_EQ(run({&history, nullptr}), QStringList{QStringLiteral("<not run>")});
    EXPECT_TRUE(QFile::exists(orphanFile));
}

}  // namespace
