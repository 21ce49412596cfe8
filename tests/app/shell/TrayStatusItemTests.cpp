#include "app/shell/QmlWelcomePopover.h"
#include "platform/KeyCaptions.h"
#include "app/shell/TrayStatusItem.h"

#include "MenuBarFakes.h"
#include "app/shell/MenuBarController.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TrayStatusItem, DrawsTheMenuFromTheModelAndRetitlesInPlace)
{
    TrayStatusItem item;
    std::vector<StatusMenuAction> chosen;
    int opened = 0;
    item.setHandlers({{}, [&](StatusMenuAction a) { chosen.push_back(a); }, [&] { ++opened; }});

    StatusMenuModel model(QStringLiteral("Ploxen 1.0"), QStringLiteral("Check for Updates"));
    item.setMenu(model);
    const QList<QAction*> actions = item.menu()->actions();
    ASSERT_EQ(actions.size(), model.entries().size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const StatusMenuEntry& entry = model.entries()[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(actions[i]->isSeparator(), entry.isSeparator);
        if (entry.isSeparator)
            continue;
        EXPECT_EQ(actions[i]->text(), entry.title);
        EXPECT_EQ(actions[i]->isEnabled(), entry.enabled);
    }
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(actions[12]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actions[17]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    model.setRecording(true);
    model.applyWorkTimer({QStringLiteral("Work Timer: 00:05:00"), QStringLiteral("Resume Timer"), true, false});
    item.setMenu(model);
    EXPECT_EQ(item.menu()->actions(), actions) << "same entries, retitled in place";
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Stop Recording"));
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Resume Timer"));
    EXPECT_FALSE(actions[5]->isEnabled());

    actions[15]->trigger();
    actions[0]->trigger();
    actions[14]->trigger();  // the version line does nothing
    EXPECT_EQ(chosen, (std::vector<StatusMenuAction>{StatusMenuAction::checkForUpdates, StatusMenuAction::toggleRecording}));
    Q_EMIT item.menu()->aboutToShow();
    EXPECT_EQ(opened, 1);
}

TEST(TrayStatusItem, TheMenuBarOverTheRealTrayReachesTheApplication)
{
    test::LogCapture logs;
    test::VirtualTime time;
    NotificationCenter center;
    test::FakeMenuBarHost host;
    MenuBarController controller(host, time.scheduler(), center);
    controller.setupMenuBar();
    auto* tray = dynamic_cast<TrayStatusItem*>(controller.statusItem());
    ASSERT_NE(tray, nullptr);
    const QList<QAction*> actions = tray->menu()->actions();
    ASSERT_EQ(actions.size(), 18);
    EXPECT_EQ(actions[14]->text(), host.releaseText);
    controller.setRecordingMenuTitle(true);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Stop Recording"));
    actions[17]->trigger();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("quitApp")});
}

TEST(QmlWelcomePopover, IsTheFirstRunWindowAndGoesAwayOnClose)
{
    QmlWelcomePopover popover;
    ASSERT_NE(popover.window(), nullptr);
    EXPECT_EQ(popover.window()->size(), QSize(290, 230));
    // The shortcuts name the key standing for fn as this keyboard has it.
    auto* ask = popover.window()->findChild<QObject*>(QStringLiteral("askShortcut"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->property("keys").toStringList().value(0), KeyCaptions::fnKey());
    int closed = 0;
    popover.setClosedHandler([&] { ++closed; });
    EXPECT_FALSE(popover.isShown());
    popover.show(QRect(100, 0, 24, 24), true);
    EXPECT_TRUE(popover.isShown());
    popover.close();
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed, 1);
}

// Signed out, a tap of the key only asks for the sign-in: the instruction says so, and says it no
// more once the user has signed in and the hint comes up again.
TEST(QmlWelcomePopover, TheInstructionPutsTheSignInFirstWhileNobodyIsSignedIn)
{
    QmlWelcomePopover popover;
    ASSERT_NE(popover.window(), nullptr);
    const auto instruction = [&] {
        auto* flow = popover.window()->findChild<QQuickItem*>(QStringLiteral("instruction"));
        QStringList words;
        if (!flow)
            return words;
        for (QQuickItem* child : flow->childItems()) {
            const QString text = child->property("text").toString();
            if (!text.isEmpty())
                words << text;
        }
        return words;
    };
    const struct {
        bool signedIn;
        QString first;
    } cases[] = {{false, QStringLiteral("Sign in, then tap")}, {true, QStringLiteral("Tap")}, {false, QStringLiteral("Sign in, then tap")}};
    for (const auto& c : cases) {
        popover.show(QRect(100, 0, 24, 24), c.signedIn);
        const QStringList words = instruction();
        ASSERT_EQ(words.size(), 3) << words.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(words[0], c.first) << "signed in: " << c.signedIn;
        EXPECT_EQ(words[1], KeyCaptions::fnKey());
        EXPECT_EQ(words[2], QStringLiteral("once. Speak. Tap again to confirm."));
        // The longer instruction wraps and the card still ends inside its window.
        auto* card = popover.window()->findChild<QQuickItem*>(QStringLiteral("welcomeCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_LE(card->mapToScene(QPointF(0, card->height())).y(), popover.window()->height());
        popover.close();
    }
}

// With the keyboard in it (it came up over the setup's last page, as the setup finished), Escape
// puts it away, as it does from another application's field, and it counts as seen.
TEST(QmlWelcomePopover, EscapeInItPutsItAway)
{
    QmlWelcomePopover popover;
    ASSERT_NE(popover.window(), nullptr);
    int closed = 0;
    popover.setClosedHandler([&] { ++closed; });
    popover.show(QRect(100, 0, 24, 24), true);
    popover.window()->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return popover.window()->isActive(); })) << "never had the keyboard";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popover.window(), &press);
    QCoreApplication::sendEvent(popover.window(), &release);
    EXPECT_TRUE(test::waitUntil([&] { return !popover.isShown(); })) << "Escape left it up";
    EXPECT_EQ(closed, 1);
}

// "Ask anything" names the Ctrl the user holds beside the trigger key: beside Right Ctrl that is
// the left one, as the setup's last page says; beside a key that is no Ctrl, any Ctrl.
TEST(QmlWelcomePopover, AskAnythingNamesTheCtrlHeldBesideTheTriggerKey)
{
    const struct {
        const char* triggerKeysym;
        QStringList keys;
    } cases[] = {
        {"Control_R", {QStringLiteral("Right Ctrl"), QStringLiteral("Left Ctrl")}},
        {"Control_L", {QStringLiteral("Left Ctrl"), QStringLiteral("Right Ctrl")}},
        {"Alt_R", {QStringLiteral("Right Alt"), QStringLiteral("Ctrl")}},
    };
    for (const auto& c : cases) {
        KeyCaptions::setFnKeysymName(QString::fromLatin1(c.triggerKeysym));
        QmlWelcomePopover popover;
        ASSERT_NE(popover.window(), nullptr);
        auto* ask = popover.window()->findChild<QObject*>(QStringLiteral("askShortcut"));
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->property("keys").toStringList(), c.keys) << c.triggerKeysym;
    }
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
}

TEST(QmlWelcomePopover, PlacementUnderTheIconInsideTheScreen)
{
    const QSize size(290, 230);
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        QRect anchor;
        QPoint want;
    } cases[] = {
        {"top bar, middle", QRect(1000, 0, 24, 24), QPoint(1011 - 145, 30)},
        {"top bar, right edge", QRect(1890, 0, 24, 24), QPoint(1920 - 290, 30)},
        {"bottom panel", QRect(1000, 1056, 24, 24), QPoint(1011 - 145, 1056 - 6 - 230)},
        {"left edge", QRect(0, 0, 24, 24), QPoint(0, 30)},
        {"no icon position", QRect(), QPoint(1920 - 6 - 290, 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QmlWelcomePopover::placement(c.anchor, size, screen), c.want) << c.name;
}

}  // namespace
}  // namespace ploxen
