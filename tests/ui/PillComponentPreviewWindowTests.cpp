/*
 * Tests the floating preview panel from placement to drawing, using a fixed screen, a virtual
 * clock and a private notification center. Showing the panel places it the first time and builds a
 * model, a view state and a QML view; hiding it destroys all three but keeps the panel and its
 * position. Input goes in as posted notifications or synthetic mouse events, and results are read
 * from the QML items, found by object name. The last part asks a real X server for the panel's
 * window properties and therefore runs only on an X11 display.
 */
#include "ui/overlay/PillComponentPreviewWindow.h"

#include "records/AppNotifications.h"
#include "platform/NotificationCenter.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "ui/overlay/PillComponentPreviewState.h"
#include "ui/overlay/PillPreviewModel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// mainScreen is empty when the platform reports no main screen; screens is the list to fall back
// on. The label becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct PlacementCase {
    const char* label;
    std::optional<QRect> mainScreen;
    QList<QRect> screens;
    QPoint expected;
};

class PillPreviewPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PillPreviewPlacement, CentresThePanelEightyAboveTheScreenCentre)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PillComponentPreviewWindow::initialPosition(QSize(640, 470), c.mainScreen, c.screens), c.expected);
}

// The offset within a screen is half the spare room, less 80 vertically. For "main", x is (1512 −
// 640) / 2 = 436 and y is (957 − 470) / 2 − 80 = 163.5, rounded to 164. Without a main screen the
// first listed one counts, even if a later one sits at the origin. With no screen at all the
// result equals that of a 1512 × 982 screen: (982 − 470) / 2 − 80 = 176.
INSTANTIATE_TEST_SUITE_P(
    Screens, PillPreviewPlacement,
    ::testing::Values(
        // A 1512 × 982 screen less a 25-point dock: x 436, top 163.5 (348.5 from the bottom).
        PlacementCase{"main", QRect(0, 0, 1512, 957), {QRect(2000, 0, 800, 600)}, QPoint(436, 164)},
        PlacementCase{"first_without_main", std::nullopt, {QRect(1512, 30, 1920, 1050), QRect(0, 0, 1512, 957)},
                      QPoint(1512 + 640, 30 + 290 - 80)},
        PlacementCase{"no_screen", std::nullopt, {}, QPoint(436, 176)}),
    [](const auto& info) { return std::string(info.param.label); });

class PillComponentPreviewWindowTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture and the model gets pointers to its center and scheduler.
    // Each window must therefore be a local of the test body, which is destroyed before the
    // fixture. modelsMade counts the factory's calls and so reveals whether a show reused or
    // rebuilt the model.
    PillComponentPreviewWindow::Operations operations()
    {
        PillComponentPreviewWindow::Operations ops;
        ops.screens.mainScreenAvailableGeometry = [] { return std::optional<QRect>(QRect(0, 0, 1512, 957)); };
        ops.screens.availableGeometries = [] { return QList<QRect>{QRect(0, 0, 1512, 957)}; };
        ops.scheduler = &time.scheduler();
        ops.makeModel = [this] {
            ++modelsMade;
            PillPreviewModel::Sources sources;
            sources.notifications = &center;
            sources.scheduler = &time.scheduler();
            return std::make_unique<PillPreviewModel>(std::move(sources));
        };
        return ops;
    }

    // Returns null when no view is hosted or no item has that object name. The pointer belongs to
    // the current view, so look it up again after a hide and a show.
    QQuickItem* child(PillComponentPreviewWindow& window, const char* name)
    {
        return window.hostingView() ? window.hostingView()->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }

    test::VirtualTime time;
    NotificationCenter center;
    int modelsMade = 0;
};

TEST_F(PillComponentPreviewWindowTest, PanelIsAFramelessTransparentToolThatNeverTakesFocus)
{
    PillComponentPreviewWindow window(operations());
    QQuickWindow* panel = window.panel();
    ASSERT_NE(panel, nullptr);
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(panel->flags().testFlag(flag)) << flag;
    EXPECT_EQ(panel->size(), QSize(640, 470));
    EXPECT_EQ(panel->color().alpha(), 0);
    EXPECT_FALSE(panel->isVisible());
    // Constructing the window creates only the empty panel. View, placement and model wait for the
    // first show.
    EXPECT_EQ(window.hostingView(), nullptr);
    EXPECT_FALSE(window.hasPlacedInitialFrame());
    EXPECT_EQ(modelsMade, 0);
}

TEST_F(PillComponentPreviewWindowTest, ShowHideShowKeepsThePlaceAndBuildsAFreshView)
{
    PillComponentPreviewWindow window(operations());
    window.showPillComponentPreview();
    ASSERT_TRUE(window.qmlIssues().isEmpty()) << window.qmlIssues().join('\n').toStdString();
    EXPECT_TRUE(window.panel()->isVisible());
    ASSERT_NE(window.hostingView(), nullptr);
    EXPECT_TRUE(window.hasPlacedInitialFrame());
    EXPECT_EQ(window.panel()->position(), QPoint(436, 164));

    // Showing while shown keeps the view and its state.
    time.advance(secondsToDuration(1.5));
    // At 1.5 s this click expands the pill, which gives the view a state that a rebuilt one would
    // not have.
    window.viewState()->click();
    QQuickItem* firstView = window.hostingView();
    window.showPillComponentPreview();
    EXPECT_EQ(window.hostingView(), firstView);
    EXPECT_TRUE(window.viewState()->isExpanded());
    EXPECT_EQ(modelsMade, 1);

    // Differs from the computed position (436, 164), so the later check can tell a kept place from
    // a new placement.
    window.panel()->setPosition(QPoint(20, 30));  // dragged by the user
    window.hidePillComponentPreview();
    EXPECT_FALSE(window.panel()->isVisible());
    EXPECT_EQ(window.hostingView(), nullptr);
    EXPECT_EQ(window.model(), nullptr);
    // The model has to drop its subscriptions when it goes; an observer left in the center would
    // outlive it.
    EXPECT_EQ(center.observerCount(QStringLiteral("audioLevelUpdated")), 0);
    window.hidePillComponentPreview();  // hiding again changes nothing
    EXPECT_FALSE(window.panel()->isVisible());

    window.showPillComponentPreview();
    EXPECT_EQ(window.panel()->position(), QPoint(20, 30));
    EXPECT_EQ(modelsMade, 2);
    ASSERT_NE(window.viewState(), nullptr);
    EXPECT_FALSE(window.viewState()->isExpanded());
    EXPECT_DOUBLE_EQ(window.viewState()->pillWidth(), 48);  // the entrance starts again
    time.advance(secondsToDuration(1.1));
    EXPECT_TRUE(window.viewState()->isTeaserVisible());
}

TEST_F(PillComponentPreviewWindowTest, HidingDuringTheTeaserWaitLeavesNothingScheduled)
{
    PillComponentPreviewWindow window(operations());
    window.showPillComponentPreview();
    time.advance(secondsToDuration(0.5));
    window.hidePillComponentPreview();
    // Checked without advancing the clock: hiding itself has to cancel the work, not let it run
    // out later.
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST_F(PillComponentPreviewWindowTest, ViewFollowsTheModelsRecordingAndTranscript)
{
    namespace Key = AppNotifications::Key;
    PillComponentPreviewWindow window(operations());
    window.showPillComponentPreview();
    ASSERT_TRUE(window.qmlIssues().isEmpty()) << window.qmlIssues().join('\n').toStdString();
    QQuickItem* badge = child(window, "statusBadge");
    QQuickItem* secondLine = child(window, "secondLine");
    QQuickItem* icon = child(window, "badgeIcon");
    // Stops here if an item was renamed in the QML, because the lines below dereference these
    // pointers.
    ASSERT_TRUE(badge && secondLine && icon);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(secondLine->property("text").toString(), QStringLiteral("Wie kann ich heute behilflich sein?"));

    QImage appIcon(8, 8, QImage::Format_ARGB32);
    appIcon.fill(Qt::magenta);
    // Delivery is synchronous: the badge is checked right after the post, with no event loop in
    // between.
    center.post(QStringLiteral("recordingStateChanged"), nullptr,
                {{QString(Key::isRecording), true}, {QString(Key::badgeAppName), QStringLiteral("Kate")},
                 {QString(Key::badgeAppIcon), appIcon}});
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(child(window, "badgeText")->property("text").toString(), QStringLiteral("Dictating in Kate"));
    EXPECT_TRUE(icon->isVisible());
    // The icon is decoded by the image loader, which may finish after this call returns.
    EXPECT_TRUE(test::waitUntil([&] { return icon->property("status").toInt() == 1; }));  // Image.Ready

    // The spaces around the text are deliberate: the line must show it trimmed.
    center.post(QStringLiteral("transcriptionPartialResult"), nullptr, {{QString(Key::text), QStringLiteral(" hallo welt ")}});
    EXPECT_EQ(secondLine->property("text").toString(), QStringLiteral("hallo welt"));
    EXPECT_GT(secondLine->property("color").value<QColor>().alphaF(), 0.7);

    // Ending the recording also discards the transcript, so the second line returns to its idle
    // prompt.
    center.post(QStringLiteral("recordingStateChanged"), nullptr, {{QString(Key::isRecording), false}});
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(secondLine->property("text").toString(), QStringLiteral("Wie kann ich heute behilflich sein?"));
    EXPECT_TRUE(window.qmlIssues().isEmpty()) << window.qmlIssues().join('\n').toStdString();
}

TEST_F(PillComponentPreviewWindowTest, DraggingTheBackgroundMovesThePanel)
{
    PillComponentPreviewWindow window(operations());
    window.showPillComponentPreview();
    QQuickWindow* panel = window.panel();
    const QPoint start = panel->position();
    // sendEvent() delivers before it returns, so the event may live on the stack. The global
    // position is computed from the panel's place at the time of each call.
    auto send = [panel](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &event);
    };
    // Far below the pill: the transparent background. Offscreen there is no window manager to
    // take the move over, so the panel follows the pointer itself.
    send(QEvent::MouseButtonPress, QPointF(10, 400), Qt::LeftButton);
    // From (10, 400) to (60, 430) the pointer travels (50, 30), and the panel has to move by just
    // that.
    send(QEvent::MouseMove, QPointF(60, 430), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(60, 430), Qt::NoButton);
    EXPECT_EQ(panel->position(), start + QPoint(50, 30));
    EXPECT_FALSE(window.viewState()->isExpanded());
}

TEST_F(PillComponentPreviewWindowTest, TheDrawnPillFollowsTheViewState)
{
    PillComponentPreviewWindow window(operations());
    window.showPillComponentPreview();
    QQuickItem* pill = child(window, "pill");
    ASSERT_NE(pill, nullptr);
    EXPECT_DOUBLE_EQ(pill->width(), 48);
    // Late enough for the entrance to be nearly at rest, yet before the teaser at one second
    // widens the pill.
    time.advance(secondsToDuration(0.9));
    const QPointF centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2));
    // Press and release at the same point make a click. The buttons argument is the state after
    // the event, hence no button for the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, window.panel()->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.panel(), &event);
    }
    EXPECT_TRUE(window.viewState()->isExpanded());
    // Leaves the expansion time to finish, so that the drawn item can be compared exactly with the
    // expanded frame of 292 × 164.
    time.advance(secondsToDuration(2));
    EXPECT_DOUBLE_EQ(pill->width(), 292);
    EXPECT_DOUBLE_EQ(pill->height(), 164);
    EXPECT_TRUE(window.qmlIssues().isEmpty()) << window.qmlIssues().join('\n').toStdString();
}

}  // namespace
}  // namespace ploxen

// Xlib last: its macros would clash with the Qt and gtest code above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen {
namespace {

// Reads a 32-bit window property as plain values, at most 64 of them. A missing property, another
// type or another format gives an empty vector, so a caller's comparison fails instead of reading
// bad memory.
std::vector<unsigned long> windowLongs(Display* display, ::Window window, const char* property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, type, &actualType,
                           &format, &count, &after, &data) == Success && data && format == 32) {
        // Xlib hands 32-bit items back in longs, sign-extended.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        // Without the mask, 0xFFFFFFFF would arrive as 0xFFFFFFFFFFFFFFFF where long has 64 bits
        // and would not match the expected value.
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(items[i] & 0xFFFFFFFFul);
    }
    // Outside the condition above, because Xlib may hand over a buffer even when the format is not
    // the wanted one.
    if (data)
        XFree(data);
    return values;
}

// Needs Qt on an X11 display: elsewhere it runs in a child on an Xvfb of its own.
TEST(PillComponentPreviewWindowOnX11, PanelAsksToBeOnEveryDesktop)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    PillComponentPreviewWindow window(PillComponentPreviewWindow::Operations::live());
    // winId() creates the native window if there is none yet, so its properties can be read before
    // the first show.
    const auto handle = static_cast<::Window>(window.panel()->winId());
    // In the window manager specification 0xFFFFFFFF stands for all desktops. It has to be set
    // before the window is mapped, when a window manager reads it.
    EXPECT_EQ(windowLongs(display, handle, "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<unsigned long>{0xFFFFFFFF});
    window.showPillComponentPreview();
    // Waits until the server has processed the requests sent so far, so that the state read next
    // is current.
    XSync(display, False);
    const auto states = windowLongs(display, handle, "_NET_WM_STATE", XA_ATOM);
    // The order of the atoms in the property is not fixed, so each is searched for.
    EXPECT_NE(std::find(states.begin(), states.end(), XInternAtom(display, "_NET_WM_STATE_STICKY", False)), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), XInternAtom(display, "_NET_WM_STATE_ABOVE", False)), states.end());
    window.hidePillComponentPreview();
}

}  // namespace
}  // namespace ploxen
