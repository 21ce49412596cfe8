// The notes page: the pipeline (filter, window, cache, columns), paging, the search debounce, the
// deep link, the editor's callbacks and the confirmed delete; the drag's ghost and the chips' drop
// looks as drawn.

#include "ui/notes/NotesViewModel.h"

#include "notes/reminders/NoteReminderManager.h"
#include "notes/reminders/ReminderAlertSurfaces.h"
#include "platform/Clipboard.h"
#include "platform/ReduceMotion.h"
#include "records/AppNotifications.h"
#include "support/DesktopScreen.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/EventLoop.h"
#include "audio/SoundLoopService.h"
#include "ui/notes/NoteEditorModel.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLineF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ploxen;

namespace {

// A signed-in notes page without its QML. Store, model and timers share one virtual clock, so
// tests move time with advance() instead of waiting. The order of the members matters: `model` is
// built by make(), which reads the locale, `t`, the store and the clipboard, and members are
// initialised in the order they are declared.
struct Board {
    explicit Board(QLocale pageLocale = QLocale(QLocale::English, QLocale::UnitedStates)) : locale(std::move(pageLocale)) {}

    QLocale locale;
    test::SignedIn t;
    // A reference to the store that `t` made, so `t` has to be declared first.
    SettingsStore& store = t.make();
    InMemoryClipboard clipboard;
    // The note a deep link asks for. The model reads and clears it through the two callbacks set
    // in make().
    std::optional<QUuid> pending;
    NotesViewModel model{make()};

    NotesViewModel::Services make()
    {
        NotesViewModel::Services s{store, t.h.time.scheduler(), t.h.notifications, &clipboard};
        s.pendingDeepLink = [this] { return pending; };
        s.clearPendingDeepLink = [this] { pending.reset(); };
        // A fixed id for the application in front, which a new note is expected to carry as its
        // source.
        s.frontmostApplicationId = [] { return std::optional<QString>(QStringLiteral("org.example.Editor")); };
        // Locale and time zone are pinned, so that expected date texts do not depend on the
        // machine running the test.
        s.locale = locale;
        s.zone = QTimeZone::utc();
        s.openUrl = [this](const QUrl& url) { opened << url; };
        return s;
    }
    // `count` notes straight into the store, the first one newest (as the store orders them).
    void fill(int count, const std::function<NoteEntry(int)>& make = {})
    {
        // The assignment below replaces whatever the store held, so a second fill() starts over.
        // The default notes are one second apart, going back in time from index 0.
        QList<NoteEntry> notes;
        for (int i = 0; i < count; ++i)
            notes.append(make ? make(i) : NoteEntry{.createdAt = Date(800000000 - i), .text = QStringLiteral("Note %1").arg(i)});
        store.notes = notes;
        settle();
    }
    // Runs the queued events. Tests call it after changing the store and before reading the model,
    // which may not have followed the change until then.
    void settle() { QCoreApplication::processEvents(); }
    // Fires the timers that fall due within `seconds`, then runs the events they queued. Time
    // moves by no other way on this clock, so two reads without an advance() between them see the
    // same moment.
    void advance(double seconds)
    {
        t.h.time.advance(secondsToDuration(seconds));
        settle();
    }
    // Tests compare ids as text with what the model returns. QUuid writes lower case in braces by
    // default, so both are changed here to match the model's form.
    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
    // The web addresses the model asked to open, recorded instead of starting a browser. It is
    // declared after `model`, so the callback that fills it must not run while the model is being
    // built.
    QList<QUrl> opened;
    // Texts in the order the board shows them. An id the store no longer holds adds nothing, so
    // the list can be shorter than visibleNoteIds().
    QStringList visibleTexts() const
    {
        QStringList out;
        for (const QUuid& id : model.visibleNoteIds()) {
            for (const NoteEntry& n : store.notes())
                if (n.id == id)
                    out << n.text;
        }
        return out;
    }
    // Null while no editor is open. Saving closes the editor, so fetch it again rather than keep
    // the pointer.
    NoteEditorModel* editor() const { return model.editorModel(); }
};

TEST(NotesBoard, PagingGrowsTheWindowBy18WhenACardNearItsEndAppears)
{
    Board b;
    b.fill(100);
    b.model.pageAppeared();
    EXPECT_EQ(b.model.visibleCount(), 24);
    // Filling the store before the page appeared left no run of its own: the first one is the
    // bootstrap.
    EXPECT_EQ(b.model.pipelineRuns(), QStringList{"bootstrap"});

    // With 24 cards shown, the last six start at index 18, so card 17 does not ask for more and
    // card 18 does.
    b.model.noteAppeared(Board::idText(b.model.visibleNoteIds()[17]));
    EXPECT_FALSE(b.model.isLoadingMoreNotes());
    b.model.noteAppeared(Board::idText(b.model.visibleNoteIds()[18]));
    EXPECT_TRUE(b.model.isLoadingMoreNotes());
    // The step waits about 0.05 s: nothing has changed at 0.04 s, and at 0.06 s the window has
    // gone from 24 to 42.
    b.advance(0.04);
    EXPECT_EQ(b.model.visibleCount(), 24);
    b.advance(0.02);
    EXPECT_EQ(b.model.visibleCount(), 42);
    // The card that appeared is no longer near the end: loading stops.
    b.advance(1);
    EXPECT_EQ(b.model.visibleCount(), 42);

    // A search while a step waits makes that step harmless.
    b.model.noteAppeared(Board::idText(b.model.visibleNoteIds()[40]));
    // Card 40 is among the last six of 42, so a paging step is waiting when the search is typed.
    // Had it counted after the search, the window would not match the eleven notes found.
    b.model.setSearchText(QStringLiteral("Note 1"));
    b.advance(0.22);
    EXPECT_EQ(b.model.pipelineRuns().last(), QStringLiteral("search"));
    EXPECT_EQ(b.model.filteredCount(), 11);  // Note 1, 10..19
    EXPECT_EQ(b.model.visibleCount(), 11);
    EXPECT_FALSE(b.model.isLoadingMoreNotes());
}

TEST(NotesBoard, SearchIsDebouncedAndIgnoresCaseAndOuterSpace)
{
    Board b;
    // Each note also carries a task reading "oat task", yet "Call the bank" must not be found: the
    // search looks at the note's text and not at its tasks.
    b.fill(3, [](int i) {
        const char* texts[] = {"Buy OAT milk", "Call the bank", "oat cookies recipe"};
        return NoteEntry{.text = QString::fromUtf8(texts[i]), .tasks = {NoteTaskItem{.text = QStringLiteral("oat task")}}};
    });
    b.model.pageAppeared();
    b.model.setSearchText(QStringLiteral("o"));
    b.advance(0.1);
    b.model.setSearchText(QStringLiteral("oa"));
    b.advance(0.1);
    b.model.setSearchText(QStringLiteral("Oat"));
    b.advance(0.21);
    // Each keystroke starts the wait anew. By now 0.41 s have passed since the first letter but
    // 0.21 s since the last, and no search has run; 0.02 s later it has, once for the three
    // inputs.
    EXPECT_EQ(b.model.pipelineRuns(), QStringList{"bootstrap"});
    b.advance(0.02);
    EXPECT_EQ(b.model.pipelineRuns(), (QStringList{"bootstrap", "search"}));
    EXPECT_EQ(b.visibleTexts(), (QStringList{"Buy OAT milk", "oat cookies recipe"}));
    // Only outer space changed: nothing to recompute.
    b.model.setSearchText(QStringLiteral("Oat "));
    b.advance(0.3);
    // The trimmed text is the same as before, so even after the wait there are still the two
    // earlier runs.
    EXPECT_EQ(b.model.pipelineRuns().size(), 2);
}

// The count follows the search and the category, and a filter that leaves no card says so.
TEST(NotesBoard, TheCountFollowsTheFilterAndAnEmptyResultSaysSo)
{
    Board b;
    b.fill(4, [](int i) {
        const char* texts[] = {"Boat trip on Sunday", "Call the bank", "Fix the boat engine", "Buy milk"};
        NoteEntry n{.text = QString::fromUtf8(texts[i])};
        if (i == 3)
            n.section = NoteSection::work;
        return n;
    });
    b.model.pageAppeared();
    // Without a filter the count is the plain total. With a search it reads shown of stored, also
    // when nothing is left: "0 of 4".
    EXPECT_EQ(b.model.totalText(), QStringLiteral("4 total"));
    EXPECT_TRUE(b.model.emptyResultText().isEmpty());

    b.model.setSearchText(QStringLiteral("boat"));
    b.advance(0.3);
    EXPECT_EQ(b.model.totalText(), QStringLiteral("2 of 4"));
    EXPECT_TRUE(b.model.emptyResultText().isEmpty());

    // The empty-result text appears when a filter leaves no card at all, and it quotes the search
    // as typed, in curly quotation marks.
    b.model.setSearchText(QStringLiteral("dentist"));
    b.advance(0.3);
    EXPECT_EQ(b.model.filteredCount(), 0);
    EXPECT_EQ(b.model.totalText(), QStringLiteral("0 of 4"));
    EXPECT_EQ(b.model.emptyResultText(), QStringLiteral("No notes match \u201Cdentist\u201D."));

    // Clearing the search goes through the same wait as typing, so the old result stays until time
    // has moved on.
    b.model.setSearchText(QString());
    b.advance(0.3);
    EXPECT_EQ(b.model.totalText(), QStringLiteral("4 total"));
    EXPECT_TRUE(b.model.emptyResultText().isEmpty());
}

// A reminder chip follows its reminder: a snooze moves its time, a reminder due tomorrow says so,
// and a completed one keeps the time it was last due. Every chip has the one clock of the tags'
// short time style, also in a session under LANG=C, whose own short format is "22:40:22".
TEST(NotesBoard, AReminderChipFollowsItsReminderInOneClock)
{
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        Board b(locale);
        b.fill(1, [](int) { return NoteEntry{.text = QStringLiteral("Reminder: call the bank")}; });
        b.model.pageAppeared();
        const QUuid note = b.store.notes()[0].id;
        // Taken from the virtual clock, since the due times and the word "tomorrow" are judged by
        // it and not by the system's time.
        const Date now = Date::fromDateTime(b.t.h.time.clock().wallNow());
        const QUuid reminder = *b.store.addReminder(QStringLiteral("call the bank"), now.addingSeconds(60), note);
        b.advance(0.01);
        // Finds the label of the first reminder tag on the board, going through columns, cards and
        // tags as the QML would receive them. It reads the model anew at each call and gives an
        // empty string when no card has such a tag.
        const auto chip = [&b]() -> QString {
            const QVariantList columns = b.model.columns();
            for (const QVariant& column : columns) {
                for (const QVariant& card : column.toList()) {
                    for (const QVariant& tag : card.toMap().value(QStringLiteral("tags")).toList()) {
                        if (tag.toMap().value(QStringLiteral("type")).toString() == QStringLiteral("reminder"))
                            return tag.toMap().value(QStringLiteral("label")).toString();
                    }
                }
            }
            return {};
        };
        // "Reminder 3:05 PM": hours and minutes, the day period, no seconds.
        const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})[ \u202F]([AP]M)$"));
        // The expected time worked out without a locale. (hour + 11) % 12 + 1 maps 0 and 12 to 12
        // and 13 to 1, so five past midnight is "12:05AM".
        const auto clockOf = [](Date at) {
            const QTime t = at.toDateTime().toTimeZone(QTimeZone::utc()).time();
            return QStringLiteral("%1:%2").arg((t.hour() + 11) % 12 + 1).arg(t.minute(), 2, 10, QLatin1Char('0'))
                 + (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        };
        // Cuts off the prefix and joins the matched parts without the space before AM or PM, as
        // clockOf() writes them. A wrong prefix, or seconds in the time, gives an empty string and
        // fails the comparison. "Reminder " also begins "Reminder tomorrow ", but then the rest
        // does not start with a digit and is refused too.
        const auto shown = [&](const QString& prefix) {
            const QString text = chip();
            if (!text.startsWith(prefix))
                return QString();
            const QRegularExpressionMatch m = clock.match(text.mid(prefix.size()));
            return m.hasMatch() ? m.captured(1) + QLatin1Char(':') + m.captured(2) + m.captured(3) : QString();
        };
        const QDate today = now.toDateTime().toTimeZone(QTimeZone::utc()).date();
        // In the last minute of a day the reminder would fall on the next one, and the chip would
        // rightly say "tomorrow". This stops the test there with a clear message.
        ASSERT_EQ(now.addingSeconds(60).toDateTime().toTimeZone(QTimeZone::utc()).date(), today) << "the test needs a minute left today";
        EXPECT_EQ(shown(QStringLiteral("Reminder ")), clockOf(now.addingSeconds(60))) << chip().toStdString();

        // Snoozed for a day, it is due tomorrow, and the chip says so with the new time.
        b.advance(5);
        // The snooze is in minutes, a full day here, which is what moves the label to "tomorrow".
        b.store.snoozeReminder(reminder, 24 * 60);
        b.settle();
        // The new due time is read back from the store, so the test does not assume which moment
        // the snooze is counted from.
        const Date snoozed = b.store.reminders().first().dueAt;
        EXPECT_EQ(shown(QStringLiteral("Reminder tomorrow ")), clockOf(snoozed)) << chip().toStdString();

        // Done, it keeps the time it was last due, not the one it was first set for.
        b.store.setReminderDone(reminder, true);
        b.settle();
        EXPECT_EQ(shown(QStringLiteral("Reminder tomorrow ")), clockOf(snoozed)) << chip().toStdString();
    }
}

TEST(NotesBoard, CategoryFilterColumnsAndTheDisplayCache)
{
    Board b;
    b.fill(5, [](int i) {
        // The notes get later with their index, yet n0 is expected first: the board keeps the
        // order of the list. The first date is midnight UTC on 1 January, which the date label
        // below shows.
        NoteEntry n{.createdAt = Date(788918400 + i * 60), .text = QStringLiteral("n%1").arg(i)};
        // The part from the "quick context" heading on is cut from the card's text. The heading is
        // written in lower case here and with capitals in the ghost's test; both must be
        // recognised.
        if (i == 1)
            n.text = QStringLiteral("Buy milk\n\n### quick context\nfrom Safari");
        if (i == 3)
            n.customCategoryName = QStringLiteral("recipes");
        if (i == 4)
            n.section = NoteSection::work;
        return n;
    });
    // The same category is spelt "recipes" on the note, "Recipes" in the store and "RECIPES" in
    // the filter, so matching must ignore case.
    b.store.customNoteCategories = QStringList{QStringLiteral("Recipes")};
    b.model.pageAppeared();
    // Three empty columns take the first three cards in order; the fourth goes to the lowest.
    ASSERT_EQ(b.model.masonryBuckets().size(), 3);
    EXPECT_EQ(b.model.masonryBuckets()[0].first().cleanedText, QStringLiteral("n0"));
    EXPECT_EQ(b.model.masonryBuckets()[1].first().cleanedText, QStringLiteral("Buy milk"));
    EXPECT_EQ(b.model.masonryBuckets()[2].first().cleanedText, QStringLiteral("n2"));
    // The first three cards are one line each and estimated equally high, and a tie goes to the
    // leftmost column. That is why the fourth card lands under n0.
    EXPECT_EQ(b.model.masonryBuckets()[0].size(), 2);
    EXPECT_EQ(b.model.masonryBuckets()[0].first().formattedDate, QStringLiteral("Jan 1, 12:00\u202FAM"));

    b.model.setSelectedCategoryFilterText(QStringLiteral("RECIPES"));
    EXPECT_EQ(b.visibleTexts(), QStringList{"n3"});
    // A category change runs at once: unlike the search, it needs no advance() before its result
    // can be read.
    EXPECT_EQ(b.model.pipelineRuns().last(), QStringLiteral("category"));
    b.model.setSelectedCategoryFilterText(QString());
    EXPECT_EQ(b.model.visibleCount(), 5);

    // Ticking a task keeps the cached text; a deleted note leaves the cache.
    const QUuid second = b.store.notes()[1].id;
    const QString cached = b.model.displayCache().value(second).cleanedText;
    // The id and the cached text of the second note were taken before this delete, because
    // afterwards that note sits at index 0.
    b.store.deleteNote(b.store.notes()[0].id);
    b.settle();
    EXPECT_EQ(b.model.pipelineRuns().last(), QStringLiteral("notes_change"));
    EXPECT_EQ(b.model.displayCache().size(), 4);
    EXPECT_EQ(b.model.displayCache().value(second).cleanedText, cached);
    EXPECT_EQ(b.model.totalText(), QStringLiteral("4 total"));
}

TEST(NotesBoard, ADeepLinkOpensItsNoteInItsCategoryOnceStored)
{
    Board b;
    b.fill(2);
    b.model.pageAppeared();
    // The note has its id as soon as it is made, so the link can point at it before the store
    // knows it.
    NoteEntry later{.text = QStringLiteral("Arrives later"), .section = NoteSection::ideas};
    b.pending = later.id;
    // The note is unknown so far. No editor opens, and the link has to stay pending instead of
    // being used up.
    b.model.consumePendingDeepLinkIfPossible();
    EXPECT_EQ(b.editor(), nullptr);
    // Nobody consumes the link a second time here: the change in the store alone has to make the
    // model try again.
    b.store.notes.mutate([&](QList<NoteEntry>& list) { list.prepend(later); });
    b.settle();
    ASSERT_NE(b.editor(), nullptr);
    EXPECT_EQ(b.editor()->text(), QStringLiteral("Arrives later"));
    // The filter moves to the note's own category, so that its card is on the board behind the
    // editor.
    EXPECT_EQ(b.model.selectedCategoryFilter(), QStringLiteral("Ideas"));
    // Cleared once it was served, or a later change in the store would open the same note again.
    EXPECT_FALSE(b.pending);
}

TEST(NotesBoard, ANewNoteIsStoredOnlyByCreateAndShowsTheSavedToastFor4Seconds)
{
    Board b;
    b.model.pageAppeared();
    // This opens an editor on a draft and leaves the store alone. Closing the editor throws the
    // draft away, so the store is still empty after closeEditor().
    b.model.newNote();
    ASSERT_NE(b.editor(), nullptr);
    EXPECT_TRUE(b.editor()->isCreatingNewNote());
    EXPECT_EQ(b.editor()->note().sourceAppBundleId, QStringLiteral("org.example.Editor"));
    b.model.closeEditor();
    EXPECT_TRUE(b.store.notes().isEmpty());

    b.model.newNote();
    b.editor()->setText(QStringLiteral("Pack the tent"));
    b.editor()->saveNote();
    // Saving closes the editor, so any pointer taken before saveNote() must not be used from here
    // on.
    EXPECT_EQ(b.model.editorModel(), nullptr);
    ASSERT_EQ(b.store.notes().size(), 1);
    EXPECT_TRUE(b.model.showNoteSavedToast());
    // The toast lasts 4 s: it is there at 3.9 s and gone at 4.1 s.
    b.advance(3.9);
    EXPECT_TRUE(b.model.showNoteSavedToast());
    b.advance(0.2);
    EXPECT_FALSE(b.model.showNoteSavedToast());
}

TEST(NotesBoard, DeletingACardAsksFirstAndCopyingTrims)
{
    Board b;
    b.fill(2);
    b.model.pageAppeared();
    const QString first = Board::idText(b.store.notes()[0].id);
    // A request fills pendingDeletion, with a preview for the question, and leaves the store
    // alone. The note goes when confirmDeletion() is called; cancelling leaves both notes in
    // place.
    b.model.requestDelete(first);
    EXPECT_EQ(b.model.pendingDeletion().value(QStringLiteral("preview")).toString(), QStringLiteral("Note 0"));
    EXPECT_EQ(b.store.notes().size(), 2);
    b.model.cancelDeletion();
    EXPECT_EQ(b.store.notes().size(), 2);
    b.model.requestDelete(first);
    b.model.confirmDeletion();
    EXPECT_EQ(b.store.notes().size(), 1);

    // The note left over is the former second one, now at index 0. Its text is changed without a
    // settle(), so the copy below has to give the new text even before queued events have run.
    b.store.notes.mutate([](QList<NoteEntry>& list) { list[0].text = QStringLiteral("  keep me \n"); });
    b.model.copyNote(Board::idText(b.store.notes()[0].id));
    EXPECT_EQ(b.clipboard.text(), QStringLiteral("keep me"));
    EXPECT_EQ(b.model.copiedToast(), QStringLiteral("Copied"));
    b.advance(1.6);
    EXPECT_EQ(b.model.copiedToast(), QString());
}

TEST(NotesBoard, TagsOpenWebAddressesOnlyAndShowTheirReminderWithoutReopeningIt)
{
    // Addresses with http or https open, for link and shopping tags alike. A local file, the app's
    // own scheme, a script, an empty address and a missing one must do nothing.
    const struct {
        NoteEnrichmentTagType type;
        std::optional<QString> url;
        bool opens;
    } tags[] = {{NoteEnrichmentTagType::link, QStringLiteral("https://example.org/a?b=1"), true},
                {NoteEnrichmentTagType::shopping, QStringLiteral("http://shop.example"), true},
                {NoteEnrichmentTagType::link, QStringLiteral("file:///etc/passwd"), false},
                {NoteEnrichmentTagType::link, QStringLiteral("ploxen://auth/callback?code=1"), false},
                {NoteEnrichmentTagType::link, QStringLiteral("javascript:alert(1)"), false},
                {NoteEnrichmentTagType::link, QString(), false},
                {NoteEnrichmentTagType::shopping, std::nullopt, false}};
    for (const auto& t : tags) {
        SCOPED_TRACE(t.url.value_or(QStringLiteral("(none)")).toStdString());
        // A new board for each row, so `opened` counts what this one tag did.
        Board b;
        const NoteEnrichmentTag tag{.type = t.type, .label = QStringLiteral("tag"), .url = t.url};
        b.fill(1, [&](int) { return NoteEntry{.text = QStringLiteral("with a tag"), .tags = {tag}}; });
        b.model.openTag(Board::idText(b.store.notes()[0].id), Board::idText(tag.id));
        EXPECT_EQ(b.opened.size(), t.opens ? 1 : 0);
    }

    Board b;
    const QUuid reminder = *b.store.addReminder(QStringLiteral("Past due"), Date::fromDateTime(b.t.h.time.clock().wallNow()).addingSeconds(-60));
    // This tag has both a reminder and a web address. The reminder must win: its notification is
    // posted and nothing is opened in the browser.
    const NoteEnrichmentTag tag{.type = NoteEnrichmentTagType::reminder, .label = QStringLiteral("Reminder"),
                                .url = QStringLiteral("https://example.org"), .reminderId = reminder};
    b.fill(1, [&](int) { return NoteEntry{.text = QStringLiteral("with a reminder"), .tags = {tag}}; });
    // The reminder is done before its tag is pressed. Showing it must not turn it back into an
    // open one, which the last check makes sure of.
    b.store.setReminderDone(reminder, true);
    QList<QVariantMap> shown;
    const auto token = b.t.h.notifications.addObserver(QString(AppNotifications::showReminders), nullptr,
                                                       [&](const Notification& n) { shown << n.userInfo; });
    b.model.openTag(Board::idText(b.store.notes()[0].id), Board::idText(tag.id));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(AppNotifications::reminderId(shown[0]), reminder);
    EXPECT_TRUE(b.opened.isEmpty());
    EXPECT_TRUE(b.store.reminders().first().isDone);
}

}  // namespace

namespace {

TEST(NotesBoard, SelectionByClickShiftAndCommandAndABulkDeleteOfStoredNotesOnly)
{
    Board b;
    b.fill(6);
    b.model.pageAppeared();
    const auto id = [&](int i) { return Board::idText(b.model.visibleNoteIds()[i]); };
    // The flags are Shift, then Command. The plain click selects note 1 and makes it the anchor,
    // Shift on note 4 takes the range 1 to 4, Command on note 2 takes that one out again, and a
    // plain click on note 0 replaces the lot.
    b.model.handleSelectionClick(id(1), false, false);
    b.model.handleSelectionClick(id(4), true, false);
    EXPECT_EQ(b.model.selectedCount(), 4);
    b.model.handleSelectionClick(id(2), false, true);
    EXPECT_EQ(b.model.selectedCount(), 3);
    b.model.handleSelectionClick(id(0), false, false);
    EXPECT_EQ(b.model.selectedIdTexts(), QStringList{id(0)});
    // Shift without an anchor on the board acts as a plain click.
    b.model.clearSelection();
    b.model.handleSelectionClick(id(3), true, false);
    EXPECT_EQ(b.model.selectedIdTexts(), QStringList{id(3)});

    // Selected: notes 0, 1 and 5; 1 is deleted elsewhere, 5 is hidden by a search.
    b.model.clearSelection();
    for (int i : {0, 1, 5})
        b.model.handleSelectionClick(id(i), false, true);
    // Kept as an id, since the indexes of the board move as soon as the note is gone.
    const QUuid deletedElsewhere = b.model.visibleNoteIds()[1];
    b.store.deleteNote(deletedElsewhere);
    b.settle();
    b.model.setSearchText(QStringLiteral("Note 0"));
    b.advance(0.22);
    // Three were selected. The deleted note has left the selection, while the one hidden by the
    // search stays in it.
    EXPECT_EQ(b.model.selectedCount(), 2);
    b.model.requestDeleteSelection();
    // The message names the selected note that the search hides, because it would go too without
    // the user seeing its card.
    EXPECT_EQ(b.model.bulkDeletion().value(QStringLiteral("message")).toString(),
              QStringLiteral("This removes 2 selected notes. Not shown on the board now: \u201CNote 5\u201D."));
    EXPECT_EQ(b.model.bulkDeletion().value(QStringLiteral("title")).toString(), QStringLiteral("Delete selected notes?"));
    b.model.cancelDeleteSelection();
    // One note is one note.
    b.model.handleSelectionClick(id(0), false, true);
    // Cancelling kept the selection, so the Command click has taken note 0 out and left the hidden
    // note 5 by itself.
    b.model.requestDeleteSelection();
    EXPECT_EQ(b.model.bulkDeletion().value(QStringLiteral("title")).toString(), QStringLiteral("Delete selected note?"));
    EXPECT_TRUE(b.model.bulkDeletion().value(QStringLiteral("message")).toString().startsWith(QStringLiteral("This removes 1 selected note.")))
        << b.model.bulkDeletion().value(QStringLiteral("message")).toString().toStdString();
    b.model.cancelDeleteSelection();
    // Puts note 0 back, so that two are selected again. The store still has five notes, as neither
    // cancelled request touched it.
    b.model.handleSelectionClick(id(0), false, true);
    EXPECT_EQ(b.store.notes().size(), 5);
    b.model.requestDeleteSelection();
    b.model.confirmDeleteSelection();
    EXPECT_EQ(b.store.notes().size(), 3);
    EXPECT_EQ(b.model.selectedCount(), 0);
    EXPECT_TRUE(b.model.bulkDeletion().isEmpty());
}

}  // namespace

namespace {

// The notch and the panel, which show the same reminder elsewhere.
struct QuietSurfaces final : ReminderNotchView, ReminderDueAlertPanel {
    // The callbacks are dropped, so a reminder cannot be answered from here and the page's banner
    // is what the test acts on.
    void showReminderCompact(const QString&, double, std::function<void()>, std::function<void()>) override {}
    void hideReminderCompact(bool) override {}
    void showDueAlert(const QString&, Date, bool, std::function<void()>, std::function<void()>, std::function<void()>,
                      std::function<void(AlertCardDeparture)>) override {}
    void hide() override {}
};

TEST(NotesBoard, TheBannerShowsTheDueReminderAndOpensItsNote)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    QuietSurfaces surfaces;
    SoundLoopService sounds;
    // One object stands for both the notch and the panel, hence the same pointer twice. The
    // manager is declared before the model, which keeps a pointer to it, and so outlives it.
    NoteReminderManager reminders(NoteReminderManager::Services{&t.h.scope, &t.h.time.scheduler(), &surfaces, &surfaces, &sounds});
    NotesViewModel::Services s{store, t.h.time.scheduler(), t.h.notifications};
    s.reminders = &reminders;
    s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    s.zone = QTimeZone::utc();
    NotesViewModel model(s);
    const NoteEntry note{.text = QStringLiteral("Bake bread")};
    store.notes = QList<NoteEntry>{note};
    const Date now = Date::fromDateTime(t.h.time.clock().wallNow());
    ASSERT_TRUE(store.addReminder(QStringLiteral("Bake bread"), now.addingSeconds(20), note.id));
    // The reminder is already stored when the manager starts, so it must pick up what is there and
    // not just later additions. It is not due yet, and the banner stays empty.
    reminders.start(store);
    EXPECT_TRUE(model.dueReminder().isEmpty());
    // 40 s take the clock 20 s past the due time.
    t.h.time.advance(std::chrono::seconds(40));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.dueReminder().value(QStringLiteral("text")).toString(), QStringLiteral("Bake bread"));
    // The start of the text is enough here: the rest depends on the time the virtual clock shows.
    EXPECT_EQ(model.dueReminder().value(QStringLiteral("dueText")).toString().left(4), QStringLiteral("Due "));
    // Opening from the banner brings up the editor on the reminder's note and clears the banner in
    // the same call.
    model.reminderOpen();
    ASSERT_NE(model.editorModel(), nullptr);
    EXPECT_EQ(model.editorModel()->note().id, note.id);
    EXPECT_TRUE(model.dueReminder().isEmpty());
}

}  // namespace

namespace {

TEST(NotesBoard, DraggingACardOntoAChipMovesTheNote)
{
    Board b;
    b.fill(2);
    b.model.pageAppeared();
    // The page normally reports these frames. They must be set before the drag, since the pointer
    // is matched against them.
    b.model.setDragContainerSize(1000, 700);
    b.model.setChipFrame(QStringLiteral("Work"), 300, 100, 60, 30);
    b.model.setChipFrame(QStringLiteral("Inbox"), 200, 100, 60, 30);
    const QString note = Board::idText(b.store.notes()[0].id);

    // Far from both chips, so the card floats free. (330, 115) below is the middle of Work, which
    // spans 300 to 360 and 100 to 130.
    b.model.handleNoteDragChanged(note, 500, 400);
    EXPECT_EQ(b.model.dragState(), QStringLiteral("free"));
    EXPECT_EQ(b.model.draggingNoteId(), note);
    EXPECT_TRUE(b.model.ghost().value(QStringLiteral("shown")).toBool());
    b.model.handleNoteDragChanged(note, 330, 115);
    EXPECT_EQ(b.model.dragState(), QStringLiteral("hovering"));
    EXPECT_EQ(b.model.dragTargetName(), QStringLiteral("Work"));

    // Dropping onto its own category moves nothing.
    b.model.handleNoteDragEnded(note, 230, 115);
    // The last move was over Work but the release was over Inbox, where the note already is. The
    // point of release decides, and with nothing to move the drag ends at once without a dropping
    // phase.
    EXPECT_EQ(b.model.dragState(), QStringLiteral("idle"));
    EXPECT_EQ(b.store.notes()[0].section, NoteSection::inbox);

    b.model.handleNoteDragChanged(note, 330, 115);
    b.model.handleNoteDragEnded(note, 330, 115);
    EXPECT_EQ(b.model.dragState(), QStringLiteral("dropping"));
    // The note is moved at the release, not at the end of the animation: the store shows the new
    // category while the state is still "dropping".
    EXPECT_EQ(b.store.notes()[0].section, NoteSection::work);
    EXPECT_EQ(b.model.committedDropCategoryName(), QStringLiteral("Work"));
    // 0.25 s is just past the 0.24 s of the drop. The committed name outlives the drag so that the
    // chip can finish its pulse, and it is gone by 0.65 s.
    b.advance(0.25);
    EXPECT_EQ(b.model.dragState(), QStringLiteral("idle"));
    EXPECT_EQ(b.model.committedDropCategoryName(), QStringLiteral("Work"));
    b.advance(0.4);
    EXPECT_EQ(b.model.committedDropCategoryName(), QString());
}

// A note moved to a drawer by its card's menu, or dropped on a drawer's chip, is said once to a
// screen reader, in the words the chat says it with; a move that leaves it where it was says
// nothing.
TEST(NotesBoard, ANoteMovedToADrawerIsSaidOnceAndOneLeftWhereItWasIsNot)
{
    Board b;
    b.fill(2);
    // The user's own drawer has to exist before a note can be moved to it by name.
    b.store.ensureCustomCategory(QStringLiteral("Garden"));
    b.model.pageAppeared();
    b.model.setDragContainerSize(1000, 700);
    b.model.setChipFrame(QStringLiteral("Ideas"), 300, 100, 60, 30);
    QStringList said;
    QObject::connect(&b.model, &NotesViewModel::announced, [&](const QString& words) { said << words; });
    const QString first = Board::idText(b.store.notes()[0].id);
    struct Row {
        const char* name;
        std::function<void()> move;
        QStringList heard;
    };
    // The rows build on each other. The second is silent because the first has already put the
    // note in Work, so changing their order changes what should be heard.
    const Row rows[] = {
        {"its menu's Work", [&] { b.model.moveNote(first, QStringLiteral("Work")); }, {QStringLiteral("Moved note to Work.")}},
        {"its menu's Work again", [&] { b.model.moveNote(first, QStringLiteral("Work")); }, {}},
        {"a drawer of the user's own", [&] { b.model.moveNote(first, QStringLiteral("Garden")); }, {QStringLiteral("Moved note to Garden.")}},
        {"dropped on Ideas", [&] {
             b.model.handleNoteDragChanged(first, 330, 115);
             b.model.handleNoteDragEnded(first, 330, 115);
         }, {QStringLiteral("Moved note to Ideas.")}},
        {"a note that is not there", [&] { b.model.moveNote(Board::idText(QUuid::createUuid()), QStringLiteral("Work")); }, {}},
    };
    for (const Row& row : rows) {
        said.clear();
        row.move();
        b.settle();
        EXPECT_EQ(said, row.heard) << row.name;
    }
    // The last row used an id that no note has. The first note is still where the drop on Ideas
    // left it.
    EXPECT_EQ(b.store.notes()[0].section, NoteSection::ideas);
}

// The ghost stands for its card: one line of the text the card shows (without the captured quick
// context), cut with an ellipsis where it runs long.
TEST(NotesBoard, TheGhostSummarisesTheCardsTextOnOneLine)
{
    Board b;
    // Folded to one line this is "Pack the " and 430 letters, 439 characters in all, so it has to
    // be cut: 417 of them and three dots make 420.
    const QString body = QStringLiteral("Pack\n\n  the ") + QString(430, QLatin1Char('x'));
    b.fill(1, [&](int) {
        return NoteEntry{.createdAt = Date(800000000), .text = body + QStringLiteral("\n\n### Quick Context\nfrom Mail")};
    });
    b.model.pageAppeared();
    b.model.setDragContainerSize(1000, 700);
    b.model.handleNoteDragChanged(Board::idText(b.store.notes()[0].id), 500, 400);
    const QString summary = b.model.ghost().value(QStringLiteral("text")).toString();
    EXPECT_EQ(summary, (QStringLiteral("Pack the ") + QString(430, QLatin1Char('x'))).left(417) + QStringLiteral("..."));
}

}  // namespace

namespace {

// With the desktop's reduce-motion setting on, the drop clears after 0.12 s instead of 0.24 s.
TEST(NotesBoard, WithReducedMotionTheDropClearsSooner)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        InMemoryReduceMotionSetting motion;
        motion.set(reduce);
        // Set before the board is made, and taken back at the end of each round while `motion`
        // still exists, so that no pointer to a dead setting stays behind.
        setDesktopReduceMotionForTesting(&motion);
        Board b;
        b.fill(1);
        b.model.pageAppeared();
        b.model.setDragContainerSize(1000, 700);
        b.model.setChipFrame(QStringLiteral("Work"), 300, 100, 60, 30);
        const QString note = Board::idText(b.store.notes()[0].id);
        EXPECT_EQ(b.model.reduceMotion(), reduce);
        b.model.handleNoteDragChanged(note, 330, 115);
        b.model.handleNoteDragEnded(note, 330, 115);
        EXPECT_EQ(b.model.dragState(), QStringLiteral("dropping"));
        // 0.13 s lies between the two durations, so it tells them apart; at 0.25 s both drops are
        // over.
        b.advance(0.13);
        EXPECT_EQ(b.model.dragState(), reduce ? QStringLiteral("idle") : QStringLiteral("dropping"));
        b.advance(0.12);
        EXPECT_EQ(b.model.dragState(), QStringLiteral("idle"));
        setDesktopReduceMotionForTesting(nullptr);
    }
}

}  // namespace

// The page's QML lives in the library: without a call from here the linker drops it.
static void initNotesPageResources()
{
    // Qt's macro declares a function at the place where it is used and so does not work inside a
    // namespace. That is why this helper stands outside the unnamed ones.
    Q_INIT_RESOURCE(NotesPage);
}

namespace {

// The ghost on the page as drawn (the software renderer, offscreen, the light look where a shadow
// shows best): it casts a shadow below it while dragged, and on a drop it flies into the chip
// instead of jumping there.
TEST(NotesBoardGhost, TheGhostCastsAShadowAndFliesIntoTheChip)
{
    initNotesPageResources();
    // The theme is shared by the whole process, so the guard puts the old look back even when an
    // ASSERT leaves the test early.
    const bool wasLight = Theme::shared().lightMode();
    Theme::shared().setLightMode(true);
    const auto restore = qScopeGuard([wasLight] { Theme::shared().setLightMode(wasLight); });
    Board b;
    b.fill(2);
    b.model.pageAppeared();
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/notes/NotesView.qml")));
    QQuickWindow window;
    window.resize(1000, 700);
    // Owns the page: setParentItem() below sets just the visual parent. Being declared last of
    // these, it is destroyed before the window, the engine and the board whose model it shows.
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(&b.model)}}));
    auto* page = qobject_cast<QQuickItem*>(made.get());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1000, 700));
    window.show();
    b.model.setDragContainerSize(1000, 700);
    b.model.setChipFrame(QStringLiteral("Work"), 600, 40, 60, 30);
    auto* ghost = page->findChild<QQuickItem*>(QStringLiteral("dragGhost"));
    ASSERT_TRUE(ghost);
    const QString note = Board::idText(b.store.notes()[0].id);

    // Free: the card 16 right of and below the pointer, a shadow under its lower edge.
    b.model.handleNoteDragChanged(note, 100, 100);
    // The springs are not put on the virtual clock in this test, so it polls in real time, for up
    // to 5 s.
    ASSERT_TRUE(test::waitUntil([&] { return ghost->isVisible() && ghost->opacity() > 0.9; }, std::chrono::seconds(5)));
    const QImage shown = window.grabWindow();
    const QRectF card = ghost->mapRectToScene(QRectF(0, 0, ghost->width(), ghost->height()));
    // One point lies 6 below the card's edge, within its shadow, the other well to the side as a
    // plain reference. Scene positions are used directly as pixels, which holds for a device pixel
    // ratio of 1.
    const QColor below = shown.pixelColor(card.center().toPoint().x(), int(card.bottom()) + 6);
    const QColor away = shown.pixelColor(int(card.right()) + 80, int(card.bottom()) + 60);
    EXPECT_LT(below.lightnessF() + 0.05, away.lightnessF()) << "no shadow under the ghost: " << below.name().toStdString() << " beside "
                                                             << away.name().toStdString();

    // Over the chip, then dropped: it glides into the chip's centre rather than jumping there.
    b.model.handleNoteDragChanged(note, 630, 55);
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(ghost->scale() - 0.2) < 1e-3; }, std::chrono::seconds(5)));
    const QPointF overChip = ghost->position();
    b.model.handleNoteDragEnded(note, 630, 55);
    ASSERT_EQ(b.model.dragState(), QStringLiteral("dropping"));
    // Where the drop should end: the chip's middle less half of the ghost at scale 0.04. With a
    // width of 300 that is (624, 51.24), and from the hover place at (640, 65) it is about 21
    // away.
    const QPointF into(630 - ghost->width() * 0.04 / 2, 55 - 188 * 0.04 / 2);
    // The distance is measured and required to be more than 5, since a ghost that was there
    // already could not show a glide.
    const double before = QLineF(overChip, into).length();
    ASSERT_GT(before, 5);
    // Read straight after the release: most of the way must still lie ahead. The wait below then
    // checks that the ghost does arrive, shrunken.
    EXPECT_GT(QLineF(ghost->position(), into).length(), before / 2) << "the ghost jumped into the chip";
    EXPECT_TRUE(test::waitUntil([&] { return QLineF(ghost->position(), into).length() < 0.5 && ghost->scale() < 0.05; },
                                std::chrono::seconds(5)))
        << ghost->x() << "," << ghost->y() << " scale " << ghost->scale();
}

}  // namespace

namespace {

// A reminder falls due with the notes page open, the window wherever the user has it: the
// reminder's own card, up on top at its place on the screen, never lies over the page's banner
// of the same reminder, which stays at the top centre where the card leaves it free, and goes
// back there once the card is put away.
TEST(NotesBoard, TheBannerOfADueReminderKeepsClearOfTheReminderCard)
{
    initNotesPageResources();
    // A fixed screen for the card to place itself on, so the result does not depend on the real
    // display.
    const QRectF screen(0, 0, 1280, 800);
    const struct {
        const char* where;
        QPoint windowAt;
        // Whether the card would cover the banner's usual place with the window at this position.
        // In that case the banner has to move down.
        bool underTheCard;
    } rows[] = {
        {"the window at the top of the screen", QPoint(39, 38), true},
        {"the window low on the screen", QPoint(39, 330), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        test::SignedIn t;
        SettingsStore& store = t.make();
        // The springs run on this round's clock. The guard is declared after `t` and so runs
        // before it is destroyed, which keeps the global pointer from outliving the scheduler.
        setUiFrameSchedulerForTesting(&t.h.time.scheduler());
        const auto restore = qScopeGuard([] { setUiFrameSchedulerForTesting(nullptr); });
        struct : ReminderNotchView {
            void showReminderCompact(const QString&, double, std::function<void()>, std::function<void()>) override {}
            void hideReminderCompact(bool) override {}
        } notch;
        SoundLoopService sounds;
        ReminderAuroraPopupController card({{}, {}, nullptr, [screen] { return std::optional<QRectF>(screen); }, QLocale::c(), nullptr});
        NoteReminderManager reminders(NoteReminderManager::Services{&t.h.scope, &t.h.time.scheduler(), &notch, &card, &sounds});
        NotesViewModel::Services services{store, t.h.time.scheduler(), t.h.notifications};
        services.reminders = &reminders;
        // Through this the model knows the card and can keep the banner out of its way.
        services.dueAlertCard = &card;
        NotesViewModel model(services);
        QQmlEngine engine;
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/notes/NotesView.qml")));
        QQuickWindow window;
        window.setGeometry(QRect(row.windowAt, QSize(1202, 762)));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(&model)}}));
        auto* page = qobject_cast<QQuickItem*>(made.get());
        ASSERT_TRUE(page) << component.errorString().toStdString();
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1202, 762));
        window.show();
        auto* banner = page->findChild<QQuickItem*>(QStringLiteral("notesReminderBanner"));
        ASSERT_TRUE(banner);
        // Worked out anew at each call, as the banner moves during the test.
        const auto bannerOnScreen = [&] { return QRectF(banner->mapToGlobal(QPointF(0, 0)), banner->size()); };

        reminders.start(store);
        store.addReminder(QStringLiteral("call the plumber"), Date::fromDateTime(t.h.time.clock().wallNow()).addingSeconds(5));
        t.h.time.advance(std::chrono::seconds(6));
        test::processEvents();
        ASSERT_TRUE(card.isVisible());
        ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }, std::chrono::seconds(5)));
        // Once more, after the banner has become visible, so that its move away from the card is
        // done before positions are read.
        test::processEvents();
        // The banner stands out from the board with its shadow, where shader effects draw.
        auto* shadow = page->findChild<QQuickItem*>(QStringLiteral("notesReminderBannerShadow"));
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->property("source").value<QQuickItem*>(), banner);
        EXPECT_TRUE(shadow->isVisible());
        EXPECT_NEAR(shadow->property("color").value<QColor>().alphaF(), 0.28, 0.01);
        EXPECT_DOUBLE_EQ(shadow->property("radius").toDouble(), 14);
        EXPECT_DOUBLE_EQ(shadow->property("yOffset").toDouble(), 6);
        EXPECT_DOUBLE_EQ(shadow->property("xOffset").toDouble(), 0);
        ASSERT_TRUE(card.shownFrame());
        const QRectF cardOnScreen = *card.shownFrame();
        EXPECT_FALSE(bannerOnScreen().intersects(cardOnScreen))
            << "the card lies over the banner at " << banner->y() << " in the page";
        // 10 is the banner's resting place below the top of the page, so a larger value means it
        // made room.
        EXPECT_EQ(banner->y() > 10, row.underTheCard) << banner->y();

        // The card put away (a press elsewhere), the reminder still due: the banner at the top.
        card.hide();
        test::processEvents();
        EXPECT_EQ(banner->y(), 10);
    }
}

// How far apart two colours are: the largest difference of their channels, 0 to 255.
int channelDelta(QColor a, QColor b)
{
    // The largest difference and not the sum: (10, 20, 30) against (12, 50, 30) gives 30.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The notes page drawn offscreen with its springs on the board's virtual time.
struct BoardOnScreen {
    // Declared first and so destroyed last: the page, the window and the engine all go before the
    // model they show.
    Board b;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    // Stays null when the QML could not be loaded, so tests check it before anything else.
    QQuickItem* page = nullptr;
    QString note;
    QStringList warnings;

    BoardOnScreen()
    {
        initNotesPageResources();
        // Set before the page is made, so that its springs move with advance() and a test can stop
        // halfway through an animation.
        setUiFrameSchedulerForTesting(&b.t.h.time.scheduler());
        b.fill(2);
        b.model.pageAppeared();
        PloxenQml::prepareEngine(engine);
        // Connected before the page is made, to catch the warnings of its creation as well. The
        // handler keeps `this`, so an object of this type must stay where it was built.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& error : list)
                warnings << error.toString();
        });
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/notes/NotesView.qml")));
        window.resize(1000, 700);
        made.reset(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(&b.model)}}));
        page = qobject_cast<QQuickItem*>(made.get());
        if (!page) {
            // GoogleTest's ASSERT macros return from the function and cannot be used in a
            // constructor. The failure is recorded instead and the page left null.
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1000, 700));
        window.show();
        test::processEvents();
        // Where the chips are, as a drag reports them when it starts.
        QMetaObject::invokeMethod(page, "reportDragGeometry");
        note = Board::idText(b.store.notes()[0].id);
    }
    ~BoardOnScreen()
    {
        // The page goes first, while the virtual scheduler its springs use is still in place.
        made.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    // Searches depth first through the visual children, which also reaches items made by a
    // Repeater that findChild() may miss. `under` itself can be the answer; null means no item has
    // that name.
    QQuickItem* item(QQuickItem* under, const QString& name) const
    {
        if (under->objectName() == name)
            return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = item(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* chip(const QString& title) const { return item(page, QStringLiteral("chip:") + title); }
    // In scene coordinates, with the item's present scale taken in.
    QPointF middle(QQuickItem* of) const { return of->mapToScene(QPointF(of->width() / 2, of->height() / 2)); }
    // The picture of `frame`, and of the chip's surroundings three times as large, to look at.
    void keep(const QImage& frame, QQuickItem* chip, const QString& name) const
    {
        test::keepScreenshot(frame, name);
        const QRect around = chip->mapRectToScene(QRectF(-40, -24, chip->width() + 80, chip->height() + 48)).toAlignedRect();
        // A grabbed frame is in device pixels and the item positions are not, so the part to cut
        // out is multiplied by this ratio.
        const qreal ratio = frame.devicePixelRatio();
        test::keepScreenshot(frame.copy(QRectF(around.topLeft() * ratio, around.size() * ratio).toRect())
                                 .scaled(around.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation),
                             name + QStringLiteral("-near"));
        if (QQuickItem* badge = item(chip, QStringLiteral("chipBadge"))) {
            const QRect corner = badge->mapRectToScene(QRectF(-6, -6, 29, 29)).toAlignedRect();
            test::keepScreenshot(frame.copy(QRectF(corner.topLeft() * ratio, corner.size() * ratio).toRect())
                                     .scaled(corner.size() * 10, Qt::KeepAspectRatio, Qt::FastTransformation),
                                 name + QStringLiteral("-badge"));
        }
    }
    // The frame once `seconds` more have passed.
    QImage after(double seconds)
    {
        // Timers and springs both advance here; the events are run before the grab so that the
        // picture shows the new state.
        b.advance(seconds);
        test::processEvents();
        return window.grabWindow();
    }
};

// A chip a note is dragged over grows and takes the hover look on its spring (fill, edge, a glow
// of blue around it, a white sheen, the "arrow.down" badge) and tells a screen reader what a
// release does; dropped, it takes the dropping look with the pulse ring, then the committed look
// with the "checkmark" badge, and when the pulse ends it is a plain chip again.
TEST(NotesBoardChips, AChipShowsTheDropOnItsWayAndSaysWhatAReleaseDoes)
{
    BoardOnScreen s;
    ASSERT_TRUE(s.page);
    QQuickItem* work = s.chip(QStringLiteral("Work"));
    ASSERT_TRUE(work);
    QQuickItem* badge = s.item(work, QStringLiteral("chipBadge"));
    QQuickItem* ring = s.item(work, QStringLiteral("chipPulseRing"));
    QQuickItem* sheen = s.item(work, QStringLiteral("chipHoverSheen"));
    QQuickItem* shadow = s.item(work, QStringLiteral("chipShadow"));
    ASSERT_TRUE(badge && ring && sheen && shadow);
    // Reads the property at the moment of the call, so the same helper serves for each stage of
    // the drop.
    const auto look = [&](const char* name) { return work->property(name); };
    const QColor blue = Theme::shared().ploxenBlue();
    const QString plainHint = QStringLiteral("Select this category. Use a note's context menu to move it without dragging.");

    // Qt owns this interface, so the test does not delete it.
    QAccessibleInterface* ax = QAccessible::queryAccessibleInterface(work);
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->role(), QAccessible::Button);
    EXPECT_EQ(ax->text(QAccessible::Name), QStringLiteral("Work"));
    EXPECT_EQ(ax->text(QAccessible::Description), plainHint);
    EXPECT_EQ(ax->childCount(), 0) << "its symbol and title are read apart";
    ASSERT_NE(ax->actionInterface(), nullptr);
    EXPECT_TRUE(ax->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Where the badge and the glow show once there: the badge's middle, and a point 4 below the
    // chip's lower edge.
    const QImage before = s.window.grabWindow();
    // Taken while the chip has its plain size and reused for the later frames, so that the same
    // pixel is compared each time.
    const QPointF below = work->mapToScene(QPointF(work->width() / 2, work->height() + 4));
    const QPointF centre = s.middle(work);
    s.b.model.handleNoteDragChanged(s.note, centre.x(), centre.y());
    ASSERT_EQ(s.b.model.dragState(), QStringLiteral("hovering"));
    ASSERT_EQ(s.b.model.dragTargetName(), QStringLiteral("Work"));
    test::processEvents();
    EXPECT_EQ(ax->text(QAccessible::Description), QStringLiteral("Release to move the note to Work."));
    // No virtual time has passed since the drag reached the chip, so the spring must still be at
    // its start. At 0.06 s it has to be strictly between the two looks, and after another 0.5 s it
    // is at rest.
    EXPECT_DOUBLE_EQ(work->scale(), 1.0) << "jumped to the hover look";
    s.after(0.06);
    EXPECT_GT(work->scale(), 1.0);
    EXPECT_LT(work->scale(), 1.03);
    EXPECT_GT(badge->opacity(), 0.0);
    EXPECT_LT(badge->opacity(), 1.0);
    const QImage hovering = s.after(0.5);
    s.keep(hovering, work, QStringLiteral("notes-chip-hovering"));
    EXPECT_NEAR(work->scale(), 1.03, 1e-9);
    EXPECT_EQ(look("fill").value<QColor>(), Theme::shared().alpha(blue, 0.45));
    EXPECT_EQ(look("stroke").value<QColor>(), Theme::shared().alpha(blue, 0.85));
    EXPECT_DOUBLE_EQ(look("strokeWidth").toDouble(), 1.5);
    EXPECT_EQ(look("foreground").value<QColor>(), QColor(Qt::white));
    EXPECT_NEAR(sheen->opacity(), 0.08, 1e-9);
    EXPECT_DOUBLE_EQ(badge->opacity(), 1.0);
    EXPECT_EQ(badge->property("symbolName").toString(), QStringLiteral("arrow.down"));
    EXPECT_FALSE(ring->isVisible());
    EXPECT_DOUBLE_EQ(shadow->property("blur").toDouble(), 10);
    EXPECT_EQ(shadow->property("color").value<QColor>(), Theme::shared().alpha(blue, 0.35));
    const QPointF badgeMiddle = s.middle(badge);
    // Taken 4 to the right of the middle, so that the white symbol there does not decide the
    // colour. The next check shows that the same pixel was not blue before the hover.
    EXPECT_LT(channelDelta(hovering.pixelColor(badgeMiddle.toPoint() + QPoint(4, 0)), blue), 40) << "no blue badge";
    EXPECT_GT(channelDelta(before.pixelColor(badgeMiddle.toPoint() + QPoint(4, 0)), blue), 60);
    EXPECT_GE(channelDelta(hovering.pixelColor(below.toPoint()), before.pixelColor(below.toPoint())), 6) << "no glow under the chip";

    // Dropped: the dropping look and the ring, growing in.
    s.b.model.handleNoteDragEnded(s.note, centre.x(), centre.y());
    ASSERT_EQ(s.b.model.dragState(), QStringLiteral("dropping"));
    test::processEvents();
    s.after(0.03);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_LT(ring->opacity(), 1.0);
    EXPECT_LT(ring->scale(), 1.12);
    // The ring starts at 0.92 of its full size, 1.12 * 0.92 = 1.0304, and grows from there; the
    // tiny allowance is for rounding.
    EXPECT_GT(ring->scale(), 1.12 * 0.92 - 1e-9);
    // 0.2 s after the release, still inside the 0.24 s of the drop. The springs have all but
    // settled by then, hence the wider tolerances.
    const QImage dropping = s.after(0.17);
    s.keep(dropping, work, QStringLiteral("notes-chip-dropping"));
    EXPECT_NEAR(work->scale(), 1.075, 2e-3);
    EXPECT_EQ(look("stroke").value<QColor>().alpha(), Theme::shared().alpha(QColor(Qt::white), 0.92).alpha());
    EXPECT_NEAR(ring->scale(), 1.12, 2e-3);
    EXPECT_EQ(badge->property("symbolName").toString(), QStringLiteral("arrow.down"));
    // The hint keeps its drag wording until the drag itself has cleared.
    EXPECT_EQ(ax->text(QAccessible::Description), QStringLiteral("Release to move the note to Work."));

    // The drag has cleared: committed alone, with the check.
    const QImage committed = s.after(0.3);
    s.keep(committed, work, QStringLiteral("notes-chip-committed"));
    // 0.5 s after the release the drag is over but the pulse is not, so the chip shows the
    // committed look by itself.
    ASSERT_EQ(s.b.model.dragState(), QStringLiteral("idle"));
    ASSERT_EQ(s.b.model.committedDropCategoryName(), QStringLiteral("Work"));
    EXPECT_NEAR(work->scale(), 1.02, 2e-3);
    EXPECT_EQ(look("fill").value<QColor>(), Theme::shared().alpha(blue, 0.28));
    EXPECT_EQ(badge->property("symbolName").toString(), QStringLiteral("checkmark"));
    EXPECT_DOUBLE_EQ(badge->opacity(), 1.0);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ax->text(QAccessible::Description), plainHint);

    // The pulse ends: the ring grows on as it fades, then the chip is plain again.
    s.after(0.2);
    ASSERT_EQ(s.b.model.committedDropCategoryName(), QString());
    // 0.7 s after the release the committed name is gone, and the ring is caught on its way out:
    // larger than at rest and already fading.
    EXPECT_GT(ring->scale(), 1.12);
    EXPECT_LT(ring->opacity(), 1.0);
    const QImage plain = s.after(0.6);
    s.keep(plain, work, QStringLiteral("notes-chip-after"));
    EXPECT_DOUBLE_EQ(work->scale(), 1.0);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(sheen->isVisible());
    EXPECT_EQ(shadow->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(look("fill").value<QColor>(), Theme::shared().alpha(Theme::shared().ploxenBg850(), 0.75));
    EXPECT_LE(channelDelta(plain.pixelColor(below.toPoint()), before.pixelColor(below.toPoint())), 1);
    // The store changed during the drop. Were the chip rebuilt for that, its springs would start
    // over and the pointers held by this test would dangle.
    EXPECT_EQ(s.chip(QStringLiteral("Work")), work) << "the chip was made again";
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(QLatin1Char('\n')).toStdString();
}

// "All" stands for no category: a note over it gives it none of the drop looks, and its hint
// stays the plain one.
TEST(NotesBoardChips, TheAllChipIsNoDropTarget)
{
    BoardOnScreen s;
    ASSERT_TRUE(s.page);
    QQuickItem* all = s.chip(QStringLiteral("All"));
    ASSERT_TRUE(all);
    const QPointF centre = s.middle(all);
    s.b.model.handleNoteDragChanged(s.note, centre.x(), centre.y());
    // The pointer is at the very middle of the chip, and the card still counts as floating free.
    EXPECT_EQ(s.b.model.dragState(), QStringLiteral("free"));
    // Long enough for a hover look to come in fully, so the plain look below is not just a late
    // start.
    s.after(0.5);
    EXPECT_DOUBLE_EQ(all->scale(), 1.0);
    QQuickItem* badge = s.item(all, QStringLiteral("chipBadge"));
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(all)->text(QAccessible::Description),
              QStringLiteral("Select this category. Use a note's context menu to move it without dragging."));
}

// With the desktop asking for less motion the chip's looks change at once: no frame between.
TEST(NotesBoardChips, WithReducedMotionTheChipsLooksChangeAtOnce)
{
    InMemoryReduceMotionSetting motion;
    motion.set(true);
    setDesktopReduceMotionForTesting(&motion);
    // Declared between `motion` and the page: the page is destroyed first, then the override is
    // removed, then the setting it pointed to goes.
    const auto restore = qScopeGuard([] { setDesktopReduceMotionForTesting(nullptr); });
    BoardOnScreen s;
    ASSERT_TRUE(s.page);
    QQuickItem* work = s.chip(QStringLiteral("Work"));
    ASSERT_TRUE(work);
    const QPointF centre = s.middle(work);
    QQuickItem* badge = s.item(work, QStringLiteral("chipBadge"));
    QQuickItem* sheen = s.item(work, QStringLiteral("chipHoverSheen"));
    QQuickItem* ring = s.item(work, QStringLiteral("chipPulseRing"));
    ASSERT_TRUE(badge && sheen && ring);
    s.b.model.handleNoteDragChanged(s.note, centre.x(), centre.y());
    // Events are run but the clock is not moved, here and after the release. The final values must
    // therefore be there without any animation time.
    test::processEvents();
    EXPECT_DOUBLE_EQ(work->scale(), 1.03);
    EXPECT_DOUBLE_EQ(badge->opacity(), 1.0);
    EXPECT_NEAR(sheen->opacity(), 0.08, 1e-9);
    s.b.model.handleNoteDragEnded(s.note, centre.x(), centre.y());
    test::processEvents();
    EXPECT_DOUBLE_EQ(work->scale(), 1.075);
    EXPECT_DOUBLE_EQ(ring->opacity(), 1.0);
}

}  // namespace
