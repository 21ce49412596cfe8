// The note editor's AI task generation: the usefulness filter and the request as pure rules, and
// whole runs through the real chat client against the loopback backend's chat endpoint (JSON,
// fenced and prose replies, a 500, a stall past the 18 s time-out), ending in the editor's tasks,
// suggestions and status line.

#include "ui/notes/NoteTaskGeneration.h"

#include "llm/GroqChatClient.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "ui/notes/NoteEditorModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Response = test::FakeHttpServer::Response;

TEST(NoteTaskGeneration, KeepsOnlyShortGroundedTasksThatStartWithAnActionVerb)
{
    const QString milkNote = QStringLiteral("Groceries for the weekend: milk, eggs and bread for the brunch");
    const QString breadNote = QStringLiteral("Bake a sourdough loaf on Saturday");
    // A task has to pass every rule at once: an accepted verb as its first whole word, something
    // taken from the note, and at most 12 words. A leading number and a final full stop do not
    // count against it. "Buy flour for the loaf" passes where "Buy flour" fails, because "loaf"
    // ties it to the bread note.
    const struct {
        const char* candidate;
        // Refers to one of the two strings above, so both have to stay declared before the table.
        const QString& note;
        bool kept;
    } cases[] = {
        {"1. Buy milk and eggs.", milkNote, true},
        {"1. Define objective", milkNote, false},                   // planning filler
        {"Brainstorm brunch ideas", milkNote, false},               // planning filler
        {"Get the milk", milkNote, false},                          // "get" is no accepted verb
        {"Buyer milk list", milkNote, false},                       // the verb must end at a word boundary
        {"Call the dentist", milkNote, false},                      // nothing of the note
        {"Buy milk eggs bread and more for the brunch this weekend ok", milkNote, true},       // 12 words
        {"Buy milk eggs bread and more for the brunch this weekend ok now", milkNote, false},  // 13 words
        {"Buy flour for the loaf", breadNote, true},
        {"Buy flour", breadNote, false},  // a bread note wants a bread word
        {"", milkNote, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteTaskGeneration::isUsefulTopicTask(QString::fromUtf8(c.candidate), c.note), c.kept) << c.candidate;
}

TEST(NoteTaskGeneration, TheRequestListsAtMostTenSortedKeysToAvoidAndEndsWithTheNote)
{
    const QString note = QStringLiteral("Call Anna about the move\nand send her the photos");
    const QList<GroqChat::Message> none = NoteTaskGeneration::requestMessages(note, 3, {});
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].role, QStringLiteral("system"));
    EXPECT_EQ(none[0].content,
              QStringLiteral("You are a practical everyday task planner. Generate only note-grounded tasks. Output valid JSON only."));
    // The checks below go by line number within the prompt. A line added to or taken from the
    // prompt shifts them, and they have to be moved along with it.
    const QStringList lines = none[1].content.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("Generate exactly 3 practical TODO tasks from this note."));
    EXPECT_EQ(lines[11], QStringLiteral("- Avoid duplicates and avoid repeating already existing tasks: none."));
    // The hint is derived from the note: calling Anna makes it a contact note.
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("- Domain hint: Contact follow-up"))) << lines[14].toStdString();
    EXPECT_TRUE(lines[15].startsWith(QStringLiteral("- Primary note anchor: "))) << lines[15].toStdString();
    EXPECT_EQ(lines[25], QStringLiteral("{\"tasks\":[{\"text\":\"...\", \"dueAt\": null}]}"));
    EXPECT_EQ(lines[27], QStringLiteral("Note:"));
    // The note comes last and keeps its own line break, so nothing after it can be mistaken for a
    // part of it.
    EXPECT_TRUE(none[1].content.endsWith(QStringLiteral("Note:\n") + note));

    // A `QSet` has no fixed order, so the request has to sort the keys itself to read the same
    // each time. Of these 13 the list takes a to j and leaves out k, l and m.
    QSet<QString> keys;
    for (const char* key : {"m", "l", "k", "j", "i", "h", "g", "f", "e", "d", "c", "b", "a"})
        keys.insert(QString::fromLatin1(key));
    const QString avoid = NoteTaskGeneration::requestMessages(note, 1, keys)[1].content.split(QLatin1Char('\n'))[11];
    EXPECT_EQ(avoid, QStringLiteral("- Avoid duplicates and avoid repeating already existing tasks: a, b, c, d, e, f, g, h, i, j."));
}

TEST(NoteTaskGeneration, TheOutcomeLineCountsTheAddedTasks)
{
    // One task takes the singular and two the plural. Three, the full number a run aims for, gets
    // the shorter sentence.
    EXPECT_EQ(NoteTaskGeneration::addedMessage(1), QStringLiteral("Added 1 grounded task from your note."));
    EXPECT_EQ(NoteTaskGeneration::addedMessage(2), QStringLiteral("Added 2 grounded tasks from your note."));
    EXPECT_EQ(NoteTaskGeneration::addedMessage(3), QStringLiteral("Added 3 grounded tasks."));
}

// The smallest chat completion used here: one choice with its message and a normal finish. The
// content is a string, so JSON placed in it is escaped and has to be parsed a second time after
// the reply itself.
QByteArray chatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

// Builds the shape the prompt asks the model for, with no due date.
QString tasksJson(const QStringList& texts)
{
    QJsonArray tasks;
    for (const QString& text : texts)
        tasks.append(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("dueAt"), QJsonValue::Null}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tasks"), tasks}}).toJson(QJsonDocument::Compact));
}

// An editor over a signed-in store whose chat client asks the loopback backend with an own key.
class NoteEditorTaskGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The harness gives its reason in `unavailable` when it cannot run, and that reason is
        // passed on to whoever reads the test output.
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        store.groqApiKey.set(backend.backend.ownApiKey());
        // The client measures its time-outs on the harness's clock, so a test can pass 18 seconds
        // by moving the clock and not by waiting. The account is fetched through a function when
        // it is needed.
        chat = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            store, signedIn.h.keychain, *backend.client, backend.http, backend.time.clock(), [this] { return &backend.account; },
            backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
    }

    // Replaces the editor of an earlier call, so one test can open several cards over the same
    // store and client.
    void open(const QString& text, QList<NoteTaskItem> tasks = {}, QList<NoteTaskItem> suggested = {})
    {
        NoteEditorModel::Services services{store, signedIn.h.notifications};
        // The editor only borrows the client, which therefore has to live longer than it does.
        services.chat = chat.get();
        services.locale = QLocale(QStringLiteral("en_US"));
        // A fixed time and locale keep words such as "tomorrow" from giving another result on
        // another day or machine.
        services.now = [] { return QDateTime(QDate(2026, 12, 19), QTime(9, 0)); };
        editor = std::make_unique<NoteEditorModel>(NoteEntry{.text = text, .tasks = std::move(tasks), .suggestedTasks = std::move(suggested)},
                                                   std::move(services), NoteEditorModel::Callbacks{});
    }

    // Starts a run and waits for its end.
    void generate()
    {
        editor->generateTasksWithAI();
        // The 20 seconds are real time, not the harness's clock. A failed assertion leaves only
        // this helper; the calling test goes on and fails at its own checks.
        ASSERT_TRUE(test::waitUntil([this] { return !editor->isGeneratingTasks(); }, std::chrono::seconds(20)));
    }

    QStringList taskTexts() const
    {
        QStringList out;
        for (const QVariant& row : editor->taskRows())
            out.append(row.toMap().value(QStringLiteral("text")).toString());
        return out;
    }
    QList<test::RecordedRequest> requests() const { return backend.backend.requestsTo("/openai/v1/chat/completions"); }
    static QJsonObject body(const test::RecordedRequest& request) { return request.json().object(); }
    // The request puts the system message at index 0 and the user message, which holds the prompt
    // and the note, at index 1.
    static QString userMessage(const test::RecordedRequest& request)
    {
        return body(request).value(QStringLiteral("messages")).toArray()[1].toObject().value(QStringLiteral("content")).toString();
    }

    // The order matters on the way down: the editor goes first, then the client it points to, and
    // only then the store and the backend that the client refers to.
    test::ManagedBackendHarness backend;
    test::SignedIn signedIn;
    SettingsStore& store = signedIn.make();
    std::unique_ptr<GroqChatClient> chat;
    std::unique_ptr<NoteEditorModel> editor;
};

const QString kMilkNote = QStringLiteral("Groceries for the weekend: milk, eggs and bread for the brunch");

TEST_F(NoteEditorTaskGeneration, AReplyInAnyReadableFormGivesTheFirstThreeUsefulTasksInOneRequest)
{
    // The first two pass, "Get the bread" falls to its verb, and "Buy bread" takes the third
    // place. The last two come after the run has what it wants and are left out, so the order of
    // the reply decides.
    const QString five = tasksJson({QStringLiteral("1. Buy milk"), QStringLiteral("Buy eggs for the brunch"), QStringLiteral("Get the bread"),
                                    QStringLiteral("Buy bread"), QStringLiteral("Check the weekend brunch list"), QStringLiteral("Buy more eggs")});
    // The same tasks as bare JSON, in a code fence and between sentences, because a model may wrap
    // its answer even when asked for JSON only.
    const QString cases[] = {five, QStringLiteral("```json\n") + five + QStringLiteral("\n```"),
                             QStringLiteral("Here are your tasks: ") + five + QStringLiteral(" Enjoy!")};
    for (const QString& reply : cases) {
        SCOPED_TRACE(reply.left(12).toStdString());
        // The requests of the previous round would otherwise spoil the count of one below.
        backend.backend.server().clearRequests();
        backend.backend.setChatReplies({chatReply(reply)});
        open(kMilkNote);
        generate();
        EXPECT_EQ(taskTexts(), (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Buy eggs for the brunch"), QStringLiteral("Buy bread")}));
        EXPECT_EQ(editor->taskGenerationStatusMessage(), QStringLiteral("Added 3 grounded tasks."));
        EXPECT_EQ(editor->taskGenerationStatusTone(), QStringLiteral("success"));
        // A first reply with enough useful tasks must not cost a second request.
        ASSERT_EQ(requests().size(), 1);
        const QJsonObject sent = body(requests()[0]);
        EXPECT_EQ(sent.value(QStringLiteral("model")).toString(), QStringLiteral("openai/gpt-oss-120b"));
        EXPECT_DOUBLE_EQ(sent.value(QStringLiteral("temperature")).toDouble(), 0.2);
        EXPECT_EQ(sent.value(QStringLiteral("max_tokens")).toInt(), 900);
        EXPECT_EQ(sent.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("json_object"));
    }
}

TEST_F(NoteEditorTaskGeneration, AShortReplyIsToppedUpByALaterAttemptThatAvoidsWhatWasTaken)
{
    // Of the first reply only "Buy eggs" is new, since both milk lines share the key of the
    // existing task. Two of the three wanted are still open, so the run asks again. There "Buy
    // eggs" is already taken, and only the bread task is added.
    backend.backend.setChatReplies({chatReply(tasksJson({QStringLiteral("Buy milk"), QStringLiteral("buy MILK."), QStringLiteral("Buy eggs")})),
                                    chatReply(tasksJson({QStringLiteral("Buy eggs"), QStringLiteral("Buy bread for the brunch")}))});
    const NoteTaskItem existing{.text = QStringLiteral("- buy milk.")};
    // "1. Buy EGGS" has the same key as a task the run will add, while "Wash the car" shares none.
    // A mere suggestion does not stop the run from taking the same task.
    open(kMilkNote, {existing}, {NoteTaskItem{.text = QStringLiteral("1. Buy EGGS")}, NoteTaskItem{.text = QStringLiteral("Wash the car")}});
    generate();
    // The existing task is kept and not repeated; each new key comes once.
    EXPECT_EQ(taskTexts(), (QStringList{QStringLiteral("- buy milk."), QStringLiteral("Buy eggs"), QStringLiteral("Buy bread for the brunch")}));
    EXPECT_EQ(editor->taskGenerationStatusMessage(), QStringLiteral("Added 2 grounded tasks from your note."));
    // The suggestion a new task duplicates goes; the other stays.
    ASSERT_EQ(editor->suggestionRows().size(), 1);
    EXPECT_EQ(editor->suggestionRows()[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Wash the car"));
    // At least two, because the run is still one task short after the second reply and may ask
    // once more. Only the second request is looked at.
    ASSERT_GE(requests().size(), 2);
    const QJsonObject second = body(requests()[1]);
    // A later attempt asks with a lower temperature than the 0.2 of the first.
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("temperature")).toDouble(), 0.16);
    EXPECT_TRUE(userMessage(requests()[1]).startsWith(QStringLiteral("Generate exactly 2 practical TODO tasks")));
    // The list holds the task taken a moment ago beside the existing one, sorted by key. The full
    // stop right after "buy milk" shows that the open suggestions are not in it.
    EXPECT_TRUE(userMessage(requests()[1]).contains(QStringLiteral("existing tasks: buy eggs, buy milk.")))
        << userMessage(requests()[1]).toStdString();
}

TEST_F(NoteEditorTaskGeneration, FailedAttemptsAreLoggedWithoutTheAddressAndTheRulesDecide)
{
    // One failure is answered at once and the other never is, so the second case needs the clock
    // moved by hand to come to an end.
    const struct {
        const char* name;
        Response response;
        bool stalls;
    } cases[] = {{"500", Response::text(500, QByteArrayLiteral("{\"error\":\"boom\"}")), false}, {"stall", Response::stall(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.backend.server().clearRequests();
        // Three failures cover all the attempts of a run, so no reply of the model can help it.
        backend.backend.failNext("/openai/v1/chat/completions", c.response, 3);
        test::LogCapture logs;
        open(QStringLiteral("Call the plumber about the kitchen sink tomorrow"));
        // Not `generate()`, which would wait for the end of the run while nobody moves the clock.
        editor->generateTasksWithAI();
        for (int attempt = 1; c.stalls && attempt <= 3; ++attempt) {
            // The request has to be out before the clock moves. Time passed earlier would not
            // count towards its time-out, and the attempt would then hang.
            ASSERT_TRUE(test::waitUntil([&] { return requests().size() >= attempt; }));
            // A stalled request ends at the 18 s time-out.
            backend.time.advance(std::chrono::milliseconds(NoteTaskGeneration::kTimeoutMs + 1));
        }
        ASSERT_TRUE(test::waitUntil([this] { return !editor->isGeneratingTasks(); }, std::chrono::seconds(10)));
        EXPECT_EQ(requests().size(), 3);
        int failures = 0;
        for (const QString& line : logs.texts()) {
            if (line.contains(QStringLiteral("Topic task generation attempt")))
                ++failures;
            // A log may be passed on, so it must name neither the host nor the path that was
            // asked.
            EXPECT_FALSE(line.contains(QStringLiteral("127.0.0.1")) || line.contains(QStringLiteral("/openai/"))) << line.toStdString();
        }
        // One line for each failed attempt, so the log shows how often the model was tried.
        EXPECT_EQ(failures, 3);
        // The rule-based extraction found the call.
        ASSERT_EQ(editor->taskRows().size(), 1);
        EXPECT_TRUE(taskTexts()[0].startsWith(QStringLiteral("Call the plumber"), Qt::CaseInsensitive)) << taskTexts()[0].toStdString();
        // The user gets a task, so the run counts as a success even though each request failed.
        EXPECT_EQ(editor->taskGenerationStatusTone(), QStringLiteral("success"));
    }
}

TEST_F(NoteEditorTaskGeneration, NothingUsableEndsInAWarningAndABlankNoteAsksNothing)
{
    open(QStringLiteral("  \n "));
    editor->generateTasksWithAI();
    // Checked at once: a blank note is turned down before a run starts, so there is nothing to
    // wait for.
    EXPECT_FALSE(editor->isGeneratingTasks());
    EXPECT_EQ(editor->taskGenerationStatusMessage(), QStringLiteral("Add note text first, then generate tasks."));
    EXPECT_EQ(editor->taskGenerationStatusTone(), QStringLiteral("warning"));
    EXPECT_TRUE(requests().isEmpty());

    // The reply is plain prose with no tasks in it, and the note below gives the rules no action
    // to find either, so both ways come up empty.
    backend.backend.setChatReplies({chatReply(QStringLiteral("I cannot help with that."))});
    open(QStringLiteral("Ideas about the universe"));
    generate();
    EXPECT_TRUE(editor->taskRows().isEmpty());
    EXPECT_EQ(editor->taskGenerationStatusMessage(),
              QStringLiteral("Couldn\u2019t generate grounded tasks from this note. Add more specifics and try again."));
    EXPECT_EQ(editor->taskGenerationStatusTone(), QStringLiteral("warning"));
    // A reply that cannot be used counts as an attempt like a failed one, and the run stops after
    // three.
    EXPECT_EQ(requests().size(), 3);
}

TEST_F(NoteEditorTaskGeneration, ARunOutlivedByItsClosedCardChangesNothing)
{
    // Only the first request stalls, which holds the run long enough to close its card. The later
    // ones get a useful task, so the old run does have something it could wrongly deliver.
    backend.backend.failNext("/openai/v1/chat/completions", Response::stall(), 1);
    backend.backend.setChatReplies({chatReply(tasksJson({QStringLiteral("Buy milk")}))});
    open(kMilkNote);
    editor->generateTasksWithAI();
    // The card may be closed only once the request is on its way, or the test would not cover a
    // run that is waiting.
    ASSERT_TRUE(test::waitUntil([this] { return requests().size() == 1; }));
    // The card closes and the next one opens (usually where the closed one was in memory) while
    // the run still waits for the model.
    open(kMilkNote);
    backend.time.advance(std::chrono::milliseconds(NoteTaskGeneration::kTimeoutMs + 1));
    // The old run goes on after its time-out, and one milk task is too few to end it. Waiting for
    // the third request makes sure it has received replies before the new card is checked.
    ASSERT_TRUE(test::waitUntil([this] { return requests().size() >= 3; }));
    // This wait is meant to run out: the new card has to stay without tasks and without a status
    // line for the whole second.
    EXPECT_FALSE(test::waitUntil([this] { return !editor->taskRows().isEmpty() || !editor->taskGenerationStatusMessage().isEmpty(); },
                                 std::chrono::seconds(1)))
        << "the closed card's run reached the new card";
    // The old run must not write its task to the store behind the closed card either.
    EXPECT_TRUE(store.notes().isEmpty());
}

}  // namespace
}  // namespace ploxen
