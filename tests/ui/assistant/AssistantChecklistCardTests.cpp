// A reply's task list as the bubble shows it: the "Tasks" header, an open circle or a green check
// per item, a tap that flips only the item's tick (an item that arrived done stays done), and item
// texts cut at three lines.

#include "ui/controls/QmlControlsFixture.h"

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

}  // namespace
}  // namespace ploxen
