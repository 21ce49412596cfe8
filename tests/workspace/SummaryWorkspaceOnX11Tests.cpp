// The summary workspace shown for real, its view in its own process, on an X server that openbox
// manages. An answer that opens straight in it comes while the user may be typing in another
// application (an xterm with the keyboard): the workspace leaves the keyboard there, and a click
// on it gives it the keyboard. Opened while a window of ours has the keyboard (the user's own
// click there asked for it), it takes the keyboard. While it has the keyboard the user is in one
// of ours: an export's question that its buttons ask takes the keyboard from it.

#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/RealComponents.h"
#include "support/XTestKeys.h"
#include "ui/theme/PlatformVisuals.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The window bears the document's title.
const QString kWorkspaceTitle = QStringLiteral("Tulips in the garden");

struct WorkspaceFrom {
    const char* where;
    // The window the user is in as the answer arrives, and whether the workspace then takes the
    // keyboard from it.
    QString inFront;
    bool takesTheKeyboard;
};

TEST(SummaryWorkspaceOnX11, AnAnswerOpeningInItLeavesTheKeyboardWithAnotherApplicationAndTakesItFromOurs)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");

    // Another application's field, and a window of ours, side by side.
    QProcess field;
    field.start(QStringLiteral("xterm"), {QStringLiteral("-T"), QStringLiteral("Field"), QStringLiteral("-geometry"), QStringLiteral("60x10+20+20")});
    ASSERT_TRUE(field.waitForStarted());
    QWindow ours;
    ours.setTitle(QStringLiteral("Ploxen"));
    ours.setGeometry(20, 400, 300, 150);
    ours.show();
    ASSERT_TRUE(test::waitUntil([&] {
        return test::findScreenWindow(display, QStringLiteral("Field")) && test::findScreenWindow(display, QStringLiteral("Ploxen"));
    }, 20s)) << "the field or our window never showed";

    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    scope.transition(QUuid::createUuid());
    SummaryWorkspaceWindowController workspace(SummaryWorkspaceWindowController::Services{&scope, [](const QUrl&) {}});

    const WorkspaceFrom rows[] = {
        {"typing in another application", QStringLiteral("Field"), false},
        {"in a window of ours", QStringLiteral("Ploxen"), true},
    };
    for (const WorkspaceFrom& row : rows) {
        SCOPED_TRACE(row.where);
        const std::optional<test::ScreenWindow> front = test::findScreenWindow(display, row.inFront);
        ASSERT_TRUE(front.has_value());
        ASSERT_TRUE(test::sendXTestClick(display, front->client.center(), 1));
        ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == row.inFront; }, 10s));
        // Our own window has the keyboard by Qt's account too before the answer comes.
        ASSERT_TRUE(test::waitUntil([&] { return (QGuiApplication::focusWindow() == &ours) == row.takesTheKeyboard; }, 10s));

        SummaryWorkspaceDocument document;
        document.kind = SummaryWorkspaceDocumentKind::researchSummary;
        document.title = kWorkspaceTitle;
        document.markdown = QStringLiteral("Plant the bulbs in autumn, six weeks before the ground freezes.");
        document.actions = {EditorDocumentAction::copy};
        workspace.showSummary(document, EditorDocumentExportPayload(QString(), QString()), std::nullopt, {});
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<QRegion> drawn = test::shownRegion(display, kWorkspaceTitle);
            return workspace.bridgeReady() && drawn && !drawn->isEmpty();
        }, 60s)) << "the workspace never came up";
        ASSERT_TRUE(test::windowManagerCaughtUp(display));
        if (row.takesTheKeyboard) {
            EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kWorkspaceTitle; }, 10s))
                << "the keyboard stayed on " << test::activeWindowTitle(display).toStdString();
        } else {
            EXPECT_EQ(test::activeWindowTitle(display), row.inFront) << "took the keyboard as it came up";
            // The user turns to it: a click gives it the keyboard.
            const std::optional<test::ScreenWindow> shown = test::findScreenWindow(display, kWorkspaceTitle);
            ASSERT_TRUE(shown.has_value());
            ASSERT_TRUE(test::sendXTestClick(display, shown->client.topLeft() + QPoint(shown->client.width() / 2, 12), 1));
            EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kWorkspaceTitle; }, 10s))
                << "a click did not give it the keyboard: " << test::activeWindowTitle(display).toStdString();
        }
        EXPECT_TRUE(test::waitUntil([&] { return ourWindowHasTheKeyboard(); }, 10s)) << "the workspace with the keyboard is not counted as ours";
        workspace.closeSummary();
        ASSERT_TRUE(test::waitUntil([&] { return !test::findScreenWindow(display, kWorkspaceTitle).has_value(); }, 20s));
        if (!row.takesTheKeyboard)
            EXPECT_TRUE(test::waitUntil([&] { return !ourWindowHasTheKeyboard(); }, 10s)) << "the workspace gone still counts as having the keyboard";
    }
    field.kill();
    field.waitForFinished(3000);
}

}  // namespace
}  // namespace ploxen
