/*
 * Runs the translation panel against an in-memory clipboard, a recorded list of banners and a
 * virtual clock, so that its copying, motion and closing can be checked exactly. The fixture
 * passes these to the panel through its services, and a test then shows text, sends events or
 * invokes the content's signals by name. Animations progress as a test advances the clock, which
 * is why visibility and position are read only after a chosen number of seconds. Events go to the
 * panel's own window or to a second window of the application, since Escape and clicks there
 * concern the panel too.
 */
#include "ui/overlay/TranslationResultPanel.h"

#include "platform/Clipboard.h"
#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The services hold pointers into this fixture, so the clipboard, the banners and the clock have
// to outlive the panel.
class TranslationResultPanelTest : public ::testing::Test {
protected:
    // The panel's frame clock is taken when it is built: virtual time first.
    TranslationResultPanelTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        panel = std::make_unique<TranslationResultPanel>(services());
    }
    ~TranslationResultPanelTest() override
    {
        // The panel goes while the virtual scheduler is still installed. The scheduler is then
        // taken out before the clock that owns it is destroyed, so nothing built later is handed a
        // dangling pointer.
        panel.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    TranslationResultPanel::Services services()
    {
        TranslationResultPanel::Services s;
        s.clipboard = &clipboard;
        s.showBanner = [this](const QString& text, double seconds) { banners.append({text, seconds}); };
        // The same area as in the placed member below; if the two differed, the position checks
        // would fail.
        s.screenArea = [] { return std::optional<QRect>(QRect(0, 0, 1600, 1000)); };
        return s;
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // Delivery is synchronous and leaves the event with the caller, so events on the stack are
    // fine. The event loop then runs whatever the delivery queued.
    void send(QWindow* target, QEvent* event)
    {
        QCoreApplication::sendEvent(target, event);
        test::processEvents();
    }

    test::VirtualTime time;
    InMemoryClipboard clipboard;
    QList<QPair<QString, double>> banners;
    std::unique_ptr<TranslationResultPanel> panel;
    // Comes to (420, 185). The motion tests check offsets from this point, while the placement
    // test pins the numbers themselves.
    const QPoint placed = TranslationResultPanel::placement(QRect(0, 0, 1600, 1000));
};

TEST(TranslationResultPanelPlacement, CentredAndLiftedEightyPoints)
{
    // The results fit a panel of 760 by 470: (1600 - 760) / 2 = 420 across, and (1000 - 470) / 2 -
    // 80 = 185 down.
    EXPECT_EQ(TranslationResultPanel::placement(QRect(0, 0, 1600, 1000)), QPoint(420, 185));
    // An area that doesn't start at zero adds its own origin: 1920 across and 30 down.
    EXPECT_EQ(TranslationResultPanel::placement(QRect(1920, 30, 1280, 770)), QPoint(1920 + 260, 30 + 150 - 80));
    // Without a screen the result equals that of a 1200 by 800 area at the origin: 440 / 2 = 220
    // and 330 / 2 - 80 = 85.
    EXPECT_EQ(TranslationResultPanel::placement(std::nullopt), QPoint(220, 85));
}

TEST_F(TranslationResultPanelTest, ShowingCopiesAtOnceAndSlidesIntoPlace)
{
    panel->show(QStringLiteral("  Guten Morgen, Anna.\n"), QStringLiteral("de"));
    ASSERT_TRUE(panel->qmlIssues().isEmpty()) << panel->qmlIssues().join('\n').toStdString();
    EXPECT_EQ(clipboard.text(), QStringLiteral("Guten Morgen, Anna."));
    ASSERT_EQ(banners.size(), 1);
    EXPECT_EQ(banners[0], qMakePair(QStringLiteral("Copied. Ready to paste."), 2.1));
    EXPECT_EQ(panel->content()->property("text").toString(), QStringLiteral("Guten Morgen, Anna."));
    EXPECT_TRUE(panel->isVisible());
    // No time has passed yet, so this is the start of the slide: 18 points above the final place,
    // at y 167.
    EXPECT_EQ(panel->position(), placed - QPoint(0, 18));
    advance(0.3);
    EXPECT_EQ(panel->position(), placed);
    EXPECT_DOUBLE_EQ(panel->opacity(), 1);

    QMetaObject::invokeMethod(panel->content(), "copyRequested");
    // Showing the text already made the first copy, so a click counts as a repeat.
    EXPECT_EQ(banners.last(), qMakePair(QStringLiteral("Copied again."), 2.1));
    // Overwritten so that the next click has to write the text again; a banner alone would not
    // pass.
    clipboard.setText(QStringLiteral("something else"));
    QMetaObject::invokeMethod(panel->content(), "copyRequested");
    EXPECT_EQ(clipboard.text(), QStringLiteral("Guten Morgen, Anna."));

    // White space only: nothing is copied, nothing changes.
    panel->show(QStringLiteral(" \n "), QStringLiteral("de"));
    // One banner from the showing and two from the clicks; the blank text added none.
    EXPECT_EQ(banners.size(), 3);
    EXPECT_EQ(panel->content()->property("text").toString(), QStringLiteral("Guten Morgen, Anna."));
}

TEST_F(TranslationResultPanelTest, AShowingThatLeavesTheClipboardCopiesOnlyOnAClick)
{
    clipboard.setText(QStringLiteral("the user's own copy"));
    panel->show(QStringLiteral("Hallo Welt"), QStringLiteral("German"), TranslationResultPanel::Copying::onRequest);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->content()->property("text").toString(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("the user's own copy"));
    EXPECT_TRUE(banners.isEmpty());

    QMetaObject::invokeMethod(panel->content(), "copyRequested");
    EXPECT_EQ(clipboard.text(), QStringLiteral("Hallo Welt"));
    ASSERT_EQ(banners.size(), 1);
    // Nothing was copied on showing, so this click is the first copy and gets the first copy's
    // wording.
    EXPECT_EQ(banners[0], qMakePair(QStringLiteral("Copied. Ready to paste."), 2.1));
    QMetaObject::invokeMethod(panel->content(), "copyRequested");
    EXPECT_EQ(banners.last(), qMakePair(QStringLiteral("Copied again."), 2.1));
}

// A model's answer can end a terminal's bracketed paste and run a command after it: what the user
// reads and pastes keeps its words and line ends, without the escape, the NUL or the override.
TEST_F(TranslationResultPanelTest, AModelsControlCharactersAreNeitherShownNorCopied)
{
    const QString hostile = QStringLiteral("Hi Anna,\r\nlate \x1b[201~\necho PWNED") + QChar(u'\0') + QStringLiteral(" after")
                            + QChar(0x202e) + QStringLiteral(" \x1b[200~ Loaf\x7f\u009b");
    // Only the control characters go. The printable rest of each sequence, such as [201~, stays as
    // ordinary text, and CR LF becomes a single LF.
    const QString clean = QStringLiteral("Hi Anna,\nlate [201~\necho PWNED after [200~ Loaf");
    panel->show(hostile, QStringLiteral("de"));
    EXPECT_EQ(clipboard.text(), clean);
    EXPECT_EQ(panel->content()->property("text").toString(), clean);

    // Replaces the clean text left by the first showing, so the last check can pass only if the
    // click copies a cleaned text as well.
    clipboard.setText(QStringLiteral("the user's own copy"));
    panel->show(hostile, QStringLiteral("de"), TranslationResultPanel::Copying::onRequest);
    QMetaObject::invokeMethod(panel->content(), "copyRequested");
    EXPECT_EQ(clipboard.text(), clean);
}

TEST_F(TranslationResultPanelTest, EscapeIsConsumedAndClosesTheCloseButtonToo)
{
    QQuickWindow other;
    other.resize(100, 100);
    other.show();
    int keysReachingOther = 0;
    struct KeyCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*count;
            // Returning false lets the event continue; the filter only counts the key presses that
            // get as far as this window.
            return false;
        }
    } counter;
    counter.count = &keysReachingOther;
    other.installEventFilter(&counter);

    panel->show(QStringLiteral("Bonjour"), QStringLiteral("fr"));
    advance(0.3);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(&other, &escape);
    // The key was addressed to the other window, yet the panel took it before that window's filter
    // ran.
    EXPECT_EQ(keysReachingOther, 0);
    advance(0.1);
    EXPECT_TRUE(panel->isVisible());  // fading out
    advance(0.2);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->isOpen());
    // It leaves downwards, ending 14 points below its place, although it came in from above.
    EXPECT_EQ(panel->position(), placed + QPoint(0, 14));
    // Closed: Escape goes where it was sent again.
    QKeyEvent escapeAgain(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(&other, &escapeAgain);
    EXPECT_EQ(keysReachingOther, 1);

    panel->show(QStringLiteral("Bonjour"), QStringLiteral("fr"));
    advance(0.3);
    QMetaObject::invokeMethod(panel->content(), "closeRequested");
    advance(0.3);
    EXPECT_FALSE(panel->isVisible());
}

// A list open in another window of ours, whose field answers Escape itself (it forgets what was
// typed): that Escape is the list's, and the panel stays.
TEST_F(TranslationResultPanelTest, EscapeForAListOpenInAnotherWindowIsTheListsAndThePanelStays)
{
    // Declared before the window built from it, so the window is destroyed first and the engine
    // last.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // This close policy leaves out Escape, so the popup doesn't close itself on that key; the
    // focused field handles it and counts it in escapes.
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Window { width: 300; height: 300; visible: true; property int escapes: 0\n"
                      "  Popup { objectName: \"list\"; closePolicy: Popup.CloseOnPressOutsideParent; focus: true\n"
                      "    TextField { focus: true; Keys.onEscapePressed: escapes++ } } }",
                      QUrl(QStringLiteral("qrc:/EscapeForAList.qml")));
    std::unique_ptr<QObject> other(component.create());
    auto* window = qobject_cast<QQuickWindow*>(other.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QObject* list = window->findChild<QObject*>(QStringLiteral("list"));
    QMetaObject::invokeMethod(list, "open");
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActive() && list->property("opened").toBool(); }));

    panel->show(QStringLiteral("Bonjour"), QStringLiteral("fr"));
    advance(0.3);
    // The keyboard stays where the user is (this platform hands it to every window shown).
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActive(); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(window, &escape);
    advance(0.3);
    EXPECT_EQ(window->property("escapes").toInt(), 1);
    EXPECT_TRUE(panel->isOpen());

    // Once the list has gone, Escape in that window puts the panel away.
    QMetaObject::invokeMethod(list, "close");
    // A popup can stay visible during its exit transition, so the next Escape waits until it has
    // really gone.
    ASSERT_TRUE(test::waitUntil([&] { return !list->property("visible").toBool(); }));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(window, &again);
    advance(0.3);
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(TranslationResultPanelTest, ClicksOutsideCloseClicksInsideDoNot)
{
    panel->show(QStringLiteral("Hola"), QStringLiteral("es"));
    advance(0.3);
    const QPointF inside(100, 100);
    QMouseEvent pressInside(QEvent::MouseButtonPress, inside, panel->window()->mapToGlobal(inside), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    send(panel->window(), &pressInside);
    QMouseEvent releaseInside(QEvent::MouseButtonRelease, inside, panel->window()->mapToGlobal(inside), Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier);
    send(panel->window(), &releaseInside);
    // Long enough for a closing fade to finish. Checked sooner, a panel on its way out would still
    // be visible and the test would prove nothing.
    advance(0.3);
    EXPECT_TRUE(panel->isVisible());

    QQuickWindow other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    // The window sits at the screen's origin, so local and global positions are the same, and it
    // ends at 100, well short of the panel's left edge at 420.
    QMouseEvent pressOutside(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
    send(&other, &pressOutside);
    advance(0.3);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TranslationResultPanelTest, AShowDuringTheClosingFadeStaysOpen)
{
    panel->show(QStringLiteral("Ciao"), QStringLiteral("it"));
    advance(0.3);
    panel->close();
    // Still in the middle of the fade: the Escape test finds the panel visible 0.1 seconds after
    // closing.
    advance(0.08);
    panel->show(QStringLiteral("Ciao a tutti"), QStringLiteral("it"));
    // Outlasts the interrupted fade, so an ending left over from the close would have hidden the
    // panel by now.
    advance(0.5);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isOpen());
    EXPECT_DOUBLE_EQ(panel->opacity(), 1);
    EXPECT_EQ(panel->position(), placed);
    EXPECT_EQ(panel->content()->property("text").toString(), QStringLiteral("Ciao a tutti"));
}

}  // namespace
}  // namespace ploxen
