// The reminders page: which reminders are active or completed and in what order, the rows'
// editing and hover ids, creation with a repeat rule, the two questions before removals that
// cannot be taken back, and the deep link.

#include "ui/reminders/RemindersViewModel.h"

#include "notes/timers/TimeCommandReminders.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Gives a test a signed-in store, a virtual clock and a view model over both. The service lambdas
// capture this, so a Page must stay where it was constructed.
struct Page {
    test::SignedIn t;
    SettingsStore& store = t.make();
    // The deep link waiting to be opened. The model reads it and empties it only through the two
    // lambdas in make().
    std::optional<QUuid> pending;
    // Counts the calls to clearPendingDeepLink, so a test can tell one clearing from two.
    int cleared = 0;
    // Declared last because members are initialised in order: make() reads store and t, and its
    // lambdas refer to pending and cleared.
    RemindersViewModel model{make()};

    // Can be called again for a second view model on the same store and clock. It sets no
    // scheduler; the tests about timed updates add one before constructing their own model.
    RemindersViewModel::Services make()
    {
        RemindersViewModel::Services s{store, t.h.time.clock()};
        s.pendingDeepLink = [this] { return pending; };
        s.clearPendingDeepLink = [this] {
            pending.reset();
            ++cleared;
        };
        // Fixed, so that the expected wordings do not depend on the locale of the machine running
        // the tests.
        s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return s;
    }
    // Read from the virtual clock, so it moves only when a test advances the time.
    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    // A negative inSeconds makes a reminder that is already overdue. The store's answer is
    // dereferenced at once, so pass only a reminder it will accept.
    QUuid add(const QString& text, double inSeconds, std::optional<ReminderRecurrence> recurrence = std::nullopt)
    {
        return *store.addReminder(text, now().addingSeconds(inSeconds), std::nullopt, recurrence);
    }
    // Upper case without braces, the form in which the model reports its editing and hover ids; a
    // plain toString() would not compare equal.
    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
    QStringList texts(const QVariantList& rows) const
    {
        QStringList out;
        for (const QVariant& row : rows)
            out << row.toMap().value(QStringLiteral("text")).toString();
        return out;
    }
    // An index past the end gives an empty map rather than a crash, so a missing row shows up as a
    // failed comparison.
    QVariantMap upcomingRow(int i) const { return model.upcomingRows().value(i).toMap(); }
};

TEST(RemindersPage, ListsActiveByDueDateAndCompletedNewestFirstInStoreOrderOnTies)
{
    const Date base(800000000);
    // Both due and completed are seconds from base. Without a completion time the entry is done
    // but has no completedAt.
    const auto reminder = [&](const char* text, double due, bool done, std::optional<double> completed = std::nullopt) {
        return ReminderEntry{.text = QString::fromUtf8(text), .dueAt = base.addingSeconds(due), .isDone = done,
                             .completedAt = completed ? std::optional<Date>(base.addingSeconds(*completed)) : std::nullopt};
    };
    // "done by due" has no completion time, so its due time of 300 stands in and places it between
    // the completions at 500 and 100. Each tied pair is stored with another entry between its two,
    // so the sort has to keep their order itself.
    const QList<ReminderEntry> stored{reminder("later", 600, false), reminder("tie a", 60, false), reminder("overdue", -600, false),
                                      reminder("tie b", 60, false), reminder("done early", 0, true, 100),
                                      reminder("done by due", 300, true), reminder("done late", 0, true, 500),
                                      reminder("done tie", 0, true, 100)};
    QStringList upcoming, completed;
    for (const ReminderEntry& r : RemindersViewModel::upcoming(stored))
        upcoming << r.text;
    for (const ReminderEntry& r : RemindersViewModel::completed(stored))
        completed << r.text;
    // Due offsets -600, 60, 60, 600: the earliest first, with the overdue one at the top.
    EXPECT_EQ(upcoming, (QStringList{"overdue", "tie a", "tie b", "later"}));
    // Sort keys 500, 300, 100, 100: the newest first, yet the tie still keeps stored order instead
    // of being reversed.
    EXPECT_EQ(completed, (QStringList{"done late", "done by due", "done early", "done tie"}));
}

TEST(RemindersPage, RelativeWordingUsesTheNamedStyleInTheLargestWholeUnit)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const Date now(800000000);
    // Offsets are in seconds, positive for the future. A remainder is dropped, not rounded: 7259 s
    // is 2 hours and 59 s and reads "in 2 hours". One day has a word of its own in either
    // direction, while one hour or one minute keeps its number.
    const std::pair<double, const char*> cases[] = {{0, "now"},           {300, "in 5 minutes"},  {-180, "3 minutes ago"},
                                                    {86400, "tomorrow"},  {-86400, "yesterday"},  {7200 + 59, "in 2 hours"},
                                                    {-30, "30 seconds ago"}, {14 * 86400, "in 2 weeks"}, {60, "in 1 minute"},
                                                    {-3600, "1 hour ago"}};
    // Qt's C locale (a session under LANG=C) is English too, with its singulars.
    for (const QLocale& locale : {en, QLocale::c()}) {
        for (const auto& [offset, expected] : cases)
            EXPECT_EQ(RemindersViewModel::relativeText(now.addingSeconds(offset), now, locale), QString::fromUtf8(expected))
                << offset << " " << locale.name().toStdString();
    }
}

TEST(RemindersPage, RowsShowDueLinesRecurrenceAndTheDeleteHelp)
{
    Page p;
    EXPECT_TRUE(p.model.isEmpty());
    EXPECT_EQ(p.model.activeCountText(), QStringLiteral("0 active"));
    // Added first but due last: the overdue "Call Ana" takes row 0 and this one row 1.
    p.add(QStringLiteral("Stretch"), 300, ReminderRecurrence::make(60));
    p.add(QStringLiteral("Call Ana"), -120);
    EXPECT_EQ(p.model.activeCountText(), QStringLiteral("2 active"));
    EXPECT_EQ(p.upcomingRow(0).value(QStringLiteral("dueLine")).toString(), QStringLiteral("Due 2 minutes ago"));
    EXPECT_EQ(p.upcomingRow(0).value(QStringLiteral("deleteHelp")).toString(), QStringLiteral("Delete reminder"));
    EXPECT_EQ(p.upcomingRow(1).value(QStringLiteral("dueLine")).toString(), QStringLiteral("Due in 5 minutes \u2022 every hour"));
    EXPECT_EQ(p.upcomingRow(1).value(QStringLiteral("deleteHelp")).toString(), QStringLiteral("Stop recurring reminder"));

    // Done on the repeating one moves it on; on the other it completes.
    p.model.markDone(p.upcomingRow(0).value(QStringLiteral("id")).toString());
    // With "Call Ana" completed, the repeating reminder has moved up to row 0, so the id for the
    // snooze below is read from the row again.
    EXPECT_EQ(p.texts(p.model.completedRows()), QStringList{"Call Ana"});
    // The clock has not moved since markDone, so the completion is zero seconds old.
    EXPECT_EQ(p.model.completedRows().value(0).toMap().value(QStringLiteral("completedLine")).toString(), QStringLiteral("Completed now"));
    p.model.snooze(p.upcomingRow(0).value(QStringLiteral("id")).toString());
    // A snooze changes the due time only; the repeat rule stays in the line.
    EXPECT_EQ(p.upcomingRow(0).value(QStringLiteral("dueLine")).toString(), QStringLiteral("Due in 10 minutes \u2022 every hour"));
}

// The page is told right after any row's wording changes, not at its next 30 s turn: a minute
// counted down, a minute more since a reminder fell due or was completed.
TEST(RemindersPage, ThePageIsToldAsSoonAsARowsWordingChanges)
{
    struct Case {
        // Negative for a time already past, as each completed case needs: its size is how far the
        // clock is moved after the completion.
        double dueIn;  // seconds from now (a completed one: its completion)
        bool completed;
        double changesAfter;  // seconds until the wording changes
        const char* before;
        const char* after;
    };
    // The wording changes just past the whole minute: 320 s left reads 5 minutes, and so does 300
    // s after 20 s have gone by; a moment later it is 4. Time past counts the other way: 170 s
    // overdue reaches 180 after 10 s and reads 3 minutes.
    const Case cases[] = {{5 * 60 + 20, false, 20, "Due in 5 minutes", "Due in 4 minutes"},
                          {-(2 * 60 + 50), false, 10, "Due 2 minutes ago", "Due 3 minutes ago"},
                          {3600 + 5, false, 5, "Due in 1 hour", "Due in 59 minutes"},
                          {-(60 + 52), true, 8, "Completed 1 minute ago", "Completed 2 minutes ago"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // A new page for each case, so that the clock moved and the reminder stored by one case do
        // not reach the next.
        Page p;
        RemindersViewModel::Services services = p.make();
        // The page under test needs the virtual scheduler for its timed updates; p.model was built
        // without one.
        services.scheduler = &p.t.h.time.scheduler();
        RemindersViewModel page(std::move(services));
        const QUuid id = p.add(QStringLiteral("Stretch"), c.completed ? 0 : c.dueIn);
        if (c.completed) {
            // Completed that long ago.
            p.store.setReminderDone(id, true);
            // Moves the clock on by 112 s for the completed case, so its line starts at "1 minute
            // ago" with 8 s to go.
            p.t.h.time.advance(std::chrono::milliseconds(qint64(-c.dueIn * 1000)));
        }
        const auto line = [&] {
            const QVariantList rows = c.completed ? page.completedRows() : page.upcomingRows();
            return rows.value(0).toMap().value(c.completed ? QStringLiteral("completedLine") : QStringLiteral("dueLine")).toString();
        };
        ASSERT_EQ(line(), QString::fromUtf8(c.before));
        int changes = 0;
        // Connected only after the setup, so signals from adding, completing and advancing are not
        // counted.
        QObject::connect(&page, &RemindersViewModel::listsChanged, [&changes] { ++changes; });
        // Stops half a second short of the change; a signal here would mean the page is told
        // without need.
        p.t.h.time.advance(std::chrono::milliseconds(qint64((c.changesAfter - 0.5) * 1000)));
        EXPECT_EQ(changes, 0);
        // Goes 0.1 s past the change. Exactly one signal may have come by then.
        p.t.h.time.advance(std::chrono::milliseconds(600));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(line(), QString::fromUtf8(c.after));
    }
}

// The due texts follow the clock: worded again every 30 s at the latest and right after a
// reminder falls due, with the singular for one unit.
TEST(RemindersPage, DueTextsFollowTheClock)
{
    Page p;
    RemindersViewModel::Services services = p.make();
    services.scheduler = &p.t.h.time.scheduler();
    RemindersViewModel page(std::move(services));
    const auto dueLine = [&page](int row) { return page.upcomingRows().value(row).toMap().value(QStringLiteral("dueLine")).toString(); };
    p.add(QStringLiteral("Stretch"), 48);
    // 108 s left reads "1 minute", the 48 s beyond it dropped.
    p.add(QStringLiteral("Call Ana"), 60 + 48);
    int changes = 0;
    QObject::connect(&page, &RemindersViewModel::listsChanged, [&changes] { ++changes; });
    EXPECT_EQ(dueLine(0), QStringLiteral("Due in 48 seconds"));
    EXPECT_EQ(dueLine(1), QStringLiteral("Due in 1 minute"));

    // Falling due: the page is told at once, not at its next 30 s turn.
    p.t.h.time.advance(std::chrono::milliseconds(48'100));
    // A lower bound, since the other row's wording changes in the same stretch and may bring
    // signals of its own.
    EXPECT_GE(changes, 1);
    // 0.1 s past due is less than a whole second and so still reads "now"; the other row has 59.9
    // s left and reads 59.
    EXPECT_EQ(dueLine(0), QStringLiteral("Due now"));
    EXPECT_EQ(dueLine(1), QStringLiteral("Due in 59 seconds"));

    // And within 30 s between due moments.
    changes = 0;
    p.t.h.time.advance(std::chrono::seconds(30));
    EXPECT_GE(changes, 1);
    // 78.1 s in all have passed: 30.1 s since the first fell due, 29.9 s until the second does.
    EXPECT_EQ(dueLine(0), QStringLiteral("Due 30 seconds ago"));
    EXPECT_EQ(dueLine(1), QStringLiteral("Due in 29 seconds"));
}

TEST(RemindersPage, EditingCommitsThroughTheStoreAndEscapeOrAnotherRowDropsTheText)
{
    Page p;
    const QString a = Page::idText(p.add(QStringLiteral("Water plants"), 300));
    const QString b = Page::idText(p.add(QStringLiteral("Email Bo"), 600));
    p.model.startEditing(a);
    EXPECT_EQ(p.model.editingReminderId(), a);
    EXPECT_EQ(p.model.editingText(), QStringLiteral("Water plants"));
    p.model.setEditingText(QStringLiteral("lost"));
    // Moving to another row replaces the unsaved text without storing it; "Water plants" in the
    // list below proves that "lost" was never written.
    p.model.startEditing(b);
    EXPECT_EQ(p.model.editingText(), QStringLiteral("Email Bo"));
    p.model.setEditingText(QStringLiteral("  Email Bo today \n"));
    // Trims both ends, the line break included, before storing, and ends the editing.
    p.model.commitEdit(b);
    EXPECT_EQ(p.model.editingReminderId(), QString());
    EXPECT_EQ(p.texts(p.model.upcomingRows()), (QStringList{"Water plants", "Email Bo today"}));

    // A blank text keeps the old one; Escape saves nothing.
    p.model.startEditing(a);
    p.model.setEditingText(QStringLiteral("   "));
    p.model.commitEdit(a);
    p.model.startEditing(a);
    p.model.setEditingText(QStringLiteral("Changed"));
    p.model.cancelEdit();
    // Checks both attempts above at once: neither the blank commit nor the cancelled change
    // reached the store.
    EXPECT_EQ(p.texts(p.model.upcomingRows()).first(), QStringLiteral("Water plants"));

    // The hover belongs to the row entered last, whichever order enter and leave arrive in.
    p.model.hoverEntered(a);
    p.model.hoverEntered(b);
    // A late leave from the row entered earlier must not clear the hover, which by now is b's.
    p.model.hoverExited(a);
    EXPECT_EQ(p.model.hoveredReminderId(), b);
    p.model.hoverExited(b);
    EXPECT_EQ(p.model.hoveredReminderId(), QString());
}

// A spoken reminder renamed on the page: its note, filed with it, reads the new words too.
TEST(RemindersPage, RenamingASpokenReminderRenamesItsNote)
{
    Page p;
    ASSERT_TRUE(TimeCommandReminders::create(p.store, p.t.h.scope, ReminderIntent{QStringLiteral("book the car service"), p.now().addingSeconds(3600)}));
    p.t.h.settle();
    ASSERT_EQ(p.store.notes().size(), 1);
    // The note is a sentence made from the reminder's words, with a capital and a full stop the
    // intent did not have.
    ASSERT_EQ(p.store.notes().first().text, QStringLiteral("Book the car service."));

    const QString id = p.upcomingRow(0).value(QStringLiteral("id")).toString();
    p.model.startEditing(id);
    p.model.setEditingText(QStringLiteral("Book the MOT and the car service"));
    p.model.commitEdit(id);
    p.t.h.settle();

    EXPECT_EQ(p.texts(p.model.upcomingRows()), QStringList{QStringLiteral("Book the MOT and the car service")});
    ASSERT_EQ(p.store.notes().size(), 1);
    // The full stop is added again, though the text typed on the page has none.
    EXPECT_EQ(p.store.notes().first().text, QStringLiteral("Book the MOT and the car service."));
    // Still one note and still linked: the rename rewrites the note instead of filing a second
    // one.
    EXPECT_EQ(p.store.reminders().first().noteId, p.store.notes().first().id);
}

TEST(RemindersPage, CreationStoresTheTrimmedTextWithItsDelayAndRepeatRule)
{
    using Draft = RemindersViewModel::RecurrenceDraft;
    using Unit = RemindersViewModel::CustomRecurrenceUnit;
    // The value and unit count only for custom: daily gives 1440 minutes although 1 hour is passed
    // with it. 999 hours is 59940 minutes, and a custom value of 0 is raised to 1 minute.
    const struct {
        Draft draft;
        int value;
        Unit unit;
        std::optional<qint64> minutes;
    } rules[] = {{Draft::off, 1, Unit::hours, std::nullopt}, {Draft::hourly, 1, Unit::hours, 60}, {Draft::twoHours, 1, Unit::hours, 120},
                 {Draft::daily, 1, Unit::hours, 1440},       {Draft::custom, 1, Unit::hours, 60}, {Draft::custom, 999, Unit::hours, 59940},
                 {Draft::custom, 999, Unit::minutes, 999},   {Draft::custom, 0, Unit::minutes, 1}};
    for (const auto& rule : rules) {
        const auto made = RemindersViewModel::recurrenceFor(rule.draft, rule.value, rule.unit);
        EXPECT_EQ(made ? std::optional<qint64>(made->intervalMinutes()) : std::nullopt, rule.minutes) << rule.value;
    }

    Page p;
    p.model.openCreatePopover();
    p.model.setPendingReminderText(QStringLiteral("  \n "));
    p.model.confirmCreateReminder();
    // A text of nothing but white space creates nothing and leaves the popover open for another
    // try.
    EXPECT_TRUE(p.model.isCreatePopoverShown());
    EXPECT_TRUE(p.store.reminders().isEmpty());

    p.model.setPendingReminderText(QStringLiteral(" Bake bread\n"));
    p.model.setPendingMinutes(60);
    p.model.setPendingRecurrence(QStringLiteral("daily"));
    p.model.confirmCreateReminder();
    EXPECT_FALSE(p.model.isCreatePopoverShown());
    ASSERT_EQ(p.store.reminders().size(), 1);
    EXPECT_EQ(p.store.reminders().first().text, QStringLiteral("Bake bread"));
    // Can be compared exactly because the virtual clock has not moved since the creation: 60
    // minutes are 3600 s.
    EXPECT_DOUBLE_EQ(p.store.reminders().first().dueAt.secondsSince(p.now()), 3600);
    EXPECT_EQ(p.store.reminders().first().recurrence->intervalMinutes(), 1440);

    // Opening again starts afresh.
    p.model.setCustomRecurrenceValue(7);
    p.model.setCustomRecurrenceUnit(QStringLiteral("minutes"));
    p.model.openCreatePopover();
    EXPECT_EQ(p.model.pendingReminderText(), QString());
    EXPECT_EQ(p.model.pendingMinutes(), 5);
    EXPECT_EQ(p.model.pendingRecurrence(), QStringLiteral("off"));
    EXPECT_EQ(p.model.customRecurrenceValue(), 1);
    EXPECT_EQ(p.model.customRecurrenceUnit(), QStringLiteral("hours"));
}

TEST(RemindersPage, ADeclinedDuplicateKeepsThePopoverOpenAndSaysSo)
{
    Page p;
    p.model.openCreatePopover();
    p.model.setPendingReminderText(QStringLiteral("Call mum"));
    p.model.confirmCreateReminder();
    p.model.openCreatePopover();
    // Differs in case only. Both use the default delay on a clock that stands still, so they would
    // fall due at the same moment.
    p.model.setPendingReminderText(QStringLiteral("CALL MUM"));
    p.model.confirmCreateReminder();
    EXPECT_EQ(p.store.reminders().size(), 1);
    EXPECT_TRUE(p.model.isCreatePopoverShown());
    EXPECT_EQ(p.model.createStatusMessage(), QStringLiteral("Not created: the same reminder is already due within a minute."));
    // Typing again clears the reason.
    p.model.setPendingReminderText(QStringLiteral("Call dad"));
    EXPECT_EQ(p.model.createStatusMessage(), QString());
}

TEST(RemindersPage, StoppingARecurringReminderAndClearingCompletedAskFirst)
{
    Page p;
    const QUuid once = p.add(QStringLiteral("Once"), 60);
    const QUuid repeating = p.add(QStringLiteral("Stretch"), 120, ReminderRecurrence::make(60));
    p.store.setReminderDone(p.add(QStringLiteral("Finished"), 180), true);

    // A one-off reminder goes at once.
    p.model.requestDelete(Page::idText(once));
    EXPECT_EQ(p.store.reminders().size(), 2);
    EXPECT_TRUE(p.model.confirmation().isEmpty());

    p.model.requestDelete(Page::idText(repeating));
    EXPECT_EQ(p.model.confirmation().value(QStringLiteral("title")).toString(), QStringLiteral("Stop recurring reminder?"));
    EXPECT_EQ(p.store.reminders().size(), 2);
    // Cancelling drops the request as well, so the reminder has to be requested again before
    // confirmPending can remove it.
    p.model.cancelPending();
    EXPECT_EQ(p.store.reminders().size(), 2);
    p.model.requestDelete(Page::idText(repeating));
    p.model.confirmPending();
    // Stopping removes the repeating reminder altogether: it does not turn up among the completed
    // ones.
    EXPECT_EQ(p.texts(p.model.completedRows()), QStringList{"Finished"});
    EXPECT_TRUE(p.model.upcomingRows().isEmpty());

    p.model.requestClearCompleted();
    EXPECT_EQ(p.model.confirmation().value(QStringLiteral("message")).toString(),
              QStringLiteral("1 completed reminder will be removed. This cannot be undone."));
    EXPECT_EQ(p.store.reminders().size(), 1);
    p.model.confirmPending();
    EXPECT_TRUE(p.store.reminders().isEmpty());
    EXPECT_TRUE(p.model.isEmpty());
}

TEST(RemindersPage, ADeepLinkOpensItsReminderOnceItIsStoredAndClearsThePendingId)
{
    Page p;
    const QUuid done = p.add(QStringLiteral("Done one"), 60);
    p.store.setReminderDone(done, true);
    p.pending = done;
    p.model.consumePendingDeepLinkIfPossible();
    // A completed reminder can be opened by its link too, not just an active one.
    EXPECT_EQ(p.model.editingReminderId(), Page::idText(done));
    EXPECT_EQ(p.model.editingText(), QStringLiteral("Done one"));
    EXPECT_FALSE(p.pending);
    // Ends this editing, so that the empty id expected below can only mean the second link has not
    // opened anything.
    p.model.cancelEdit();

    // An id not stored yet waits for the list to bring it.
    const ReminderEntry later{.text = QStringLiteral("Arrives later"), .dueAt = p.now().addingSeconds(600)};
    // The entry has its id before it is stored, so the link can name a reminder the list does not
    // hold yet.
    p.pending = later.id;
    p.model.consumePendingDeepLinkIfPossible();
    EXPECT_EQ(p.model.editingReminderId(), QString());
    EXPECT_TRUE(p.pending);
    // Appended to the list directly so that it keeps this id; addReminder takes no id from its
    // caller.
    p.store.reminders.mutate([&](QList<ReminderEntry>& list) { list.append(later); });
    // Lets the model hear of the changed list. It then takes up the waiting link by itself, with
    // no second call from the test.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.model.editingReminderId(), Page::idText(later.id));
    // One clearing for each link opened, none for the attempt that found no reminder.
    EXPECT_EQ(p.cleared, 2);
}

}  // namespace

namespace {

// The empty list's example names the AI command shortcut as the user's binding reads on this
// desktop: never the Mac's "Fn+Control".
TEST(RemindersPage, TheEmptyHintNamesTheUsersShortcut)
{
    Page p;
    ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    bindings[ShortcutAction::aiCommandMode] = ShortcutBinding{HotkeyType::option, false, true, false, false};
    // The current bindings are shared by the whole process, not held by the model, and the page
    // made before this call still shows them. The checks are EXPECT, so a failure does not skip
    // the reset at the end, which later tests rely on.
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(p.model.emptyHint(), QStringLiteral("Try Alt+Ctrl: \"remind me in 5 minutes to send the report\""));
    EXPECT_EQ(p.model.howToSteps().value(0), QStringLiteral("Press Alt+Ctrl."));
    ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
}

}  // namespace
