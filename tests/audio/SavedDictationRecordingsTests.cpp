/*
 * Checks how dictation recordings are saved, named, aged out and cleared, on a real temporary
 * folder with a virtual clock. The fixture signs an account in, and a save then needs a lease that
 * is still current: the tests change account or sign out to make a lease stale. Files with a
 * chosen modification date stand in for old recordings, so expiry is tested without waiting. Log
 * lines are checked next to the files, because a skipped save returns just an empty optional.
 */
#include "audio/SavedDictationRecordings.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

const QUuid kSavedDictationRecordingsAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kSavedDictationRecordingsOtherAccount = QUuid::fromString(QStringLiteral("0B2E7C4A-1D3F-4E5A-9B6C-7D8E9F0A1B2C"));

// Creates the parent folders as well, which the nested file of the purge test needs. The result of
// mkpath is not looked at, since the open fails when the folder is missing.
bool writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // The date is set after the flush, while the file is still open: bytes written later would
    // move the modification time back to the present.
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

class SavedDictationRecordingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        // File dates are real: the virtual wall clock starts at the real present.
        clock.setWallNow(QDateTime::currentDateTimeUtc());
        // Without a signed-in account there is no folder, and accountFolder() would dereference an
        // empty optional.
        scope.transition(kSavedDictationRecordingsAccount);
    }

    // Valid only while an account is signed in. It follows the current account, so a test that
    // switches accounts must take the path before the switch.
    QString accountFolder() const { return *recordings.folder(scope.current()); }

    test::LogCapture logs;
    QTemporaryDir documents;
    VirtualClock clock;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    // Declared last because members are built in order: it takes the scope and the clock, and its
    // callback reads the temporary folder's path.
    SavedDictationRecordings recordings{scope, clock, [this] { return documents.path(); }};
};

TEST_F(SavedDictationRecordingsTest, TwoSavesInOneSecondKeepBothRecordingsInPrivateFiles)
{
    const std::optional<QString> first = recordings.save("first recording", scope.current());
    const std::optional<QString> second = recordings.save("second recording", scope.current());
    const std::optional<QString> third = recordings.save("third recording", scope.current());
    ASSERT_TRUE(first && second && third);

    // The clock is not advanced between the saves, so all three share this stamp and differ just
    // by the suffix, which starts at _2. The stamp is in local time.
    const QString stamp = clock.wallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    EXPECT_EQ(*first, QStringLiteral("recording_%1.wav").arg(stamp));
    EXPECT_EQ(*second, QStringLiteral("recording_%1_2.wav").arg(stamp));
    EXPECT_EQ(*third, QStringLiteral("recording_%1_3.wav").arg(stamp));
    const QDir folder(accountFolder());
    EXPECT_EQ(test::readAll(folder.filePath(*first)), "first recording");
    EXPECT_EQ(test::readAll(folder.filePath(*second)), "second recording");
    EXPECT_EQ(test::readAll(folder.filePath(*third)), "third recording");

    // The folder name is the account id in lower case without braces, though the constant is
    // written in upper case.
    EXPECT_EQ(accountFolder(), documents.path() + QStringLiteral("/Ploxen/Recordings/Accounts/6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(test::modeOf(accountFolder()), 0700);
    EXPECT_EQ(test::modeOf(folder.filePath(*first)), 0600);
    EXPECT_EQ(logs.count({QStringLiteral("[AudioEngine] Audio saved to: ") + folder.filePath(*second)}), 1);
}

TEST_F(SavedDictationRecordingsTest, PurgesOnlyDirectWavFilesOlderThanTheRetention)
{
    const QDateTime now = clock.wallNow();
    const double retention = SavedDictationRecordings::retentionSeconds;
    // One second either side of the limit: with a retention of 72 hours (259200 s), the expired
    // files are 259201 s old and the kept one 259199 s.
    const QDateTime expired = now.addSecs(-qint64(retention) - 1);
    const QDateTime kept = now.addSecs(-qint64(retention) + 1);
    const QDir folder(accountFolder());
    struct File {
        const char* name;
        QDateTime modified;
        bool survives;
    };
    const File files[] = {
        {"recording_old.wav", expired, false},
        {"recording_young.wav", kept, true},
        {"SHOUTING.WAV", expired, false},
        {"notes.txt", expired, true},
        {"nested/recording_old.wav", expired, true},
    };
    for (const File& f : files)
        ASSERT_TRUE(writeFile(folder.filePath(QString::fromLatin1(f.name)), "12345", f.modified));

    // The two are recording_old.wav and SHOUTING.WAV, so the extension is matched whatever its
    // case. The text file and the nested recording stay although they are just as old.
    EXPECT_EQ(recordings.purgeExpired(), 2);
    for (const File& f : files)
        EXPECT_EQ(QFile::exists(folder.filePath(QString::fromLatin1(f.name))), f.survives) << f.name;
    EXPECT_EQ(logs.count({QStringLiteral("[AudioEngine] Purged 2 saved recordings older than 72 hours")}), 1);

    // The size counts every file below the folder, nested ones and any extension included.
    EXPECT_EQ(recordings.totalSize(), 15);
    // A save purges first.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("recording_old.wav")), "12345", expired));
    ASSERT_TRUE(recordings.save("new", scope.current()));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("recording_old.wav"))));

    // Unlike the purge, this removes the whole account folder, with the young recording, the text
    // file and the nested one.
    recordings.clear();
    EXPECT_FALSE(QFile::exists(accountFolder()));
    EXPECT_EQ(recordings.totalSize(), 0);
}

TEST_F(SavedDictationRecordingsTest, NothingIsSavedForAStaleOwnerOrWhileSignedOut)
{
    // The lease and the folder are taken before the switch, as a dictation that ends after a
    // change of account would hold them.
    const AccountDataLease owner = scope.current();
    const QString ownerFolder = accountFolder();
    scope.transition(kSavedDictationRecordingsOtherAccount);
    EXPECT_FALSE(recordings.save("late", owner));
    // The refused save must not even create the former owner's folder.
    EXPECT_FALSE(QFile::exists(ownerFolder));

    scope.transition(std::nullopt);
    EXPECT_FALSE(recordings.folder(scope.current()));
    EXPECT_FALSE(recordings.save("signed out", scope.current()));
    EXPECT_EQ(recordings.totalSize(), 0);
    EXPECT_EQ(recordings.purgeExpired(), 0);
    // Signed out, every call is harmless: sizes and counts are 0, and neither clearing nor saving
    // creates the top folder.
    recordings.clear();
    EXPECT_FALSE(QFile::exists(documents.path() + QStringLiteral("/Ploxen")));
}

TEST_F(SavedDictationRecordingsTest, WithoutADocumentsFolderTheSaveIsLoggedAndSkipped)
{
    // A second instance with the fixture's scope and clock. The account is signed in, so the
    // documents folder is the one thing that can stop this save.
    SavedDictationRecordings nowhere(scope, clock, [] { return QString(); });
    EXPECT_FALSE(nowhere.save("audio", scope.current()));
    EXPECT_EQ(logs.count({QStringLiteral("[AudioEngine] Failed to get documents directory")}), 1);
}

}  // namespace
