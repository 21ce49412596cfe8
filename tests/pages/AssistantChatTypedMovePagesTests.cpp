// A move typed in the assistant chat, as a user meets it: signed in with the agent switched on and
// a report in Downloads, the user types "move report.txt to Documents"; the chat hands it to the
// agent, the application provisions and starts its runtime (npm, `node`), whose model turn (the
// loopback backend's, scripted) proposes the move, and the proposal waits as a card; the file
// stays where it is until the user clicks the card's Move file, then it is in Documents, whole and once.
// The card's Move file and Dismiss and the message's buttons are named buttons on the accessibility bus,
// and the card's title and details are read as texts.
// Checked for how it looks (see support/PageCheck.h).

#include "support/AgentMoveScene.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(AssistantChatTypedMovePages, ATypedMoveWaitsAsACardAndMovesTheFileOnlyOnTheCardsClick)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    test::PageCheck check(test::pageLooks().first());
    QString home;
    check.prepare = [&home](test::PloxenOnDesktop& desktop) {
        // Every model turn of the runtime proposes the move (the last reply repeats).
        const test::AgentMoveScene scene{.file = QStringLiteral("Downloads/report.txt"),
                                         .contents = "q3 figures",
                                         .folders = {QStringLiteral("Documents")},
                                         .chatReplies = {test::agentMoveTurn(QStringLiteral("~/Downloads/report.txt"),
                                                                             QStringLiteral("~/Documents/report.txt"))}};
        return test::prepareAgentMove(desktop, scene, home);
    };
    const auto source = [&home] { return home + QStringLiteral("/Downloads/report.txt"); };
    const auto target = [&home] { return home + QStringLiteral("/Documents/report.txt"); };

    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("assistant-typed-move"),
         .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
                   test::click(QStringLiteral("Assistant")), test::click(QStringLiteral("assistantComposerInput")),
                   test::typeText(QStringLiteral("move report.txt to Documents")), test::key(QStringLiteral("Return"))},
         .mustShow = {QStringLiteral("assistantCardConfirm"), QStringLiteral("Move file")},
         .checkTab = false,
         // The first agent turn provisions the runtime with npm and starts it.
         .arrivalLimit = 240s},
        {.name = QStringLiteral("assistant-typed-move-run"),
         .reach = {test::meanwhile(QStringLiteral("the card's and the bubble's buttons are named buttons on the accessibility bus"),
                                   [](test::PloxenOnDesktop& desktop) {
                                       const QStringList buttons = desktop.ownElementNames({QStringLiteral("push button")});
                                       bool all = true;
                                       for (const char* name : {"Move file", "Dismiss", "Copy message", "Send again", "Edit message"}) {
                                           if (!buttons.contains(QString::fromUtf8(name))) {
                                               ADD_FAILURE() << "no accessible button \"" << name << "\" among: "
                                                             << buttons.join(QStringLiteral(", ")).toStdString();
                                               all = false;
                                           }
                                       }
                                       return all;
                                   }),
                   test::meanwhile(QStringLiteral("a screen reader reads the card's title and what moves where"),
                                   [&](test::PloxenOnDesktop& desktop) {
                                       const QStringList read = desktop.ownElementNames({QStringLiteral("static"), QStringLiteral("label")});
                                       const QString fromLine = QStringLiteral("From: ") + source();
                                       const bool details = std::any_of(read.begin(), read.end(),
                                                                        [&](const QString& text) { return text.contains(fromLine); });
                                       if (!read.contains(QStringLiteral("Move file")) || !details)
                                           ADD_FAILURE() << "read as texts: " << read.join(QStringLiteral(" | ")).toStdString();
                                       return read.contains(QStringLiteral("Move file")) && details;
                                   }),
                   test::meanwhile(QStringLiteral("the file is still in Downloads until the click"),
                                   [&](test::PloxenOnDesktop&) {
                                       // Give a move that needs no click its chance to happen first.
                                       test::waitUntil([&] { return QFile::exists(target()); }, 3s);
                                       return QFile::exists(source()) && !QFile::exists(target());
                                   }),
                   test::click(QStringLiteral("assistantCardConfirm")),
                   test::meanwhile(QStringLiteral("the file arrives in Documents"),
                                   [&](test::PloxenOnDesktop&) { return test::waitUntil([&] { return QFile::exists(target()); }, 60s); })},
         .mustShow = {QStringLiteral("assistantChatMessages")},
         .checkTab = false},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());

    // Moved once: gone from Downloads, whole in Documents, and nothing else arrived there.
    EXPECT_FALSE(QFile::exists(source()));
    EXPECT_EQ(test::readAll(target()), QByteArray("q3 figures"));
    EXPECT_EQ(QDir(home + QStringLiteral("/Documents")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("report.txt")});

    // And the card says so: kept as done in the account's chat, not as failed.
    const auto typedMoveCardStatus = [&home] {
        QDirIterator stores(home + QStringLiteral("/data/Ploxen/Accounts"), {QStringLiteral("AssistantMemory.json")}, QDir::Files,
                            QDirIterator::Subdirectories);
        while (stores.hasNext()) {
            const QJsonArray cards =
                QJsonDocument::fromJson(test::readAll(stores.next())).object().value(QStringLiteral("assistantActionProposals")).toArray();
            if (!cards.isEmpty())
                return cards.first().toObject().value(QStringLiteral("status")).toString();
        }
        return QString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return typedMoveCardStatus() == QStringLiteral("completed"); }, 10s)) << typedMoveCardStatus().toStdString();
}
