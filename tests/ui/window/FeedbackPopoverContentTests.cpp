// The feedback popover's card offscreen: it gives its editor the keyboard, the paste shortcut in
// the editor appends at the end whatever the cursor, and the same shortcut anywhere else in the
// window is left alone.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/window/FeedbackPopoverModel.h"

#include "platform/Clipboard.h"

#include <QImage>
#include <QKeyEvent>
#include <QQmlContext>

static void initFeedbackPopoverResources()
{
    Q_INIT_RESOURCE(ShellWindows);
}

namespace ploxen {
namespace {

class FeedbackPopoverContentTest : public test::QmlControlsFixture {
protected:
    FeedbackPopoverContentTest() { initFeedbackPopoverResources(); }
    // The window goes before the model it shows.
    ~FeedbackPopoverContentTest() override { window.reset(); }
    void pressPaste()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QCoreApplication::sendEvent(window.get(), &press);
        QCoreApplication::sendEvent(window.get(), &release);
        test::processEvents();
    }

    InMemoryClipboard clipboard;
    FeedbackPopoverModel model{{time.scheduler(), &clipboard, [](FeedbackEntry, std::function<void(bool)>) {}, std::nullopt}};
};

TEST_F(FeedbackPopoverContentTest, ThePasteShortcutAppendsOnlyWhileTheEditorHasTheKeyboard)
{
    engine.rootContext()->setContextProperty(QStringLiteral("popoverModel"), &model);
    ASSERT_TRUE(showWindow("TextInput { objectName: 'elsewhere'; y: 380; width: 200; height: 20 }"
                           " Loader { Component.onCompleted: setSource('qrc:/qml/window/FeedbackPopoverContent.qml', { feedback: popoverModel }) }",
                           400, 420, QStringLiteral("qrc:/FeedbackPopoverContentTest.qml")));
    time.settle();
    QQuickItem* editor = find("feedbackPopoverEditor");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasActiveFocus());

    model.setFeedbackText(QStringLiteral("Hello"));
    editor->setProperty("cursorPosition", 0);
    clipboard.copyFromOtherApplication(QStringLiteral(" world"));
    pressPaste();
    EXPECT_EQ(model.feedbackText(), QStringLiteral("Hello world"));

    QQuickItem* elsewhere = find("elsewhere");
    elsewhere->forceActiveFocus();
    pressPaste();
    EXPECT_EQ(model.feedbackText(), QStringLiteral("Hello world"));
}

// The card fills the popover, so its edge is the popover's: it has to stand out from the window
// it floats over in either look.
TEST_F(FeedbackPopoverContentTest, TheCardsEdgeStandsOutFromTheWindowInBothLooks)
{
    engine.rootContext()->setContextProperty(QStringLiteral("popoverModel"), &model);
    ASSERT_TRUE(showWindow("Loader { x: 20; y: 20; Component.onCompleted: setSource('qrc:/qml/window/FeedbackPopoverContent.qml',"
                           " { feedback: popoverModel }) }",
                           400, 420, QStringLiteral("qrc:/FeedbackPopoverEdgeTest.qml")));
    time.settle();
    for (const bool light : {false, true}) {
        PloxenAppearance::apply(light);
        test::processEvents();
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());
        const int y = 20 + 60;
        const int edge = qGray(image.pixel(20, y));
        const int beside = qGray(image.pixel(10, y));
        const int inside = qGray(image.pixel(26, y));
        EXPECT_GE(std::abs(edge - beside), 12) << (light ? "light" : "dark");
        EXPECT_GE(std::abs(edge - inside), 12) << (light ? "light" : "dark");
    }
}

}  // namespace
}  // namespace ploxen
