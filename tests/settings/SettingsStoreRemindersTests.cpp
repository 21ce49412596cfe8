/*
 * Exercises the reminder side of the settings store: adding, completing, snoozing, renaming,
 * advancing and clearing reminders, and keeping the linked notes in step. Changes made on the main
 * thread show in the list at once, whereas the tag on a linked note and the saved copy follow on a
 * later turn, which settle runs. Times come from the harness clock and fixed UTC dates, so due
 * times can be compared exactly. The tests near the end call the store from a second thread: an
 * add waits for its result, other changes are queued, and both are refused if the account has
 * changed in between.
 */
#include "settings/SettingsStore.h"

#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <gtest/gtest.h>

#include <thread>

using namespace ploxen;
using test::SignedIn;

namespace {

// The harness's wall clock now.
Date now(SignedIn& t)
{
    return Date::fromDateTime(t.h.time.clock().wallNow());
}

// The day offset counts from 1 January 2026 and may be negative: -3 gives 29 December 2025.
Date settingsStoreRemindersAt(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 1, 1).addDays(dayOffset), QTime(hour, minute, second), Qt::UTC));
}

// Counts the assignments of a published list.
template <typename T>
struct SettingsStoreRemindersPublications {
    // Counts from its construction on, so it is created after the setup whose assignments should
    // not count. It must not be moved, since the observer keeps its address.
    explicit SettingsStoreRemindersPublications(Published<T>& property) { property.observe([this](const T&) { ++count; }); }
    int count = 0;
};

// A fixed creation time keeps notes built here independent of the clock.
NoteEntry noteWithTags(const QString& text, QList<NoteEnrichmentTag> tags = {})
{
    return NoteEntry::make({.createdAt = Date(1000), .text = text, .tags = std::move(tags)});
}

// The label is arbitrary. What ties a tag to its reminder is the id.
NoteEnrichmentTag reminderTag(const QUuid& reminderId)
{
    return NoteEnrichmentTag{.type = NoteEnrichmentTagType::reminder, .label = QStringLiteral("Reminder 9:00"), .reminderId = reminderId};
}

// The reference points into the store's list, so a test that compares before and after copies the
// entry first.
const ReminderEntry& only(const SettingsStore& s)
{
    EXPECT_EQ(s.reminders().size(), 1);
    return s.reminders().first();
}

}  // namespace

TEST(SettingsStoreReminders, AddStoresTheTrimmedTextAtTheFrontAndSavesIt)
{
    SignedIn t;
    auto& s = t.make();
    const auto first = s.addReminder(QStringLiteral("Water plants"), settingsStoreRemindersAt(12, 0));
    // The recurrence is given in minutes: 1440 is one day.
    const auto second = s.addReminder(QStringLiteral(" \n\tCall the bank \r\n"), settingsStoreRemindersAt(11, 0), std::nullopt, ReminderRecurrence::make(1440));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(s.reminders().size(), 2);
    const ReminderEntry& added = s.reminders().first();
    EXPECT_EQ(added.id, *second);
    EXPECT_EQ(added.text, QStringLiteral("Call the bank"));
    // The harness clock has not moved since the add, so the creation time can be compared for
    // equality.
    EXPECT_EQ(added.createdAt, now(t));
    EXPECT_EQ(added.dueAt, settingsStoreRemindersAt(11, 0));
    EXPECT_FALSE(added.isDone);
    EXPECT_EQ(added.completedAt, std::nullopt);
    EXPECT_EQ(added.recurrence, ReminderRecurrence::make(1440));
    EXPECT_EQ(s.reminders().last().id, *first);

    // The list is saved on a later turn, so the suite is read only after settling.
    t.h.settle();
    const auto stored = ReminderEntry::fromJsonList(test::storedJson(*t.suite(), QStringLiteral("reminders")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, s.reminders());
}

TEST(SettingsStoreReminders, AddRefusesBlankTextsAndTimesThatAreNotFinite)
{
    struct Case {
        QString text;
        Date due;
    };
    // NaN and infinity have no place on the time line: a reminder due then could be neither
    // compared nor fired sensibly, so it is refused like a blank text.
    const std::vector<Case> cases = {
        {QString(), settingsStoreRemindersAt(10, 0)},
        {QStringLiteral(" \n\t\r "), settingsStoreRemindersAt(10, 0)},
        {QStringLiteral("Pay rent"), Date(std::nan(""))},
        {QStringLiteral("Pay rent"), Date(INFINITY)},
    };
    SignedIn t;
    auto& s = t.make();
    SettingsStoreRemindersPublications published(s.reminders);
    for (const auto& c : cases)
        EXPECT_EQ(s.addReminder(c.text, c.due), std::nullopt) << c.text.toStdString();
    EXPECT_TRUE(s.reminders().isEmpty());
    // A refused add must not even assign the unchanged list, as that would notify observers.
    EXPECT_EQ(published.count, 0);
}

TEST(SettingsStoreReminders, AddWithNobodySignedInAddsNothing)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.addReminder(QStringLiteral("Pay rent"), settingsStoreRemindersAt(10, 0)), std::nullopt);
    EXPECT_TRUE(s.reminders().isEmpty());
}

TEST(SettingsStoreReminders, AnOpenReminderWithTheSameTextTimeAndRecurrenceIsNotAddedTwice)
{
    struct Case {
        const char* name;
        QString text;
        Date due;
        std::optional<ReminderRecurrence> recurrence;
        bool firstDone;
        bool added;
    };
    // Each case is set against an open "Call mom" at 10:00:00. Text is compared ignoring case, and
    // due times less than 60 s apart in either direction count as the same: 10:00:59 and 9:59:01
    // are duplicates, 10:01:00 is not. A different recurrence or a finished first reminder makes
    // the new one count as separate.
    const std::vector<Case> cases = {
        {"other case, 59 s later", QStringLiteral("CALL MOM"), settingsStoreRemindersAt(10, 0, 59), std::nullopt, false, false},
        {"59 s earlier", QStringLiteral("call mom"), settingsStoreRemindersAt(9, 59, 1), std::nullopt, false, false},
        {"exactly 60 s later", QStringLiteral("call mom"), settingsStoreRemindersAt(10, 1, 0), std::nullopt, false, true},
        {"with a recurrence", QStringLiteral("call mom"), settingsStoreRemindersAt(10, 0), ReminderRecurrence::make(60), false, true},
        {"first one done", QStringLiteral("Call mom"), settingsStoreRemindersAt(10, 0), std::nullopt, true, true},
        {"other text", QStringLiteral("Call dad"), settingsStoreRemindersAt(10, 0), std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedIn t;
        auto& s = t.make();
        const auto first = s.addReminder(QStringLiteral("Call mom"), settingsStoreRemindersAt(10, 0));
        ASSERT_TRUE(first);
        // Completing the first reminder takes it out of the comparison, so the same task can be
        // set again.
        if (c.firstDone)
            s.setReminderDone(*first, true);
        const auto second = s.addReminder(c.text, c.due, std::nullopt, c.recurrence);
        // A duplicate is reported by an empty result, not by the id of the reminder already there.
        EXPECT_EQ(second.has_value(), c.added);
        EXPECT_EQ(s.reminders().size(), c.added ? 2 : 1);
    }
}

TEST(SettingsStoreReminders, TheLinkedNoteGetsOneReminderTagOnTheNextTurn)
{
    SignedIn t;
    auto& s = t.make();
    const NoteEntry linked = noteWithTags(QStringLiteral("Dentist"), {NoteEnrichmentTag{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("Map")}});
    const NoteEntry other = noteWithTags(QStringLiteral("Other"));
    // The linked note stands second behind an unrelated one, so tagging the wrong note or
    // reordering the list would show.
    s.notes = {other, linked};
    t.h.settle();

    const auto id = s.addReminder(QStringLiteral("Dentist"), settingsStoreRemindersAt(14, 30), linked.id);
    ASSERT_TRUE(id);
    EXPECT_EQ(s.notes()[1].tags.size(), 1);  // not yet: the tag follows on a later turn
    t.h.settle();

    ASSERT_EQ(s.notes().size(), 2);
    EXPECT_EQ(s.notes()[0], other);
    const NoteEntry tagged = s.notes()[1];
    ASSERT_EQ(tagged.tags.size(), 2);
    // The new tag is appended; the tag that was there keeps its place.
    EXPECT_EQ(tagged.tags[0], linked.tags[0]);
    const NoteEnrichmentTag& tag = tagged.tags[1];
    EXPECT_EQ(tag.type, NoteEnrichmentTagType::reminder);
    EXPECT_EQ(tag.reminderId, id);
    EXPECT_EQ(tag.label, SettingsStore::reminderTagLabel(settingsStoreRemindersAt(14, 30)));
    EXPECT_EQ(tag.url, std::nullopt);
    EXPECT_EQ(tag.source, std::nullopt);
    EXPECT_EQ(tagged.text, linked.text);
    EXPECT_EQ(tagged.id, linked.id);
    const auto stored = NoteEntry::fromJsonList(test::storedJson(*t.suite(), QStringLiteral("notes")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, s.notes());
}

TEST(SettingsStoreReminders, NoTagForAMissingNoteOrAfterTheAccountChanged)
{
    SignedIn t;
    auto& s = t.make();
    const NoteEntry linked = noteWithTags(QStringLiteral("Dentist"));
    s.notes = {linked};
    t.h.settle();

    SettingsStoreRemindersPublications published(s.notes);
    // A note id that matches nothing does not stop the reminder from being added. Only the tag
    // step finds nothing to do and leaves the notes unassigned.
    EXPECT_TRUE(s.addReminder(QStringLiteral("Elsewhere"), settingsStoreRemindersAt(14, 0), QUuid::createUuid()));
    t.h.settle();
    EXPECT_EQ(published.count, 0);

    ASSERT_TRUE(s.addReminder(QStringLiteral("Dentist"), settingsStoreRemindersAt(14, 30), linked.id));
    const QUuid account = t.account;
    // Switching away and back restores the same account id, yet the tag queued before the switch
    // must not be applied.
    t.h.scope.transition(QUuid::createUuid());
    t.h.scope.transition(account);
    t.h.settle();
    ASSERT_EQ(s.notes().size(), 1);
    EXPECT_TRUE(s.notes()[0].tags.isEmpty());
}

TEST(SettingsStoreReminders, TheTagLabelIsTheShortTimeOfTheUsersLocale)
{
    // A default-constructed QLocale holds the present default. It is put back at the end because
    // the default applies to the whole process and would carry over into later tests.
    const QLocale saved;
    struct Case {
        const char* locale;
        QString label;
    };
    // TZ is UTC in every test process.
    const std::vector<Case> cases = {
        {"en_US", QStringLiteral("Reminder 2:05\u202FPM")},
        {"de_DE", QStringLiteral("Reminder 14:05")},
    };
    // The American label has U+202F, a narrow no-break space, before PM; an ordinary space in the
    // expected text would not match.
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // The 40 seconds are there to show that the short format drops them.
        EXPECT_EQ(SettingsStore::reminderTagLabel(settingsStoreRemindersAt(14, 5, 40)), c.label) << c.locale;
    }
    QLocale::setDefault(saved);
}

TEST(SettingsStoreReminders, DeletingRemovesTheReminderAndItsTagsFromEveryNote)
{
    SignedIn t;
    auto& s = t.make();
    const auto gone = s.addReminder(QStringLiteral("Gone"), settingsStoreRemindersAt(10, 0));
    const auto kept = s.addReminder(QStringLiteral("Kept"), settingsStoreRemindersAt(11, 0));
    ASSERT_TRUE(gone && kept);
    const NoteEnrichmentTag link{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("Docs"), .reminderId = std::nullopt};
    // The tag's type does not matter, nor which note the reminder names.
    const NoteEnrichmentTag shoppingForGone{.type = NoteEnrichmentTagType::shopping, .label = QStringLiteral("Milk"), .reminderId = *gone};
    // Three situations: a has the tag to remove beside one to keep, b has only a tag of the other
    // reminder, and c has a tag of another type that carries the deleted reminder's id.
    s.notes = {noteWithTags(QStringLiteral("a"), {reminderTag(*gone), link}), noteWithTags(QStringLiteral("b"), {reminderTag(*kept)}),
               noteWithTags(QStringLiteral("c"), {shoppingForGone, reminderTag(*kept)})};
    const QList<NoteEntry> before = s.notes();

    SettingsStoreRemindersPublications notesPublished(s.notes);
    s.deleteReminder(*gone);
    ASSERT_EQ(s.reminders().size(), 1);
    EXPECT_EQ(s.reminders()[0].id, *kept);
    EXPECT_EQ(notesPublished.count, 2);  // a and c; b is not rewritten
    ASSERT_EQ(s.notes().size(), 3);
    EXPECT_EQ(s.notes()[0].tags, QList<NoteEnrichmentTag>{link});
    EXPECT_EQ(s.notes()[1], before[1]);
    // Only the first tag of c named the deleted reminder, so what remains is the list from the
    // second tag on.
    EXPECT_EQ(s.notes()[2].tags, before[2].tags.mid(1));
    EXPECT_EQ(s.notes()[0].text, QStringLiteral("a"));

    SettingsStoreRemindersPublications remindersPublished(s.reminders);
    // An unknown id still assigns the reminder list once, but no note is rewritten.
    s.deleteReminder(QUuid::createUuid());
    EXPECT_EQ(remindersPublished.count, 1);
    EXPECT_EQ(s.reminders().size(), 1);
    EXPECT_EQ(notesPublished.count, 2);
}

TEST(SettingsStoreReminders, MarkingDoneAndOpen)
{
    SignedIn t;
    auto& s = t.make();
    // Set before the adds, so that at 15:00 a due time of 9:00 is past and one of 18:00 is still
    // ahead.
    t.h.time.clock().setWallNow(QDateTime(QDate(2026, 1, 1), QTime(15, 0), Qt::UTC));
    const auto once = s.addReminder(QStringLiteral("Once"), settingsStoreRemindersAt(9, 0));
    const auto daily = s.addReminder(QStringLiteral("Daily"), settingsStoreRemindersAt(9, 0), std::nullopt, ReminderRecurrence::make(1440));
    const auto missed = s.addReminder(QStringLiteral("Missed"), settingsStoreRemindersAt(9, 0, 0, -3), std::nullopt, ReminderRecurrence::make(1440));
    const auto early = s.addReminder(QStringLiteral("Early"), settingsStoreRemindersAt(18, 0), std::nullopt, ReminderRecurrence::make(60));
    ASSERT_TRUE(once && daily && missed && early);
    // Returns a copy, because the next change replaces the list the entry came from.
    const auto find = [&](const QUuid& id) {
        return *std::find_if(s.reminders().begin(), s.reminders().end(), [&](const ReminderEntry& r) { return r.id == id; });
    };
    // New reminders go to the front, so the order is the reverse of adding and has nothing to do
    // with due times. Marking must leave it as it is.
    const QList<QUuid> order = {*early, *missed, *daily, *once};

    struct Case {
        QUuid id;
        Date due;
    };
    // A repeating reminder stays open and keeps its grid.
    for (const Case& c : {Case{*daily, settingsStoreRemindersAt(9, 0, 0, 1)}, Case{*missed, settingsStoreRemindersAt(9, 0, 0, 1)}, Case{*early, settingsStoreRemindersAt(19, 0)}}) {
        // Completing a repeating reminder moves it to its next time after now. Missed was due on
        // 29 December at 9:00; by steps of a day the first time after 1 January 15:00 is 2 January
        // 9:00, so the missed days are skipped. Early is still ahead at 18:00 and moves one hour,
        // to 19:00.
        s.setReminderDone(c.id, true);
        const ReminderEntry r = find(c.id);
        EXPECT_EQ(r.dueAt, c.due) << r.text.toStdString();
        EXPECT_FALSE(r.isDone);
        EXPECT_EQ(r.completedAt, std::nullopt);
    }

    s.setReminderDone(*once, true);
    EXPECT_TRUE(find(*once).isDone);
    EXPECT_EQ(find(*once).completedAt, settingsStoreRemindersAt(15, 0));
    EXPECT_EQ(find(*once).dueAt, settingsStoreRemindersAt(9, 0));
    t.h.time.clock().setWallNow(QDateTime(QDate(2026, 1, 1), QTime(16, 0), Qt::UTC));
    s.setReminderDone(*once, true);
    EXPECT_EQ(find(*once).completedAt, settingsStoreRemindersAt(16, 0));  // renewed
    // Opening it again clears the completion time but leaves the due time in the past, at 9:00.
    s.setReminderDone(*once, false);
    EXPECT_FALSE(find(*once).isDone);
    EXPECT_EQ(find(*once).completedAt, std::nullopt);
    EXPECT_EQ(find(*once).dueAt, settingsStoreRemindersAt(9, 0));

    QList<QUuid> after;
    for (const auto& r : s.reminders())
        after << r.id;
    EXPECT_EQ(after, order);

    SettingsStoreRemindersPublications published(s.reminders);
    // An unknown id assigns nothing here, unlike a delete.
    s.setReminderDone(QUuid::createUuid(), true);
    EXPECT_EQ(published.count, 0);
}

TEST(SettingsStoreReminders, SnoozingMakesTheReminderDueAgainFromNow)
{
    struct Case {
        qint64 minutes;
        double seconds;
    };
    // Zero means due now and a negative count gives a time in the past; neither is refused. The
    // largest 64-bit count would overflow if multiplied by 60 as an integer, so the expected
    // seconds are worked out in floating point, and the result has to stay finite.
    for (const Case& c : {Case{10, 600}, Case{0, 0}, Case{-5, -300}, Case{std::numeric_limits<qint64>::max(), 60.0 * 9.223372036854775807e18}}) {
        SignedIn t;
        auto& s = t.make();
        const auto id = s.addReminder(QStringLiteral("Stretch"), settingsStoreRemindersAt(8, 0), QUuid::createUuid(), ReminderRecurrence::make(30));
        ASSERT_TRUE(id);
        s.setReminderDone(*id, false);
        // Moves the due time along its grid first, so the check below shows that snoozing counts
        // from the clock and not from the due time it finds.
        s.setReminderDone(*id, true);  // repeating: stays open
        const ReminderEntry before = only(s);
        s.snoozeReminder(*id, c.minutes);
        const ReminderEntry& r = only(s);
        EXPECT_EQ(r.dueAt, now(t).addingSeconds(c.seconds)) << c.minutes;
        EXPECT_TRUE(r.dueAt.isFinite());
        EXPECT_FALSE(r.isDone);
        EXPECT_EQ(r.completedAt, std::nullopt);
        EXPECT_EQ(r.text, before.text);
        EXPECT_EQ(r.createdAt, before.createdAt);
        EXPECT_EQ(r.noteId, before.noteId);
        // Snoozing moves this one due time; the reminder goes on repeating afterwards.
        EXPECT_EQ(r.recurrence, before.recurrence);
    }

    SignedIn t;
    auto& s = t.make();
    const auto once = s.addReminder(QStringLiteral("Once"), settingsStoreRemindersAt(8, 0));
    s.setReminderDone(*once, true);
    // Snoozing a finished reminder opens it again, or it would have a new due time without ever
    // coming due.
    s.snoozeReminder(*once, 10);
    EXPECT_FALSE(only(s).isDone);
    EXPECT_EQ(only(s).completedAt, std::nullopt);
    EXPECT_EQ(only(s).dueAt, now(t).addingSeconds(600));
}

TEST(SettingsStoreReminders, EditingTheTextTrimsItAndIgnoresBlanks)
{
    SignedIn t;
    auto& s = t.make();
    const auto id = s.addReminder(QStringLiteral("Old"), settingsStoreRemindersAt(10, 0));
    SettingsStoreRemindersPublications published(s.reminders);
    s.updateReminderText(*id, QStringLiteral(" \n "));
    EXPECT_EQ(only(s).text, QStringLiteral("Old"));
    EXPECT_EQ(published.count, 0);
    s.updateReminderText(*id, QStringLiteral("  New text\n"));
    EXPECT_EQ(only(s).text, QStringLiteral("New text"));
    EXPECT_EQ(only(s).dueAt, settingsStoreRemindersAt(10, 0));
    s.updateReminderText(QUuid::createUuid(), QStringLiteral("Other"));
    // The one publication is the accepted edit; neither the blank text nor the unknown id assigned
    // the list.
    EXPECT_EQ(published.count, 1);
}

TEST(SettingsStoreReminders, AdvancingMovesOnlyRepeatingRemindersAlongTheirGrid)
{
    SignedIn t;
    auto& s = t.make();
    const auto plain = s.addReminder(QStringLiteral("Plain"), settingsStoreRemindersAt(10, 0));
    const auto hourly = s.addReminder(QStringLiteral("Hourly"), settingsStoreRemindersAt(10, 0), std::nullopt, ReminderRecurrence::make(60));
    SettingsStoreRemindersPublications published(s.reminders);
    // A reminder without a recurrence has no next time, so the call leaves it alone even though
    // its due time is past.
    s.advanceRecurringReminder(*plain, settingsStoreRemindersAt(12, 0));
    s.advanceRecurringReminder(QUuid::createUuid(), settingsStoreRemindersAt(12, 0));
    EXPECT_EQ(published.count, 0);

    // The cases build on each other, as they move the same hourly reminder: from 10:00 past 12:30
    // to 13:00, then past 14:00 to 15:00 because 14:00 itself does not count, then one step to
    // 16:00 although the reference is 9:00.
    struct Case {
        Date after;
        Date due;
    };
    // Strictly after the reference; a reference before the due date moves one step.
    for (const Case& c : {Case{settingsStoreRemindersAt(12, 30), settingsStoreRemindersAt(13, 0)}, Case{settingsStoreRemindersAt(14, 0), settingsStoreRemindersAt(15, 0)}, Case{settingsStoreRemindersAt(9, 0), settingsStoreRemindersAt(16, 0)}}) {
        s.advanceRecurringReminder(*hourly, c.after);
        // The hourly reminder was added last and so stands first.
        EXPECT_EQ(s.reminders()[0].dueAt, c.due);
        EXPECT_FALSE(s.reminders()[0].isDone);
    }
    EXPECT_EQ(s.reminders()[1].dueAt, settingsStoreRemindersAt(10, 0));
}

TEST(SettingsStoreReminders, ClearingRemovesTheDoneRemindersAndLeavesTheirTags)
{
    SignedIn t;
    auto& s = t.make();
    const auto a = s.addReminder(QStringLiteral("a"), settingsStoreRemindersAt(10, 0));
    const auto b = s.addReminder(QStringLiteral("b"), settingsStoreRemindersAt(10, 0));
    const auto c = s.addReminder(QStringLiteral("c"), settingsStoreRemindersAt(10, 0));
    // The note's tag names a reminder that is about to be cleared.
    s.notes = {noteWithTags(QStringLiteral("n"), {reminderTag(*a)})};
    const QList<NoteEntry> notesBefore = s.notes();
    s.setReminderDone(*a, true);
    s.setReminderDone(*c, true);
    s.clearCompletedReminders();
    ASSERT_EQ(s.reminders().size(), 1);
    EXPECT_EQ(s.reminders()[0].id, *b);
    // Clearing takes only the reminders away, whereas deleting a single one also strips its tags
    // from the notes.
    EXPECT_EQ(s.notes(), notesBefore);

    SettingsStoreRemindersPublications published(s.reminders);
    // With nothing left to clear the list is still assigned, so observers are told once more.
    s.clearCompletedReminders();
    EXPECT_EQ(published.count, 1);
}

// --- From other threads ----------------------------------------------------------------------------

namespace {

// Runs `onFirst` when the first queued call reaches the application object, before it runs.
class BeforeFirstQueuedCall : public QObject {
public:
    explicit BeforeFirstQueuedCall(std::function<void()> onFirst) : onFirst_(std::move(onFirst))
    {
        // The filter has to live on the application object's thread, so it is created on the main
        // thread. Qt removes it when this object is destroyed.
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A call queued from another thread arrives as a MetaCall event. The function is cleared
        // before it runs, so further queued calls, even ones delivered while it is running, do not
        // start it again.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall && onFirst_)
            std::exchange(onFirst_, nullptr)();
        // Returning false lets the event through; returning true would swallow the queued call and
        // leave its caller waiting.
        return false;
    }

private:
    std::function<void()> onFirst_;
};

}  // namespace

TEST(SettingsStoreReminders, AnAddFromAnotherThreadWaitsForTheMainThreadAndChecksTheAccount)
{
    for (const bool switchAccount : {false, true}) {
        SCOPED_TRACE(switchAccount);
        SignedIn t;
        auto& s = t.make();
        const QUuid account = t.account;
        // Installed before the worker starts, or its call could arrive unseen. The switch then
        // falls after the add was requested and before it runs, which is the moment the account
        // check is for.
        BeforeFirstQueuedCall filter([&] {
            if (switchAccount)
                t.h.scope.transition(QUuid::createUuid());
        });
        std::optional<QUuid> result;
        bool done = false;
        std::thread worker([&] {
            result = s.addReminder(QStringLiteral("From the API"), settingsStoreRemindersAt(12, 0));
            done = true;
        });
        // The worker's add returns only once the main thread has handled it, so events must run
        // here before the join; otherwise both threads would wait for ever.
        const bool finished = test::waitUntil([&] { return done; });
        worker.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(result.has_value(), !switchAccount);
        // After the switch the list is that of the new account, which must not receive a reminder
        // meant for the old one.
        EXPECT_EQ(s.reminders().size(), switchAccount ? 0 : 1);
        if (switchAccount)
            t.h.scope.transition(account);
    }
}

TEST(SettingsStoreReminders, ChangesFromAnotherThreadAreQueuedAndDroppedAfterAnAccountChange)
{
    for (const bool switchAccount : {false, true}) {
        SCOPED_TRACE(switchAccount);
        SignedIn t;
        auto& s = t.make();
        const auto id = s.addReminder(QStringLiteral("Queued"), settingsStoreRemindersAt(12, 0));
        // Finishes what the add left queued, so the only change pending later is the worker's.
        t.h.settle();

        std::thread worker([&] { s.setReminderDone(*id, true); });
        // Joining without handling events works only because this call does not wait for the main
        // thread.
        worker.join();
        EXPECT_FALSE(only(s).isDone);  // queued, not run
        if (switchAccount) {
            // Away and back: the same reminders again, under a new lease.
            t.h.scope.transition(QUuid::createUuid());
            t.h.scope.transition(t.account);
            ASSERT_EQ(only(s).id, *id);
        }
        test::processEvents();
        EXPECT_EQ(only(s).isDone, !switchAccount);
    }
}

// The note a spoken reminder is filed with reads as the reminder does: renamed on the Reminders
// page, the reminder's note takes the new words (saved, with its tag), again on a second rename.
// A note the user has since edited, or a note of the user's own whose task the reminder is, keeps
// its words.
TEST(SettingsStoreReminders, RenamingAReminderRenamesTheNoteFiledToCarryIt)
{
    SignedIn t;
    auto& s = t.make();
    // Returns a copy, and an empty entry for an unknown id, so a missing note fails the text
    // comparison instead of stopping the test.
    const auto noteOf = [&s](const QUuid& id) {
        for (const NoteEntry& note : s.notes()) {
            if (note.id == id)
                return note;
        }
        return NoteEntry{};
    };
    // The helper phrases the text as a spoken note would be, and filing it takes the command word
    // off again, so the note ends up carrying just the reminder's words.
    const auto noteId = s.addNoteReturningId(SettingsStore::reminderNoteText(QStringLiteral("call the bank")));
    ASSERT_TRUE(noteId);
    const auto id = s.addReminder(QStringLiteral("call the bank"), settingsStoreRemindersAt(17, 0), noteId);
    ASSERT_TRUE(id);
    t.h.settle();
    // Filed as a spoken note: the command word goes, the sentence is tidied.
    ASSERT_EQ(noteOf(*noteId).text, QStringLiteral("Call the bank."));

    s.updateReminderText(*id, QStringLiteral("  Ring the bank about the loan "));
    t.h.settle();
    NoteEntry renamed = noteOf(*noteId);
    // The note gets the trimmed words with the same tidying as when it was filed, here a full
    // stop.
    EXPECT_EQ(renamed.text, QStringLiteral("Ring the bank about the loan."));
    ASSERT_EQ(renamed.tags.size(), 1);
    // The rename changes the note's text only; the tag must still lead to this reminder.
    EXPECT_EQ(renamed.tags.first().reminderId, id);
    EXPECT_EQ(only(s).noteId, noteId);
    const auto stored = NoteEntry::fromJsonList(test::storedJson(*t.suite(), QStringLiteral("notes")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, s.notes());

    s.updateReminderText(*id, QStringLiteral("visit the branch"));
    // Checked without settling: the note is renamed within the same call, and only the saving is
    // left for later.
    EXPECT_EQ(noteOf(*noteId).text, QStringLiteral("Visit the branch."));

    // Edited by the user, the note is the user's.
    s.updateNote(*noteId, QStringLiteral("Bank: bring the passport and two bills"));
    s.updateReminderText(*id, QStringLiteral("see the bank manager"));
    EXPECT_EQ(noteOf(*noteId).text, QStringLiteral("Bank: bring the passport and two bills"));
    // The reminder takes the words as typed, without the capital and full stop a note gets, and it
    // is renamed even when its note is left alone.
    EXPECT_EQ(only(s).text, QStringLiteral("see the bank manager"));

    // A reminder of a task in the user's own note leaves the note as the user wrote it.
    const NoteEntry own = noteWithTags(QStringLiteral("Dentist on Friday, then the pharmacy"));
    // Replaces the whole list, so the spoken note is gone and the user's own note is the only one
    // left.
    s.notes = {own};
    // Linked to the note by id just as the spoken one was, and the note even begins with the
    // reminder's words. Neither is enough for a rename to touch it.
    const auto task = s.addReminder(QStringLiteral("Dentist on Friday"), settingsStoreRemindersAt(9, 0, 0, 2), own.id);
    ASSERT_TRUE(task);
    t.h.settle();
    s.updateReminderText(*task, QStringLiteral("Dentist at 9"));
    EXPECT_EQ(noteOf(own.id).text, own.text);
}
