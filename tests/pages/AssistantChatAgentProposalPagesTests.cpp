// A move the agent proposes, as a user meets it in the assistant chat: signed in with the agent
// switched on, the user asks with the agent chord to move a note to the Desktop; the application
// provisions and starts its runtime (npm, `node`), whose model turn (the loopback backend's,
// scripted) proposes the move, and the proposal waits as a card in the chat. The file stays where
// it is until the user clicks the card's confirm button; then it moves, once. Checked for how it
// looks (see support/PageCheck.h).

#include "support/AgentMoveScene.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/FileHelpers.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(AssistantChatAgentProposalPages, AProposedMoveWaitsForTheCardsConfirmAndThenMovesOnce)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    test::PageCheck check(test::pageLooks().first());
    QString home;
    check.prepare = [&home](test::PloxenOnDesktop& desktop) {
        // The classifier of native operations finds no plan; then every model turn of the runtime
        // proposes the move (the last reply repeats).
        const test::AgentMoveScene scene{
            .file = QStringLiteral("Documents/harbour-notes.txt"),
            .contents = "tide tables",
            .folders = {QStringLiteral("Desktop")},
            .chatReplies = {test::FakeSupabaseBackend::chatReply(QStringLiteral("{}")),
                            test::agentMoveTurn(QStringLiteral("~/Documents/harbour-notes.txt"), QStringLiteral("~/Desktop/harbour-notes.txt"))}};
        return test::prepareAgentMove(desktop, scene, home);
    };
    const auto source = [&home] { return home + QStringLiteral("/Documents/harbour-notes.txt"); };
    const auto target = [&home] { return home + QStringLiteral("/Desktop/harbour-notes.txt"); };

    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("assistant-agent-proposal"),
         .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
                   test::meanwhile(QStringLiteral("the user asks the agent, with its chord, to move the note"),
                                   [](test::PloxenOnDesktop& desktop) {
                                       // Words no spoken file rule takes (no verb of moving opens
                                       // them), so the agent plans it. The first agent command
                                       // provisions the runtime with npm and starts it.
                                       return desktop.sayAsAgentCommand(QStringLiteral("my harbour notes would sit better on the Desktop"))
                                              && desktop.waitForLog(QStringLiteral("Cycle finished outcome="), 180s);
                                   }),
                   test::click(QStringLiteral("Assistant"))},
         .mustShow = {QStringLiteral("assistantCardConfirm")},
         .checkTab = false,
         .arrivalLimit = 30s},
        {.name = QStringLiteral("assistant-agent-confirmed"),
         .reach = {test::meanwhile(QStringLiteral("the note is still in Documents until the click"),
                                   [&](test::PloxenOnDesktop&) {
                                       // Give a move that needs no click its chance to happen first.
                                       test::waitUntil([&] { return QFile::exists(target()); }, 3s);
                                       return QFile::exists(source()) && !QFile::exists(target());
                                   }),
                   test::click(QStringLiteral("assistantCardConfirm")),
                   test::meanwhile(QStringLiteral("the note arrives on the Desktop"),
                                   [&](test::PloxenOnDesktop&) { return test::waitUntil([&] { return QFile::exists(target()); }, 60s); })},
         .mustShow = {QStringLiteral("assistantChatMessages")},
         .checkTab = false},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());

    // Moved once: gone from Documents, whole on the Desktop, and nothing else arrived there.
    EXPECT_FALSE(QFile::exists(source()));
    EXPECT_EQ(test::readAll(target()), QByteArray("tide tables"));
    EXPECT_EQ(QDir(home + QStringLiteral("/Desktop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("harbour-notes.txt")});
}
