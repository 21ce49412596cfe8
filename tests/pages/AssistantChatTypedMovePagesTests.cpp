// A move typed in the assistant chat, as a user meets it: signed in with the agent switched on, the
// user types "move report.txt to Documents"; the chat hands it to the agent, the application
// provisions and starts its runtime (npm, `node`), whose model turn (the loopback backend's,
// scripted) proposes the move, and the proposal waits as a card; the file stays where it is.
// Checked for how it looks (see support/PageCheck.h).

#include "support/AgentMoveScene.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(AssistantChatTypedMovePages, ATypedMoveWaitsAsACardAndMovesNothingByItself)
{
    if (!test::hasAgentRuntimeTools())
        PLOXEN_MISSING_REAL_COMPONENT() << "node and npm on PATH (apt install nodejs npm)";
    test::PageCheck check(test::pageLooks().first());
    QString home;
    check.prepare = [&home](test::PloxenOnDesktop& desktop) {
        // Every model turn of the runtime proposes the move (the last reply repeats).
        const test::AgentMoveScene scene{.file = QStringLiteral("report.txt"),
                                         .contents = "q3 figures",
                                         .folders = {QStringLiteral("Documents")},
                                         .chatReplies = {test::agentMoveTurn(QStringLiteral("~/report.txt"),
                                                                             QStringLiteral("~/Documents/report.txt"))}};
        return test::prepareAgentMove(desktop, scene, home);
    };
    const auto source = [&home] { return home + QStringLiteral("/report.txt"); };
    const auto target = [&home] { return home + QStringLiteral("/Documents/report.txt"); };

    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("assistant-typed-move"),
         .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
                   test::click(QStringLiteral("Assistant")), test::click(QStringLiteral("assistantComposerInput")),
                   test::typeText(QStringLiteral("move report.txt to Documents")), test::key(QStringLiteral("Return"))},
         .mustShow = {QStringLiteral("assistantCardConfirm")},
         .checkTab = false,
         // The first agent turn provisions the runtime with npm and starts it.
         .arrivalLimit = 240s},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());

    // Nothing moved without the click, even given time to.
    test::waitUntil([&] { return QFile::exists(target()); }, 3s);
    EXPECT_EQ(test::readAll(source()), QByteArray("q3 figures"));
    EXPECT_TRUE(QDir(home + QStringLiteral("/Documents")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
