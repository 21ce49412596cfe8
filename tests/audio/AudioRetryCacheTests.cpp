/*
 * Runs AudioRetryCache against a temporary directory, with a virtual clock and a manually driven
 * queue, and compares its answers with the files it leaves behind. Account changes go through a
 * scope that the cache shares with the fixture, so a test can switch accounts under a living
 * cache. Queries are expected to reflect earlier saves at once; checks that look straight at the
 * files come after such a query or after settle(). Building a second cache over the same directory
 * stands for an application restart.
 */
#include "audio/AudioRetryCache.h"

#include "records/JsonCoding.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

const QUuid kAudioRetryCacheAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kAudioRetryCacheOtherAccount = QUuid::fromString(QStringLiteral("0B2E7C4A-1D3F-4E5A-9B6C-7D8E9F0A1B2C"));

// Pads the number to twelve digits, so entry(4) ends in 000000000004. The first eight digits are
// zero for each small number used here, which is why the log checks look for 00000000 and cannot
// tell one entry from another.
QUuid entry(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The buffer count sets the snapshots apart, so evidence handed back for the wrong recording shows
// up as a mismatch. The voiced count is an integer half: 3 buffers give 1, and 1 buffer gives 0.
DictationAudioEvidenceSnapshot capturedEvidence(qint64 buffers)
{
    AudioCaptureEvidence evidence;
    evidence.inputDeviceName = QStringLiteral("Built-in Microphone");
    evidence.bufferCount = buffers;
    evidence.averageRMS = 0.0125f;
    evidence.peakRMS = 0.5f;
    evidence.voicedBufferCount = buffers / 2;
    return {evidence, DictationAudioEvidenceProvenance::captured};
}

// Qt sets file times only on an open file. ReadWrite keeps the content, where WriteOnly alone
// would truncate it, but it also creates a missing file, so the recording must already be on disk.
bool setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Member order matters: the queue is a reference obtained from the virtual time, and the scope is
// built on the defaults domain and the notification center, so these must be declared first.
// Caches are locals of the test bodies and are therefore destroyed before the members they use.
class AudioRetryCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // File dates are real, so the virtual wall clock starts at the real present.
        time.clock().setWallNow(QDateTime::currentDateTimeUtc());
        scope.transition(kAudioRetryCacheAccount);
    }

    // Each call opens the same root and the same queue, so a later cache finds what an earlier one
    // stored.
    std::unique_ptr<AudioRetryCache> makeCache(int capacity = 3)
    {
        AudioRetryCache::Options options;
        options.cacheDirectory = root.path();
        options.maxCachedFiles = capacity;
        options.queue = &queue;
        return std::make_unique<AudioRetryCache>(scope, options);
    }

    // Paths are rebuilt by hand instead of being asked from the cache, which pins the layout on
    // disk: one folder per account under Accounts, and in it a .wav and an optional .evidence.json
    // that share the id as their stem.
    QString folderOf(const QUuid& account) const
    {
        return root.path() + QStringLiteral("/Accounts/") + account.toString(QUuid::WithoutBraces).toLower();
    }
    QString wavOf(const QUuid& account, const QUuid& id) const
    {
        return folderOf(account) + QLatin1Char('/') + json::uuidString(id) + QStringLiteral(".wav");
    }
    QString evidenceOf(const QUuid& account, const QUuid& id) const
    {
        return folderOf(account) + QLatin1Char('/') + json::uuidString(id) + QStringLiteral(".evidence.json");
    }

    test::LogCapture logs;
    QTemporaryDir root;
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("com.ploxen.audioRetryCache"));
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
};

TEST_F(AudioRetryCacheTest, KeepsAtMostThreeRecordingsAndEvictsTheOldestWithItsEvidence)
{
    auto cache = makeCache();
    for (int n = 1; n <= 4; ++n)
        cache->save(QByteArray("audio ") + QByteArray::number(n), entry(n), capturedEvidence(n));
    EXPECT_EQ(cache->cachedIds(), (QList<QUuid>{entry(4), entry(3), entry(2)}));
    EXPECT_FALSE(QFile::exists(wavOf(kAudioRetryCacheAccount, entry(1))));
    EXPECT_FALSE(QFile::exists(evidenceOf(kAudioRetryCacheAccount, entry(1))));
    // Exactly one eviction is logged for four saves into three slots; the file checks above show
    // which entry it was.
    EXPECT_EQ(logs.count({QStringLiteral("[AudioRetryCache] Evicted oldest: 00000000")}), 1);

    // Saving a cached id again replaces it and moves it to the front, never twice in the list.
    cache->save("audio 2 again", entry(2));
    EXPECT_EQ(cache->cachedIds(), (QList<QUuid>{entry(2), entry(4), entry(3)}));
    EXPECT_EQ(cache->getAudioData(entry(2)), QByteArray("audio 2 again"));
    // Saved without evidence: the stale evidence file went with it.
    EXPECT_FALSE(QFile::exists(evidenceOf(kAudioRetryCacheAccount, entry(2))));
    EXPECT_EQ(cache->getAudioEvidence(entry(2)), DictationAudioEvidenceSnapshot::legacyUnknown());
    EXPECT_EQ(cache->getAudioEvidence(entry(3)), capturedEvidence(3));
    EXPECT_EQ(cache->count(), 3);
    // Evidence files count towards the total. Entry 2 adds only its audio, because its second save
    // came without evidence.
    EXPECT_EQ(cache->totalSize(), QFileInfo(wavOf(kAudioRetryCacheAccount, entry(2))).size() + QFileInfo(wavOf(kAudioRetryCacheAccount, entry(3))).size()
                                      + QFileInfo(evidenceOf(kAudioRetryCacheAccount, entry(3))).size()
                                      + QFileInfo(wavOf(kAudioRetryCacheAccount, entry(4))).size()
                                      + QFileInfo(evidenceOf(kAudioRetryCacheAccount, entry(4))).size());

    // Recorded speech is private: owner-only folders and files.
    EXPECT_EQ(test::modeOf(folderOf(kAudioRetryCacheAccount)), 0700);
    EXPECT_EQ(test::modeOf(wavOf(kAudioRetryCacheAccount, entry(3))), 0600);
    EXPECT_EQ(test::modeOf(evidenceOf(kAudioRetryCacheAccount, entry(3))), 0600);

    // A capacity below one keeps one.
    auto single = makeCache(0);
    // Three recordings lie in the folder when this cache opens it, so the limit has to apply to
    // what is found there and not just to new saves.
    EXPECT_EQ(single->cachedIds(), (QList<QUuid>{entry(2)}));
}

TEST_F(AudioRetryCacheTest, RecordingsOlderThan72HoursGoAtTheNextSaveOrAccountLoad)
{
    auto cache = makeCache();
    cache->save("old", entry(1), capturedEvidence(1));
    cache->save("young", entry(2), capturedEvidence(2));
    // Besides checking the count, this makes sure both recordings are stored before their dates
    // are changed.
    ASSERT_EQ(cache->count(), 2);
    const QDateTime now = time.clock().wallNow();
    // The limit is 72 * 3600 = 259200 seconds. Entry 1 becomes 259201 seconds old and entry 2
    // 259199, one second on either side.
    ASSERT_TRUE(setModified(wavOf(kAudioRetryCacheAccount, entry(1)), now.addSecs(-72 * 3600 - 1)));
    ASSERT_TRUE(setModified(wavOf(kAudioRetryCacheAccount, entry(2)), now.addSecs(-72 * 3600 + 1)));

    cache->save("new", entry(3));
    EXPECT_EQ(cache->cachedIds(), (QList<QUuid>{entry(3), entry(2)}));
    EXPECT_FALSE(QFile::exists(wavOf(kAudioRetryCacheAccount, entry(1))));
    EXPECT_FALSE(QFile::exists(evidenceOf(kAudioRetryCacheAccount, entry(1))));
    EXPECT_TRUE(QFile::exists(wavOf(kAudioRetryCacheAccount, entry(2))));
    EXPECT_EQ(logs.count({QStringLiteral("[AudioRetryCache] Purged 1 expired retry recordings (>72h)")}), 1);

    // Two more seconds: the young one is now expired too, and a fresh load drops it.
    time.clock().setWallNow(now.addSecs(2));
    // Entry 2 is now 259201 seconds old. No save follows, so only the loading of the account can
    // drop it.
    auto reloaded = makeCache();
    EXPECT_EQ(reloaded->cachedIds(), (QList<QUuid>{entry(3)}));
    EXPECT_FALSE(reloaded->hasAudio(entry(2)));
}

TEST_F(AudioRetryCacheTest, SurvivesARestartNewestFirstWithAudioAndEvidence)
{
    const QDateTime now = time.clock().wallNow();
    {
        auto cache = makeCache();
        cache->save("one", entry(1), capturedEvidence(10));
        cache->save("two", entry(2), capturedEvidence(20));
        cache->save("three", entry(3));
        // Runs the queued saves while the cache still exists, so that the files are there to be
        // dated below.
        time.settle();
    }
    // Modification dates decide the order after a restart, not the order of the names.
    ASSERT_TRUE(setModified(wavOf(kAudioRetryCacheAccount, entry(1)), now.addSecs(-10)));
    // The ages are 10, 30 and 20 seconds for entries 1, 2 and 3, giving the order 1, 3, 2. That
    // differs from the save order as well, in which entry 3 would come first.
    ASSERT_TRUE(setModified(wavOf(kAudioRetryCacheAccount, entry(2)), now.addSecs(-30)));
    ASSERT_TRUE(setModified(wavOf(kAudioRetryCacheAccount, entry(3)), now.addSecs(-20)));
    // Files that are not cache entries are never listed.
    for (const QString& stray : {QStringLiteral("notes.wav"), json::uuidString(entry(9)) + QStringLiteral(".WAV")})
        ASSERT_TRUE(AppPaths::writeFileAtomically(folderOf(kAudioRetryCacheAccount) + QLatin1Char('/') + stray, "x"));

    auto restarted = makeCache();
    EXPECT_EQ(restarted->cachedIds(), (QList<QUuid>{entry(1), entry(3), entry(2)}));
    EXPECT_EQ(restarted->getAudioData(entry(2)), QByteArray("two"));
    EXPECT_EQ(restarted->getAudioEvidence(entry(1)), capturedEvidence(10));
    EXPECT_EQ(restarted->getAudioEvidence(entry(3)), DictationAudioEvidenceSnapshot::legacyUnknown());
    // The three bytes are the text "two", the only audio read so far.
    EXPECT_EQ(logs.count({QStringLiteral("[AudioRetryCache] Loaded 3 bytes for entry 00000000")}), 1);

    // A file deleted behind the cache's back reads as nothing, without a log line.
    QFile::remove(wavOf(kAudioRetryCacheAccount, entry(1)));
    // Drops the line logged by the successful read above, so that the check sees only what the
    // failed read writes.
    logs.clear();
    EXPECT_FALSE(restarted->getAudioData(entry(1)));
    EXPECT_TRUE(logs.texts().isEmpty());
}

TEST_F(AudioRetryCacheTest, NeverServesOneAccountsAudioToAnother)
{
    auto cache = makeCache();
    cache->save("speech of A", entry(1), capturedEvidence(1));
    ASSERT_TRUE(cache->hasAudio(entry(1)));

    // The cache object stays the same across the switch, so anything it remembers about the first
    // account must stop being served.
    scope.transition(kAudioRetryCacheOtherAccount);
    EXPECT_FALSE(cache->hasAudio(entry(1)));
    EXPECT_FALSE(cache->getAudioData(entry(1)));
    EXPECT_EQ(cache->getAudioEvidence(entry(1)), DictationAudioEvidenceSnapshot::legacyUnknown());
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(cache->totalSize(), 0);
    cache->save("speech of B", entry(2));
    // Entry 1 belongs to the other account. Removing it by id, and then clearing, must act on the
    // current account's folder alone.
    cache->remove(entry(1));
    cache->clearAll();
    time.settle();
    EXPECT_TRUE(QFile::exists(wavOf(kAudioRetryCacheAccount, entry(1)))) << "B's remove and clear never reach A's folder";
    EXPECT_FALSE(QFile::exists(wavOf(kAudioRetryCacheOtherAccount, entry(2)))) << "cleared";

    // A save issued for B that runs after the switch back to A writes nowhere, and still completes.
    bool completed = false;
    // No query or settle() comes between this save and the switch, so the work is still queued
    // when the account changes. The callback writes to a local variable, which has to outlive the
    // settle() below.
    cache->save("late speech of B", entry(3), std::nullopt, [&] { completed = true; });
    scope.transition(kAudioRetryCacheAccount);
    time.settle();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(QFile::exists(wavOf(kAudioRetryCacheOtherAccount, entry(3))));
    EXPECT_FALSE(QFile::exists(wavOf(kAudioRetryCacheAccount, entry(3))));
    EXPECT_EQ(cache->getAudioData(entry(1)), QByteArray("speech of A"));
    EXPECT_EQ(cache->cachedIds(), (QList<QUuid>{entry(1)}));

    // Signed out: nothing is stored or served, and the completion still runs.
    scope.transition(std::nullopt);
    // Reset, because the value left over from the previous save would satisfy the check by itself.
    completed = false;
    cache->save("nobody", entry(4), std::nullopt, [&] { completed = true; });
    time.settle();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(cache->hasAudio(entry(1)));
    EXPECT_FALSE(cache->hasAudio(std::nullopt));
    // The two folders are those of the accounts used above: clearing left the second one in place,
    // and the signed-out save added no third.
    EXPECT_EQ(QDir(root.path() + QStringLiteral("/Accounts")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// Uses default options in place of the fixture's temporary root, so it only asks for the path and
// the count and saves nothing. Nobody is signed in, hence the count of zero.
TEST(AudioRetryCacheDefaults, StoresUnderTheApplicationSupportFolder)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    AudioRetryCache cache(scope, AudioRetryCache::Options());
    EXPECT_EQ(cache.storageRoot(), AppPaths::applicationSupport() + QStringLiteral("/RetryCache"));
    EXPECT_EQ(cache.count(), 0);
}

}  // namespace
