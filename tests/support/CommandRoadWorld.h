#pragma once

// One signed-in account as the running application holds it, for the rows of the road table
// (support/CommandRoads.h): its settings store with notes and reminders, the real countdown and
// work timer engines, the assistant chat with the application's routes and actions, all read at
// CommandRoads::now(); and the four roads over it, each carried as the application carries it:
//   - the AI keys: the completion's order for a finished AI command (a to-do and a note's move to
//     the chat, the spoken grammar, the routing snapshot, a calendar request to the chat's card),
//     the time commands carried out by the time-command coordinator over the engines;
//   - the wake phrase: the words after it read by the application's wake routing, handed on as an
//     AI command (then the AI keys' road) or as a dictation;
//   - the chat: the typed turn, its actions run by the application's action router;
//   - the agent keys: the completion's order for an agent command, then the agent command
//     coordinator, whose native tools and runtime are only recorded.
// What a road did is read from what the account holds afterwards (`Effect`): models, research, the
// agent's runtime and the message composer are only asked, never run.

#include "support/CommandRoads.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen::test {

class CommandRoadWorld {
public:
    CommandRoadWorld();
    ~CommandRoadWorld();
    CommandRoadWorld(const CommandRoadWorld&) = delete;
    CommandRoadWorld& operator=(const CommandRoadWorld&) = delete;

    // The account as the row's `before` says.
    void prepare(const CommandRoads::Row& row);
    // What `words` do on `road`; said on the AI keys or the agent's over another application's
    // `selectedText` (taken at the key press), where one is given. The chat has no selection, and
    // the wake phrase is said without one.
    CommandRoads::Effect on(CommandRoads::Road road, const QString& words, const std::optional<QString>& selectedText = std::nullopt);

    struct State;

private:
    std::unique_ptr<State> s_;
};

// `row` on `road`, in an account of its own prepared as the row says.
CommandRoads::Effect effectOf(CommandRoads::Road road, const CommandRoads::Row& row);

// Every row on `road`, each told where it went wrong: a row of a kind the road takes that does not
// have its effect there, and one of a kind it does not take for which `instead` (what the road
// does with such words) says why not (an empty text: as it should).
QStringList wrongOnTheRoad(CommandRoads::Road road,
                           const std::function<QString(const CommandRoads::Row& row, const CommandRoads::Effect& seen)>& instead);

}  // namespace ploxen::test
