// The notes board with its editor card and the reminders page, as a user reaches them on a home
// with notes (long, Chinese, Japanese, emoji, tasks, tags, a custom category) and reminders
// (one-off, repeating, completed), checked for how they look and how the keyboard moves through
// them (see support/PageCheck.h), on both screen sizes, light and dark; a screen reader hears what
// a category chip does, and what a release there does while a note is dragged over it.

#include "support/PageCheck.h"
#include "support/RealHome.h"

#include "support/PloxenOnDesktop.h"

#include "support/EventLoop.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

using namespace ploxen;

namespace {

// Walks the application through lists of pages, each a set of steps to reach it and the items it
// must then show, and fails a test with the faults found. The lists are ordered: many pages start
// from what the page before left on screen, so moving or dropping one can strand the next. Steps
// that need a look at the live window or a held pointer are built by functions here, and report
// success as a bool. The names in this first list are the items whose text may be cut short on the
// notes pages.
const QStringList kNoteElisions{QStringLiteral("noteText"), QStringLiteral("noteDeletePreview"), QStringLiteral("noteCategoryName"),
                                QStringLiteral("connectorSheetSubtitle")};

// Compared letter for letter with what the accessibility bus gives, both for Inbox at the start
// and for Work after the drop, so a change of wording in the application has to be made here too.
const QString kPlainChipHint = QStringLiteral("Select this category. Use a note's context menu to move it without dragging.");

// A screen reader reads `chip`'s hint as `hint`, over the accessibility bus, as the chip shows now.
test::PageStep screenReaderReadsHint(const QString& chip, const QString& hint)
{
    // The chip is named here as the screen reader knows it ("Inbox", "Work"), whereas the clicks
    // and drags use the item's own name ("chip:Work").
    return test::meanwhile(QStringLiteral("a screen reader reads the hint of ") + chip + QStringLiteral(": \"") + hint + QStringLiteral("\""),
                           [chip, hint](test::PloxenOnDesktop& desktop) {
        // Declared outside the wait so that the last value read is still there for the message
        // when time runs out.
        std::optional<QString> read;
        // The hint is read again on each try, because it changes with the drag and may reach the
        // bus a little after the screen shows it.
        const bool heard = test::waitUntil(
            [&] {
                read = desktop.ownElementDescription({QStringLiteral("push button")}, chip);
                // An empty optional never equals a string, so a chip not yet found on the bus
                // counts as "not yet" and the wait goes on.
                return read == hint;
            },
            std::chrono::seconds(15));
        // Quotes mark a description that was read, even an empty one; a bare "nothing" means that
        // the last try found no description at all.
        if (!heard)
            std::cerr << chip.toStdString() << " reads: " << (read ? "\"" + read->toStdString() + "\"" : std::string("nothing")) << std::endl;
        return heard;
    });
}

// Each page picks up from the one before. "notes-search-empty" selects the word "sourdough" still
// in the search field and types over it, and "notes-category" clears the field, or the search
// would go on hiding the Recipes cards. "notes-edit" leaves the editor open for the connector,
// task, category and delete pages that follow, which is why "notes-card-delete" has to press
// Escape before it can reach a card.
const QList<test::PageSpec> kNotesPages{
    {.name = QStringLiteral("notes"), .reach = {test::click(QStringLiteral("Notes")), screenReaderReadsHint(QStringLiteral("Inbox"), kPlainChipHint)},
     .mustShow = {QStringLiteral("notesTitle"), QStringLiteral("notesTotal"), QStringLiteral("notesSearch"), QStringLiteral("noteCard"),
                  QStringLiteral("noteTask"), QStringLiteral("noteTag"), QStringLiteral("chip:Recipes")},
     .mayElide = kNoteElisions,
     .tabOrder = {QStringLiteral("How to"), QStringLiteral("Search notes"), QStringLiteral("Add note or todo manually"), QStringLiteral("All"),
                  QStringLiteral("Inbox")},
     .checkTab = false},
    {.name = QStringLiteral("notes-how-to"), .reach = {test::click(QStringLiteral("notesHowTo"))}, .mustShow = {QStringLiteral("howToPopover")},
     .mayElide = kNoteElisions, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("notes-search"), .reach = {test::click(QStringLiteral("Search notes")), test::typeText(QStringLiteral("sourdough"))},
     .mustShow = {QStringLiteral("noteCard")}, .mayElide = kNoteElisions, .checkTab = false},
    // A search that leaves no card says so, and the count follows it.
    {.name = QStringLiteral("notes-search-empty"),
     .reach = {test::key(QStringLiteral("ctrl+a")), test::typeText(QStringLiteral("harpsichord"))},
     .mustShow = {QStringLiteral("notesEmptyResult"), QStringLiteral("notesTotal")}, .mayElide = kNoteElisions, .checkTab = false},
    {.name = QStringLiteral("notes-category"),
     .reach = {test::key(QStringLiteral("ctrl+a")), test::key(QStringLiteral("BackSpace")), test::click(QStringLiteral("chip:Recipes"))},
     .mustShow = {QStringLiteral("noteCard")}, .mayElide = kNoteElisions, .checkTab = false},
    {.name = QStringLiteral("notes-selection"), .reach = {test::click(QStringLiteral("noteText"))},
     .mustShow = {QStringLiteral("selectionBar"), QStringLiteral("selectedCount"), QStringLiteral("deleteSelection")}, .mayElide = kNoteElisions,
     .checkTab = false},
    {.name = QStringLiteral("notes-bulk-delete"), .reach = {test::click(QStringLiteral("deleteSelection"))},
     .mustShow = {QStringLiteral("bulkDeleteConfirmation"), QStringLiteral("bulkDeleteMessage")}, .mayElide = kNoteElisions,
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("notes-add-category"), .reach = {test::click(QStringLiteral("addCategory"))},
     .mustShow = {QStringLiteral("categoryQuickAdd"), QStringLiteral("quickAddField")}, .mayElide = kNoteElisions,
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("notes-new"), .reach = {test::click(QStringLiteral("Add note or todo manually"))},
     .mustShow = {QStringLiteral("noteEditorSheet"), QStringLiteral("New Note"), QStringLiteral("noteEditorText"), QStringLiteral("noteCharCount")},
     .mayElide = kNoteElisions,
     .tabOrder = {QStringLiteral("Close"), QStringLiteral("noteCategoryTrigger"), QStringLiteral("Note text"), QStringLiteral("New task"),
                  QStringLiteral("Cancel"), QStringLiteral("Create")},
     .closesOnEscape = true},
    {.name = QStringLiteral("notes-edit"), .reach = {test::click(QStringLiteral("noteText")), test::click(QStringLiteral("noteEdit"))},
     .mustShow = {QStringLiteral("Edit Note"), QStringLiteral("noteEditorDelete"), QStringLiteral("connector_Notion")}, .mayElide = kNoteElisions,
     .checkTab = false},
    {.name = QStringLiteral("notes-connector"), .reach = {test::click(QStringLiteral("connector_Notion"))},
     .mustShow = {QStringLiteral("noteConnectorSheet"), QStringLiteral("Send to Notion"), QStringLiteral("connect_notion")},
     .mayElide = kNoteElisions, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("notes-connector-event"), .reach = {test::click(QStringLiteral("connector_Event"))},
     .mustShow = {QStringLiteral("noteConnectorSheet"), QStringLiteral("connectorCalendarHint"), QStringLiteral("connectorEventTitle"),
                  QStringLiteral("connect_outlookCalendar")},
     .mayElide = kNoteElisions, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("notes-generate-tasks"), .reach = {test::click(QStringLiteral("generateTasksChip"))},
     .mustShow = {QStringLiteral("taskGenerationStatus")}, .mayElide = kNoteElisions, .checkTab = false,
     .arrivalLimit = std::chrono::seconds(30)},
    {.name = QStringLiteral("notes-editor-category"), .reach = {test::click(QStringLiteral("noteCategoryTrigger"))},
     .mustShow = {QStringLiteral("noteCategoryList"), QStringLiteral("newCategoryField")}, .mayElide = kNoteElisions, .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("notes-editor-delete"), .reach = {test::click(QStringLiteral("noteEditorDelete"))},
     .mustShow = {QStringLiteral("noteDeleteQuestion"), QStringLiteral("noteDeleteConfirm")}, .mayElide = kNoteElisions, .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("notes-card-delete"),
     .reach = {test::key(QStringLiteral("Escape")), test::click(QStringLiteral("noteText")), test::click(QStringLiteral("noteDelete"))},
     .mustShow = {QStringLiteral("noteDeleteConfirmation"), QStringLiteral("noteDeleteRemove")}, .mayElide = kNoteElisions,
     .closesOnEscape = true, .checkTab = false},
};

// The creation popover closes on Escape, so "reminders-create-custom" opens it afresh.
// "reminders-completed" unfolds the section that holds the clear button, and must stay ahead of
// "reminders-clear-question". "Completed (1)" in the tab order ties this list to a home with
// exactly one completed reminder, while a name ending in an asterisk leaves the reminder's own
// text open.
const QList<test::PageSpec> kRemindersPages{
    {.name = QStringLiteral("reminders"), .reach = {test::click(QStringLiteral("Reminders"))},
     .mustShow = {QStringLiteral("remindersTitle"), QStringLiteral("activeCount"), QStringLiteral("reminderRow"), QStringLiteral("reminderDueLine"),
                  QStringLiteral("completedSection")},
     .tabOrder = {QStringLiteral("How to"), QStringLiteral("Create Reminder"), QStringLiteral("Mark done: *"), QStringLiteral("reminderTitle"),
                  QStringLiteral("Snooze 10m: *"), QStringLiteral("Done: *"), QStringLiteral("Delete reminder: *"), QStringLiteral("Completed (1)")}},
    {.name = QStringLiteral("reminders-create"), .reach = {test::click(QStringLiteral("Create Reminder"))},
     .mustShow = {QStringLiteral("createReminderPopover"), QStringLiteral("reminderTextField"), QStringLiteral("delay5")},
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("reminders-create-custom"),
     .reach = {test::click(QStringLiteral("Create Reminder")), test::typeText(QStringLiteral("Stand up")), test::click(QStringLiteral("repeat_custom"))},
     .mustShow = {QStringLiteral("customRepeatRow"), QStringLiteral("unit_hours")}, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("reminders-completed"), .reach = {test::click(QStringLiteral("completedHeader"))},
     .mustShow = {QStringLiteral("completedRow"), QStringLiteral("clearCompleted")}, .checkTab = false},
    {.name = QStringLiteral("reminders-clear-question"), .reach = {test::click(QStringLiteral("clearCompleted"))},
     .mustShow = {QStringLiteral("reminderConfirmation"), QStringLiteral("confirmationConfirm")}, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("reminders-stop-recurring"), .reach = {test::click(QStringLiteral("Stop recurring reminder: *"))},
     .mustShow = {QStringLiteral("reminderConfirmation"), QStringLiteral("Stop recurring reminder?")}, .closesOnEscape = true, .checkTab = false},
};

// The pointer pressed on the first note card shown and moved onto a chip (none: into the empty
// lower part of the page), held there (the ghost shows), then released. xdotool drives the X
// server's pointer as a hand would.
test::PageStep dragCardOntoChip(test::PageCheck& check, const QString& chip)
{
    // The step keeps a reference to `check`, not a copy, so the check has to outlive the page list
    // that holds the step. An empty `chip` selects the drag over the bare page.
    return test::meanwhile(QStringLiteral("a card is dragged onto ") + (chip.isEmpty() ? QStringLiteral("the page") : chip),
                           [&check, chip](test::PloxenOnDesktop& desktop) {
        // The positions are taken when the step runs, not when the list is built, since cards and
        // chips move as the earlier pages change the window.
        const std::optional<test::UiSnapshot> ui = check.inspect();
        const test::UiWindow* window = ui ? ui->window(QStringLiteral("Ploxen")) : nullptr;
        // Covers both a failed inspection and a snapshot without the main window; either fails the
        // step at once, with no retry.
        if (!window)
            return false;
        const QList<const test::UiItem*> cards = window->showing(QStringLiteral("noteText"));
        // With no chip named there is nothing to look up, and the list stays empty on purpose.
        const QList<const test::UiItem*> chips = chip.isEmpty() ? QList<const test::UiItem*>() : window->showing(chip);
        // An empty chip list is an error only when a chip was asked for. Past this line both calls
        // to first() below have an element to return.
        if (cards.isEmpty() || (!chip.isEmpty() && chips.isEmpty()))
            return false;
        // Item rectangles are relative to the window's client area, so its top left corner is
        // added to get screen coordinates for xdotool. The centre is that of the visible part, so
        // a card half scrolled out of view is still pressed where it shows.
        const QPoint from = window->client.topLeft() + window->visibleRect(*cards.first()).center().toPoint();
        // Halfway across and three fifths down: a client area of 1000 by 800 gives the offset
        // (500, 480). The height is multiplied before it is divided, as 3 / 5 alone would be 0 in
        // whole numbers.
        const QPoint to = chip.isEmpty() ? window->client.topLeft() + QPoint(window->client.width() / 2, window->client.height() * 3 / 5)
                                         : window->client.topLeft() + window->visibleRect(*chips.first()).center().toPoint();
        // There is a mousedown and no mouseup: the button stays held after xdotool exits, which
        // keeps the ghost up while the page is checked. A later step has to call releasePointer()
        // before anything else is clicked.
        QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                              QStringLiteral("1")};
        // Eight short moves, 0.05 seconds apart, give the application a trail of motion as from a
        // hand, where a single jump would give it one move only. The whole drag takes about 0.4
        // seconds.
        for (int step = 1; step <= 8; ++step) {
            // From (100, 100) to (260, 500), step 1 gives (120, 150), step 4 gives (180, 300) and
            // step 8 lands exactly on the target. The count starts at 1 because the pointer was
            // already put at `from`.
            const QPoint at = from + (to - from) * step / 8;
            arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove") << QString::number(at.x())
                      << QString::number(at.y());
        }
        QProcess xdotool;
        // Without this the child would inherit the test process's own environment, and with it
        // that process's display instead of the desktop's.
        xdotool.setProcessEnvironment(desktop.environment());
        xdotool.start(QStringLiteral("xdotool"), arguments);
        // False when xdotool could not be started, ran past ten seconds or reported an error, so a
        // missing tool fails the step rather than passing unnoticed.
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    });
}

// Kept apart from the drag so that a page can be checked between the press and the release. It
// lets go wherever the pointer is, and so decides nothing about the drop target itself.
test::PageStep releasePointer()
{
    return test::meanwhile(QStringLiteral("the pointer is released"), [](test::PloxenOnDesktop& desktop) {
        // A second xdotool process can end what the first began, because the X server holds the
        // button's state, not the process that pressed it.
        QProcess xdotool;
        xdotool.setProcessEnvironment(desktop.environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    });
}

// Waits until the note card's text reads `words`: what the user typed landed in it.
test::PageStep noteTextReads(test::PageCheck& check, const QString& words)
{
    // Like the drag step, this one holds `check` by reference and must not outlive it.
    return test::meanwhile(QStringLiteral("the note's text reads \"") + words + QLatin1Char('"'), [&check, words](test::PloxenOnDesktop&) {
        return test::waitUntil([&] {
            // A fresh snapshot for each try: typed keys reach the field one after another, and an
            // early snapshot may hold only "Pack the".
            const std::optional<test::UiSnapshot> ui = check.inspect();
            const test::UiWindow* window = ui ? ui->window(QStringLiteral("Ploxen")) : nullptr;
            // If the inspection failed or the window is missing, the loop runs over an empty list
            // and the wait tries again, unlike the drag step, which gives up at once. The text
            // must match in full, so a lost or doubled letter ends in a timeout.
            for (const test::UiItem* item : window ? window->showing(QStringLiteral("noteEditorText")) : QList<const test::UiItem*>())
                if (item->text == words)
                    return true;
            return false;
        }, std::chrono::seconds(10));
    });
}

// The fixtures hold no state; they carry the look as the test parameter and give each group of
// pages its own suite name. Each needs its own instantiation at the end of the file, without which
// its tests would not run for any look.
class NotesPages : public ::testing::TestWithParam<test::PageLook> {};
class RemindersPages : public ::testing::TestWithParam<test::PageLook> {};
class ReminderPopupPages : public ::testing::TestWithParam<test::PageLook> {};

// The drag and typing pages are added here and not in the constant list, because their steps need
// this test's own `check`.
TEST_P(NotesPages, LookRightAndWalkWithTheKeyboard)
{
    // Declared before `pages`, so it is destroyed after the steps that refer to it.
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.dictations = 20, .meetings = 0}); };
    // A copy, as the shared list is constant and serves every look. The added pages form one
    // chain: "notes-drag-free" leaves the button held, "notes-drag" releases it and drags anew
    // onto Work, and "notes-dropped" releases there, opens Work, where a card must show, and
    // expects the plain hint again.
    QList<test::PageSpec> pages = kNotesPages;
    // Dragged over the page, the ghost casts its shadow; over a chip it shrinks beside the pointer.
    pages << test::PageSpec{.name = QStringLiteral("notes-drag-free"), .reach = {dragCardOntoChip(check, QString())},
                            .mustShow = {QStringLiteral("dragGhost"), QStringLiteral("dragGhostText")}, .mayElide = kNoteElisions,
                            .checkTab = false}
          << test::PageSpec{.name = QStringLiteral("notes-drag"),
                            .reach = {releasePointer(), dragCardOntoChip(check, QStringLiteral("chip:Work")),
                                      screenReaderReadsHint(QStringLiteral("Work"), QStringLiteral("Release to move the note to Work."))},
                            .mustShow = {QStringLiteral("dragGhost"), QStringLiteral("dragGhostText")}, .mayElide = kNoteElisions,
                            .checkTab = false}
          << test::PageSpec{.name = QStringLiteral("notes-dropped"),
                            .reach = {releasePointer(), test::click(QStringLiteral("chip:Work")), screenReaderReadsHint(QStringLiteral("Work"), kPlainChipHint)},
                            .mustShow = {QStringLiteral("noteCard")}, .mayElide = kNoteElisions, .checkTab = false}
          // A new note takes what is typed at once, without a click into its text first.
          << test::PageSpec{.name = QStringLiteral("notes-new-typed"),
                            .reach = {test::click(QStringLiteral("Add note or todo manually")), test::typeText(QStringLiteral("Pack the tent")),
                                      noteTextReads(check, QStringLiteral("Pack the tent"))},
                            .mustShow = {QStringLiteral("noteEditorSheet"), QStringLiteral("noteEditorText")}, .mayElide = kNoteElisions,
                            .closesOnEscape = true, .checkTab = false};
    const QStringList faults = check.run(pages);
    // An empty list passes; otherwise each fault is printed on its own line, so one run reports
    // them together.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RemindersPages, LookRightAndWalkWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    // Only the dictations and meetings are set; the reminders that the page list counts on come
    // from the defaults of the prepared home.
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.dictations = 20, .meetings = 0}); };
    const QStringList faults = check.run(kRemindersPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The due alert of a reminder the user said a few seconds earlier, over whatever shows when it
// falls due: it leaves the keyboard with the field, and once the user has clicked it its keys walk
// its buttons and Escape closes it.
TEST_P(ReminderPopupPages, LookRightAndCloseWithEscape)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        // The home is filled first, and the setup for cloud commands runs only if that succeeded.
        return test::prepareRealHome(desktop, {.dictations = 5, .meetings = 0, .notes = 5}) && test::prepareForCloudCommands(desktop);
    };
    // The alert has a window of its own, so the page names "Reminder" rather than relying on the
    // main window. The limit of 60 seconds leaves ample room beyond the 6 seconds until the
    // reminder falls due, for the spoken command has to be handled first.
    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("reminder-popup"),
         .reach = {test::meanwhile(QStringLiteral("the user says \"remind me in 6 seconds to call the dentist back about Friday's appointment\" "
                                                  "as an AI command, and it falls due"),
                                   [](test::PloxenOnDesktop& desktop) {
                                       return desktop.sayReminder(QStringLiteral("call the dentist back about Friday's appointment"), 6);
                                   })},
         .mustShow = {QStringLiteral("reminderDueAlertCard"), QStringLiteral("Time Is Up"), QStringLiteral("reminderScheduled"),
                      QStringLiteral("reminderText"), QStringLiteral("reminderAlert_done")},
         .mayElide = {QStringLiteral("reminderText")},
         .tabOrder = {QStringLiteral("Close"), QStringLiteral("Stop Sound"), QStringLiteral("Snooze 10m"), QStringLiteral("Done")},
         .closesOnEscape = true,
         .window = QStringLiteral("Reminder"),
         .turnTo = QStringLiteral("reminderDueTitle"),
         .arrivalLimit = std::chrono::seconds(60)},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Each look becomes one case of each test in the suite, named by pageLookName, so a failure tells
// which look it came from. The prefix "Looks" can be shared because the suites differ in name.
INSTANTIATE_TEST_SUITE_P(Looks, NotesPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);
INSTANTIATE_TEST_SUITE_P(Looks, RemindersPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);
INSTANTIATE_TEST_SUITE_P(Looks, ReminderPopupPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
