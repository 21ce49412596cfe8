// A reply's notes and reminders rows: a deletion is announced only when the entry was there and
// can be undone (the entry back in its place, a reminder's tags back on its note); copy takes the
// entry's own text; a duplicate opens the new entry.

#include "ui/assistant/AssistantChatViewModel.h"

#include "assistant/AssistantChatTurns.h"
#include "platform/Clipboard.h"
#include "records/AppNotifications.h"
#include "support/FakeSettingsServices.h"
#include "records/RecordSupport.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Runs the chat's view model over a real settings store and a real message store, so a row's
// action is judged by what it leaves in both. A test makes its notes or reminders, points rows at
// their ids with row(), stores them in a reply, and hands the reply's id and a row's id to
// handleStructuredResultAction. The outcome is read back from the settings, contents(), undoText()
// and the clipboard, while the observer gathers what showNotes notifications carry. Members stand
// in order of dependence: later ones are built from earlier ones.
struct AssistantChatRowsFixture : ::testing::Test {
    test::SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    QTemporaryDir folder;
    ManualSerialQueue& queue = signedIn.h.time.queue(QStringLiteral("assistant-memory"));
    InMemoryClipboard clipboard;
    AssistantMemoryStore store{AssistantMemoryStore::Dependencies{
        .scope = signedIn.h.scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = signedIn.h.time.scheduler()}};
    AssistantChatTurns turns{store, signedIn.h.scope, {}};
    std::unique_ptr<AssistantChatViewModel> vm;
    QList<QVariantMap> shown;
    // Declared after `shown`, so it is destroyed before the list its callback appends to.
    NotificationCenter::Token observer;

    AssistantChatRowsFixture()
    {
        AssistantChatViewModel::Services services{store, turns, signedIn.h.notifications, &clipboard};
        // Set before the services are moved into the view model, since that is the one time the
        // fixture hands them over.
        services.settings = &settings;
        vm = std::make_unique<AssistantChatViewModel>(std::move(services));
        observer = signedIn.h.notifications.addObserver(QString(AppNotifications::showNotes), nullptr, [this](const Notification& n) { shown << n.userInfo; });
    }

    // A row has two ids: its own, which idOf() gives and an action is called with, and sourceId,
    // the note or reminder it stands for.
    AssistantStructuredResultRow row(AssistantStructuredResultRowKind kind, const QUuid& source, const char* title)
    {
        AssistantStructuredResultRow r;
        r.kind = kind;
        r.sourceId = source;
        r.title = QString::fromUtf8(title);
        return r;
    }

    // A reply listing the rows; its id.
    QString reply(const QList<AssistantStructuredResultRow>& rows)
    {
        AssistantReply r;
        r.content = QStringLiteral("Here they are.");
        r.structuredResult = AssistantStructuredResultPayload{QStringLiteral("Your items"), AssistantStructuredResultKind::mixed, rows, std::nullopt};
        // QUuid writes lower case, so the id is raised to upper case, in the same form as idOf()
        // gives.
        return store.appendAssistantMessage(r)->toString(QUuid::WithoutBraces).toUpper();
    }

    static QString idOf(const AssistantStructuredResultRow& r) { return r.id.toString(QUuid::WithoutBraces).toUpper(); }

    QStringList contents() const
    {
        QStringList out;
        for (const AssistantChatMessage& m : store.messages())
            out << m.content;
        return out;
    }
};

TEST_F(AssistantChatRowsFixture, ADeletionIsAnnouncedOnlyWhenRealAndCanBeUndone)
{
    // The note to delete stands between two others, so an undo that put it back at either end
    // would fail the comparison with `before`.
    settings.addNote(QStringLiteral("First note"));
    const QUuid noteId = *settings.addNoteReturningId(QStringLiteral("Buy milk"));
    settings.addNote(QStringLiteral("Last note"));
    const auto note = row(AssistantStructuredResultRowKind::note, noteId, "Milk");
    const auto missing = row(AssistantStructuredResultRowKind::note, QUuid::createUuid(), "Gone");
    const QString message = reply({note, missing});
    const QList<NoteEntry> before = settings.notes();

    // The row is in the reply, but its source id is a fresh one that no note has: no message is
    // added and no undo is offered.
    vm->handleStructuredResultAction(message, idOf(missing), QStringLiteral("delete"));
    EXPECT_EQ(contents(), QStringList{"Here they are."});
    EXPECT_EQ(vm->undoText(), QString());

    vm->handleStructuredResultAction(message, idOf(note), QStringLiteral("delete"));
    EXPECT_EQ(settings.notes().size(), 2);
    EXPECT_EQ(contents(), (QStringList{"Here they are.", "Deleted note."}));
    EXPECT_EQ(vm->undoText(), QStringLiteral("Deleted note."));

    vm->undoDeletion();
    EXPECT_EQ(settings.notes(), before);
    EXPECT_EQ(vm->undoText(), QString());
    vm->undoDeletion();  // once only
    EXPECT_EQ(settings.notes(), before);
}

TEST_F(AssistantChatRowsFixture, UndoingAReminderDeletionBringsItsNoteTagBack)
{
    const QUuid noteId = *settings.addNoteReturningId(QStringLiteral("Call Anna"));
    // The reminder lies two hours ahead (7200 seconds) and is tied to the note by the last
    // argument, which is where the note's tag comes from.
    const QUuid reminderId = *settings.addReminder(QStringLiteral("Call Anna at 5"), records::now().addingSeconds(7200), noteId);
    signedIn.h.settle();
    ASSERT_TRUE(settings.notes()[0].hasReminderTag(reminderId));
    const QList<ReminderEntry> reminders = settings.reminders();
    // The title differs from the reminder's own text, so the copy below shows which of the two was
    // taken.
    const auto reminderRow = row(AssistantStructuredResultRowKind::reminder, reminderId, "A different title");
    const QString message = reply({reminderRow});

    vm->handleStructuredResultAction(message, idOf(reminderRow), QStringLiteral("copy"));
    EXPECT_EQ(clipboard.text(), std::optional<QString>(QStringLiteral("Call Anna at 5")));

    vm->handleStructuredResultAction(message, idOf(reminderRow), QStringLiteral("delete"));
    EXPECT_TRUE(settings.reminders().isEmpty());
    EXPECT_FALSE(settings.notes()[0].hasReminderTag(reminderId));
    vm->undoDeletion();
    EXPECT_EQ(settings.reminders(), reminders);
    EXPECT_TRUE(settings.notes()[0].hasReminderTag(reminderId));
}

TEST_F(AssistantChatRowsFixture, ADuplicateOpensTheNewNote)
{
    const QUuid noteId = *settings.addNoteReturningId(QStringLiteral("Buy milk"));
    const auto note = row(AssistantStructuredResultRowKind::note, noteId, "Milk");
    vm->handleStructuredResultAction(reply({note}), idOf(note), QStringLiteral("duplicate"));
    ASSERT_EQ(settings.notes().size(), 2);
    // The copy is found by its id differing from the original's, so the test does not depend on
    // where a duplicate is placed.
    const QUuid copy = settings.notes()[0].id == noteId ? settings.notes()[1].id : settings.notes()[0].id;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], AppNotifications::showNotesInfo(copy));
    EXPECT_EQ(contents().last(), QStringLiteral("Duplicated note."));
}

}  // namespace
}  // namespace ploxen
