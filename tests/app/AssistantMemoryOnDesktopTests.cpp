// What the assistant keeps and forgets, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user in Cloud mode types into the chat at a person's
// pace (support/ChatOnDesktop.h), or says an AI command with the held keys. Judged by what the
// chat shows, what the loopback backend's model is sent, and what the home keeps on disk: a
// forgotten code is sent to no model, not even in the answer that once quoted it; a note made in
// the chat is the note its move card moves, and a move moves the note its words name; a web
// question answered in the summary workspace, or a lookup typed in the chat, is kept in the
// research history, the chat showing the lookup's sources; a to-do asked for in the chat or said
// on the keys, in English or German, is made (over selected text, words that only point make the
// selection the to-do), and the to-do list asked for shows the to-dos; the
// latest meeting asked about in the words people use is read from the meeting stored.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kMemoryButton{QStringLiteral("push button")};
// How long a user reads a card before clicking.
constexpr auto kMemoryReadingTime = 5s;

class AssistantMemoryOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // Every request the backend's models were sent, in order, as their bodies.
    QStringList modelRequests()
    {
        QStringList bodies;
        for (const test::RecordedRequest& request : desktop_.backend().requests()) {
            if (request.path == "/functions/v1/research-chat" || request.path == "/functions/v1/agent-openai/v1/chat/completions"
                || request.path == "/openai/v1/chat/completions")
                bodies.append(QString::fromUtf8(request.body));
        }
        return bodies;
    }

    // What the home keeps, copied as it is now.
    struct Kept {
        QList<QJsonObject> notes;
        QList<QJsonObject> researchHistory;
        QJsonArray memoryEvents;
    };
    Kept kept()
    {
        Kept kept;
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return kept;
        kept.notes = test::storedHistoryEntries(copy.path(), QStringLiteral("notes"));
        kept.researchHistory = test::storedHistoryEntries(copy.path(), QStringLiteral("researchHistory"));
        QDirIterator stores(copy.path(), {QStringLiteral("AssistantMemory.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (stores.hasNext()) {
            QFile file(stores.next());
            if (file.open(QIODevice::ReadOnly)) {
                for (const QJsonValue& event : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("assistantMemoryEvents")).toArray())
                    kept.memoryEvents.append(event);
            }
        }
        return kept;
    }

    // The drawer (or section) of each kept note whose words are `text`: one "To Do" for a to-do made once.
    QStringList drawersOf(const QString& text)
    {
        QStringList drawers;
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                drawers << note.value(QStringLiteral("customCategoryName")).toString(note.value(QStringLiteral("section")).toString());
        }
        return drawers;
    }

    // The newest "ai_research" memory event of `mode`; empty when there is none.
    static QJsonObject researchEvent(const Kept& kept, const QString& mode)
    {
        for (const QJsonValue& value : kept.memoryEvents) {
            const QJsonObject event = value.toObject();
            if (event.value(QStringLiteral("source")).toString() == QStringLiteral("ai_research")
                && event.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("mode")).toString() == mode)
                return event;
        }
        return {};
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
};

}  // namespace

// A code remembered, asked for (the model's answer quotes it), forgotten, asked for again: the
// request the model is sent then carries the code nowhere, neither in what is remembered nor in
// the recent chat, where the earlier question and its answer were.
TEST_F(AssistantMemoryOnDesktop, AForgottenCodeIsSentToNoModelNotEvenInTheAnswerThatQuotedIt)
{
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("remember that my door code is 4711")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("I\u2019ll remember that your door code is 4711.")));

    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Your door code is 4711."))});
    const qsizetype asked = modelRequests().size();
    ASSERT_TRUE(chat_.send(QStringLiteral("what's my door code?")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Your door code is 4711."))) << log();
    ASSERT_GT(modelRequests().size(), asked) << log();
    EXPECT_TRUE(modelRequests().last().contains(QStringLiteral("4711"))) << "the model was not told what was remembered";

    ASSERT_TRUE(chat_.send(QStringLiteral("please forget my door code")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Done. I\u2019ve forgotten it, and I won\u2019t use it in my answers."))) << log();

    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("I don't know your door code."))});
    const qsizetype before = modelRequests().size();
    ASSERT_TRUE(chat_.send(QStringLiteral("what's my door code?")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("I don't know your door code."))) << log();
    const QStringList sent = modelRequests().mid(before);
    ASSERT_FALSE(sent.isEmpty()) << log();
    for (const QString& body : sent)
        EXPECT_FALSE(body.contains(QStringLiteral("4711"))) << body.toStdString();
    // The chat no longer shows the answer that quoted it.
    EXPECT_FALSE(chat_.texts().contains(QStringLiteral("Your door code is 4711."))) << chat_.texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A note made, asked about (the answer cites it), a second note made, then "move the note to the
// Work drawer": the card moves the note just made, on the user's click, and the first note stays
// where it was.
TEST_F(AssistantMemoryOnDesktop, ANoteMadeInTheChatIsTheNoteItsMoveCardMoves)
{
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("create a note: buy oat milk")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Saved to Notes."))) << log();
    ASSERT_TRUE(chat_.send(QStringLiteral("what do my notes say about oat milk?")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("I found 1 relevant note"))) << log();
    ASSERT_TRUE(chat_.send(QStringLiteral("create a note: call Anna")));
    ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to Notes.")) >= 2; }, 60s)) << chat_.texts().toStdString();
    ASSERT_TRUE(chat_.send(QStringLiteral("move the note to the Work drawer")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Draft ready to run."))) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value(); }, 30s))
        << chat_.texts().toStdString();
    test::pauseFor(kMemoryReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kMemoryButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Moved note to Work."))) << log();
    // The card has gone with its Run button: the reply that brought it no longer offers it.
    EXPECT_TRUE(chat_.waitForText(QStringLiteral("You ran this draft"))) << chat_.texts().toStdString();
    EXPECT_FALSE(chat_.texts().contains(QStringLiteral("Draft ready to run."))) << chat_.texts().toStdString();

    const auto section = [&](const QString& text) {
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("section")).toString();
        }
        return QStringLiteral("(no such note)");
    };
    EXPECT_TRUE(test::waitUntil([&] { return section(QStringLiteral("call Anna")) == QStringLiteral("work"); }, 20s))
        << section(QStringLiteral("call Anna")).toStdString();
    EXPECT_NE(section(QStringLiteral("buy oat milk")), QStringLiteral("work"));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A note's move card, and another note asked for and made before the user clicks the card's Run:
// what the move did stands under the request that brought the card, not under the note asked
// after it, which keeps its own reply right under it.
TEST_F(AssistantMemoryOnDesktop, AMoveCardsOutcomeStandsUnderItsRequestThoughAnotherWasAnsweredAfterIt)
{
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("create a note: the spare key is under the blue flowerpot")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Saved to Notes."))) << log();
    const QString move = QStringLiteral("move my note about the spare key to the Work drawer");
    ASSERT_TRUE(chat_.send(move));
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value(); }, 30s))
        << chat_.texts().toStdString();
    const QString later = QStringLiteral("create a note: call the plumber on Monday");
    const QString saved = QStringLiteral("Saved to Notes.");
    ASSERT_TRUE(chat_.send(later));
    ASSERT_TRUE(test::waitUntil([&] { return chat_.showsBetween(saved, later); }, 60s)) << chat_.showsBetween(saved, later).message();
    test::pauseFor(kMemoryReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kMemoryButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    const QString moved = QStringLiteral("Moved note to Work.");
    EXPECT_TRUE(test::waitUntil([&] { return chat_.showsBetween(moved, move, later); }, 30s)) << chat_.showsBetween(moved, move, later).message();
    EXPECT_TRUE(chat_.showsBetween(saved, later));
    EXPECT_TRUE(test::waitUntil([&] {
        const QStringList now = chat_.storedMessages(QStringLiteral("ada@example.com"));
        return now.mid(now.indexOf(move)) == QStringList{move, QStringLiteral("You ran this draft: Move note."), moved, later, saved};
    }, 20s)) << chat_.storedMessages(QStringLiteral("ada@example.com")).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// "search the web for …" said as an AI command: the web's results become a brief in the summary
// workspace (or its text panel where there is none), and the question with that answer is kept in
// the research history and, where the workspace opened it, in the assistant's memory; History's
// entry says what it got rather than the bare words said, and counts what the brief's window
// counts: the two sources it rests on, not the link to a search page found beside them.
TEST_F(AssistantMemoryOnDesktop, AWebQuestionAnsweredAsABriefIsKeptLikeEveryAnswer)
{
    desktop_.backend().setWebSearchReply(R"json({"results":[
        {"title":"Heat pumps in cold climates","url":"https://energy.example/heat-pumps","snippet":"Modern heat pumps keep working well below freezing."},
        {"title":"Heat pump running costs","url":"https://costs.example/heat-pumps","snippet":"Running costs depend on the electricity price."},
        {"title":"Search Google for: heat pumps in cold climates","url":"https://www.google.com/search?q=heat+pumps+in+cold+climates","snippet":"Open search in browser"}]})json");
    const QString brief = QStringLiteral("Heat pumps keep heating well below freezing; running costs follow the electricity price.");
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(brief)});
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("search the web for heat pumps in cold climates"))) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("Research success -> presentation shown"), 90s)) << log();
    const bool inWorkspace = desktop_.waitForLog(QStringLiteral("Summary workspace page shows the document kind=researchSummary"), 30s);

    Kept now;
    ASSERT_TRUE(test::waitUntil([&] { return !(now = kept()).researchHistory.isEmpty(); }, 20s)) << log();
    const QJsonObject entry = now.researchHistory.first();
    EXPECT_EQ(entry.value(QStringLiteral("question")).toString(), QStringLiteral("heat pumps in cold climates"))
        << QJsonDocument(entry).toJson().toStdString();
    EXPECT_FALSE(entry.value(QStringLiteral("answer")).toString().trimmed().isEmpty()) << QJsonDocument(entry).toJson().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("sources")).toArray().size(), 2) << QJsonDocument(entry).toJson().toStdString();
    // History says what the question got, as it does for an answer in the panel.
    const auto newestText = [&] { return desktop_.historyEntries().value(0).value(QStringLiteral("text")).toString(); };
    EXPECT_TRUE(test::waitUntil([&] { return newestText() == QStringLiteral("Research (Web): heat pumps in cold climates (2 sources)"); }, 20s))
        << newestText().toStdString() << "\n" << log();
    if (!inWorkspace) {
        // No workspace here: the brief went to the text panel, and only the workspace records it.
        EXPECT_TRUE(desktop_.logText().contains(QStringLiteral("Visible panel delivery complete (research-brief)"))) << log();
        ASSERT_TRUE(desktop_.stopPloxen());
        return;
    }
    // The assistant's memory is saved a moment after it changed.
    QJsonObject event;
    ASSERT_TRUE(test::waitUntil([&] { return !(event = researchEvent(kept(), QStringLiteral("summary_workspace_brief"))).isEmpty(); }, 20s))
        << QJsonDocument(kept().memoryEvents).toJson().toStdString();
    EXPECT_EQ(event.value(QStringLiteral("title")).toString(), QStringLiteral("heat pumps in cold climates"));
    EXPECT_EQ(event.value(QStringLiteral("body")).toString(), brief);
    EXPECT_EQ(event.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("sources")).toString(), QStringLiteral("2"));

    // An article asked for the same way opens in the workspace, and the assistant keeps it too; the
    // web finds the two pages alone this time.
    desktop_.backend().setWebSearchReply(R"json({"results":[
        {"title":"Heat pumps in cold climates","url":"https://energy.example/heat-pumps","snippet":"Modern heat pumps keep working well below freezing."},
        {"title":"Heat pump running costs","url":"https://costs.example/heat-pumps","snippet":"Running costs depend on the electricity price."}]})json");
    QStringList paragraphs{QStringLiteral("# Heat pumps in the cold")};
    for (const char* section : {"How they work", "Cold weather", "Running costs"}) {
        paragraphs << QStringLiteral("## ") + QString::fromUtf8(section);
        paragraphs << QStringLiteral("A heat pump moves warmth from outside air into the house, and modern units keep doing so "
                                     "well below freezing, which makes them a practical choice for homes in cold regions today. "
                                     "Good insulation and a correctly sized unit matter more than the brand, and a careful installer "
                                     "checks both before the first winter.");
    }
    paragraphs << QStringLiteral("## References") << QStringLiteral("- https://energy.example/heat-pumps\n- https://costs.example/heat-pumps");
    const QString article = paragraphs.join(QStringLiteral("\n\n"));
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(article)});
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("write an article about heat pumps in the cold"))) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("Summary workspace page shows the document kind=article"), 90s)) << log();
    QJsonObject opened;
    ASSERT_TRUE(test::waitUntil([&] { return !(opened = researchEvent(kept(), QStringLiteral("summary_workspace_article"))).isEmpty(); }, 20s))
        << QJsonDocument(kept().memoryEvents).toJson().toStdString() << "\n" << log();
    EXPECT_EQ(opened.value(QStringLiteral("title")).toString(), QStringLiteral("heat pumps in the cold"));
    EXPECT_TRUE(opened.value(QStringLiteral("body")).toString().contains(QStringLiteral("modern units keep doing so")));
    EXPECT_EQ(opened.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("sources")).toString(), QStringLiteral("2"));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// To-dos asked for in the chat as people ask for them: each is made in the To Do drawer and the
// chat says so; a request to add something elsewhere is never answered with a search.
TEST_F(AssistantMemoryOnDesktop, ToDosAskedForInTheChatAreMadeAndAnAddIsNeverASearch)
{
    ASSERT_TRUE(chat_.open());
    const auto drawerOf = [&](const QString& text) -> QString {
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("customCategoryName")).toString(note.value(QStringLiteral("section")).toString());
        }
        return QStringLiteral("(no such note)");
    };
    const struct {
        const char* typed;
        const char* toDo;
    } asked[] = {
        {"add pick up the dry cleaning to my to-do list", "pick up the dry cleaning"},
        {"could you put renew the parking permit on the to do list", "renew the parking permit"},
        {"new task: ring the garage about the MOT", "ring the garage about the MOT"},
    };
    for (const auto& c : asked) {
        const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to To Do."));
        ASSERT_TRUE(chat_.send(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to To Do.")) > saved; }, 60s))
            << chat_.texts().toStdString() << "\n" << log();
        EXPECT_TRUE(test::waitUntil([&] { return drawerOf(QString::fromUtf8(c.toDo)) == QStringLiteral("To Do"); }, 20s))
            << c.typed << ": " << drawerOf(QString::fromUtf8(c.toDo)).toStdString();
    }
    // Answered by the model (here the cloud's, or the words that the on-device one is missing).
    const QString modelSays = QStringLiteral("I can't add to a shopping list yet.");
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(modelSays)});
    const QString add = QStringLiteral("add stamps to my shopping list");
    ASSERT_TRUE(chat_.send(add));
    const auto after = [&] {
        const QString shown = chat_.texts();
        return shown.mid(shown.lastIndexOf(add) + add.size());
    };
    ASSERT_TRUE(test::waitUntil([&] { return after().contains(modelSays) || after().contains(QStringLiteral("local assistant is unavailable")); }, 60s))
        << chat_.texts().toStdString() << "\n" << log();
    EXPECT_FALSE(after().contains(QStringLiteral("I couldn\u2019t find any"))) << after().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// To-dos said with the held AI-command keys over the field the user types in, and one typed into
// the chat, in the words people use: the to-do said first and then asked for as "it" among them.
// Each is made in the To Do drawer once, as the chat makes it (the request and its reply in the
// chat, History saying what became of it); none becomes a reminder that would ring unasked, and
// nothing is typed where the user works.
TEST_F(AssistantMemoryOnDesktop, AToDoSaidOnTheKeysOrTypedInTheChatIsMadeAndNeverAReminder)
{
    const QStringList once{QStringLiteral("To Do")};
    const struct {
        const char* said;
        const char* toDo;
    } spoken[] = {
        {"Um, I need to remember to renew the car tax, add it as a task", "renew the car tax"},
        {"Could you put oat milk on my to-do list?", "oat milk"},
    };
    for (const auto& c : spoken) {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(desktop_.sayAsAiCommand(QString::fromUtf8(c.said))) << desktop_.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return drawersOf(QString::fromUtf8(c.toDo)) == once; }, 60s))
            << drawersOf(QString::fromUtf8(c.toDo)).join(u',').toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] {
            const QList<QJsonObject> entries = desktop_.historyEntries();
            return !entries.isEmpty()
                   && entries.first().value(QStringLiteral("text")).toString() == QString::fromUtf8(c.toDo) + QStringLiteral(": Saved to To Do.");
        }, 20s)) << log();
        EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();
    }

    // The chat holds what was said and its reply, and makes the same to-do of words typed.
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Um, I need to remember to renew the car tax, add it as a task"))) << log();
    EXPECT_GE(chat_.texts().count(QStringLiteral("Saved to To Do.")), 2) << chat_.texts().toStdString();
    const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to To Do."));
    ASSERT_TRUE(chat_.send(QStringLiteral("I've got to ring the school about the trip, can you put that on my to-do list")));
    ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to To Do.")) > saved; }, 60s))
        << chat_.texts().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return drawersOf(QStringLiteral("ring the school about the trip")) == once; }, 20s)) << log();

    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop_.copyHomeTo(copy.path()));
    EXPECT_TRUE(test::storedHistoryEntries(copy.path(), QStringLiteral("reminders")).isEmpty()) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("intent=set_reminder"))) << log();
    EXPECT_FALSE(chat_.texts().contains(QStringLiteral("Reminder created"))) << chat_.texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// To-dos said aloud with the held AI-command keys, in German with a German voice and in English,
// and typed into the chat in German, each as people ask: every one is made once in the To Do drawer
// on disk; one typed with nothing to do named saves nothing and the chat says so. The to-do list
// asked for aloud in German, and typed in English, opens in the chat with every to-do of the drawer
// and not the reminder the user also has.
TEST_F(AssistantMemoryOnDesktop, GermanToDosAreMadeOnTheKeysAndInTheChatAndTheListAskedForShowsThem)
{
    const QStringList once{QStringLiteral("To Do")};
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("remind me tomorrow at 9 to water the plants")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Reminder"))) << log();

    const struct {
        const char* said;
        const char* voice;
        const char* language;
        const char* toDo;
    } spoken[] = {
        {"Setz bitte Hafermilch auf meine Aufgabenliste", "de", "de", "Hafermilch"},
        {"Ich muss noch die Garage aufräumen, mach daraus eine Aufgabe", "de", "de", "die Garage aufräumen"},
        {"Um, make booking the dentist a to-do", "en-us", "en", "booking the dentist"},
    };
    for (const auto& c : spoken) {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(desktop_.speakAsAiCommand(QString::fromUtf8(c.said), QString::fromUtf8(c.voice), QString::fromUtf8(c.language)))
            << desktop_.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return drawersOf(QString::fromUtf8(c.toDo)) == once; }, 60s))
            << drawersOf(QString::fromUtf8(c.toDo)).join(u',').toStdString() << "\n" << log();
        EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();
    }

    ASSERT_TRUE(chat_.open());
    const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to To Do."));
    ASSERT_TRUE(chat_.send(QStringLiteral("Füg Fenster putzen zu meinen Aufgaben hinzu")));
    ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to To Do.")) > saved; }, 60s))
        << chat_.texts().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return drawersOf(QStringLiteral("Fenster putzen")) == once; }, 20s)) << log();
    const qsizetype notes = kept().notes.size();
    ASSERT_TRUE(chat_.send(QStringLiteral("Setz das auf meine Aufgabenliste")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("No to-do made: I couldn't tell what to put on your to-do list."))) << log();
    EXPECT_EQ(kept().notes.size(), notes);

    // The chat's lines as the user reads them (the newest message first): the answer to a question
    // is the card shown above it, the four to-dos and none of them a reminder ("REMINDERS" is the
    // label of a card that holds one).
    const QString header = QStringLiteral("Your to-do list has 4 to-dos:");
    const QStringList toDos{"Hafermilch", "die Garage aufräumen", "booking the dentist", "Fenster putzen"};
    const auto answerTo = [&](const QString& question) {
        const QStringList shown = chat_.texts().split(u'\n');
        const qsizetype asked = shown.lastIndexOf(question);
        const qsizetype answer = asked < 0 ? -1 : shown.mid(0, asked).lastIndexOf(header);
        return answer < 0 ? QStringList() : shown.mid(answer, asked - answer);
    };
    const auto listed = [&](const QString& question) {
        const QStringList answer = answerTo(question);
        return std::all_of(toDos.begin(), toDos.end(), [&](const QString& toDo) { return answer.contains(toDo); })
               && !answer.contains(QStringLiteral("REMINDERS")) && !answer.contains(QStringLiteral("NOTES & REMINDERS"));
    };
    const QString german = QStringLiteral("Was steht auf meiner Aufgabenliste?");
    ASSERT_TRUE(desktop_.speakAsAiCommand(german, QStringLiteral("de"), QStringLiteral("de"))) << desktop_.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return listed(german); }, 60s)) << chat_.texts().toStdString() << "\n" << log();
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();

    ASSERT_TRUE(chat_.open());
    const QString english = QStringLiteral("what's on my to-do list?");
    ASSERT_TRUE(chat_.send(english));
    EXPECT_TRUE(test::waitUntil([&] { return listed(english); }, 60s)) << chat_.texts().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Text the user wrote selected in the field they work in, and a to-do asked for over it with the
// held AI-command keys in words that only point at it, said in German and in English (and as "save
// this as a to-do"): the selected text is the to-do, made once in the To Do drawer, History saying
// so, and the field keeps the text as the user left it. Said with nothing selected, the same kind
// of words make no to-do and say so.
TEST_F(AssistantMemoryOnDesktop, AToDoThatOnlyPointsSaidOverSelectedTextMakesTheSelectionTheToDo)
{
    const QStringList once{QStringLiteral("To Do")};
    const struct {
        const char* selected;
        const char* said;
        // Spoken aloud in this voice and language; none: the cloud hears the words as said.
        const char* voice;
        const char* language;
        // History names the to-do with what became of it (the chat's road; a saved selection's
        // road says so on the pill).
        bool historyNamesIt;
    } spoken[] = {
        {"Winterreifen beim Autohaus Berger wechseln lassen", "Setz das auf meine Aufgabenliste", "de", "de", true},
        {"Ring the garage about the winter tyres", "Could you add this to my to-do list?", nullptr, nullptr, true},
        {"Return the library books on Saturday", "Save this as a to-do.", nullptr, nullptr, false},
    };
    for (const auto& c : spoken) {
        SCOPED_TRACE(c.said);
        const QString selected = QString::fromUtf8(c.selected);
        ASSERT_TRUE(desktop_.focusTarget() && desktop_.clearField() && desktop_.typeText(selected)
                    && test::waitUntil([&] { return desktop_.fieldText() == selected; }, 10s) && desktop_.pressKey(QStringLiteral("ctrl+a")))
            << desktop_.error().toStdString() << desktop_.fieldText().toStdString();
        ASSERT_TRUE(c.voice ? desktop_.speakAsAiCommand(QString::fromUtf8(c.said), QString::fromUtf8(c.voice), QString::fromUtf8(c.language))
                            : desktop_.sayAsAiCommand(QString::fromUtf8(c.said)))
            << desktop_.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return drawersOf(selected) == once; }, 60s))
            << drawersOf(selected).join(u',').toStdString() << "\n" << log();
        if (c.historyNamesIt)
            EXPECT_TRUE(test::waitUntil([&] {
                const QList<QJsonObject> entries = desktop_.historyEntries();
                return !entries.isEmpty() && entries.first().value(QStringLiteral("text")).toString().startsWith(selected + QStringLiteral(": Saved"));
            }, 20s)) << log();
        EXPECT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << log();
        EXPECT_EQ(desktop_.fieldText(), selected) << log();
    }

    ASSERT_TRUE(desktop_.focusTarget() && desktop_.clearField() && test::waitUntil([&] { return desktop_.fieldText().isEmpty(); }, 10s))
        << desktop_.error().toStdString();
    const qsizetype notes = kept().notes.size();
    ASSERT_TRUE(desktop_.speakAsAiCommand(QStringLiteral("Mach daraus eine Aufgabe"), QStringLiteral("de"), QStringLiteral("de")))
        << desktop_.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<QJsonObject> entries = desktop_.historyEntries();
        return !entries.isEmpty()
               && entries.first().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("No to-do made: I couldn't tell what to put on your to-do list."));
    }, 30s)) << log();
    EXPECT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_EQ(kept().notes.size(), notes);
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Three notes made in the chat, the last asked about: "move my note about the spare key into the
// Work drawer" offers the spare key's note, the user's Run moves that one, and the note the chat
// cited stays where it was; a move whose words name no note says so and offers nothing.
TEST_F(AssistantMemoryOnDesktop, AMoveOfTheNoteItsWordsNameMovesThatNote)
{
    ASSERT_TRUE(chat_.open());
    for (const char* note : {"the spare key is under the blue flowerpot", "the meter reader comes on the 14th", "ask Priya about the ferry timetable"}) {
        const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to Notes."));
        ASSERT_TRUE(chat_.send(QStringLiteral("create a note: ") + QString::fromUtf8(note)));
        ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to Notes.")) > saved; }, 60s))
            << chat_.texts().toStdString() << "\n" << log();
    }
    ASSERT_TRUE(chat_.send(QStringLiteral("what do my notes say about the meter reader?")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("I found 1 relevant note"))) << log();

    ASSERT_TRUE(chat_.send(QStringLiteral("move my note about the spare key into the Work drawer")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Move \u201Cthe spare key is under the blue flowerpot\u201D to Work"))) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value(); }, 30s))
        << chat_.texts().toStdString();
    test::pauseFor(kMemoryReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kMemoryButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Moved note to Work."))) << log();
    const auto section = [&](const QString& text) {
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("section")).toString();
        }
        return QStringLiteral("(no such note)");
    };
    EXPECT_TRUE(test::waitUntil([&] { return section(QStringLiteral("the spare key is under the blue flowerpot")) == QStringLiteral("work"); }, 20s))
        << section(QStringLiteral("the spare key is under the blue flowerpot")).toStdString();
    EXPECT_NE(section(QStringLiteral("the meter reader comes on the 14th")), QStringLiteral("work"));

    ASSERT_TRUE(chat_.send(QStringLiteral("move the note about the dentist to the Work drawer")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("I couldn\u2019t find a note about dentist, so nothing was moved."))) << log();
    EXPECT_FALSE(desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value()) << chat_.texts().toStdString();
    EXPECT_NE(section(QStringLiteral("the meter reader comes on the 14th")), QStringLiteral("work"));
    EXPECT_NE(section(QStringLiteral("ask Priya about the ferry timetable")), QStringLiteral("work"));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A move that names where the note goes by one of the user's drawers alone, without the word
// "drawer" ("move my note about the spare key to Ideas"), offers the note its words name; the
// user's Run moves it there, and the other note stays where it was.
TEST_F(AssistantMemoryOnDesktop, AMoveToADrawerNamedWithoutTheWordMovesTheNoteThere)
{
    ASSERT_TRUE(chat_.open());
    for (const char* note : {"the spare key is under the blue flowerpot", "ask Priya about the ferry timetable"}) {
        const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to Notes."));
        ASSERT_TRUE(chat_.send(QStringLiteral("create a note: ") + QString::fromUtf8(note)));
        ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to Notes.")) > saved; }, 60s))
            << chat_.texts().toStdString() << "\n" << log();
    }
    ASSERT_TRUE(chat_.send(QStringLiteral("could you move my note about the spare key to Ideas")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Move \u201Cthe spare key is under the blue flowerpot\u201D to Ideas"))) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value(); }, 30s))
        << chat_.texts().toStdString();
    test::pauseFor(kMemoryReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kMemoryButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Moved note to Ideas."))) << log();
    const auto section = [&](const QString& text) {
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("section")).toString();
        }
        return QStringLiteral("(no such note)");
    };
    EXPECT_TRUE(test::waitUntil([&] { return section(QStringLiteral("the spare key is under the blue flowerpot")) == QStringLiteral("ideas"); }, 20s))
        << section(QStringLiteral("the spare key is under the blue flowerpot")).toStdString();
    EXPECT_NE(section(QStringLiteral("ask Priya about the ferry timetable")), QStringLiteral("ideas"));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Two notes made in the chat; then, with the held AI-command keys over the field the user types in,
// "Um, could you move my note about the spare key to Ideas?" said: the chat comes up with the move's
// card naming that note, as the same words typed make it, History saying it waits there; nothing
// moves while the user reads it and nothing is typed into the field. The user's Run moves that note
// to Ideas, History says so, and the other note stays where it was.
TEST_F(AssistantMemoryOnDesktop, ANoteMoveSaidWithTheKeysIsTheChatsCardAndWaitsForTheUsersRun)
{
    ASSERT_TRUE(chat_.open());
    for (const char* note : {"the spare key is under the blue flowerpot", "ask Priya about the ferry timetable"}) {
        const qsizetype saved = chat_.texts().count(QStringLiteral("Saved to Notes."));
        ASSERT_TRUE(chat_.send(QStringLiteral("create a note: ") + QString::fromUtf8(note)));
        ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(QStringLiteral("Saved to Notes.")) > saved; }, 60s))
            << chat_.texts().toStdString() << "\n" << log();
    }
    const auto section = [&](const QString& text) {
        for (const QJsonObject& note : kept().notes) {
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("section")).toString();
        }
        return QStringLiteral("(no such note)");
    };
    const QString key = QStringLiteral("the spare key is under the blue flowerpot");
    const QString before = section(key);
    ASSERT_NE(before, QStringLiteral("ideas"));
    const auto newestHistory = [&] {
        const QList<QJsonObject> entries = desktop_.historyEntries();
        return entries.isEmpty() ? QString() : entries.first().value(QStringLiteral("text")).toString();
    };
    const QString card = QStringLiteral("Move \u201Cthe spare key is under the blue flowerpot\u201D to Ideas");

    ASSERT_TRUE(desktop_.focusTarget()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Um, could you move my note about the spare key to Ideas?")))
        << desktop_.error().toStdString() << log();
    ASSERT_TRUE(chat_.waitForText(card)) << chat_.texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kMemoryButton, QStringLiteral("Run")).has_value(); }, 30s))
        << chat_.texts().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return newestHistory() == QStringLiteral("Note move to confirm in the chat: ") + card; }, 20s))
        << newestHistory().toStdString();
    EXPECT_TRUE(chat_.texts().contains(QStringLiteral("Um, could you move my note about the spare key to Ideas?"))) << chat_.texts().toStdString();
    test::pauseFor(kMemoryReadingTime);
    EXPECT_EQ(section(key), before) << "moved before the user's Run";
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();

    ASSERT_TRUE(desktop_.clickOwnElement(kMemoryButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Moved note to Ideas."))) << log();
    EXPECT_TRUE(test::waitUntil([&] { return section(key) == QStringLiteral("ideas"); }, 20s)) << section(key).toStdString();
    EXPECT_NE(section(QStringLiteral("ask Priya about the ferry timetable")), QStringLiteral("ideas"));
    EXPECT_TRUE(test::waitUntil([&] { return newestHistory() == QStringLiteral("Moved note to Ideas."); }, 20s)) << newestHistory().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A lookup typed in the chat: the answer shows the web pages it rests on under it (not the link
// to a search page found beside them), and the question is kept in the research history with those
// sources, as the same lookup said with the AI keys is.
TEST_F(AssistantMemoryOnDesktop, ALookupTypedInTheChatShowsItsSourcesAndIsKeptInTheResearchHistory)
{
    desktop_.backend().setWebSearchReply(R"json({"results":[
        {"title":"Eiffel Tower: history and construction","url":"https://tower.example/history","snippet":"Built between 1887 and 1889 for the World's Fair."},
        {"title":"The 1889 World's Fair in Paris","url":"https://fair.example/1889","snippet":"The tower opened on 31 March 1889."},
        {"title":"Search Google for: when was the eiffel tower built","url":"https://www.google.com/search?q=when+was+the+eiffel+tower+built","snippet":"Open search in browser"}]})json");
    const QString answer = QStringLiteral("The Eiffel Tower was built between 1887 and 1889, for the World's Fair in Paris.");
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(answer)});
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("look up when the Eiffel Tower was built")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("1887"), 90s)) << log();
    const QStringList buttons{QStringLiteral("push button")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementNames(buttons).contains(QStringLiteral("Eiffel Tower: history and construction")); }, 30s))
        << desktop_.ownElementNames(buttons).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(desktop_.ownElementNames(buttons).contains(QStringLiteral("The 1889 World's Fair in Paris")));
    EXPECT_FALSE(desktop_.ownElementNames(buttons).join(QLatin1Char('\n')).contains(QStringLiteral("Search Google for")));
    EXPECT_TRUE(chat_.texts().contains(QStringLiteral("Sources"))) << chat_.texts().toStdString();

    Kept now;
    ASSERT_TRUE(test::waitUntil([&] { return !(now = kept()).researchHistory.isEmpty(); }, 20s)) << log();
    const QJsonObject entry = now.researchHistory.first();
    EXPECT_TRUE(entry.value(QStringLiteral("question")).toString().contains(QStringLiteral("Eiffel Tower"))) << QJsonDocument(entry).toJson().toStdString();
    EXPECT_TRUE(entry.value(QStringLiteral("answer")).toString().contains(QStringLiteral("1887"))) << QJsonDocument(entry).toJson().toStdString();
    const QJsonArray sources = entry.value(QStringLiteral("sources")).toArray();
    ASSERT_EQ(sources.size(), 2) << QJsonDocument(entry).toJson().toStdString();
    EXPECT_EQ(sources[0].toObject().value(QStringLiteral("url")).toString(), QStringLiteral("https://tower.example/history"));
    EXPECT_EQ(sources[1].toObject().value(QStringLiteral("url")).toString(), QStringLiteral("https://fair.example/1889"));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A user who has recorded meetings types, in the words people use, what the latest one held ("the
// main points of my last meeting", "the action items from the meeting I just had"): each is
// answered from that stored meeting, as "summarize my last meeting" is, and the model is given the
// meeting to read, not the bare question.
TEST(StoredMeetingOnDesktop, TheLatestMeetingAskedAboutInEverydayWordsIsReadFromTheStoredMeeting)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop, {.dictations = 1, .meetings = 1, .notes = 0, .reminders = false})) << desktop.error().toStdString();
    // Cloud mode: the user turned the on-device model off, so the cloud model reads the meeting.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open());
    const auto bodies = [&] {
        QStringList sent;
        for (const test::RecordedRequest& request : desktop.backend().requests())
            sent << QString::fromUtf8(request.body);
        return sent;
    };
    const struct {
        const char* typed;
        const char* answer;
    } asks[] = {
        {"give me the main points of my last meeting", "The beta ships on the 14th and hiring stays frozen until June."},
        {"what were the action items from the meeting I just had?", "Ana books the venue in Lisbon."},
    };
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.typed);
        desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QString::fromUtf8(ask.answer))});
        const qsizetype before = bodies().size();
        ASSERT_TRUE(chat.send(QString::fromUtf8(ask.typed)));
        ASSERT_TRUE(chat.waitForText(QString::fromUtf8(ask.answer))) << desktop.logText().toStdString();
        const QStringList sent = bodies().mid(before);
        const bool readTheMeeting = std::any_of(sent.cbegin(), sent.cend(), [](const QString& body) {
            return body.contains(QStringLiteral("stored Ploxen content")) && body.contains(QStringLiteral("Weekly product sync"));
        });
        EXPECT_TRUE(readTheMeeting) << sent.join(QStringLiteral("\n---\n")).toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}
