// Suggested tasks for a note: the model's reply read as JSON or as lines, the fallback, and the
// rules for when a late answer may still change the note.

#include "notes/intelligence/NoteTaskSuggestions.h"

#include "platform/SharedPromise.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using test::SignedIn;

namespace {

// Checks how a model's reply becomes task items, what is offered when the model fails, and when an
// answer may still reach the note. The parsing and fallback tests call static functions and read
// the items through this helper, which also requires the given confidence and no due date of each
// item. The scheduling tests hold the model's reply back in a shared promise, change the store or
// the account in between, then resolve it, let the work settle and read the store.
QStringList texts(const QList<NoteTaskItem>& items, double confidence)
{
    QStringList out;
    for (const NoteTaskItem& item : items) {
        EXPECT_DOUBLE_EQ(item.confidence, confidence);
        EXPECT_FALSE(item.dueAt);
        out << item.text;
    }
    return out;
}

}  // namespace

TEST(NoteTaskSuggestions, ReadsTheModelsReplyAsJsonOrLineByLine)
{
    // The confidence tells which way the reply was read: 0.78 for JSON, 0.66 for lines.
    struct Case {
        const char* name;
        QString reply;
        QStringList tasks;
        double confidence;
    };
    // Both ways stop at three tasks: "d" and "e" fall away, and so does "Pay rent" among the plain
    // lines. An empty JSON list is an answer in itself; read again as lines, it would come back as
    // a task. The control characters are JSON escapes, so they appear after parsing and must be
    // cleaned then: the bell vanishes, tab and space become one space, and a task with nothing
    // left is dropped.
    const Case cases[] = {
        {"fenced JSON, blank task dropped", QStringLiteral("```json\n{\"tasks\":[{\"text\":\"Buy milk\"},{\"text\":\" \"},{\"text\":\"Call the bank\"}]}\n```"),
         {QStringLiteral("Buy milk"), QStringLiteral("Call the bank")}, 0.78},
        {"prose around JSON", QStringLiteral("Here you go: {\"tasks\":[{\"text\":\"Pay rent\"}]} Hope it helps"), {QStringLiteral("Pay rent")}, 0.78},
        {"empty JSON list", QStringLiteral("{\"tasks\":[]}"), {}, 0.78},
        {"five JSON tasks",
         QStringLiteral("{\"tasks\":[{\"text\":\"a\"},{\"text\":\"b\"},{\"text\":\"c\"},{\"text\":\"d\"},{\"text\":\"e\"}]}"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0.78},
        {"plain lines", QStringLiteral("1. Buy milk\n2) Call the bank\n- Book table\n• Pay rent"),
         {QStringLiteral("Buy milk"), QStringLiteral("Call the bank"), QStringLiteral("Book table")}, 0.66},
        {"control characters and undecodable bytes are not kept",
         QStringLiteral("{\"tasks\":[{\"text\":\"Buy\\u0007 milk\\t now\uFFFD\"},{\"text\":\"\uFFFD\\u001b\"},{\"text\":\"Call\\u0000 Ann\"}]}"),
         {QStringLiteral("Buy milk now"), QStringLiteral("Call Ann")}, 0.78},
        {"another JSON shape is read as lines", QStringLiteral("{\"tasks\":[\"Buy milk\"]}"), {QStringLiteral("{\"tasks\":[\"Buy milk\"]}")}, 0.66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(NoteTaskSuggestions::parseTaskSuggestions(c.reply), c.confidence), c.tasks);
    }
    // A fixed text of 284 characters plus the note's single one, so a change in that text's length
    // shows here.
    EXPECT_EQ(NoteTaskSuggestions::modelInput(QStringLiteral("x")).size(), 284 + 1);
}

TEST(NoteTaskSuggestions, TheFallbackCoversSomeoneWhoMovedAndNamesNobody)
{
    // The tasks follow the note's language and leave out the name it mentions. Their 0.72 sets
    // them apart from both kinds of parsed reply.
    EXPECT_EQ(texts(NoteTaskSuggestions::fallbackSuggestedTasks(QStringLiteral("Tovrin ist umgezogen")), 0.72),
              (QStringList{QStringLiteral("Prüfe die neuen Kontaktdaten"), QStringLiteral("Melde dich"),
                           QStringLiteral("Teile deine Neuigkeiten mit")}));
    EXPECT_EQ(texts(NoteTaskSuggestions::fallbackSuggestedTasks(QStringLiteral("Ana moved last week")), 0.72),
              (QStringList{QStringLiteral("Check the updated contact details"), QStringLiteral("Reach out"),
                           QStringLiteral("Share your latest updates")}));
    // A name with another verb gives nothing: the fallback answers to the move, not to the person.
    EXPECT_TRUE(NoteTaskSuggestions::fallbackSuggestedTasks(QStringLiteral("Tovrin called")).isEmpty());
}

namespace {

struct SuggestionFixture {
    SignedIn t;
    SettingsStore& store = t.make();
    // Keeps the model call waiting until a test resolves it, which opens the gap in which the note
    // or the account can change.
    SharedPromise<Result<QString, QString>> reply;
    int asked = 0;
    NoteTaskSuggestions suggestions{store, {[this](QString input, QString system) -> QCoro::Task<Result<QString, QString>> {
                                        ++asked;
                                        // The check is tied to this one text, so tests using the
                                        // fixture must schedule "Ana moved".
                                        EXPECT_TRUE(input.endsWith(QStringLiteral("Note:\nAna moved")));
                                        EXPECT_EQ(system, NoteTaskSuggestions::kSystemPrompt);
                                        Result<QString, QString> answer = co_await reply.wait();
                                        co_return answer;
                                    }}};
    QUuid note;

    SuggestionFixture()
    {
        store.notes = QList<NoteEntry>{NoteEntry{.text = QStringLiteral("Ana moved")}};
        note = store.notes()[0].id;
    }
};

}  // namespace

TEST(NoteTaskSuggestions, ANoteWithoutTasksTakesTheSuggestionsOrTheFallbackWhenTheModelFails)
{
    SuggestionFixture f;
    // The answer is resolved after the request is made; settle then lets the waiting work write to
    // the store before it is read.
    f.suggestions.schedule(f.note, QStringLiteral("Ana moved"));
    f.reply.resolve(QStringLiteral("{\"tasks\":[{\"text\":\"Send a card\"}]}"));
    f.t.h.settle();
    EXPECT_EQ(texts(f.store.notes()[0].suggestedTasks, 0.78), QStringList{QStringLiteral("Send a card")});

    SuggestionFixture g;
    // In place before the failure is resolved, so that the message is caught.
    test::LogCapture log;
    g.suggestions.schedule(g.note, QStringLiteral("Ana moved"));
    g.reply.resolve(failure(QStringLiteral("no model selected")));
    g.t.h.settle();
    // Three tasks come because the note speaks of a move; for another text the fallback could be
    // empty.
    EXPECT_EQ(g.store.notes()[0].suggestedTasks.size(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Task suggestion generation failed: no model selected")));
}

TEST(NoteTaskSuggestions, ALateAnswerChangesNothingWhenTheNoteGotTasksOrTheAccountChanged)
{
    SuggestionFixture f;
    f.suggestions.schedule(f.note, QStringLiteral("Ana moved"));
    // The user's own task arrives while the model is still being waited for, so the note must be
    // looked at again when the answer comes.
    f.store.notes.mutate([](QList<NoteEntry>& notes) { notes[0].tasks = {NoteTaskItem{.text = QStringLiteral("Mine")}}; });
    f.reply.resolve(QStringLiteral("{\"tasks\":[{\"text\":\"Send a card\"}]}"));
    f.t.h.settle();
    EXPECT_TRUE(f.store.notes()[0].suggestedTasks.isEmpty());

    SuggestionFixture g;
    g.suggestions.schedule(g.note, QStringLiteral("Ana moved"));
    const QList<NoteEntry> before = g.store.notes();
    // Out and back in to t.account: the id at the end is the one from the start, so comparing ids
    // alone would let the old answer through.
    g.t.h.scope.transition(std::nullopt);
    g.t.h.scope.transition(g.t.account);
    g.reply.resolve(QStringLiteral("{\"tasks\":[{\"text\":\"Send a card\"}]}"));
    g.t.h.settle();
    for (const NoteEntry& note : g.store.notes())
        EXPECT_TRUE(note.suggestedTasks.isEmpty());
}

TEST(NoteTaskSuggestions, AStoreThatStartsNoBackgroundWorkIsNeverAsked)
{
    test::SettingsStoreHarness h;
    h.scope.transition(QUuid::createUuid());
    // The false makes the store one that starts no background work; the account is in place before
    // it is built.
    SettingsStore& store = h.make(false);
    int asked = 0;
    NoteTaskSuggestions suggestions(store, {[&](QString, QString) -> QCoro::Task<Result<QString, QString>> {
                                        ++asked;
                                        co_return QStringLiteral("{}");
                                    }});
    suggestions.schedule(QUuid::createUuid(), QStringLiteral("Ana moved"));
    // Gives any work that was started the chance to run, without which a count of zero would prove
    // little.
    h.settle();
    EXPECT_EQ(asked, 0);
}
