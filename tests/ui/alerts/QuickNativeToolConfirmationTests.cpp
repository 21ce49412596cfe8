/*
 * Checks that a tool action is approved only by the user's explicit confirmation, and that each
 * ask is answered once. An ask runs in a small coroutine that awaits the answer and writes it,
 * with a count of its resumptions, into a record the test reads. The tests drive the real alert
 * window with synthetic mouse and key events, or take the alerts away while asks are waiting.
 * Records must outlive the alerts they wait on, since closing an alert resumes its coroutine. The
 * last tests cover the answer with nobody to ask, the plain base class and the in-memory double.
 */
#include "ui/alerts/QuickNativeToolConfirmation.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "ui/alerts/InMemoryNativeToolConfirmation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <deque>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Environment = QuickNativeToolConfirmation::Environment;

// One ask: its answer and how many times the asking coroutine resumed.
struct QuickNativeToolConfirmationAsk {
    // Empty until the ask is answered, which keeps "not answered yet" apart from "answered no".
    std::optional<bool> answer;
    // Exactly 1 once answered; a higher count would mean that an alert delivered its answer twice.
    int resumes = 0;
};

// The awaited task is taken by value so that it lives in this coroutine's frame for as long as the
// wait lasts. The record is only pointed to, so its owner must keep it alive until the answer has
// been written.
QCoro::Task<void> awaitQuickNativeToolConfirmation(QCoro::Task<bool> asking, QuickNativeToolConfirmationAsk* ask)
{
    const bool answer = co_await std::move(asking);
    ask->answer = answer;
    ++ask->resumes;
}

class QuickNativeToolConfirmationTest : public ::testing::Test {
protected:
    // In the tests below, the first flag decides whether an alert can open at all, and the second
    // stands for automation.
    QuickNativeToolConfirmationTest() : alerts(std::make_unique<QuickNativeToolConfirmation>(Environment{true, false})) {}

    // An ask's record belongs to the fixture, which outlives the alerts: an alert still open when
    // a test body ends (or returns early on a failed assertion) answers no while the alerts go,
    // after the body's own locals are gone, and its waiter then writes into the record.
    QuickNativeToolConfirmationAsk& newAsk() { return asks.emplace_back(); }
    // Returns while the alert is still open: the coroutine runs up to its wait, and the record is
    // filled in later.
    QCoro::Task<void> ask(const QString& message, QuickNativeToolConfirmationAsk* into)
    {
        return awaitQuickNativeToolConfirmation(alerts->confirmNativeToolAction(message), into);
    }
    // The newest alert on screen, once it has taken the focus.
    QQuickWindow* shown()
    {
        // Keys go to the focused item, so a test must not type before the alert is active. If it
        // never becomes active, the QML problems are printed and null is returned, which callers
        // check with ASSERT.
        const bool opened = test::waitUntil([this] {
            return !alerts->openAlerts().isEmpty() && alerts->openAlerts().last()->isActive();
        });
        EXPECT_TRUE(opened) << alerts->qmlIssues().join('\n').toStdString();
        return opened ? alerts->openAlerts().last() : nullptr;
    }
    static QQuickItem* item(QQuickWindow* window, const char* name)
    {
        return window->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    static void click(QQuickWindow* window, QQuickItem* target)
    {
        // The centre of the item in scene coordinates is also its position inside the window,
        // which is what a mouse event sent to that window expects.
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // A click needs both the press and the release. On the release the set of held buttons is
        // already empty, hence NoButton there.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
        test::processEvents();
    }
    static void press(QQuickWindow* window, Qt::Key key)
    {
        // The keys are sent to the window, which passes them to the item holding the focus. A Tab
        // therefore changes where the next press lands.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
        test::processEvents();
    }

    // A deque keeps references to its elements valid when more are appended. A vector could move
    // the records while coroutines still hold pointers to them.
    std::deque<QuickNativeToolConfirmationAsk> asks;
    // Held by pointer so a test can destroy the alerts midway or rebuild them with another
    // environment.
    std::unique_ptr<QuickNativeToolConfirmation> alerts;
};

TEST_F(QuickNativeToolConfirmationTest, TheAlertReadsTuskelTheMessageThenConfirmAndCancelWithCancelTheDefault)
{
    QuickNativeToolConfirmationAsk& asked = newAsk();
    // Markup in a message is shown as written, never interpreted.
    const QString message = QStringLiteral("Move <b>3 files</b> from Downloads to Documents/Reports? The originals will no "
                                           "longer be in Downloads, and the folder is created if it is missing.");
    // The message's lines and the buttons below them fit from the moment the alert opens: the
    // window is centred on that size.
    const auto textsFitAboveTheButtons = [](QQuickWindow* alert) {
        QQuickItem* text = item(alert, "informativeText");
        QQuickItem* buttons = item(alert, "buttons");
        // Uses the height the wrapped text needs and not the height it was given, so text that is
        // cut off or runs under the buttons is caught.
        const qreal textBottom = text->mapToScene(QPointF(0, text->implicitHeight())).y();
        const QRectF buttonRow = buttons->mapRectToScene(QRectF(0, 0, buttons->width(), buttons->height()));
        // If the message fitted on one line the checks below would pass without proving anything,
        // so its height must first exceed 39.
        EXPECT_GT(text->implicitHeight(), 3 * 13) << "the message wraps to several lines";
        EXPECT_LT(textBottom, buttonRow.top());
        EXPECT_LE(buttonRow.bottom(), alert->height());
    };
    // Asked while the user is in a window of ours: the alert takes the keyboard and is modal there.
    QWindow ours;
    ours.show();
    ours.requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == &ours; }));
    auto task = ask(message, &asked);
    // The alert exists as soon as ask returns. Its layout is checked here before further events
    // run, and again once it is active.
    ASSERT_EQ(alerts->openAlerts().size(), 1) << alerts->qmlIssues().join('\n').toStdString();
    textsFitAboveTheButtons(alerts->openAlerts().first());
    QQuickWindow* window = shown();
    ASSERT_NE(window, nullptr);
    textsFitAboveTheButtons(window);

    EXPECT_EQ(window->title(), QStringLiteral("Ploxen"));
    EXPECT_EQ(window->modality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(item(window, "messageText")->property("text").toString(), QStringLiteral("Ploxen"));
    QQuickItem* informative = item(window, "informativeText");
    EXPECT_EQ(informative->property("text").toString(), message);
    EXPECT_EQ(informative->property("textFormat").toInt(), Qt::PlainText);

    QQuickItem* confirm = item(window, "confirmButton");
    QQuickItem* cancel = item(window, "cancelButton");
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(confirm->property("title").toString(), QStringLiteral("Confirm"));
    EXPECT_EQ(cancel->property("title").toString(), QStringLiteral("Cancel"));
    // In this order, side by side, both whole inside the window.
    const QRectF confirmFrame = confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height()));
    const QRectF cancelFrame = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
    EXPECT_LT(confirmFrame.right(), cancelFrame.left());
    const QRectF inside(0, 0, window->width(), window->height());
    EXPECT_TRUE(inside.contains(confirmFrame) && inside.contains(cancelFrame));
    for (QQuickItem* button : {confirm, cancel}) {
        QQuickItem* title = button->findChild<QQuickItem*>(QStringLiteral("title"));
        // A title as wide as its button or wider would be cut or touch the edges.
        EXPECT_LT(title->implicitWidth(), button->width());
    }
    // Cancel holds the focus: a Return meant for another window lands on it.
    EXPECT_TRUE(cancel->hasActiveFocus());
    // Opening and taking the focus must not count as an answer. The ask is left waiting, and the
    // fixture's teardown answers it.
    EXPECT_FALSE(asked.answer.has_value());
}

TEST_F(QuickNativeToolConfirmationTest, OnlyConfirmApprovesEveryOtherEndAnswersNoOnce)
{
    struct Case {
        const char* name;
        std::function<void(QQuickWindow*)> end;
        bool confirmed;
    };
    // Cancel has the focus at the start, so a bare Return ends in no, while one Tab moves to
    // Confirm and Space then presses it. Escape must decline even with Confirm focused, which the
    // sixth case checks.
    const std::vector<Case> cases = {
        {"Confirm clicked", [](QQuickWindow* w) { click(w, item(w, "confirmButton")); }, true},
        {"Tab to Confirm, then Space", [](QQuickWindow* w) { press(w, Qt::Key_Tab); press(w, Qt::Key_Space); }, true},
        {"Cancel clicked", [](QQuickWindow* w) { click(w, item(w, "cancelButton")); }, false},
        {"Return", [](QQuickWindow* w) { press(w, Qt::Key_Return); }, false},
        {"Escape", [](QQuickWindow* w) { press(w, Qt::Key_Escape); }, false},
        {"Escape on Confirm", [](QQuickWindow* w) { press(w, Qt::Key_Tab); press(w, Qt::Key_Escape); }, false},
        {"window closed", [](QQuickWindow* w) { w->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickNativeToolConfirmationAsk& asked = newAsk();
        auto task = ask(QStringLiteral("Open Downloads?"), &asked);
        // Answering deletes the window, so it is held in a QPointer that turns null by itself; a
        // raw pointer would dangle in the checks after c.end.
        QPointer<QQuickWindow> window = shown();
        ASSERT_TRUE(window);
        c.end(window);
        ASSERT_TRUE(test::waitUntil([&] { return asked.answer.has_value(); }));
        // An empty optional never equals a bool, so this comparison also requires that an answer
        // is present.
        EXPECT_EQ(asked.answer, c.confirmed);
        // A late click on the answered alert changes nothing.
        if (window)
            click(window, item(window, "confirmButton"));
        // Gives a wrongly queued second answer the chance to arrive before the resumptions are
        // counted.
        test::processEvents();
        EXPECT_EQ(asked.resumes, 1);
        EXPECT_EQ(asked.answer, c.confirmed);
        EXPECT_TRUE(alerts->openAlerts().isEmpty());
        EXPECT_TRUE(window.isNull()) << "the answered alert's window is deleted";
    }
}

TEST_F(QuickNativeToolConfirmationTest, AlertsGoingAwayOrTheApplicationQuittingAnswerNoOnce)
{
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "destroyed");
        // The first pass destroys the alerts, so the second has to build them again.
        if (!alerts)
            alerts = std::make_unique<QuickNativeToolConfirmation>(Environment{true, false});
        QuickNativeToolConfirmationAsk& first = newAsk();
        QuickNativeToolConfirmationAsk& second = newAsk();
        auto firstTask = ask(QStringLiteral("Open Downloads?"), &first);
        auto secondTask = ask(QStringLiteral("Open Documents?"), &second);
        ASSERT_NE(shown(), nullptr);
        ASSERT_EQ(alerts->openAlerts().size(), 2);
        // Taken while both alerts are open, because the list can't be asked once the alerts are
        // gone.
        const QList<QPointer<QQuickWindow>> windows{alerts->openAlerts()[0], alerts->openAlerts()[1]};
        // Raises only the signal, and the application keeps running. With a direct connection its
        // handlers have finished when the call returns.
        if (quitting)
            ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        else
            alerts.reset();
        // No events run between the ending and these checks: both the answers and the window
        // deletions must happen inside the call, since no event loop can be counted on after a
        // quit.
        for (const QuickNativeToolConfirmationAsk* asked : {&first, &second}) {
            EXPECT_EQ(asked->answer, false);
            EXPECT_EQ(asked->resumes, 1);
        }
        for (const QPointer<QQuickWindow>& window : windows)
            EXPECT_TRUE(window.isNull());
        test::processEvents();
        // Two asks with one resumption each give 2; events are processed first so that a late
        // extra one would show.
        EXPECT_EQ(first.resumes + second.resumes, 2);
    }
}

// The user moved on (a new command, Escape in another window): every waiting alert closes and
// answers no, once; the next ask opens a fresh alert.
TEST_F(QuickNativeToolConfirmationTest, DecliningTheWaitingAlertsAnswersEachNoOnceAndClosesThem)
{
    QuickNativeToolConfirmationAsk& first = newAsk();
    QuickNativeToolConfirmationAsk& second = newAsk();
    auto firstTask = ask(QStringLiteral("Move 2 files to Documents?"), &first);
    auto secondTask = ask(QStringLiteral("Open Documents?"), &second);
    ASSERT_NE(shown(), nullptr);
    ASSERT_EQ(alerts->openAlerts().size(), 2);
    alerts->declineWaiting();
    test::processEvents();
    for (const QuickNativeToolConfirmationAsk* asked : {&first, &second}) {
        EXPECT_EQ(asked->answer, false);
        EXPECT_EQ(asked->resumes, 1);
    }
    EXPECT_TRUE(alerts->openAlerts().isEmpty());
    // With nothing waiting, a second call must change nothing: the total stays at 2.
    alerts->declineWaiting();
    EXPECT_EQ(first.resumes + second.resumes, 2);

    QuickNativeToolConfirmationAsk& third = newAsk();
    auto thirdTask = ask(QStringLiteral("Open Downloads?"), &third);
    ASSERT_NE(shown(), nullptr);
    // Declining applies only to alerts that were open at the time, so a later ask waits for the
    // user as usual.
    EXPECT_FALSE(third.answer.has_value());
}

TEST(QuickNativeToolConfirmationEnvironment, NobodyToAskMeansNoAndNoAlert)
{
    test::LogCapture log;
    // Both environments lack what an alert needs, with and without automation, so the answer must
    // be no either way.
    for (const Environment environment : {Environment{false, false}, Environment{false, true}}) {
        QuickNativeToolConfirmation alerts(environment);
        QuickNativeToolConfirmationAsk asked;
        auto task = awaitQuickNativeToolConfirmation(alerts.confirmNativeToolAction(QStringLiteral("Delete?")), &asked);
        test::processEvents();
        EXPECT_EQ(asked.answer, false);
        EXPECT_TRUE(alerts.openAlerts().isEmpty());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Native tool action not confirmed")));
}

// Automation never answers for the user: with a display the alert opens and waits for a click.
TEST_F(QuickNativeToolConfirmationTest, UnderAutomationTheAlertStillOpensAndOnlyAClickConfirms)
{
    // Replaces the fixture's alerts before anything is asked, so no ask is waiting on the ones
    // destroyed here.
    alerts = std::make_unique<QuickNativeToolConfirmation>(Environment{true, true});
    QuickNativeToolConfirmationAsk asked;
    auto task = ask(QStringLiteral("Move 2 files to Documents?"), &asked);
    QQuickWindow* window = shown();
    ASSERT_NE(window, nullptr);
    // An automatic answer could come from a queued event, so the queue is run before checking that
    // the ask is still open.
    test::processEvents();
    EXPECT_FALSE(asked.answer.has_value());
    click(window, item(window, "confirmButton"));
    EXPECT_TRUE(test::waitUntil([&asked] { return asked.answer.has_value(); }));
    EXPECT_EQ(asked.answer, true);
}

TEST(NativeToolConfirmationStandIn, WithoutAnAlertTheAnswerIsNoAndSaysSo)
{
    test::LogCapture log;
    // Uses the base class itself. Its answer is checked without processing events, so it must be
    // given straight away.
    NativeToolConfirmation absent;
    QuickNativeToolConfirmationAsk asked;
    auto task = awaitQuickNativeToolConfirmation(absent.confirmNativeToolAction(QStringLiteral("Delete?")), &asked);
    EXPECT_EQ(asked.answer, false);
    EXPECT_TRUE(log.contains(QStringLiteral("unbound: native tool confirmation")));
}

TEST(InMemoryNativeToolConfirmation, AnswersInTheOrderAskedAndNoWhenItGoesAway)
{
    auto twin = std::make_unique<InMemoryNativeToolConfirmation>();
    QuickNativeToolConfirmationAsk first;
    QuickNativeToolConfirmationAsk second;
    QuickNativeToolConfirmationAsk third;
    auto a = awaitQuickNativeToolConfirmation(twin->confirmNativeToolAction(QStringLiteral("one")), &first);
    auto b = awaitQuickNativeToolConfirmation(twin->confirmNativeToolAction(QStringLiteral("two")), &second);
    auto c = awaitQuickNativeToolConfirmation(twin->confirmNativeToolAction(QStringLiteral("three")), &third);
    EXPECT_EQ(twin->asked(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(twin->waitingCount(), 3);
    // Answers are matched first in, first out: true goes to "one" and false to "two", leaving
    // "three" waiting until the double is destroyed, which answers it no.
    twin->answer(true);
    twin->answer(false);
    EXPECT_EQ(first.answer, true);
    EXPECT_EQ(second.answer, false);
    EXPECT_FALSE(third.answer.has_value());
    twin.reset();
    EXPECT_EQ(third.answer, false);
    EXPECT_EQ(first.resumes + second.resumes + third.resumes, 3);
}

}  // namespace
}  // namespace ploxen
