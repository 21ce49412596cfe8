// Popovers and menus of the shared controls module: the persistent popover's hover countdown in
// virtual time, the in-view popover's catcher, and the context, header and more menus.

#include "platform/Scheduler.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include "support/EventLoop.h"
#include "ui/controls/QmlControlsFixture.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

class PloxenMenusTest : public test::QmlControlsFixture {
protected:
    QQuickItem* show(const QByteArray& body)
    {
        if (!showWindow(body, 800, 600, QStringLiteral("qrc:/PloxenMenusTest.qml")))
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
        layOut();
    }
    void moveTo(QPointF at) { mouse(QEvent::MouseMove, at); }
    void clickAt(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at);
    }
    void click(QQuickItem* item) { clickAt(centreOf(item)); }
    void advance(double seconds)
    {
        time.advance(secondsToDuration(seconds));
        settle();
    }
};

TEST_F(PloxenMenusTest, APersistentPopoverClosesOnlyAfterThePointerStayedAwayFromBoth)
{
    QQuickItem* trigger = show("Rectangle { objectName: 'target'; x: 300; y: 40; width: 40; height: 30; color: 'gray';"
                               " PersistentPopover { objectName: 'popover';"
                               " content: Rectangle { objectName: 'small'; width: 120; height: 60; color: 'white' } } }");
    ASSERT_NE(trigger, nullptr);
    QQuickItem* popover = find("popover");
    const QPointF away(20, 560);
    // Closed: leaving the trigger starts nothing.
    moveTo(centreOf(trigger));
    moveTo(away);
    EXPECT_FALSE(popover->property("dismissPending").toBool());

    popover->setProperty("isPresented", true);
    settle();
    QQuickItem* small = find("small");
    ASSERT_NE(small, nullptr);
    QQuickItem* panel = small->parentItem()->parentItem();
    EXPECT_GE(panel->width(), 250);
    EXPECT_GE(panel->height(), 200);
    // Opened with the pointer elsewhere: no countdown until the pointer came and went.
    advance(5);
    EXPECT_TRUE(popover->property("isPresented").toBool());

    moveTo(centreOf(trigger));
    moveTo(away);
    EXPECT_TRUE(popover->property("dismissPending").toBool());
    advance(1.1);
    // Back over the panel's transparent margin in time: it stays.
    moveTo(panel->mapToScene(QPointF(4, panel->height() - 4)));
    EXPECT_TRUE(popover->property("hoveringMenu").toBool());
    advance(2);
    EXPECT_TRUE(popover->property("isPresented").toBool());
    moveTo(away);
    advance(1.1);
    EXPECT_TRUE(popover->property("isPresented").toBool());
    advance(0.15);
    EXPECT_FALSE(popover->property("isPresented").toBool());
}

TEST_F(PloxenMenusTest, AnInViewPopoverClosesFromItsCatcherOnly)
{
    QQuickItem* popover = show("PloxenPopover { objectName: 'target'; anchors.fill: parent; isPresented: true;"
                               " PloxenPopoverMenuItem { objectName: 'row'; title: 'Rename'; property int runs: 0; onClicked: runs++ }"
                               " PloxenPopoverMenuItem { objectName: 'wipe'; title: 'Delete'; icon: 'trash'; isDestructive: true } }");
    ASSERT_NE(popover, nullptr);
    QQuickItem* row = find("row");
    EXPECT_FALSE(find("icon", row)->isVisible());
    EXPECT_EQ(find("title", find("wipe"))->property("color").value<QColor>(), Theme::shared().ploxenRed());
    EXPECT_EQ(row->width(), find("popoverPanel")->width());
    click(row);
    EXPECT_EQ(row->property("runs").toInt(), 1);
    EXPECT_TRUE(popover->property("isPresented").toBool());
    clickAt(QPointF(600, 500));
    EXPECT_FALSE(popover->property("isPresented").toBool());
    EXPECT_FALSE(find("catcher")->property("enabled").toBool());
}

TEST_F(PloxenMenusTest, AContextMenuRowRunsItsActionWhileOpenThenCloses)
{
    QQuickItem* container = show(
        "PloxenContextMenuContainer { objectName: 'target'; x: 100; y: 40; width: 400;"
        " property var log: [];"
        " items: [ { icon: 'pencil', title: 'Rename', color: 'orange', action: () => log = log.concat(['rename ' + showMenu]) },"
        "          { icon: 'trash', title: 'Delete', color: 'orange', isDestructive: true, action: () => {} } ];"
        " Text { text: 'Meeting notes' } }");
    ASSERT_NE(container, nullptr);
    QQuickItem* button = find("moreButton");
    moveTo(centreOf(button));
    EXPECT_DOUBLE_EQ(button->property("targetScale").toDouble(), 1.1);
    click(button);
    ASSERT_TRUE(container->property("showMenu").toBool());
    ASSERT_TRUE(find("popover")->property("isPresented").toBool());
    QQuickItem* rename = find("menuItem0");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(find("icon", rename)->property("color").value<QColor>(), QColor("orange"));
    EXPECT_EQ(find("title", rename)->property("color").value<QColor>(), Theme::shared().ploxenText());
    QQuickItem* remove = find("menuItem1");
    EXPECT_EQ(find("icon", remove)->property("color").value<QColor>(), Theme::shared().ploxenRed());
    EXPECT_EQ(find("title", remove)->property("color").value<QColor>(), Theme::shared().ploxenRed());
    EXPECT_GE(rename->width(), 250 - 12);
    click(rename);
    EXPECT_EQ(container->property("log").toStringList(), QStringList{QStringLiteral("rename true")});
    EXPECT_FALSE(container->property("showMenu").toBool());
    EXPECT_FALSE(find("popover")->property("isPresented").toBool());
    // It opens again after a row closed it.
    click(button);
    EXPECT_TRUE(find("popover")->property("isPresented").toBool());
}

TEST_F(PloxenMenusTest, HeaderAndMoreMenusOpenFromTheirButtonsAndTheMoreSquareStaysLit)
{
    QQuickItem* header = show("PloxenHeaderMenu { objectName: 'target'; x: 100; y: 40;"
                              " items: [ { icon: 'star', title: 'Pin', action: () => {} } ] }");
    ASSERT_NE(header, nullptr);
    moveTo(centreOf(header));
    EXPECT_DOUBLE_EQ(header->property("targetScale").toDouble(), 1.1);
    EXPECT_EQ(find("symbol")->property("color").value<QColor>(), Theme::shared().ploxenText());
    click(header);
    EXPECT_TRUE(header->property("showMenu").toBool());
    click(find("menuItem0"));
    EXPECT_FALSE(header->property("showMenu").toBool());

    QQuickItem* more = show("PloxenMoreMenu { objectName: 'target'; x: 100; y: 40;"
                            " content: Component { Rectangle { objectName: 'inside'; width: 100; height: 40; color: 'red';"
                            " property int taps: 0; TapHandler { onTapped: parent.taps++ } } } }");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->size(), QSizeF(32, 32));
    click(more);
    ASSERT_TRUE(more->property("isShowing").toBool());
    EXPECT_DOUBLE_EQ(find("morePanel")->width(), 180);
    click(find("inside"));
    EXPECT_EQ(find("inside")->property("taps").toInt(), 1);
    EXPECT_TRUE(more->property("isShowing").toBool());
    EXPECT_EQ(more->property("fillColor").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.1));
    click(more);
    EXPECT_FALSE(more->property("isShowing").toBool());
}

TEST_F(PloxenMenusTest, ADarkMenuRowLinesUpItsTitleKeepsItsRedWhenHoveredAndRunsOnlyOnAClick)
{
    QQuickItem* column = show(
        "Column { id: menu; objectName: 'target'; x: 40; y: 40; width: 300; property int runs: 0;"
        " ContextMenuItem { objectName: 'retry'; icon: 'arrow.clockwise'; title: 'Retry transcript'; action: () => menu.runs++ }"
        " ContextMenuItem { objectName: 'wipe'; icon: 'trash'; title: 'Delete transcript'; isDestructive: true }"
        " ContextMenuItem { objectName: 'blank'; icon: 'arrow.down.circle'; title: '' } }");
    ASSERT_NE(column, nullptr);
    QQuickItem* retry = find("retry");
    QQuickItem* wipe = find("wipe");
    QQuickItem* blank = find("blank");
    ASSERT_TRUE(retry && wipe && blank);

    // Every row fills the menu, an empty title included, and every title starts at one x.
    for (QQuickItem* row : {retry, wipe, blank}) {
        EXPECT_EQ(row->width(), 300);
        EXPECT_EQ(find("highlight", row)->width(), 300);
        EXPECT_EQ(find("iconFrame", row)->width(), 16);
    }
    EXPECT_EQ(find("title", wipe)->mapToScene({0, 0}).x(), find("title", retry)->mapToScene({0, 0}).x());
    EXPECT_EQ(find("title", retry)->mapToScene({0, 0}).x(), 40 + 10 + 16 + 10);
    EXPECT_EQ(find("icon", retry)->property("color").value<QColor>(), Theme::shared().ploxenTextMuted());
    EXPECT_EQ(find("title", retry)->property("color").value<QColor>(), Theme::shared().ploxenText());

    // Hovering a destructive row washes only its background; its symbol and title stay red.
    moveTo(centreOf(wipe));
    EXPECT_TRUE(wipe->property("isHovered").toBool());
    EXPECT_FALSE(retry->property("isHovered").toBool());
    EXPECT_EQ(find("icon", wipe)->property("color").value<QColor>(), Theme::shared().ploxenRed());
    EXPECT_EQ(find("title", wipe)->property("color").value<QColor>(), Theme::shared().ploxenRed());

    // Passing over a row runs nothing; a click runs its action once; a row without one is harmless.
    moveTo(centreOf(retry));
    EXPECT_TRUE(retry->property("isHovered").toBool());
    EXPECT_FALSE(wipe->property("isHovered").toBool());
    EXPECT_EQ(column->property("runs").toInt(), 0);
    click(retry);
    EXPECT_EQ(column->property("runs").toInt(), 1);
    click(wipe);
    EXPECT_EQ(column->property("runs").toInt(), 1);
}

TEST_F(PloxenMenusTest, TheWindowDragBarFlipsItsOwnersSettingsFlagAndShowsTheMonogramWithoutAnIcon)
{
    QQuickItem* loader = show("Loader { id: host; objectName: 'target'; width: 640; source: 'qrc:/qml/window/WindowDragBar.qml';"
                              " property bool ownerFlag: false;"
                              " Binding { target: host.item; property: 'showSettings'; value: host.ownerFlag; when: host.item !== null }"
                              " Connections { target: host.item; ignoreUnknownSignals: true;"
                              "  function onShowSettingsChanged() { host.ownerFlag = host.item.showSettings } } }");
    ASSERT_NE(loader, nullptr);
    auto* bar = loader->property("item").value<QQuickItem*>();
    ASSERT_NE(bar, nullptr);
    QQuickItem* button = find("settingsButton");
    QQuickItem* symbol = find("settingsSymbol");
    ASSERT_TRUE(button && symbol);
    EXPECT_EQ(bar->height(), 48);
    EXPECT_EQ(button->mapToScene({0, 0}).x(), 640 - 16 - 24);
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("gearshape"));

    // The owner's flag changed elsewhere swaps the symbol without a press.
    loader->setProperty("ownerFlag", true);
    settle();
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("xmark"));

    // Hovering lights the button; pressing flips the owner's flag back.
    EXPECT_EQ(symbol->property("color").value<QColor>(), Theme::shared().ploxenTextMuted());
    moveTo(centreOf(button));
    EXPECT_TRUE(bar->property("isSettingsHovered").toBool());
    EXPECT_EQ(symbol->property("color").value<QColor>(), Theme::shared().ploxenText());
    click(button);
    EXPECT_FALSE(loader->property("ownerFlag").toBool());
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("gearshape"));
    click(button);
    EXPECT_TRUE(loader->property("ownerFlag").toBool());

    // Without an icon the gradient tile stands in; an icon that loads takes its place.
    EXPECT_FALSE(find("appIcon")->isVisible());
    EXPECT_TRUE(find("monogram")->isVisible());
    EXPECT_TRUE(find("monogram")->inherits("QQuickShape")) << "the tile runs corner to corner, as the sidebar's does";
    bar->setProperty("iconSource", QUrl(QStringLiteral("qrc:/icons/ploxen-menubar-icon.png")));
    settle();
    EXPECT_TRUE(find("appIcon")->isVisible());
    EXPECT_FALSE(find("monogram")->isVisible());
}

}  // namespace
}  // namespace ploxen
