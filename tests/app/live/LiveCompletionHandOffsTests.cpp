// The AI-command keys' road over the road table: each row said with the keys held has its effect as
// the completion carries a finished AI command (a to-do and a note's move to the chat, the spoken
// grammar, the routing and the time commands over the real timers, a calendar request to the
// chat's card), and the words of a file change, which are the agent's, change no file. Said over
// another application's selected text, a to-do that only points at it is the selection.

#include "support/CommandRoadWorld.h"
#include "support/CommandRoads.h"
#include "support/EverydayToDoRequests.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LiveCompletionHandOffs, EveryRowOfTheRoadTableOnTheAIKeysHasItsEffect)
{
    const QStringList wrong = test::wrongOnTheRoad(CommandRoads::Road::aiKeys, [](const CommandRoads::Row&, const CommandRoads::Effect& seen) {
        namespace Line = CommandRoads::Line;
        const bool storesNothing =
            seen.line == Line::kAsked || seen.line == Line::kNothing || seen.line.startsWith(QLatin1String("voice command: "));
        return storesNothing ? QString() : seen.told() + QStringLiteral(", not words that change no file");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// Said on the AI keys or the agent's over text selected in another application, a to-do that only
// points ("add that to my to-do list", "Setz das auf meine Aufgabenliste", "Mach daraus eine
// Aufgabe"), with every padding, is the selected text, made once in the To Do drawer; one that
// names its own to-do is that one, one that opens a to-do and says no more still makes none and
// says so, and so does one over a selection that only repeats the words.
TEST(LiveCompletionHandOffs, AToDoThatOnlyPointsSaidOverASelectionIsTheSelectedText)
{
    namespace Line = CommandRoads::Line;
    const QString selected = QStringLiteral("Ring the garage about the winter tyres");
    const QString refused = QString::fromUtf8(EverydayToDoRequests::kNothingToDoSaid);
    struct Case {
        QString words;
        QString told;
        QString selection;
        QString line;
        QString answer;
    };
    QList<Case> cases;
    for (const EverydayFileRequests::Wording& wording : EverydayToDoRequests::paddedPointingAtNothingSaid())
        cases.append({wording.text, wording.told(), selected, Line::toDo(selected), QString()});
    cases.append({QStringLiteral("new to-do"), QStringLiteral("opened and no more"), selected, Line::kRefused, refused});
    cases.append({QStringLiteral("Neue Aufgabe"), QStringLiteral("opened and no more"), selected, Line::kRefused, refused});
    cases.append({QStringLiteral("put oat milk on my to-do list"), QStringLiteral("its own to-do"), selected, Line::toDo(QStringLiteral("oat milk")), QString()});
    cases.append({QStringLiteral("Ich muss noch die Garage aufräumen, mach daraus eine Aufgabe"), QStringLiteral("its own to-do"), selected,
                  Line::toDo(QStringLiteral("die Garage aufräumen")), QString()});
    cases.append({QStringLiteral("Setz das auf meine Aufgabenliste"), QStringLiteral("the selection repeats the words"),
                  QStringLiteral("Setz das auf meine Aufgabenliste."), Line::kRefused, refused});
    QStringList wrong;
    for (const CommandRoads::Road road : {CommandRoads::Road::aiKeys, CommandRoads::Road::agentKeys}) {
        for (const Case& c : cases) {
            test::CommandRoadWorld world;
            const CommandRoads::Effect seen = world.on(road, c.words, c.selection);
            if (seen.line != c.line || !seen.answer.startsWith(c.answer))
                wrong << QStringLiteral("%1, \"%2\" (%3) over \"%4\": %5, not %6")
                             .arg(CommandRoads::name(road), c.words, c.told, c.selection, seen.told(), c.line);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << 2 * cases.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace ploxen
