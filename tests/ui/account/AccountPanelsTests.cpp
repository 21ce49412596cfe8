// The account's windows as the running application opens them, offscreen: the popover beside
// the tray icon (or the pointer), the central sign-in panel of a launch request, the feedback
// form from the tray, and the notifications that open and close them.

#include "support/AccountHarness.h"
#include "support/RealComponents.h"

#include "account/FeedbackManager.h"
#include "records/AppNotifications.h"
#include "ui/account/AccountPanels.h"
#include "ui/account/TrayPopoverPlacement.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRect kAccountPanelsScreen(0, 0, 1280, 800);

TEST(TrayPopoverPlacement, TheTailPointsAtTheTrayIconOrThePointerAndThePopoverStaysOnScreen)
{
    const QSize size(280, 300);
    struct Case {
        const char* name;
        std::optional<QRect> icon;
        QPoint pointer;
        TrayPopoverPlacement expected;
    };
    // Tail centre = left + 34 + 10; the tip 2 points from the anchor.
    const Case cases[] = {
        {"top panel icon: below, tail on top", QRect(600, 0, 24, 24), {}, {{567, 26}, true, 34}},
        {"bottom panel icon: above, tail below", QRect(600, 776, 24, 24), {}, {{567, 474}, false, 34}},
        {"no tray: the pointer", std::nullopt, QPoint(300, 100), {{256, 103}, true, 34}},
        {"an empty icon rectangle counts as none", QRect(), QPoint(300, 700), {{256, 398}, false, 34}},
        {"icon at the right edge: kept on screen, tail still under the icon", QRect(1250, 0, 24, 24), {}, {{1000, 26}, true, 246}},
        {"icon at the left edge: the tail stops short of the corner", QRect(0, 0, 10, 24), {}, {{0, 26}, true, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrayPopoverPlacement::place(c.icon, c.pointer, size, kAccountPanelsScreen), c.expected);
    }
}

struct AccountPanelsHarness {
    AccountPanelsHarness()
    {
        if (!h.backendHarness.unavailable.isEmpty())
            return;
        AccountPanels::Dependencies d{*h.manager, h.backendHarness.notifications, feedback};
        d.trayIcon = [this] { return trayIcon; };
        d.pointer = [this] { return pointer; };
        d.screenArea = [](QPoint) { return kAccountPanelsScreen; };
        d.lastTranscript = [this] { return lastTranscript; };
        panels = std::make_unique<AccountPanels>(std::move(d));
    }
    QQuickItem* item(QQuickWindow* window, const char* name) const
    {
        return window ? window->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }

    test::AccountHarness h;
    QTemporaryDir folder;
    ThreadSerialQueue queue{QStringLiteral("test.account.panels")};
    FeedbackManager feedback{FeedbackManager::Dependencies{
        folder.filePath(QStringLiteral("feedback.json")), queue, h.backendHarness.time.clock(),
        [](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> { co_return ManagedResult<bool>(true); }}};
    std::optional<QRect> trayIcon = QRect(600, 0, 24, 24);
    QPoint pointer{300, 100};
    std::optional<QString> lastTranscript;
    std::unique_ptr<AccountPanels> panels;
};

TEST(AccountPanels, TheAccountRequestOpensTheTailedPopoverAtTheTrayAndASignInClosesIt)
{
    AccountPanelsHarness p;
    if (!p.h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << p.h.backendHarness.unavailable.toStdString();
    p.h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    p.h.finish(p.h.manager->checkSession());

    p.h.backendHarness.notifications.post(QString(AppNotifications::tuskelShowAccountAuth));
    QPointer<QQuickWindow> popover = p.panels->accountPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(test::waitUntil([&] { return popover->isVisible(); }));
    // Another window of ours taking the focus (the main window opening as the application
    // becomes active) leaves it open.
    ASSERT_TRUE(test::waitUntil([&] { return popover->isActive(); }));
    QWindow mainWindow;
    mainWindow.resize(200, 200);
    mainWindow.show();
    mainWindow.requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow.isActive(); }));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(popover->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Hanging below the top-panel icon: the tail on top, its tip under the icon's centre.
    ASSERT_TRUE(p.panels->lastPlacement());
    EXPECT_TRUE(p.panels->lastPlacement()->tailOnTop);
    EXPECT_EQ(popover->position(), p.panels->lastPlacement()->topLeft);
    EXPECT_EQ(popover->x() + p.panels->lastPlacement()->tailX + TrayPopoverPlacement::kTailWidth / 2, QRect(600, 0, 24, 24).center().x());
    QQuickItem* tail = p.item(popover, "anchorTail");
    QQuickItem* bubble = p.item(popover, "bubble");
    ASSERT_TRUE(tail && bubble);
    EXPECT_TRUE(tail->isVisible());
    EXPECT_LT(tail->y(), bubble->y());
    EXPECT_FALSE(p.item(popover, "brandLogo")->isVisible());
    EXPECT_EQ(popover->height(), qRound(bubble->height()) + 14);
    // The window is cut to the bubble and its tail: every field and button of the form stays in
    // (clicks reach it), the square corner outside the rounded bubble is out.
    const QRegion shape = popover->mask();
    for (const char* name : {"emailField", "passwordField", "submitButton", "modeSwitch", "forgotPassword"}) {
        SCOPED_TRACE(name);
        QQuickItem* control = p.item(popover, name);
        ASSERT_TRUE(control);
        EXPECT_TRUE(shape.contains(control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint()));
    }
    EXPECT_TRUE(shape.contains(tail->mapToScene(QPointF(tail->width() / 2, tail->height() - 2)).toPoint()));
    EXPECT_FALSE(shape.contains(bubble->mapToScene(QPointF(1, 1)).toPoint()));

    // Signing in from it posts the completion, which closes it.
    QObject* model = popover->property("popover").value<QObject*>();
    ASSERT_TRUE(model);
    model->setProperty("email", QStringLiteral("ada@example.com"));
    model->setProperty("password", QStringLiteral("correct horse"));
    QMetaObject::invokeMethod(model, "submit");
    ASSERT_TRUE(test::waitUntil([&] { return p.h.manager->isSignedIn() && (!popover || !popover->isVisible()); }));
    // Closed, it is let go: a hidden window would hold its memory, and its focused field would
    // blink its cursor on a timer for good.
    EXPECT_TRUE(test::waitUntil([&] { return !popover && !p.panels->accountPopover(); }));
}

TEST(AccountPanels, WithoutATrayThePopoverGoesToThePointerAndACentralRequestReplacesIt)
{
    AccountPanelsHarness p;
    if (!p.h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << p.h.backendHarness.unavailable.toStdString();
    p.h.finish(p.h.manager->checkSession());
    p.trayIcon.reset();
    p.pointer = QPoint(900, 700);

    p.panels->showAccountPopover();
    QPointer<QQuickWindow> popover = p.panels->accountPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    // Low on the screen: above the pointer, the tail below the bubble.
    EXPECT_FALSE(p.panels->lastPlacement()->tailOnTop);
    EXPECT_EQ(popover->y() + popover->height() + TrayPopoverPlacement::kGap, 700);
    EXPECT_GT(p.item(popover, "anchorTail")->y(), p.item(popover, "bubble")->y());

    AccountAuthLaunchIntent intent;
    intent.mode = AccountAuthLaunchIntent::Mode::signUp;
    p.h.backendHarness.notifications.post(QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr, intent.userInfo());
    EXPECT_TRUE(!popover || !popover->isVisible());
    QPointer<QQuickWindow> central = p.panels->centralSignIn();
    ASSERT_TRUE(central && central->isVisible());
    EXPECT_TRUE(p.item(central, "brandLogo")->isVisible());
    EXPECT_FALSE(p.item(central, "anchorTail")->isVisible());
    QObject* centralModel = central->property("popover").value<QObject*>();
    EXPECT_TRUE(test::waitUntil([&] { return centralModel->property("isSignUp").toBool(); }));

    p.h.backendHarness.notifications.post(QString(AppNotifications::tuskelAuthDidComplete));
    EXPECT_FALSE(central->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return !central && !popover; }));
}

TEST(AccountPanels, TheFeedbackFormOpensAtTheTrayWithTheLastTranscriptOnOffer)
{
    AccountPanelsHarness p;
    if (!p.h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << p.h.backendHarness.unavailable.toStdString();
    for (const std::optional<QString>& transcript : {std::optional<QString>(), std::optional<QString>(QStringLiteral("said before"))}) {
        SCOPED_TRACE(transcript.value_or(QStringLiteral("none")).toStdString());
        p.lastTranscript = transcript;
        p.panels->showFeedbackForm();
        QQuickWindow* form = p.panels->feedbackForm();
        ASSERT_TRUE(form && form->isVisible());
        EXPECT_TRUE(form->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(form->position(), p.panels->lastPlacement()->topLeft);
        QObject* model = form->property("feedback").value<QObject*>();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->property("hasTranscript").toBool(), transcript.has_value());
        EXPECT_EQ(model->property("rating").toInt(), 0);
    }
    // Sent from the tray's form, the feedback reaches the store with the transcript ticked.
    QObject* model = p.panels->feedbackForm()->property("feedback").value<QObject*>();
    model->setProperty("rating", 5);
    model->setProperty("includeTranscript", true);
    QMetaObject::invokeMethod(model, "submit");
    ASSERT_TRUE(test::waitUntil([&] { return model->property("submitted").toBool(); }));
    ASSERT_EQ(p.feedback.storedEntries().size(), 1);
    EXPECT_EQ(p.feedback.storedEntries().first().transcriptText, QStringLiteral("said before"));
}

}  // namespace
}  // namespace ploxen
