// A reply's task list as the bubble shows it: the "Tasks" header, an open circle or a green check
// per item, a tap that flips only the item's tick (an item that arrived done stays done), and item
// texts cut at three lines. Beside it the toolbars' small icon button, lit while active or hovered.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/theme/PloxenAppearance.h"

#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class AssistantChecklistCardTest : public test::QmlControlsFixture {
protected:
    // The card over two items, the first open and the second done, its ticks kept by a host as the
    // bubble keeps them.
    bool showCard(const QByteArray& firstText = "call Ana")
    {
        return showWindow("Item { id: host; objectName: 'host'; anchors.fill: parent; property var ticks: ({})\n"
                          " AssistantChecklistCard { objectName: 'card'; x: 20; y: 20; width: 300\n"
                          "  items: [{ id: 'a', text: '" + firstText + "', isDone: false }, { id: 'b', text: 'book the flights', isDone: true }]\n"
                          "  toggledItemIDs: host.ticks\n"
                          "  onToggledItemIDsEdited: ids => host.ticks = ids } }",
                          360, 400, QStringLiteral("qrc:/qml/assistant/AssistantChecklistCardTest.qml"));
    }
    QList<QQuickItem*> all(const QString& name, QQuickItem* under = nullptr) const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : (under ? under : window->contentItem())->childItems()) {
            if (item->objectName() == name)
                found << item;
            found += all(name, item);
        }
        return found;
    }
    // Per item: its mark's symbol name and whether its text is struck through.
    QStringList marks() const
    {
        QStringList out;
        for (QQuickItem* row : all(QStringLiteral("assistantChecklistItem"))) {
            QQuickItem* mark = all(QStringLiteral("assistantChecklistMark"), row).value(0);
            QQuickItem* text = all(QStringLiteral("assistantChecklistText"), row).value(0);
            out << mark->property("name").toString() + (text->property("font").value<QFont>().strikeOut() ? QStringLiteral(" struck") : QString());
        }
        return out;
    }
    QStringList ticks() const
    {
        return find("host")->property("ticks").toMap().keys();
    }
    void tap(int row)
    {
        QQuickItem* item = all(QStringLiteral("assistantChecklistItem")).value(row);
        ASSERT_NE(item, nullptr);
        sendMouse(QEvent::MouseButtonPress, centreOf(item), Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, centreOf(item));
    }
};

TEST_F(AssistantChecklistCardTest, ATapFlipsOnlyTheItemsTickAndAnItemThatArrivedDoneStaysDone)
{
    ASSERT_TRUE(showCard());
    ASSERT_NE(find("assistantChecklistHeader"), nullptr);
    EXPECT_EQ(find("assistantChecklistHeader")->property("text").toString(), QStringLiteral("TASKS"));
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("circle"), QStringLiteral("checkmark.circle.fill struck")}));

    tap(0);
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("checkmark.circle.fill struck"), QStringLiteral("checkmark.circle.fill struck")}));
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("a")});
    tap(0);
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("circle"), QStringLiteral("checkmark.circle.fill struck")}));
    EXPECT_EQ(ticks(), QStringList());

    // The tap on a done item only records it; the item stays drawn done.
    tap(1);
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("circle"), QStringLiteral("checkmark.circle.fill struck")}));
}

TEST_F(AssistantChecklistCardTest, AnItemsTextIsCutAtThreeLinesAndTheRowSpansTheCard)
{
    ASSERT_TRUE(showCard(QByteArray("call Ana about the flights and the hotel and the car and the dinner ").repeated(6)));
    layOut();
    QQuickItem* row = all(QStringLiteral("assistantChecklistItem")).value(0);
    QQuickItem* text = all(QStringLiteral("assistantChecklistText"), row).value(0);
    ASSERT_TRUE(row && text);
    EXPECT_EQ(text->property("lineCount").toInt(), 3);
    EXPECT_TRUE(text->property("truncated").toBool());
    EXPECT_DOUBLE_EQ(row->width(), find("card")->width() - 24);
}

// Lit in the ink of the look's own text colour, so the square shows on the light look's pale
// bubbles as on the dark look's: active whatever the pointer does, hovered while it is over it.
TEST_F(AssistantChecklistCardTest, TheUtilityIconButtonLightsInTheTextsInkWhileActiveOrHovered)
{
    const struct {
        bool active;
        bool hovered;
        double fill;
        double outline;  // 0: no outline
        double scale;
    } rows[] = {{false, false, 0, 0, 1}, {false, true, 0.08, 0.12, 1.03}, {true, false, 0.14, 0.18, 1}, {true, true, 0.14, 0.18, 1.03}};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PloxenAppearance::apply(dark);
        ASSERT_TRUE(showWindow("Item { objectName: 'host'; anchors.fill: parent; property color ink: Theme.ploxenText\n"
                               " AssistantUtilityIconButton { objectName: 'button'; x: 40; y: 40; systemName: 'hand.thumbsup' } }",
                               160, 160, QStringLiteral("qrc:/qml/assistant/AssistantUtilityIconButtonTest.qml")));
        QQuickItem* button = find("button");
        QQuickItem* face = find("face", button);
        ASSERT_TRUE(button && face);
        const QColor ink = color(find("host"), "ink");
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "active " << row.active << " hovered " << row.hovered);
            button->setProperty("isActive", row.active);
            sendMouse(QEvent::MouseMove, row.hovered ? centreOf(button) : QPointF(150, 150));
            // Colour and scale ease over 0.12 s together; their resting values are the look.
            EXPECT_TRUE(test::waitUntil(
                [&] { return std::abs(color(face, "color").alphaF() - row.fill) < 0.01 && std::abs(button->scale() - row.scale) < 1e-6; },
                std::chrono::seconds(2)))
                << color(face, "color").alphaF() << " " << button->scale();
            const QColor fill = color(face, "color");
            if (row.fill > 0)
                EXPECT_EQ(fill.rgb(), ink.rgb());
            QObject* border = face->property("border").value<QObject*>();
            ASSERT_NE(border, nullptr);
            EXPECT_EQ(border->property("width").toDouble(), row.outline > 0 ? 1 : 0);
            if (row.outline > 0) {
                EXPECT_NEAR(color(border, "color").alphaF(), row.outline, 0.01);
                EXPECT_EQ(color(border, "color").rgb(), ink.rgb());
            }
        }
        window.reset();
    }
}

// A click presses a toolbar's button and leaves the focus where it was (a reply arriving after a
// click on "Send again" is not scrolled away from by a focus the list then follows); Tab reaches it.
TEST_F(AssistantChecklistCardTest, AClickOnAUtilityIconButtonPressesItAndLeavesTheFocusWhereItWas)
{
    ASSERT_TRUE(showWindow("Item { anchors.fill: parent\n"
                           " Item { objectName: 'before'; focus: true; activeFocusOnTab: true; width: 10; height: 10 }\n"
                           " AssistantUtilityIconButton { objectName: 'button'; x: 40; y: 40; systemName: 'arrow.clockwise'\n"
                           "  property int presses: 0; onClicked: presses += 1 } }",
                           160, 160, QStringLiteral("qrc:/qml/assistant/AssistantUtilityIconButtonFocusTest.qml")));
    QQuickItem* before = find("before");
    QQuickItem* button = find("button");
    ASSERT_TRUE(before && button);
    before->forceActiveFocus();
    ASSERT_TRUE(before->hasActiveFocus());
    sendMouse(QEvent::MouseButtonPress, centreOf(button), Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centreOf(button));
    EXPECT_EQ(button->property("presses").toInt(), 1);
    EXPECT_TRUE(before->hasActiveFocus()) << "the click took the focus";
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &tab);
    test::processEvents();
    EXPECT_TRUE(button->hasActiveFocus()) << "Tab did not reach the button";
}

}  // namespace
}  // namespace ploxen
