/*
 * Exercises the per-account collections by seeding an account's suite with raw values, building a
 * store over it, and comparing what it holds in memory with what reaches the suite once the save
 * queue has run. Dropping the store and calling make again over the same suite stands for a
 * restart. Assigning notes, reminders or custom categories queues a save by itself, while meeting
 * sessions, work sessions and the two active timer snapshots need their save call after the
 * assignment. Unreadable data is copied to a side key on load, and a change of account must
 * neither mix two accounts' data nor lose saves still queued.
 */
#include "settings/AccountCollections.h"
#include "settings/StoredCollectionCoding.h"

#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;
using test::SignedIn;
using test::json;
using test::storedJson;

namespace {

// The signed-out test walks this list to show that none of these keys reaches the standard
// defaults. It is kept by hand, so a collection missing here is not covered by that check.
const QStringList kAccountCollectionsCollectionKeys = {QStringLiteral("notes"),           QStringLiteral("reminders"),
                                     QStringLiteral("meetingSessions"), QStringLiteral("workTimerSessions"),
                                     QStringLiteral("activeWorkTimerSnapshot"), QStringLiteral("activeCountdownSnapshot"),
                                     QStringLiteral("finishedCountdownSnapshots"), QStringLiteral("customNoteCategories")};


// Tests compare the text of a note or a copy they kept, and do not expect two calls to give equal
// entries.
NoteEntry note(const QString& text)
{
    return NoteEntry::make({.text = text, .customCategoryName = QStringLiteral("Errands")});
}

// The recurrence is filled in so that comparing a whole reminder after a reload also covers the
// nested value.
ReminderEntry reminder(const QString& text)
{
    return ReminderEntry{.text = text, .dueAt = Date(800000000), .recurrence = ReminderRecurrence::make(1440)};
}

// The identifier is static, so every call returns an equal session and a test can compare stored
// data with a fresh call, or delete by its id. The figures agree with each other: 3600 seconds
// from start to end, less one pause of 300, gives the 3300 elapsed.
WorkTimerSession workSession()
{
    static const QUuid id = QUuid::createUuid();
    return WorkTimerSession{.id = id,
                            .taskName = QStringLiteral("Report"),
                            .projectName = QStringLiteral("Q3"),
                            .categoryName = QStringLiteral("Writing"),
                            .startedAt = Date(790000000),
                            .endedAt = Date(790003600),
                            .elapsedSeconds = 3300,
                            .pauses = {WorkTimerPause{Date(790001000), Date(790001300)}}};
}

// Keeps one identifier across calls, like workSession. The half second in the paused total and the
// open pause make the round trip cover a fraction and a set optional date.
WorkTimerSnapshot workSnapshot()
{
    static const QUuid id = QUuid::createUuid();
    return WorkTimerSnapshot{.id = id,
                             .taskName = QStringLiteral("Report"),
                             .projectName = QStringLiteral("Q3"),
                             .categoryName = QStringLiteral("Writing"),
                             .startedAt = Date(790000000),
                             .accumulatedPausedSeconds = 12.5,
                             .pauseStartedAt = Date(790000500)};
}

// Also equal from call to call. The end lies 180 seconds after the start, matching the total,
// while the 95 remaining is a separate stored value that must survive on its own.
CountdownTimerSnapshot countdown()
{
    static const QUuid id = QUuid::createUuid();
    return CountdownTimerSnapshot{
        .id = id, .label = QStringLiteral("Tea"), .totalSeconds = 180, .remainingSeconds = 95, .endAt = Date(790000180), .startedAt = Date(790000000)};
}

}  // namespace

// Normalising trims each name, drops empty ones, drops repeats whatever their case, and refuses
// certain names also whatever their case. The first spelling and the given order survive.
TEST(AccountCollections, CustomCategoriesAreNormalised)
{
    struct Case {
        QStringList input;
        QStringList expected;
    };
    // In the first row the padded "Errands" is trimmed, "errands" falls as its repeat, the empty
    // name goes and "ideas" is refused, which leaves Errands and Travel. The third row shows that
    // only a whole name is refused: "Work" goes but "Work stuff" stays. The last row shows that
    // nothing is sorted.
    const std::vector<Case> cases = {
        {{QStringLiteral("  Errands \n"), QStringLiteral("errands"), QString(), QStringLiteral("ideas"), QStringLiteral("Travel")},
         {QStringLiteral("Errands"), QStringLiteral("Travel")}},
        {{QStringLiteral("TO REMEMBER"), QStringLiteral("Inbox"), QStringLiteral("groceries "), QStringLiteral("\t")}, {}},
        {{QStringLiteral("Work stuff"), QStringLiteral("Work"), QStringLiteral("Contacts list")},
         {QStringLiteral("Work stuff"), QStringLiteral("Contacts list")}},
        {{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("A")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountCollections::normalizeCustomCategoryList(c.input), c.expected) << c.input.join(QLatin1Char('|')).toStdString();
}

TEST(AccountCollections, AssignedCategoriesSaveOnlyTheirNormalisedFormAtOnce)
{
    SignedIn t;
    auto& s = t.make();
    QList<QStringList> seen;
    // The observer is added after the store has loaded, so it records only what the assignment
    // below causes.
    s.customNoteCategories.observe([&](const QStringList& v) { seen << v; });
    s.customNoteCategories = {QStringLiteral("Groceries"), QStringLiteral(" Trips ")};
    // The property already reads normalised when the assignment returns: "Groceries" is refused
    // and " Trips " is trimmed. No caller has to wait for the queue to see the final list.
    EXPECT_EQ(s.customNoteCategories(), QStringList{QStringLiteral("Trips")});
    EXPECT_EQ(seen.size(), 2);  // the raw list, then its normalised form
    EXPECT_EQ(t.h.saveQueue.pendingCount(), 1);  // one write, queued without the debounce
    t.h.saveQueue.runUntilIdle();
    EXPECT_EQ(t.suite()->stringListValue(QStringLiteral("customNoteCategories")), QStringList{QStringLiteral("Trips")});
    // The value belongs to the account's suite and must not show up in the defaults that no
    // account owns.
    EXPECT_FALSE(t.h.standard()->contains(QStringLiteral("customNoteCategories")));
}

TEST(AccountCollections, StoredCategoriesLoadNormalisedWithoutBeingWrittenBack)
{
    struct Case {
        QVariant stored;
        QStringList expected;
        bool keptAside;
    };
    // A string list and a JSON array of strings are both readable forms. A single string, or JSON
    // text held as bytes, is not, and such a value loads as empty and is copied aside whole. In
    // the first row names are dropped by normalising, which does not count as unreadable, so no
    // copy is made.
    const std::vector<Case> cases = {
        {QStringList{QStringLiteral(" Trips"), QStringLiteral("trips"), QStringLiteral("Ideas")}, {QStringLiteral("Trips")}, false},
        {QJsonArray{QStringLiteral("Trips"), QStringLiteral("Books")}, {QStringLiteral("Trips"), QStringLiteral("Books")}, false},
        {QStringLiteral("Trips"), {}, true},
        {QByteArray("[\"Trips\"]"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.typeName());
        SignedIn t;
        ASSERT_TRUE(t.suite()->setValue(QStringLiteral("customNoteCategories"), c.stored));
        auto& s = t.make();
        EXPECT_EQ(s.customNoteCategories(), c.expected);
        // Loading normalises in memory only. The suite still holds the raw value, such as " Trips"
        // with its leading space, until the user changes the list.
        EXPECT_EQ(t.suite()->value(QStringLiteral("customNoteCategories")), c.stored);
        EXPECT_EQ(t.suite()->contains(QStringLiteral("customNoteCategories.undecodable")), c.keptAside);
    }
}

// One element that cannot be read costs only itself: the rest of its list loads, the element is
// kept beside the list, and neither the next save nor a second bad element loses it.
TEST(AccountCollections, AnUnreadableElementIsKeptAsideWhileTheRestOfItsListLoadsAndSaves)
{
    // Each bad element starts as the encoding of a good one and is then spoilt in a single field,
    // so only that field can be why it is rejected.
    QJsonObject reminderWithoutDue = reminder(QStringLiteral("x")).toJson();
    reminderWithoutDue.remove(QStringLiteral("dueAt"));
    QJsonObject noteWithBadSection = note(QStringLiteral("x")).toJson();
    noteWithBadSection.insert(QStringLiteral("section"), QStringLiteral("attic"));
    QJsonObject meetingWithTextDuration = MeetingSession{.transcript = QStringLiteral("t")}.toJson();
    meetingWithTextDuration.insert(QStringLiteral("duration"), QStringLiteral("long"));
    QJsonObject sessionWithBadPause = workSession().toJson();
    // The pause has a start and nothing else. One unreadable pause makes its whole session
    // unreadable; the session is not loaded with the pause left out.
    sessionWithBadPause.insert(QStringLiteral("pauses"), QJsonArray{QJsonObject{{QStringLiteral("startedAt"), 1}}});
    const NoteEntry goodNote = note(QStringLiteral("kept"));
    const ReminderEntry goodReminder = reminder(QStringLiteral("kept"));
    const MeetingSession goodMeeting{.transcript = QStringLiteral("kept")};

    // The loaded callback checks the surviving element and returns a count that must be 1. The
    // save callback triggers a write in whatever way that collection offers.
    struct Case {
        const char* key;
        QJsonArray stored;
        QJsonValue bad;
        std::function<qsizetype(AccountCollections&)> loaded;
        std::function<void(AccountCollections&)> save;
    };
    // The bad element comes first, last or in the middle, so a loader that stopped at the first
    // failure, or skipped only a trailing one, would fail some row. The meeting row deletes an
    // identifier that matches nothing, which must still write the readable sessions back. The work
    // session row deletes its only good session, so the list it saves is empty.
    const std::vector<Case> cases = {
        {"notes", {noteWithBadSection, goodNote.toJson()}, noteWithBadSection,
         [&](AccountCollections& s) { EXPECT_EQ(s.notes().value(0).text, goodNote.text); return s.notes().size(); },
         [](AccountCollections& s) { s.notes.mutate([](QList<NoteEntry>& n) { n.append(note(QStringLiteral("new"))); }); }},
        {"reminders", {goodReminder.toJson(), reminderWithoutDue}, reminderWithoutDue,
         [&](AccountCollections& s) { EXPECT_EQ(s.reminders().value(0), goodReminder); return s.reminders().size(); },
         [](AccountCollections& s) { s.reminders = {reminder(QStringLiteral("new"))}; }},
        {"meetingSessions", {goodMeeting.toJson(), meetingWithTextDuration}, meetingWithTextDuration,
         [&](AccountCollections& s) { EXPECT_EQ(s.meetingSessions().value(0).transcript, goodMeeting.transcript); return s.meetingSessions().size(); },
         [](AccountCollections& s) { s.deleteMeetingSession(QUuid::createUuid()); }},
        {"workTimerSessions", {sessionWithBadPause, workSession().toJson()}, sessionWithBadPause,
         [](AccountCollections& s) { EXPECT_EQ(s.workTimerSessions().value(0), workSession()); return s.workTimerSessions().size(); },
         [](AccountCollections& s) { s.deleteWorkTimerSession(workSession().id); }},
        {"customNoteCategories", {QStringLiteral("Trips"), 3, QStringLiteral("Books")}, 3,
         [](AccountCollections& s) {
             EXPECT_EQ(s.customNoteCategories(), (QStringList{QStringLiteral("Trips"), QStringLiteral("Books")}));
             // Two good names survive in this row, so one is subtracted to fit the count of 1
             // shared by all rows.
             return s.customNoteCategories().size() - 1;
         },
         [](AccountCollections& s) { s.customNoteCategories = {QStringLiteral("Films")}; }},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString aside = key + QStringLiteral(".undecodableElements");
        SCOPED_TRACE(key.toStdString());
        SignedIn t;
        // Categories are stored as a JSON array value, the other collections as encoded JSON
        // bytes. Using the wrong form here would make the whole value unreadable and test a
        // different path.
        const QVariant stored = key == QStringLiteral("customNoteCategories") ? QVariant(c.stored) : QVariant(json(c.stored));
        ASSERT_TRUE(t.suite()->setValue(key, stored));
        // The capture has to exist before the store is built, because the message about unreadable
        // elements is logged during the load.
        test::LogCapture log;
        auto& s = t.make();
        EXPECT_EQ(c.loaded(s), 1);
        EXPECT_EQ(storedJson(*t.suite(), aside), QJsonArray{c.bad});
        // The side key for a whole value stays unused when only an element fails. The two keys
        // differ by suffix: ".undecodable" holds the full stored value, ".undecodableElements" an
        // array of single elements.
        EXPECT_FALSE(t.suite()->contains(key + QStringLiteral(".undecodable")));
        // The message gives the bad count and the stored total, for example "1 of 2" for notes and
        // "1 of 3" for categories, and must appear exactly once for a load.
        EXPECT_EQ(log.count({QStringLiteral("1 of %1 stored elements of %2 cannot be read").arg(c.stored.size()).arg(key)}), 1)
            << log.texts().join(QLatin1Char('\n')).toStdString();

        // The save writes the readable records; the kept element stays beside them.
        c.save(s);
        t.h.settle();
        // The saved list no longer holds the bad element, so from here on the side key is its only
        // copy.
        EXPECT_NE(t.suite()->value(key), stored);
        EXPECT_EQ(storedJson(*t.suite(), aside), QJsonArray{c.bad});

        // Loading the same element again keeps one copy; a second bad element joins it.
        t.h.store.reset();
        // Puts the original value back while the side key already holds its bad element, so this
        // load finds an element it has kept before.
        ASSERT_TRUE(t.suite()->setValue(key, stored));
        t.make();
        t.h.store.reset();
        QJsonArray another = c.stored;
        // A JSON null is unreadable in every one of these collections, so one extra element serves
        // all rows.
        another.append(QJsonValue(QJsonValue::Null));
        ASSERT_TRUE(t.suite()->setValue(key, key == QStringLiteral("customNoteCategories") ? QVariant(another) : QVariant(json(another))));
        EXPECT_EQ(c.loaded(t.make()), 1);
        // The side list keeps the older element first and adds the new one after it. The first
        // element has now been met in three loads and still appears once.
        EXPECT_EQ(storedJson(*t.suite(), aside), (QJsonArray{c.bad, QJsonValue(QJsonValue::Null)}));
    }
}

// An account without stored notes or reminders is given empty lists when the store is built.
// Switching a running store to such an account writes nothing until the first edit.
TEST(AccountCollections, ANewAccountGetsEmptyNotesAndRemindersAtConstructionButNotOnASwitch)
{
    SignedIn t;
    t.make();
    // The empty lists are there as soon as make returns, with no settling in between.
    EXPECT_EQ(t.suite()->dataValue(QStringLiteral("notes")), QByteArray("[]"));
    EXPECT_EQ(t.suite()->dataValue(QStringLiteral("reminders")), QByteArray("[]"));
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("meetingSessions")));

    const QUuid fresh = QUuid::createUuid();
    t.h.scope.transition(fresh);
    t.h.settle();
    // Settling first matters: it gives any write queued by the switch the chance to land, so an
    // empty suite proves that none was queued.
    EXPECT_TRUE(t.suite(fresh)->keys().isEmpty());
    t.h.store->notes = {note(QStringLiteral("first"))};
    t.h.settle();
    EXPECT_EQ(storedJson(*t.suite(fresh), QStringLiteral("notes")).toArray().size(), 1);
}

// With no account there is no suite to save into. The properties still work in memory, but every
// save must be dropped and must not fall back to the standard defaults.
TEST(AccountCollections, NobodySignedInLoadsAndWritesNothing)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    EXPECT_TRUE(s.notes().isEmpty());
    EXPECT_TRUE(s.customNoteCategories().isEmpty());
    s.notes = {note(QStringLiteral("offline"))};
    s.reminders = {reminder(QStringLiteral("later"))};
    s.customNoteCategories = {QStringLiteral("Trips")};
    s.meetingSessions = {MeetingSession{.transcript = QStringLiteral("t")}};
    s.saveMeetingSessionsAsync();
    s.activeCountdownSnapshot = countdown();
    s.saveActiveCountdownSnapshotAsync();
    s.setFinishedCountdownSnapshots({countdown()});
    EXPECT_EQ(s.notes().size(), 1);
    EXPECT_EQ(s.customNoteCategories(), QStringList{QStringLiteral("Trips")});
    // Checked before settling, since running the queue would empty it and hide a save that had
    // been wrongly queued.
    EXPECT_EQ(h.saveQueue.pendingCount(), 0);
    h.settle();
    for (const QString& key : kAccountCollectionsCollectionKeys)
        EXPECT_FALSE(h.standard()->contains(key)) << key.toStdString();
}

TEST(AccountCollections, EveryCollectionRoundTripsThroughTheAccountSuite)
{
    SignedIn t;
    auto& s = t.make();
    test::LogCapture log;
    s.notes = {note(QStringLiteral("Buy tea"))};
    s.reminders = {reminder(QStringLiteral("Call back"))};
    s.meetingSessions = {MeetingSession{.transcript = QStringLiteral("We agreed."), .duration = 1800, .languageHint = QStringLiteral("en")}};
    // Assigning the sessions changes memory only; this call queues the write. The same holds for
    // the work sessions and the two active snapshots below.
    s.saveMeetingSessionsAsync();
    s.workTimerSessions = {workSession()};
    s.saveWorkTimerSessionsAsync();
    s.activeWorkTimerSnapshot = workSnapshot();
    s.saveActiveWorkTimerSnapshotAsync();
    s.activeCountdownSnapshot = countdown();
    s.saveActiveCountdownSnapshotAsync();
    s.setFinishedCountdownSnapshots({countdown()});
    t.h.settle();
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Meeting sessions saved to UserDefaults - Count: 1")}), 1);

    // These copies are taken before the store is reset, because s refers to the store that the
    // reset destroys. The timer values need no copies, as their helpers return equal values on
    // every call.
    const auto notes = s.notes();
    const auto reminders = s.reminders();
    const auto meetings = s.meetingSessions();
    t.h.store.reset();
    // Cleared so that the count of the load message below covers the reload alone.
    log.clear();
    auto& reloaded = t.make();
    EXPECT_EQ(reloaded.notes(), notes);
    EXPECT_EQ(reloaded.reminders(), reminders);
    EXPECT_EQ(reloaded.meetingSessions(), meetings);
    EXPECT_EQ(reloaded.workTimerSessions(), QList<WorkTimerSession>{workSession()});
    EXPECT_EQ(reloaded.activeWorkTimerSnapshot(), workSnapshot());
    EXPECT_EQ(reloaded.activeCountdownSnapshot(), countdown());
    EXPECT_EQ(reloaded.finishedCountdownSnapshots(), QList<CountdownTimerSnapshot>{countdown()});
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Loaded 1 meeting sessions from UserDefaults")}), 1);

    // Clearing a running timer (a finished countdown answered) removes its key; the next load has none.
    reloaded.activeWorkTimerSnapshot = std::nullopt;
    // Saving an unset snapshot removes the key and does not store an empty value.
    reloaded.saveActiveWorkTimerSnapshotAsync();
    // An empty list removes its key too, unlike notes and reminders, for which "[]" is stored.
    // This setter also queues its own save.
    reloaded.setFinishedCountdownSnapshots({});
    t.h.settle();
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("activeWorkTimerSnapshot")));
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("finishedCountdownSnapshots")));
    t.h.store.reset();
    auto& again = t.make();
    EXPECT_EQ(again.activeWorkTimerSnapshot(), std::nullopt);
    EXPECT_TRUE(again.finishedCountdownSnapshots().isEmpty());
}

// Finished countdowns that wait for their answers side by side are kept in their order, each
// forgotten alone; the one an earlier version kept under its single key reads first among them,
// and the next write leaves only the list.
TEST(AccountCollections, FinishedCountdownsWaitingSideBySideAreKeptAndForgottenEachAlone)
{
    SignedIn t;
    auto& s = t.make();
    // Every call makes a new identifier, which lets one countdown be forgotten without touching
    // the others.
    const auto finished = [](const QString& label) {
        return CountdownTimerSnapshot{.id = QUuid::createUuid(), .label = label, .totalSeconds = 60, .remainingSeconds = 60, .startedAt = Date(790000000)};
    };
    const CountdownTimerSnapshot earlier = finished(QStringLiteral("Eggs"));
    const CountdownTimerSnapshot tea = finished(QStringLiteral("Tea"));
    const CountdownTimerSnapshot pasta = finished(QStringLiteral("Pasta"));
    // The single key is filled after the store has loaded, so the store does not know of Eggs. The
    // write that follows must remove the key all the same.
    t.suite()->setData(QStringLiteral("finishedCountdownSnapshot"), StoredCollectionCoding::encoded(earlier.toJson()));
    s.setFinishedCountdownSnapshots({tea, pasta});
    t.h.settle();
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("finishedCountdownSnapshot"))) << "the earlier key outlived a write";
    // Set again beside the saved list of Tea and Pasta, so that the next load finds both forms and
    // has to join them.
    t.suite()->setData(QStringLiteral("finishedCountdownSnapshot"), StoredCollectionCoding::encoded(earlier.toJson()));
    t.h.store.reset();
    auto& reloaded = t.make();
    // Three entries come from two keys: Eggs from the single key goes to the front, then Tea and
    // Pasta in their saved order.
    EXPECT_EQ(reloaded.finishedCountdownSnapshots(), (QList<CountdownTimerSnapshot>{earlier, tea, pasta}));

    // One answered as its account signed out: forgotten there alone.
    reloaded.forgetFinishedCountdownSnapshot(t.suite(), tea.id);
    t.h.settle();
    // Read from the suite and not from the store's memory, which shows that the removal was
    // written and that Eggs was not lost along with Tea.
    EXPECT_EQ(SettingsStore::storedFinishedCountdowns(*t.suite()), (QList<CountdownTimerSnapshot>{earlier, pasta}));
}

TEST(AccountCollections, AnAccountSwitchNeverWritesTheEmptiedCollectionsAndEarlierSavesGoToTheOldAccount)
{
    SignedIn t;
    auto& s = t.make();
    // Nothing is settled between these assignments and the switch, so each save must remember the
    // account it was made for. One that looked up the current account when it ran would write A's
    // data into B.
    s.customNoteCategories = {QStringLiteral("Trips")};
    s.notes = {note(QStringLiteral("A's note"))};
    s.reminders = {reminder(QStringLiteral("A's reminder"))};
    s.meetingSessions = {MeetingSession{.transcript = QStringLiteral("A's meeting")}};
    s.saveMeetingSessionsAsync();
    s.activeCountdownSnapshot = countdown();
    s.saveActiveCountdownSnapshotAsync();
    s.enrichmentSuggestions = {s.notes().first().id};

    const QUuid other = QUuid::createUuid();
    // B's data is put in its suite directly, before the switch, so what the store shows afterwards
    // can only come from loading that suite.
    t.suite(other)->setData(QStringLiteral("notes"), json(QJsonArray{note(QStringLiteral("B's note")).toJson()}));
    t.suite(other)->setStringList(QStringLiteral("customNoteCategories"), {QStringLiteral("Books")});
    // Recorded before the switch to show later that B gained no keys, not even an empty
    // "reminders" list.
    const QStringList otherKeys = t.suite(other)->keys();

    // Every write above is still queued when the account changes.
    t.h.scope.transition(other);
    // Checked without settling: the new account's collections are in place when transition
    // returns, and those B has no data for are emptied.
    EXPECT_EQ(s.notes().size(), 1);
    EXPECT_EQ(s.notes().first().text, QStringLiteral("B's note"));
    EXPECT_TRUE(s.reminders().isEmpty());
    EXPECT_TRUE(s.meetingSessions().isEmpty());
    EXPECT_EQ(s.activeCountdownSnapshot(), std::nullopt);
    EXPECT_TRUE(s.enrichmentSuggestions().isEmpty());
    EXPECT_EQ(s.customNoteCategories(), QStringList{QStringLiteral("Books")});
    // Runs the saves queued under A while B is the current account.
    t.h.settle();

    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("notes")).toArray().first()[QStringLiteral("text")].toString(),
              QStringLiteral("A's note"));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("reminders")).toArray().size(), 1);
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("meetingSessions")).toArray().size(), 1);
    EXPECT_TRUE(t.suite()->contains(QStringLiteral("activeCountdownSnapshot")));
    EXPECT_EQ(t.suite()->stringListValue(QStringLiteral("customNoteCategories")), QStringList{QStringLiteral("Trips")});
    EXPECT_EQ(t.suite(other)->keys(), otherKeys);  // nothing written into B by the switch

    // A change after the switch goes to B only.
    s.reminders = {reminder(QStringLiteral("B's reminder"))};
    t.h.settle();
    EXPECT_EQ(storedJson(*t.suite(other), QStringLiteral("reminders")).toArray().size(), 1);
    // A's reminder is unchanged by the edit under B, so the two suites stay separate after the
    // switch as well as during it.
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("reminders")).toArray().first()[QStringLiteral("text")].toString(),
              QStringLiteral("A's reminder"));

    // Signing out empties every collection.
    t.h.scope.transition(std::nullopt);
    // The emptied lists exist in memory only. If signing out saved them, the return to A below
    // would find nothing.
    EXPECT_TRUE(s.notes().isEmpty());
    EXPECT_TRUE(s.reminders().isEmpty());
    EXPECT_TRUE(s.customNoteCategories().isEmpty());

    // Back to A: everything again.
    t.h.scope.transition(t.account);
    // These values were cleared from memory at the switch, so they can only come from A's suite,
    // which proves that the queued saves landed there.
    EXPECT_EQ(s.notes().first().text, QStringLiteral("A's note"));
    EXPECT_EQ(s.meetingSessions().size(), 1);
    EXPECT_EQ(s.activeCountdownSnapshot(), countdown());
    EXPECT_EQ(s.customNoteCategories(), QStringList{QStringLiteral("Trips")});
}

// Notes and reminders are confirmed written only once the disk took them: a refused write (a
// full disk, a read-only folder) answers false and keeps the value, and the next write that lands
// answers true.
TEST(AccountCollections, NotesAndRemindersAreConfirmedWrittenOnlyWhenTheDiskTookThem)
{
    SignedIn t;
    auto& s = t.make();
    // Both collections go through the same steps. Each row offers a way to add an entry, the task
    // that reports whether it was written, and the count in memory.
    const struct {
        const char* key;
        std::function<void(const QString& text)> add;
        std::function<QCoro::Task<bool>()> written;
        std::function<qsizetype()> count;
    } cases[] = {
        {"notes", [&](const QString& text) { s.notes.mutate([&](QList<NoteEntry>& l) { l.append(note(text)); }); },
         [&] { return s.notesWritten(); }, [&] { return s.notes().size(); }},
        {"reminders", [&](const QString& text) { s.reminders.mutate([&](QList<ReminderEntry>& l) { l.append(reminder(text)); }); },
         [&] { return s.remindersWritten(); }, [&] { return s.reminders().size(); }},
    };
    for (const auto& c : cases) {
        // Set before the change, so that the very first attempt to write it is refused. Both rows
        // share one store, and the refusal has to be switched on again for the second.
        t.h.domain.setRefusesWrites(true);
        test::LogCapture log;
        c.add(QStringLiteral("first"));
        EXPECT_FALSE(test::finishOn(t.h, c.written())) << c.key;
        // A refused write does not roll the list back; the entry stays in memory for a later write
        // to carry.
        EXPECT_EQ(c.count(), 1) << c.key;
        EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [SettingsStore] Failed to save %1: ").arg(QLatin1String(c.key)))) << c.key;

        t.h.domain.setRefusesWrites(false);
        c.add(QStringLiteral("second"));
        EXPECT_TRUE(test::finishOn(t.h, c.written())) << c.key;
        // The second write stores the whole list, so the entry that was refused earlier lands
        // together with the new one: two elements.
        EXPECT_EQ(storedJson(*t.suite(), QLatin1String(c.key)).toArray().size(), 2) << c.key;
    }
}

TEST(AccountCollections, MalformedStoredCollectionsLoadEmptyAreLoggedAndKeptAsideBeforeTheNextSave)
{
    // Still a valid JSON object, but without its start date the countdown cannot be read.
    QJsonObject countdownWithoutStart = countdown().toJson();
    countdownWithoutStart.remove(QStringLiteral("startedAt"));

    struct Case {
        const char* key;
        QVariant stored;
        const char* logged;
    };
    // The rows fail at different depths: text cut off in the middle, a string or number where
    // bytes are expected, an object or null where an array belongs, an array where an object
    // belongs, and an object that lacks a field. For meeting sessions one message covers both a
    // missing and an unreadable value.
    const std::vector<Case> cases = {
        {"notes", QByteArray("[{\"text\": "), "⚠️ [SettingsStore] Failed to decode notes: not valid JSON"},
        {"notes", QStringLiteral("[]"), "⚠️ [SettingsStore] Failed to decode notes: not JSON data"},
        {"reminders", json(QJsonObject{{QStringLiteral("text"), QStringLiteral("x")}}),
         "⚠️ [SettingsStore] Failed to decode reminders: not a JSON array"},
        {"meetingSessions", qint64(4), "🔍 [DEBUG] No meeting sessions found in UserDefaults or decode failed"},
        {"workTimerSessions", QByteArray("null"), "⚠️ [SettingsStore] Failed to decode work timer sessions: "},
        {"activeWorkTimerSnapshot", json(QJsonArray{workSnapshot().toJson()}),
         "⚠️ [SettingsStore] Failed to decode active work timer snapshot: not a JSON object"},
        {"activeCountdownSnapshot", json(countdownWithoutStart),
         "⚠️ [SettingsStore] Failed to decode active countdown snapshot: the object cannot be read"},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The key alone would not tell the two notes rows apart, so the trace shows the stored
        // value as well.
        SCOPED_TRACE(key.toStdString() + " = " + c.stored.toString().toStdString());
        SignedIn t;
        ASSERT_TRUE(t.suite()->setValue(key, c.stored));
        test::LogCapture log;
        auto& s = t.make();
        // Only one key is damaged in each row, yet all are checked: the damaged one must load as
        // empty and the absent ones must not be affected by it.
        EXPECT_TRUE(s.notes().isEmpty());
        EXPECT_TRUE(s.reminders().isEmpty());
        EXPECT_TRUE(s.meetingSessions().isEmpty());
        EXPECT_TRUE(s.workTimerSessions().isEmpty());
        EXPECT_EQ(s.activeWorkTimerSnapshot(), std::nullopt);
        EXPECT_EQ(s.activeCountdownSnapshot(), std::nullopt);
        EXPECT_EQ(log.count({QString::fromUtf8(c.logged)}), 1) << log.texts().join(QLatin1Char('\n')).toStdString();
        // This matters most for notes and reminders: a damaged value counts as present, so
        // building the store must not replace it with the "[]" that an account without one is
        // given.
        EXPECT_EQ(t.suite()->value(key), c.stored);  // loading writes nothing over it
        // The copy exists right after the load, before any save could overwrite the original.
        EXPECT_EQ(t.suite()->value(key + QStringLiteral(".undecodable")), c.stored);

        // The next change of every collection writes new values; the copy stays.
        s.notes = {note(QStringLiteral("new"))};
        s.reminders = {reminder(QStringLiteral("new"))};
        s.meetingSessions = {MeetingSession{.transcript = QStringLiteral("new")}};
        s.saveMeetingSessionsAsync();
        s.workTimerSessions = {workSession()};
        s.saveWorkTimerSessionsAsync();
        s.activeWorkTimerSnapshot = workSnapshot();
        s.saveActiveWorkTimerSnapshotAsync();
        s.activeCountdownSnapshot = countdown();
        s.saveActiveCountdownSnapshotAsync();
        t.h.settle();
        // The damaged value is gone from its own key by now, which leaves the side copy as the
        // only place that still holds it.
        EXPECT_NE(t.suite()->value(key), c.stored);
        EXPECT_EQ(t.suite()->value(key + QStringLiteral(".undecodable")), c.stored);
    }
}
