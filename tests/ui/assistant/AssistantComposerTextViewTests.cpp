// The chat composer's text field over its real model: Return and keypad Enter submit and Shift+Return
// breaks the line, the field grows with its lines up to its limit and then keeps the caret in sight,
// and the placeholder hides while focused or while the text holds more than blanks.

#include "ui/assistant/AssistantComposerModel.h"

#include "../controls/QmlControlsFixture.h"

#include <QKeyEvent>
#include <QQmlContext>

namespace ploxen {
namespace {

class AssistantComposerTextViewTest : public test::QmlControlsFixture {
protected:
    AssistantComposerTextViewTest()
        : composer({.inputText = [this] { return inputText; },
                    .setInputText =
                        [this](const QString& text) {
                            inputText = text;
                            composer.inputChanged();
                        },
                    .clipboard = nullptr})
    {
        engine.rootContext()->setContextProperty(QStringLiteral("composerModel"), &composer);
        // The host's frame, as the chat draws it: as high as the field measures.
        showWindow("property int submits: 0\n"
                   "Item { objectName: 'elsewhere'; focus: true; activeFocusOnTab: true }\n"
                   "Rectangle { objectName: 'frame'; x: 20; y: 20; width: 360; height: field.measuredHeight; color: 'transparent'\n"
                   "  AssistantComposerTextView { id: field; objectName: 'field'; anchors.fill: parent; composer: composerModel\n"
                   "    placeholder: composerModel.placeholder; onSubmit: submits++ } }",
                   400, 200, QStringLiteral("qrc:/qml/assistant/AssistantComposerTextViewHost.qml"));
        input = find("assistantComposerInput");
    }
    // The window goes before the model its bindings read.
    ~AssistantComposerTextViewTest() override { window.reset(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &up);
        test::processEvents();
        layOut();
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            press(Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    void unfocus()
    {
        find("elsewhere")->forceActiveFocus();
        test::processEvents();
    }
    int submits() const { return window->property("submits").toInt(); }
    double height() const { return find("frame")->height(); }
    bool placeholderShows() const { return find("assistantComposerPlaceholder")->isVisible(); }

    QString inputText;
    AssistantComposerModel composer;
    QQuickItem* input = nullptr;
};

TEST_F(AssistantComposerTextViewTest, ReturnSubmitsAndShiftReturnBreaksTheLine)
{
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    type(QStringLiteral("Agenda"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("budget"));
    EXPECT_EQ(inputText, QStringLiteral("Agenda\nbudget"));
    EXPECT_EQ(submits(), 0);
    press(Qt::Key_Return);
    EXPECT_EQ(submits(), 1);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submits(), 2);
    // Return with Control submits as well; neither submit adds a line.
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(submits(), 3);
    EXPECT_EQ(inputText, QStringLiteral("Agenda\nbudget"));
}

TEST_F(AssistantComposerTextViewTest, TheFieldGrowsWithItsLinesToItsLimitAndKeepsTheCaretInSight)
{
    ASSERT_TRUE(input);
    EXPECT_EQ(height(), 44);
    input->forceActiveFocus();
    type(QStringLiteral("one"));
    EXPECT_EQ(height(), 44);
    press(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("two"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("three"));
    const double threeLines = height();
    EXPECT_GT(threeLines, 60);
    EXPECT_LT(threeLines, 108);
    for (const char* line : {"four", "five", "six", "seven", "eight"}) {
        press(Qt::Key_Return, Qt::ShiftModifier);
        type(QString::fromUtf8(line));
    }
    EXPECT_EQ(height(), 108);
    // The caret's line shows inside the field, which scrolled down to it.
    const QRectF caret = input->property("cursorRectangle").toRectF();
    const QRectF inFrame = input->mapRectToItem(find("frame"), caret);
    EXPECT_GE(inFrame.top(), 0);
    EXPECT_LE(inFrame.bottom(), 108);
    // Emptied, it is one line high again.
    composer.writeField(QString());
    inputText.clear();
    composer.inputChanged();
    test::processEvents();
    layOut();
    EXPECT_EQ(input->property("text").toString(), QString());
    EXPECT_EQ(height(), 44);
}

TEST_F(AssistantComposerTextViewTest, ThePlaceholderHidesWhileFocusedOrWhileTheTextHoldsMore)
{
    ASSERT_TRUE(input);
    EXPECT_TRUE(placeholderShows());
    EXPECT_EQ(find("assistantComposerPlaceholder")->property("text").toString(),
              QStringLiteral("Ask Ploxen anything about your notes, dictations, meetings, or research\u2026"));
    input->forceActiveFocus();
    test::processEvents();
    EXPECT_FALSE(placeholderShows());
    type(QStringLiteral("  "));
    press(Qt::Key_Return, Qt::ShiftModifier);
    unfocus();
    test::processEvents();
    EXPECT_TRUE(placeholderShows());
    input->forceActiveFocus();
    type(QStringLiteral("x"));
    unfocus();
    test::processEvents();
    EXPECT_FALSE(placeholderShows());
    // A checklist draft asks for its title.
    inputText.clear();
    composer.inputChanged();
    composer.applyTemplate(QStringLiteral("checklist"));
    test::processEvents();
    EXPECT_TRUE(placeholderShows());
    EXPECT_EQ(find("assistantComposerPlaceholder")->property("text").toString(), QStringLiteral("Add a title or note for this checklist..."));
}

}  // namespace
}  // namespace ploxen
