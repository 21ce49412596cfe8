/*
 * Checks how meeting sessions are saved, replaced, updated and kept apart by account, both in the
 * settings store and in the JSON stored under meetingSessions. Saving hands work to a queue, so
 * the tests settle it before they read stored data. One test works on real files in a temporary
 * folder, where it can refuse writes and restart; the others use the shared harness. Small helpers
 * reduce either side to a list of transcripts, so that order and content are compared together.
 */
#include "settings/AccountCollections.h"

#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "records/RecordSupport.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

using namespace ploxen;
using test::SignedIn;

namespace {

// Every meeting gets the same timestamp, so the order the tests see comes from the saves and not
// from time. The id is left to its default, and the tests rely on it differing between calls.
MeetingSession meeting(const QString& transcript, double duration = 60)
{
    return MeetingSession{.transcript = transcript, .timestamp = Date(790000000), .duration = duration};
}

// Reads the stored JSON and not the store's own list, so a save that is still queued does not
// show; settle first.
QStringList storedTranscripts(SignedIn& t)
{
    QStringList out;
    // An entry without a transcript string comes out as an empty string instead of being skipped,
    // so it still upsets the comparison.
    for (const QJsonValue& value : test::storedJson(*t.suite(), QStringLiteral("meetingSessions")).toArray())
        out << value.toObject().value(QStringLiteral("transcript")).toString();
    return out;
}

// Takes the suite as an argument, so a test can look into an account that is not the current one.
QStringList meetingTranscriptsIn(UserDefaults& suite)
{
    QStringList out;
    for (const QJsonValue& value : test::storedJson(suite, QStringLiteral("meetingSessions")).toArray())
        out << value.toObject().value(QStringLiteral("transcript")).toString();
    return out;
}

QStringList meetingTranscriptsOf(const SettingsStore& store)
{
    QStringList out;
    for (const MeetingSession& session : store.meetingSessions())
        out << session.transcript;
    return out;
}

// The store over real defaults files, whose disk can be made to refuse every write.
struct AccountCollectionsMeetingsOnDisk {
    // Member order matters. makeDomain() runs while the members are being initialized and uses
    // folder and domainQueue, so both must stand above domain, and scope must stand below domain
    // and notifications. Destruction runs the other way, so the folder is removed last.
    QTemporaryDir folder;
    // Atomic because the test sets it while the domain's writer may be reading it on another
    // thread.
    std::atomic<bool> diskFull = false;
    ThreadSerialQueue domainQueue{QStringLiteral("meetings-on-disk.defaults")};
    std::unique_ptr<FileDefaultsDomain> domain = makeDomain();
    NotificationCenter notifications;
    std::unique_ptr<AccountDataScope> scope = std::make_unique<AccountDataScope>(*domain, notifications);
    ThreadSerialQueue saveQueue{QStringLiteral("meetings-on-disk.save")};
    std::unique_ptr<SettingsStore> store;

    std::unique_ptr<FileDefaultsDomain> makeDomain()
    {
        // The writer checks the flag on each call, so the disk can fill up and recover while the
        // domain lives. A refused write returns before it touches the file, which keeps its old
        // content. The lambda holds this, so the domain must not outlive the struct.
        auto made = std::make_unique<FileDefaultsDomain>(folder.filePath(QStringLiteral("config")), domainQueue,
                                                         [this](const QString& path, const QByteArray& content) -> Result<void, QString> {
                                                             if (diskFull)
                                                                 return failure(QStringLiteral("No space left on device"));
                                                             return AppPaths::writeFileAtomically(path, content);
                                                         });
        // Keeps the rescue folder inside the temporary one, so it is removed with the rest.
        made->setRescueFolders({folder.filePath(QStringLiteral("rescue"))});
        return made;
    }
    // The new store is built before the old one is destroyed, so a second call without restart()
    // has two stores alive for a moment.
    SettingsStore& make()
    {
        store = std::make_unique<SettingsStore>(domain->standard(), *scope, false, SettingsServices{}, saveQueue, Scheduler::main());
        return *store;
    }
    // The queue is serial, so an empty job run with sync returns only after every save queued
    // earlier has finished.
    void settle() { saveQueue.sync([] {}); }
    std::shared_ptr<UserDefaults> suite(const QUuid& account) { return domain->suite(AccountDataScope::suiteName(account)); }
    // Quits (every object lets go of its files) and starts again on the same folder.
    void restart()
    {
        // Queued saves run first, then the objects go in reverse order of dependence: store,
        // scope, domain. diskFull keeps its value, so clear it beforehand if the last writes
        // should succeed. Afterwards store is null until make() is called.
        settle();
        store.reset();
        scope.reset();
        domain.reset();
        domain = makeDomain();
        scope = std::make_unique<AccountDataScope>(*domain, notifications);
    }
};

}  // namespace

TEST(AccountCollectionsMeetings, OnDiskEachAccountKeepsItsOwnMeetingsAndARefusedWriteLosesNone)
{
    AccountCollectionsMeetingsOnDisk disk;
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    disk.scope->transition(first);
    SettingsStore& s = disk.make();
    s.saveMeetingSession(meeting(QStringLiteral("first 1")));
    disk.settle();

    // The suite kept open for saves follows the account: the other account's meeting lands in
    // its own file, and coming back loads the first account's list as it was.
    disk.scope->transition(second);
    s.saveMeetingSession(meeting(QStringLiteral("second 1")));
    disk.settle();
    EXPECT_EQ(meetingTranscriptsIn(*disk.suite(second)), (QStringList{"second 1"}));
    // The same store object is used throughout: the transition alone has to switch its list.
    disk.scope->transition(first);
    EXPECT_EQ(meetingTranscriptsOf(s), (QStringList{"first 1"}));

    // A full disk refuses the next write: the meeting stays in the list and reaches the file
    // once the disk takes it again, here when the application quits.
    disk.diskFull = true;
    s.saveMeetingSession(meeting(QStringLiteral("first 2")));
    disk.settle();
    EXPECT_EQ(meetingTranscriptsOf(s), (QStringList{"first 2", "first 1"}));
    // Cleared before the restart, because the writes made while shutting down go through the same
    // writer and would be refused too.
    disk.diskFull = false;
    disk.restart();
    disk.scope->transition(first);
    // The domain, scope and store are all new here, so this list can only come from the files.
    EXPECT_EQ(meetingTranscriptsOf(disk.make()), (QStringList{"first 2", "first 1"}));
    EXPECT_EQ(meetingTranscriptsIn(*disk.suite(second)), (QStringList{"second 1"}));
}

TEST(AccountCollectionsMeetings, SavingPutsTheMeetingFirstReplacingItsIdAndWritesAtOnce)
{
    SignedIn t;
    auto& s = t.make();
    test::LogCapture log;
    const MeetingSession a = meeting(QStringLiteral("A")), b = meeting(QStringLiteral("B")), c = meeting(QStringLiteral("C"));
    s.saveMeetingSession(a);
    s.saveMeetingSession(b);
    s.saveMeetingSession(c);
    t.h.settle();
    EXPECT_EQ(storedTranscripts(t), (QStringList{"C", "B", "A"}));

    // The copy keeps the id of a, so saving it replaces that entry: C, B, A becomes A again, C, B,
    // still three meetings.
    MeetingSession changed = a;
    changed.transcript = QStringLiteral("A again");
    s.saveMeetingSession(changed);
    t.h.settle();
    EXPECT_EQ(storedTranscripts(t), (QStringList{"A again", "C", "B"}));
    // Four saves log four durations. The counts after each save run 1, 2, 3, 3, so the line with 3
    // appears twice.
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Duration: 60.0s")}), 4);
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Sessions count after upsert: 3")}), 2);
    // The log names the meeting, never its words.
    EXPECT_EQ(log.count({QStringLiteral("A again")}), 0);
}

TEST(AccountCollectionsMeetings, SavingRecordsTheMeetingInMemoryLaterWithWholeSeconds)
{
    SignedIn t;
    auto& s = t.make();
    // 59.9 must be recorded as 59, which tells cutting off from rounding, as rounding would give
    // 60.
    s.saveMeetingSession(meeting(QStringLiteral("We agreed on Friday."), 59.9));
    // Nothing is recorded during the save call itself; the event arrives once the queued work has
    // run.
    EXPECT_TRUE(t.h.assistantMemory.events.empty());
    t.h.settle();
    ASSERT_EQ(t.h.assistantMemory.events.size(), 1u);
    const auto& event = t.h.assistantMemory.events.front();
    EXPECT_EQ(event.source, QStringLiteral("meetings"));
    EXPECT_EQ(event.title, QStringLiteral("Meeting captured"));
    EXPECT_EQ(event.body, QStringLiteral("We agreed on Friday."));
    EXPECT_EQ(event.metadata, (QMap<QString, QString>{{QStringLiteral("duration"), QStringLiteral("59")}}));

    // A duration no whole number holds records no duration entry rather than a wrong one.
    s.saveMeetingSession(meeting(QStringLiteral("Odd"), std::numeric_limits<double>::infinity()));
    t.h.settle();
    EXPECT_TRUE(t.h.assistantMemory.events.back().metadata.isEmpty());
}

TEST(AccountCollectionsMeetings, UpdatingFillsOnlyTheGivenPartsInPlace)
{
    SignedIn t;
    auto& s = t.make();
    MeetingSession first = meeting(QStringLiteral("first"));
    // Both key point fields are filled beforehand to show that an update naming only the summary
    // fields leaves them alone.
    first.keyPoints = QStringLiteral("- kept");
    first.keyPointsDocument = MeetingKeyPointsDocument::make({.title = QStringLiteral("Kept")});
    const MeetingSession second = meeting(QStringLiteral("second"));
    s.saveMeetingSession(first);
    s.saveMeetingSession(second);
    t.h.settle();

    const auto document = MeetingSummaryDocument::make({.title = QStringLiteral("Sync"), .overview = QStringLiteral("Done.")});
    // Parts not named in the initializer keep their defaults, which mean leave as it is, not
    // clear.
    EXPECT_TRUE(s.updateMeetingSession(first.id, {.summary = QStringLiteral("# Sync"), .summaryDocument = document}));
    t.h.settle();
    // Stops the test if an entry is lost, since at(1) needs two. The saves left second at index 0
    // and first at index 1.
    ASSERT_EQ(s.meetingSessions().size(), 2);
    const MeetingSession updated = s.meetingSessions().at(1);  // not moved to the front
    EXPECT_EQ(updated.id, first.id);
    EXPECT_EQ(updated.summary, QStringLiteral("# Sync"));
    EXPECT_EQ(updated.summaryDocument, document);
    EXPECT_EQ(updated.keyPoints, QStringLiteral("- kept"));
    EXPECT_EQ(updated.keyPointsDocument, first.keyPointsDocument);
    const QJsonArray stored = test::storedJson(*t.suite(), QStringLiteral("meetingSessions")).toArray();
    EXPECT_EQ(stored.at(1).toObject().value(QStringLiteral("summary")).toString(), QStringLiteral("# Sync"));

    test::LogCapture log;
    // An unknown id must return false, log that id and change nothing; it must not add a meeting.
    const QUuid missing = QUuid::createUuid();
    EXPECT_FALSE(s.updateMeetingSession(missing, {.summary = QStringLiteral("lost")}));
    EXPECT_EQ(log.count({QStringLiteral("updateMeetingSession: session not found: ") + records::idText(missing)}), 1);
    EXPECT_EQ(s.meetingSessions().at(1).summary, QStringLiteral("# Sync"));
}

TEST(AccountCollectionsMeetings, NothingIsWrittenWithNobodySignedIn)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Lets work queued by make() finish, so what follows comes from the save alone.
    h.settle();
    s.saveMeetingSession(meeting(QStringLiteral("offline")));
    h.settle();
    // Without an account the meeting lives only in memory. The standard defaults must not get the
    // key, as they belong to no account.
    EXPECT_EQ(s.meetingSessions().size(), 1);
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("meetingSessions")));
}
