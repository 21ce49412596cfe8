// The small row controls of the classic look that a host places itself: the sleek history card
// (the whole card copies, icons under the pointer, the copied badge given by its caller) and the
// dot switch row, which only tells its owner.

#include "ui/controls/QmlControlsFixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

static void initLayoutResources()
{
    Q_INIT_RESOURCE(HomeLayouts);
}

namespace ploxen {
namespace {

class EarlierHomeRowsTest : public test::QmlControlsFixture {
protected:
    QQuickItem* show(const QByteArray& body)
    {
        initLayoutResources();
        if (!showWindow(body, 500, 300, QStringLiteral("qrc:/EarlierHomeRowsTest.qml")))
            return nullptr;
        settle();
        return find("target");
    }
    void settle()
    {
        test::processEvents();
        layOut();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        sendMouse(type, at, buttons);
        settle();
    }
    void click(QQuickItem* item)
    {
        mouse(QEvent::MouseButtonPress, centreOf(item), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centreOf(item));
    }
};

TEST_F(EarlierHomeRowsTest, TheSleekCardCopiesFromAnywhereAndShowsItsIconsOnlyUnderThePointerWhileNotCopied)
{
    QQuickItem* host = show("Loader { id: host; objectName: 'target'; width: 400; source: 'qrc:/qml/home/layouts/SleekHistoryItem.qml';"
                            " property int copies: 0; property int deletes: 0;"
                            " onLoaded: { item.itemText = 'Send the report'; item.onCopy = () => host.copies++; item.onDelete = () => host.deletes++ } }");
    ASSERT_NE(host, nullptr);
    auto* card = host->property("item").value<QQuickItem*>();
    ASSERT_NE(card, nullptr);
    QQuickItem* text = find("sleekText");
    ASSERT_NE(text, nullptr);
    click(text);
    EXPECT_EQ(host->property("copies").toInt(), 1);
    // Under the pointer: copy and delete icons; delete runs only delete.
    mouse(QEvent::MouseMove, centreOf(card));
    QQuickItem* remove = find("sleekDelete");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isVisible());
    click(remove);
    EXPECT_EQ(host->property("deletes").toInt(), 1);
    EXPECT_EQ(host->property("copies").toInt(), 1);
    click(find("sleekCopy"));
    EXPECT_EQ(host->property("copies").toInt(), 2);
    // Copied: the badge instead of the icons, even under the pointer.
    card->setProperty("isCopied", true);
    settle();
    EXPECT_TRUE(find("sleekCopied")->isVisible());
    EXPECT_FALSE(find("sleekDelete")->isVisible());
}

TEST_F(EarlierHomeRowsTest, TheDotSwitchOnlyTellsItsOwner)
{
    QQuickItem* host = show("Loader { id: host; objectName: 'target'; width: 300; source: 'qrc:/qml/home/layouts/SettingToggle.qml';"
                            " property int asked: 0;"
                            " onLoaded: { item.label = 'Sounds'; item.action = () => host.asked++ } }");
    ASSERT_NE(host, nullptr);
    auto* toggle = host->property("item").value<QQuickItem*>();
    ASSERT_NE(toggle, nullptr);
    QQuickItem* dot = find("settingDot");
    ASSERT_NE(dot, nullptr);
    const QColor off = dot->property("color").value<QColor>();
    click(toggle);
    EXPECT_EQ(host->property("asked").toInt(), 1);
    EXPECT_FALSE(toggle->property("isOn").toBool());
    EXPECT_EQ(dot->property("color").value<QColor>(), off);
    toggle->setProperty("isOn", true);
    settle();
    EXPECT_NE(dot->property("color").value<QColor>(), off);
}

}  // namespace
}  // namespace ploxen
