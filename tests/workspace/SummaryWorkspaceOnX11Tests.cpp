// The summary workspace shown for real, its view in its own process, on an X server that openbox
// manages. An answer that opens straight in it comes while the user may be typing in another
// application (an xterm with the keyboard): the workspace leaves the keyboard there, and a click
// on it gives it the keyboard. Opened while a window of ours has the keyboard (the user's own
// click there asked for it), it takes the keyboard. While it has the keyboard the user is in one
// of ours: an export's question that its buttons ask takes the keyboard from it. A screen reader
// started while the window is open, its view started with the desktop's accessibility bus
// switched off, reads the document and hears the focus move with Tab.

#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include "platform/AtspiAccessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/BusAnnouncements.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/XTestKeys.h"
#include "ui/theme/PlatformVisuals.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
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

// A screen reader started while the window is open: the view's process starts while the desktop's
// accessibility bus is switched off, as a session without an assistive technology starts, and the
// reader switches it on once the document shows. It finds the document's text in the window, its
// links and buttons named, and hears each control Tab brings the focus to.
TEST(SummaryWorkspaceOnX11, AScreenReaderStartedWhileTheWindowIsOpenReadsTheDocumentAndHearsTab)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");

    // A session bus of its own, whose services (the accessibility bus's launcher, dconf) keep their
    // settings in a home of its own; the view's process is started against it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    test::PrivateSessionBus bus(environment);
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "session bus: " << qPrintable(bus.whyUnavailable());
    QDBusConnection session = QDBusConnection::connectToBus(bus.address(), QStringLiteral("screen-reader"));
    QString reason;
    // The reader's look at the bus launches it.
    const std::unique_ptr<AtspiAccessibility> reader = session.isConnected() ? AtspiAccessibility::create(session, &reason) : nullptr;
    if (!reader)
        PLOXEN_MISSING_REAL_COMPONENT() << "accessibility bus: " << qPrintable(reason);
    reader->setBacksOffFromSlowApplications(false);
    const auto switchTheBus = [&](bool on) {
        QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(on))});
        return session.call(set).type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(switchTheBus(false));
    const QByteArray sessionBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    scope.transition(QUuid::createUuid());
    SummaryWorkspaceWindowController workspace(SummaryWorkspaceWindowController::Services{&scope, [](const QUrl&) {}});
    SummaryWorkspaceDocument document;
    document.kind = SummaryWorkspaceDocumentKind::researchSummary;
    document.title = kWorkspaceTitle;
    document.markdown = QStringLiteral("Plant the bulbs in autumn, as [the guide](https://example.org/guide) says.");
    document.actions = {EditorDocumentAction::copy, EditorDocumentAction::email};
    document.sources = {{QStringLiteral("Garden notes"), QStringLiteral("Web"), QStringLiteral("https://example.org/notes")}};
    workspace.showSummary(document, EditorDocumentExportPayload(QString(), QString()), std::nullopt, {});
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<QRegion> drawn = test::shownRegion(display, kWorkspaceTitle);
        return workspace.bridgeReady() && workspace.hasLoadedPage() && drawn && !drawn->isEmpty();
    }, 60s)) << "the workspace never came up";
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBefore);

    // The reader starts: the bus goes on, and the reader listens for what the view tells it.
    ASSERT_TRUE(switchTheBus(true));
    const std::unique_ptr<test::BusAnnouncements> heard = test::BusAnnouncements::listen(session, &reason);
    ASSERT_TRUE(heard) << reason.toStdString();
    std::optional<AccessibleElement> view;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const AccessibleElement& application : reader->applications()) {
            if (reader->processIdentifier(application) == workspace.viewProcessId() && reader->children(application))
                view = application;
        }
        return view.has_value();
    }, 20s)) << "the view is not on the accessibility bus";

    // Every showing element of the view's window, as "role “name”", and every name a text holds.
    struct Read {
        QStringList controls;
        QStringList texts;
    };
    const auto read = [&] {
        Read out;
        std::function<void(const AccessibleElement&, int)> walk = [&](const AccessibleElement& element, int depth) {
            const auto states = reader->states(element);
            if (depth > 40 || (depth > 0 && (!states || !states->has(AccessibleState::showing))))
                return;
            const QString role = reader->role(element).value_or(QString());
            const QString name = reader->name(element).value_or(QString());
            if (role == QLatin1String("push button") || role == QLatin1String("link"))
                out.controls << role + QStringLiteral(" \u201c") + name + QStringLiteral("\u201d");
            out.texts << name;
            for (const AccessibleElement& child : reader->children(element).value_or(QList<AccessibleElement>{}))
                walk(child, depth + 1);
        };
        walk(*view, 0);
        return out;
    };
    const QStringList controls{QStringLiteral("push button \u201cCopy\u201d"), QStringLiteral("push button \u201cEmail\u201d"),
                               QStringLiteral("link \u201cthe guide\u201d"), QStringLiteral("link \u201cGarden notes\u201d")};
    Read shown;
    EXPECT_TRUE(test::waitUntil([&] {
        shown = read();
        return shown.controls == controls && shown.texts.join(QLatin1Char(' ')).contains(QStringLiteral("Plant the bulbs in autumn"));
    }, 30s)) << "the reader reads " << shown.controls.join(QStringLiteral(" | ")).toStdString() << "\n"
             << shown.texts.join(QStringLiteral(" | ")).toStdString();

    // The user turns to the window, and each Tab is heard on the control the focus came to.
    const std::optional<test::ScreenWindow> window = test::findScreenWindow(display, kWorkspaceTitle);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(test::sendXTestClick(display, window->client.topLeft() + QPoint(window->client.width() / 2, 12), 1));
    ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kWorkspaceTitle; }, 10s));
    for (const QString& control : controls) {
        const qsizetype before = heard->focusEventsFrom({view->service}).size();
        ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Tab"), true, true));
        QStringList told;
        EXPECT_TRUE(test::waitUntil([&] {
            told = heard->focusEventsFrom({view->service}).mid(before);
            return told.contains(control);
        }, 10s)) << "Tab was heard as \"" << told.join(QStringLiteral(" | ")).toStdString() << "\", not " << control.toStdString();
    }
    workspace.closeSummary();
    EXPECT_TRUE(test::waitUntil([&] { return !test::findScreenWindow(display, kWorkspaceTitle).has_value(); }, 20s));
}

}  // namespace
}  // namespace ploxen
