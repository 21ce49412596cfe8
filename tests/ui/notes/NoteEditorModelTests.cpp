// The note editor card: cleaning the shown text, dictated text by mode, focus announcements, and
// the save that merges only what was edited, keeps the quick-context block and refuses a note of
// another account or one deleted meanwhile.

#include "ui/notes/NoteEditorModel.h"

#include "platform/SharedCompletion.h"
#include "records/AppNotifications.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <qcoro6/qcoro/qcorosignal.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Members are built from top to bottom and destroyed in reverse. `t` must exist before `store` can
// refer into it, and `model` stands last so that it is destroyed first: its end posts a focus
// notification, which the observer still has to write into `focus`.
struct Editor {
    test::SignedIn t;
    SettingsStore& store = t.make();
    QStringList calls;
    QStringList monitored;
    QList<QVariantMap> focus;
    // The callback holds `this`, so an `Editor` has to stay where it was built. The token sits
    // below `focus`, so the list exists before an announcement can be written to it.
    NotificationCenter::Token focusObserver = t.h.notifications.addObserver(
        QString(AppNotifications::ploxenTextInputFocusChanged), nullptr, [this](const Notification& n) { focus << n.userInfo; });
    std::unique_ptr<NoteEditorModel> model;

    // Builds the card from the note it is given and puts nothing in the store. A test that edits
    // an existing note first sets `store.notes`, with the same note and so the same id. The three
    // callbacks write to one list, so a test can check their order as well as their number.
    void open(const NoteEntry& note)
    {
        NoteEditorModel::Callbacks c;
        c.onSave = [this] { calls << "onSave"; };
        c.onDismiss = [this] { calls << "onDismiss"; };
        c.onDelete = [this] { calls << "onDelete"; };
        NoteEditorModel::Services s{store, t.h.notifications, [this](const QString& text) { monitored << text; }};
        model = std::make_unique<NoteEditorModel>(note, std::move(s), std::move(c));
    }
    // Sends dictated text the way the rest of the app does, as a posted notification, so the
    // model's own filter on target and type is tested too. An empty mode leaves the key out
    // altogether, which is how the table below reaches the default mode.
    void inject(const QString& text, const QString& mode = {}, const QString& previous = {}, const QString& target = QStringLiteral("noteEditor"))
    {
        QVariantMap info{{QStringLiteral("target"), target}, {QStringLiteral("text"), text}};
        if (!mode.isEmpty())
            info.insert(QStringLiteral("injectionMode"), mode);
        // Null, not empty, means that no earlier preview is known. An empty but non-null string
        // would still be sent as a previous preview.
        if (!previous.isNull())
            info.insert(QStringLiteral("previousPreviewText"), previous);
        t.h.notifications.post(QString(AppNotifications::ploxenTextInputInject), nullptr, info);
    }
    // `value(i)` gives a default note when the index is out of range, so a note that was never
    // stored shows up as a failed comparison and not as a crash.
    NoteEntry stored(int i = 0) const { return store.notes().value(i); }
};

TEST(NoteEditor, CleansTheShownTextAndCountsCharacters)
{
    // The heading is found whatever its case, and it goes together with all that follows and the
    // blank lines before it. Spaces around a text without the heading stay, because the user typed
    // them. A note that is only the block shows as empty.
    const std::pair<const char*, const char*> texts[] = {{"Buy milk\n\n### Quick Context\n- from Safari", "Buy milk"},
                                                         {"Buy milk\n### quick context\nx", "Buy milk"},
                                                         {"  spaced  ", "  spaced  "},
                                                         {"### Quick Context\nonly", ""}};
    for (const auto& [text, cleaned] : texts)
        EXPECT_EQ(NoteEditorModel::cleanNoteText(QString::fromUtf8(text)), QString::fromUtf8(cleaned)) << text;
    EXPECT_EQ(NoteEditorModel::characterCount(QStringLiteral("  hi  ").trimmed()), 2);
    // Counts what a reader sees as characters, not UTF-16 units. The e with its combining accent,
    // the thumb with its skin tone and the CR LF pair each count as one, which gives 3, while the
    // string's `size()` is 8.
    EXPECT_EQ(NoteEditorModel::characterCount(QString::fromUtf8("e\u0301👍🏽\r\n")), 3);
}

TEST(NoteEditor, DictatedTextByMode)
{
    // An empty or unknown mode behaves as append. Text is joined with one space unless the note is
    // empty, and after "Hello\n" the dictated " world " loses its trailing space. The preview
    // modes swap the previous preview at the end of the note for the new text: "and eggs" becomes
    // "and eggs please". When the note no longer ends with that preview, as in "Buy milk, edited",
    // the new text is appended and the user's edit survives.
    const struct {
        const char* start;
        const char* mode;
        const char* text;
        const char* previous;
        const char* result;
        // Whether the text reaches the monitor callback. Final text does, through append, commit
        // or replace. Passing previews and blank text do not, otherwise one dictated sentence
        // would be reported once for each preview.
        bool monitored;
    } cases[] = {
        {"Hello", "append", "world", nullptr, "Hello world", true},
        {"", "append", "world", nullptr, "world", true},
        {"Hello\n", "", " world ", nullptr, "Hello\n world", true},
        {"Hello", "bogus", "world", nullptr, "Hello world", true},
        {"Hello", "append", "   ", nullptr, "Hello", false},
        {"Buy milk", "previewUpdate", "and eggs", nullptr, "Buy milk and eggs", false},
        {"Buy milk and eggs", "previewUpdate", "and eggs please", "and eggs", "Buy milk and eggs please", false},
        {"Buy milk and eggs please", "previewClear", "", "and eggs please", "Buy milk ", false},
        {"Buy milk and eggs", "previewCommit", "and eggs!", "and eggs", "Buy milk and eggs!", true},
        {"Buy milk, edited", "previewUpdate", "more", "and eggs", "Buy milk, edited more", false},
        {"milk and more milk", "replaceSelection", "bread", nullptr, "milk and more milk bread", true},  // nothing selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + std::string(" / ") + c.mode);
        Editor e;
        e.open(NoteEntry{.text = QString::fromUtf8(c.start)});
        // A null pointer in the table has to become a null `QString`, since `inject` leaves the
        // previous preview out only for that.
        e.inject(QString::fromUtf8(c.text), QString::fromUtf8(c.mode), c.previous ? QString::fromUtf8(c.previous) : QString());
        EXPECT_EQ(e.model->text(), QString::fromUtf8(c.result));
        // Only whether something was reported is compared here, not the reported text.
        EXPECT_EQ(!e.monitored.isEmpty(), c.monitored);
    }

    // Another target, or a text that is no text, leaves the note alone and the focus too.
    Editor e;
    e.open(NoteEntry{.text = QStringLiteral("Hello")});
    e.inject(QStringLiteral("x"), QStringLiteral("append"), {}, QStringLiteral("assistantComposer"));
    // `QVariant::toString` would turn the number 5 into "5", so the model has to look at the
    // stored type and not merely convert the value.
    e.t.h.notifications.post(QString(AppNotifications::ploxenTextInputInject), nullptr,
                             {{QStringLiteral("target"), QStringLiteral("noteEditor")}, {QStringLiteral("text"), 5}});
    EXPECT_EQ(e.model->text(), QStringLiteral("Hello"));
    // Accepted text takes the focus, so a refused one must not announce it either.
    EXPECT_TRUE(e.focus.isEmpty());
}

TEST(NoteEditor, ReplacingTheSelectionUsesTheSelectedRangeNotTheFirstMatch)
{
    Editor e;
    e.open(NoteEntry{.text = QStringLiteral("milk and more milk")});
    // The range is half open: the second "milk" fills positions 14 to 17, and 18 is the position
    // after it. A search for the selected word would find position 0 and change the wrong one.
    e.model->setSelection(14, 18);  // the second "milk"
    e.inject(QStringLiteral("bread"), QStringLiteral("replaceSelection"));
    EXPECT_EQ(e.model->text(), QStringLiteral("milk and more bread"));
}

// Listeners should hear of changes only, so the count of notifications matters as much as their
// content.
TEST(NoteEditor, AnnouncesFocusChangesAndItsEnd)
{
    Editor e;
    e.open(NoteEntry{.text = QStringLiteral("Hi")});
    // Opening the card does not by itself claim the focus.
    EXPECT_TRUE(e.focus.isEmpty());
    // Dictated text gives the editor the focus, and that is the first announcement.
    e.inject(QStringLiteral("there"));
    ASSERT_EQ(e.focus.size(), 1);
    EXPECT_EQ(e.focus[0].value(QStringLiteral("focused")), QVariant(true));
    EXPECT_EQ(e.focus[0].value(QStringLiteral("target")), QVariant(QStringLiteral("noteEditor")));
    // The editor already has the focus through the dictated text, so setting it again must not
    // announce it twice.
    e.model->setEditorFocused(true);
    EXPECT_EQ(e.focus.size(), 1);
    // Destroying a focused card has to announce the end of the focus. Without it, listeners would
    // go on treating the closed editor as the target for dictation.
    e.model.reset();
    ASSERT_EQ(e.focus.size(), 2);
    EXPECT_EQ(e.focus[1].value(QStringLiteral("focused")), QVariant(false));
}

TEST(NoteEditor, CreateInsertsFirstAndSavesTheCategory)
{
    // A typed name that matches a built-in section sets that section and leaves the custom name
    // unset. Another name is trimmed, kept as the custom name under `inbox` and added to the
    // category list. No name means plain `inbox`.
    const struct {
        const char* typed;
        NoteSection section;
        std::optional<QString> custom;
        QStringList categories;
    } cases[] = {{"work", NoteSection::work, std::nullopt, {}},
                 {"  Recipes ", NoteSection::inbox, QStringLiteral("Recipes"), {QStringLiteral("Recipes")}},
                 {"", NoteSection::inbox, std::nullopt, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Editor e;
        // An older note is already there, so index 0 tells inserting at the front from appending.
        e.store.notes = QList<NoteEntry>{NoteEntry{.text = QStringLiteral("older")}};
        e.open(NoteEntry{.text = QString()});
        EXPECT_TRUE(e.model->isCreatingNewNote());
        EXPECT_EQ(e.model->primaryTitle(), QStringLiteral("Create"));
        e.model->setText(QStringLiteral("Pack"));
        e.model->setSelectedCategoryName(QString::fromUtf8(c.typed));
        e.model->saveNote();
        // The order is part of the check: the save is reported before the card asks to be closed.
        EXPECT_EQ(e.calls, (QStringList{"onSave", "onDismiss"}));
        ASSERT_EQ(e.store.notes().size(), 2);
        EXPECT_EQ(e.stored(0).text, QStringLiteral("Pack"));
        EXPECT_EQ(e.stored(0).section, c.section);
        EXPECT_EQ(e.stored(0).customCategoryName, c.custom);
        EXPECT_EQ(e.store.customNoteCategories(), c.categories);
    }
}

TEST(NoteEditor, ANewTopicIsStoredAtOnceAndSelectedAsTyped)
{
    // "recipes" finds the stored "Recipes" regardless of case, so the list does not grow, yet the
    // selection keeps the spelling as typed. "remember" gets an icon of its own and adds no custom
    // category. A blank name is refused, and the selection stays on Inbox.
    const struct {
        const char* typed;
        bool taken;
        const char* selected;
        const char* icon;
        QStringList categories;
    } cases[] = {
        {"  Garden  ", true, "Garden", "folder", {QStringLiteral("Recipes"), QStringLiteral("Garden")}},
        {"recipes", true, "recipes", "folder", {QStringLiteral("Recipes")}},  // exists: nothing added
        {"remember", true, "remember", "bookmark", {QStringLiteral("Recipes")}},
        {"   ", false, "Inbox", "tray", {QStringLiteral("Recipes")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Editor e;
        e.store.customNoteCategories = QStringList{QStringLiteral("Recipes")};
        e.open(NoteEntry{.text = QStringLiteral("Plant tomatoes")});
        EXPECT_EQ(e.model->addInlineCategory(QString::fromUtf8(c.typed)), c.taken);
        EXPECT_EQ(e.model->selectedCategoryName(), QString::fromUtf8(c.selected));
        EXPECT_EQ(e.model->selectedCategoryIcon(), QString::fromUtf8(c.icon));
        // Stored before any save, even when the card is then closed.
        EXPECT_EQ(e.store.customNoteCategories(), c.categories);
        // Only the topic is written at once; the note itself still waits for `saveNote`.
        EXPECT_TRUE(e.store.notes().isEmpty());
    }
}

TEST(NoteEditor, SaveMergesOnlyTheEditedFieldsAndKeepsTheQuickContextBlock)
{
    Editor e;
    // The task is kept in a variable because its id is needed later to tick the same task in the
    // store.
    const NoteTaskItem task{.text = QStringLiteral("Buy oats")};
    NoteEntry note{.text = QStringLiteral("Breakfast plan\n\n### Quick Context\n- from Firefox"), .tasks = {task}};
    // The note goes second, so that reading index 1 after the save also shows that an edited note
    // keeps its place.
    e.store.notes = QList<NoteEntry>{NoteEntry{.text = QStringLiteral("first")}, note};
    e.open(note);
    EXPECT_EQ(e.model->title(), QStringLiteral("Edit Note"));
    EXPECT_EQ(e.model->text(), QStringLiteral("Breakfast plan"));

    // Meanwhile elsewhere: the task is ticked and a tag arrives.
    e.store.setTaskDone(note.id, task.id, true);
    e.store.updateNoteTags(note.id, {NoteEnrichmentTag{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("example.org")}});

    e.model->setText(QStringLiteral("Breakfast plan for Sunday"));
    e.model->saveNote();
    const NoteEntry saved = e.stored(1);
    EXPECT_EQ(saved.id, note.id);
    // The card never showed the block, so the save has to take it from the note and put it back
    // after a blank line. Saving just the visible text would drop it.
    EXPECT_EQ(saved.text, QStringLiteral("Breakfast plan for Sunday\n\n### Quick Context\n- from Firefox"));
    EXPECT_TRUE(saved.tasks.value(0).isDone);
    EXPECT_EQ(saved.tags.size(), 1);
    EXPECT_EQ(saved.createdAt, note.createdAt);
}

TEST(NoteEditor, RefusesToSaveIntoAnotherAccountOrToBringBackADeletedNote)
{
    {
        Editor e;
        const NoteEntry note{.text = QStringLiteral("Mine")};
        e.store.notes = QList<NoteEntry>{note};
        e.open(note);
        e.store.deleteNote(note.id);
        // Gives queued deliveries about the deletion a chance to reach the card before the save,
        // as they would in the running app.
        QCoreApplication::processEvents();
        e.model->setText(QStringLiteral("Mine, edited"));
        e.model->saveNote();
        EXPECT_TRUE(e.store.notes().isEmpty());
        EXPECT_EQ(e.model->statusMessage(), QStringLiteral("Not saved: this note was deleted elsewhere."));
        // Neither callback may run. `onDismiss` would close the card and take the user's unsaved
        // text with it.
        EXPECT_TRUE(e.calls.isEmpty());
    }
    {
        Editor e;
        e.open(NoteEntry{.text = QString()});
        e.model->setText(QStringLiteral("Account A's secret"));
        // A fresh id stands for another user signing in while the card is open. Text typed under
        // the first account must not land in the second one's notes.
        e.t.h.scope.transition(QUuid::createUuid());
        QCoreApplication::processEvents();
        e.model->saveNote();
        EXPECT_TRUE(e.store.notes().isEmpty());
        // Only the start is compared, so the reason after it can be reworded without touching this
        // test.
        EXPECT_TRUE(e.model->statusMessage().startsWith(QStringLiteral("Not saved")));
        EXPECT_TRUE(e.calls.isEmpty());
    }
}

// With nobody signed in nothing is written: the card says so and stays open with the text, rather
// than saying "saved" for a note the next launch would not have.
TEST(NoteEditor, WithNobodySignedInANoteIsNotSaidToBeSaved)
{
    // The bare harness is used in place of `SignedIn`, so the store has no account to write for.
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    QStringList calls;
    NoteEditorModel::Callbacks c;
    c.onSave = [&] { calls << "onSave"; };
    c.onDismiss = [&] { calls << "onDismiss"; };
    c.onDelete = [&] { calls << "onDelete"; };
    NoteEditorModel model(NoteEntry{.text = QString()}, NoteEditorModel::Services{store, h.notifications, [](const QString&) {}}, std::move(c));
    model.setText(QStringLiteral("Pack the tent"));
    model.saveNote();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Not saved: sign in to keep notes."));
    // The typed text must still be in the card, so that the user can sign in and save it.
    EXPECT_EQ(model.text(), QStringLiteral("Pack the tent"));
    EXPECT_TRUE(store.notes().isEmpty());
}

TEST(NoteEditor, DeleteAsksBeforeTellingTheBoard)
{
    Editor e;
    const NoteEntry note{.text = QStringLiteral("Keep?")};
    e.store.notes = QList<NoteEntry>{note};
    e.open(note);
    // Asking only raises the question. The board hears nothing until the answer, and after a
    // cancel the question can be asked again.
    e.model->requestDelete();
    EXPECT_TRUE(e.model->confirmingDelete());
    EXPECT_TRUE(e.calls.isEmpty());
    e.model->cancelDelete();
    EXPECT_TRUE(e.calls.isEmpty());
    e.model->requestDelete();
    e.model->confirmDelete();
    // Exactly one call after two requests and one confirmation, and no `onDismiss` with it.
    EXPECT_EQ(e.calls, QStringList{"onDelete"});
}

}  // namespace

namespace {

// A formatter whose answer comes when the test releases it: the run resumes inside `release`.
struct HeldFormatter {
    // The run waits here until `release`. The value passed through the gate has no meaning; the
    // answer is read after the wait, so it may be set at any time before that.
    SharedCompletion<bool> gate;
    QString answer;
    QStringList asked;
    std::function<QCoro::Task<QString>(QString)> operation()
    {
        // Not a coroutine lambda: its captures live in the closure, which goes with the model that
        // holds it, and the run resumes after a closed card's model is gone.
        return [this](QString text) { return held(this, std::move(text)); };
    }
    // A static function, so that the pointer and the text are copied into the coroutine's own
    // frame. The frame then does not need the lambda, only the `HeldFormatter`, which has to
    // outlive each run it started.
    static QCoro::Task<QString> held(HeldFormatter* formatter, QString text)
    {
        // Noted before the wait, so a test can see what was asked while the run is still held.
        formatter->asked << text;
        co_await formatter->gate.wait();
        co_return formatter->answer;
    }
    void release() { gate.complete(true); }
};

}  // namespace

TEST(NoteEditor, TidyUpAppliesItsResultOnlyToTheTextItWasGiven)
{
    // Blank text is turned down before the formatter is asked. An answer that equals the trimmed
    // text counts as no change, so " tidy " keeps its spaces. An empty answer is a failure and
    // must not wipe the note. An edit made during the run wins over the answer.
    const struct {
        const char* start;
        const char* answer;
        const char* typedMeanwhile;
        const char* text;
        const char* status;
    } cases[] = {
        {"  ", "", nullptr, "  ", "Add some note text first, then let AI tidy it up."},
        {" milk eggs bread ", "Shopping\n- Milk\n- Eggs\n- Bread", nullptr, "Shopping\n- Milk\n- Eggs\n- Bread", "Note cleaned up."},
        {" tidy ", "tidy", nullptr, " tidy ", "Already tidy."},
        {"messy", "", nullptr, "messy", "I couldn't clean that note up yet. Try again in a moment."},
        {"messy", "Tidy.", "messy and more", "messy and more", "Not applied: the note changed while it was being cleaned up."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Editor e;
        // Declared before the model, and so destroyed after it, because the model holds an
        // operation that points at the formatter.
        HeldFormatter formatter;
        formatter.answer = QString::fromUtf8(c.answer);
        NoteEditorModel::Services s{e.store, e.t.h.notifications, {}, formatter.operation()};
        NoteEditorModel model(NoteEntry{.text = QString::fromUtf8(c.start)}, std::move(s), {});
        model.formatNoteWithAI();
        // The blank note never reaches the formatter, so there is no running state to check for
        // it.
        if (!formatter.asked.isEmpty()) {
            EXPECT_TRUE(model.isFormattingNote());
            EXPECT_EQ(model.noteFormattingStatusMessage(), QStringLiteral("Cleaning up note\u2026"));
            EXPECT_EQ(formatter.asked, QStringList{QString::fromUtf8(c.start).trimmed()});
        }
        if (c.typedMeanwhile)
            model.setText(QString::fromUtf8(c.typedMeanwhile));
        // The rest of the run happens inside this call, so the checks below need no event loop.
        formatter.release();
        EXPECT_FALSE(model.isFormattingNote());
        EXPECT_EQ(model.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(model.noteFormattingStatusMessage(), QString::fromUtf8(c.status));
    }

    // A card closed during the run is left alone.
    Editor e;
    HeldFormatter formatter;
    formatter.answer = QStringLiteral("Tidy");
    auto model = std::make_unique<NoteEditorModel>(NoteEntry{.text = QStringLiteral("messy")},
                                                   NoteEditorModel::Services{e.store, e.t.h.notifications, {}, formatter.operation()},
                                                   NoteEditorModel::Callbacks{});
    model->formatNoteWithAI();
    model.reset();
    // The run resumes with its model already destroyed, so it has to notice that before it touches
    // the text or the status.
    formatter.release();
    EXPECT_EQ(formatter.asked.size(), 1);
    EXPECT_TRUE(e.store.notes().isEmpty());
}

// Two tasks are the same when their keys match, and list marks, case, repeated spaces and a final
// full stop do not count: "- buy MILK." equals "Buy milk". Comparing the raw text would give the
// user the same task twice.
TEST(NoteEditor, SuggestionsBecomeTasksOncePerTaskKey)
{
    Editor e;
    const NoteTaskItem existing{.text = QStringLiteral("Buy milk")};
    const NoteTaskItem same{.text = QStringLiteral("- buy MILK.")};
    const NoteTaskItem bread{.text = QStringLiteral("1. Bake   bread."), .confidence = 0.9};
    const NoteTaskItem breadAgain{.text = QStringLiteral("bake bread")};
    const NoteTaskItem empty{.text = QStringLiteral("2.")};
    const NoteEntry note{.text = QStringLiteral("Weekend"), .tasks = {existing}, .suggestedTasks = {same, bread, breadAgain, empty}};
    e.store.notes = QList<NoteEntry>{note};
    e.open(note);
    // Rows name a task by its id in upper case without braces, so the test has to write ids the
    // same way.
    const auto id = [](const NoteTaskItem& t) { return t.id.toString(QUuid::WithoutBraces).toUpper(); };

    e.model->addSuggestedTask(id(empty));  // no task in it: stays
    e.model->addSuggestedTask(id(same));   // already a task: only leaves the list
    EXPECT_EQ(e.model->taskRows().size(), 1);
    // Of the four suggestions only `same` has gone. `empty` has no text after its "2." and stays
    // when it is added on its own.
    EXPECT_EQ(e.model->suggestionRows().size(), 3);
    // Adds `bread`, drops `breadAgain` as the same key, and clears `empty` too, so the suggestion
    // list ends up empty.
    e.model->addAllSuggestedTasks();
    ASSERT_EQ(e.model->taskRows().size(), 2);
    // The text is tidied on the way: the number, the extra spaces and the full stop are gone from
    // "1. Bake   bread.".
    EXPECT_EQ(e.model->taskRows()[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Bake bread"));
    EXPECT_TRUE(e.model->suggestionRows().isEmpty());
    e.model->saveNote();
    EXPECT_EQ(e.stored().tasks.size(), 2);
    // The task is made from the suggestion itself and not from its text alone, so the confidence
    // comes along.
    EXPECT_DOUBLE_EQ(e.stored().tasks[1].confidence, 0.9);
    EXPECT_TRUE(e.stored().suggestedTasks.isEmpty());
}
