// The AI-command keys' road over the road table: each row said with the keys held has its effect as
// the completion carries a finished AI command (a to-do and a note's move to the chat, the spoken
// grammar, the routing and the time commands over the real timers, a calendar request to the
// chat's card), and the words of a file change, which are the agent's, change no file.

#include "support/CommandRoadWorld.h"
#include "support/CommandRoads.h"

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

}  // namespace
}  // namespace ploxen
