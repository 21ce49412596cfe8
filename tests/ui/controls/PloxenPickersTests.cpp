// The settings controls and the dropdowns of the shared controls module, loaded offscreen and
// driven by pointer events: colour rules, filtering, what opens and closes a panel, and what a
// choice writes.

#include "platform/Scheduler.h"
#include "ui/theme/PloxenAppearance.h"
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

class PloxenPickersTest : public test::QmlControlsFixture {
protected:
    QQuickItem* show(const QByteArray& body)
    {
        return showWindow(body, 700, 600, QStringLiteral("qrc:/PloxenPickersTest.qml")) ? find("target") : nullptr;
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton) { sendMouse(type, at, buttons); }
    void hover(QQuickItem* item) { mouse(QEvent::MouseMove, centreOf(item)); }
    void click(QQuickItem* item) { clickAt(centreOf(item)); }
    void clickAt(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at);
    }
};

TEST_F(PloxenPickersTest, TabsAndSegmentsFollowTheSelectedHoveredMutedRule)
{
    const Theme& t = Theme::shared();
    for (const char* type : {"TabButton", "SegmentButton"}) {
        SCOPED_TRACE(type);
        for (bool selected : {false, true}) {
            QQuickItem* tab = show(QByteArray(type) + " { objectName: 'target'; x: 50; y: 50; title: 'General'; isSelected: "
                                   + (selected ? "true" : "false") + " }");
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(color(tab, "textColor"), selected ? t.ploxenText() : t.ploxenTextMuted());
            hover(tab);
            EXPECT_TRUE(tab->property("hovered").toBool());
            EXPECT_EQ(color(tab, "textColor"), selected ? t.ploxenText() : Theme::shared().alpha(t.ploxenText(), 0.9));
            EXPECT_EQ(find("label")->property("font").value<QFont>().weight(), selected ? QFont::DemiBold : QFont::Medium);
        }
    }
    QQuickItem* segment = show("SegmentButton { objectName: 'target'; title: 'Low'; isSelected: true }");
    EXPECT_EQ(color(segment, "fillColor"), Theme::shared().alpha(t.ploxenAccent(), 0.2));
    EXPECT_EQ(color(segment, "strokeColor"), Theme::shared().alpha(t.ploxenAccent(), 0.5));
}

TEST_F(PloxenPickersTest, SegmentedPickerWritesTheClickedOptionAndTogglesAndCardsShout)
{
    QQuickItem* picker = show("PloxenSegmentedPicker { objectName: 'target'; x: 10; y: 10; options: ['low', 'medium', 'high'];"
                              " selection: 'none'; label: function(o) { return o.toUpperCase() } }");
    ASSERT_NE(picker, nullptr);
    for (const char* name : {"segment0", "segment1", "segment2"})
        EXPECT_FALSE(find(name)->property("isSelected").toBool()) << name;
    EXPECT_EQ(find("segment1")->property("title").toString(), QStringLiteral("MEDIUM"));
    layOut();
    click(find("segment2"));
    EXPECT_EQ(picker->property("selection").toString(), QStringLiteral("high"));
    EXPECT_TRUE(find("segment2")->property("isSelected").toBool());

    QQuickItem* toggle = show("PloxenToggle { objectName: 'target'; x: 10; y: 10; width: 400; title: 'Sounds' }");
    EXPECT_FALSE(find("subtitle")->isVisible());
    click(find("switch"));
    EXPECT_TRUE(toggle->property("isOn").toBool());
    EXPECT_EQ(color(toggle, "trackColor"), Theme::shared().ploxenAccent());

    show("SectionCard { objectName: 'target'; width: 300; title: 'Output device'; PloxenToggle { width: 300; title: 'A' } }");
    EXPECT_EQ(find("caption")->property("text").toString(), QStringLiteral("OUTPUT DEVICE"));
    EXPECT_GT(find("card")->height(), 30);
}

TEST_F(PloxenPickersTest, SearchableDropdownFiltersCaseInsensitivelyKeepingAccents)
{
    QQuickItem* dropdown = show("PloxenDropdown { objectName: 'target'; x: 20; y: 20; searchable: true; selection: 'Zürich';"
                                " options: ['Berlin', 'zurich', 'Zürich', 'New York', 'Paris', 'Oslo'] }");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->size(), QSizeF(160, 32));
    EXPECT_EQ(find("triggerText")->property("text").toString(), QStringLiteral("Zürich"));
    EXPECT_FALSE(find("panel")->isVisible());
    click(find("trigger"));
    EXPECT_TRUE(find("panel")->isVisible());
    EXPECT_TRUE(find("search")->isVisible());
    EXPECT_EQ(color(dropdown, "triggerBorder"), Theme::shared().alpha(Theme::shared().ploxenBlue(), 0.5));

    const struct { const char* search; QStringList shown; } cases[] = {
        {"ZUR", {"zurich"}},
        {"zür", {"Zürich"}},
        {" ", {"New York"}},
        {"qq", {}},
        {"", {"Berlin", "zurich", "Zürich", "New York", "Paris", "Oslo"}},
    };
    for (const auto& c : cases) {
        dropdown->setProperty("searchText", QString::fromUtf8(c.search));
        QStringList shown;
        for (const QVariant& v : dropdown->property("filteredOptions").toList())
            shown.append(v.toString());
        EXPECT_EQ(shown, c.shown) << c.search;
        EXPECT_EQ(find("noResults")->isVisible(), c.shown.isEmpty()) << c.search;
    }
    // A close from the trigger keeps the search; a choice clears it and closes.
    dropdown->setProperty("searchText", QStringLiteral("o"));
    click(find("trigger"));
    EXPECT_FALSE(dropdown->property("isExpanded").toBool());
    click(find("trigger"));
    EXPECT_EQ(dropdown->property("searchText").toString(), QStringLiteral("o"));
    layOut();
    click(find("option:Oslo"));
    EXPECT_EQ(dropdown->property("selection").toString(), QStringLiteral("Oslo"));
    EXPECT_FALSE(dropdown->property("isExpanded").toBool());
    EXPECT_TRUE(dropdown->property("searchText").toString().isEmpty());

    // Five options: no search block even when searchable.
    dropdown = show("PloxenDropdown { objectName: 'target'; searchable: true; selection: 'a'; options: ['a','b','c','d','e'] }");
    EXPECT_FALSE(dropdown->property("showsSearch").toBool());
}

TEST_F(PloxenPickersTest, SelectionDropdownMarksTheChoiceAndClosesOnAChoiceOrAnOutsideClick)
{
    QQuickItem* dropdown = show(
        "PloxenSelectionDropdown { objectName: 'target'; x: 20; y: 20; panelWidth: 260; selection: 'small';"
        " options: ['tiny', 'small', 'large']; detailText: function(o) { return o === 'large' ? '1.3 GB' : '' };"
        " trailingText: function(o) { return o === 'small' ? 'Fast' : null };"
        " trigger: Component { Rectangle { width: 120; height: 30; color: 'gray' } } }");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_DOUBLE_EQ(dropdown->property("panelEstimatedHeight").toDouble(), 56 * 3 + 16);
    click(dropdown);
    ASSERT_TRUE(dropdown->property("isExpanded").toBool());
    layOut();
    EXPECT_DOUBLE_EQ(dropdown->z(), 3000);
    QQuickItem* small = find("option:small");
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(find("checkmark", small)->isVisible());
    EXPECT_TRUE(find("badge", small)->isVisible());
    EXPECT_FALSE(find("subtitle", small)->isVisible());
    EXPECT_TRUE(find("subtitle", find("option:large"))->isVisible());
    EXPECT_FALSE(find("badge", find("option:tiny"))->isVisible());
    click(find("option:large"));
    EXPECT_EQ(dropdown->property("selection").toString(), QStringLiteral("large"));
    EXPECT_FALSE(dropdown->property("isExpanded").toBool());

    click(dropdown);
    ASSERT_TRUE(dropdown->property("isExpanded").toBool());
    clickAt(QPointF(650, 550));
    EXPECT_FALSE(dropdown->property("isExpanded").toBool());
    EXPECT_EQ(dropdown->property("selection").toString(), QStringLiteral("large"));
}

TEST_F(PloxenPickersTest, ActionDropdownSeparatesLaterDestructiveItemsAndRunsTheChoiceBeforeReportingTheClose)
{
    QQuickItem* dropdown = show(
        "PloxenActionDropdown { objectName: 'target'; x: 20; y: 20; panelWidth: 220;"
        " property var log: [];"
        " onExpansionChanged: (expanded) => log = log.concat(['expanded ' + expanded]);"
        " items: [ { id: 'wipe', title: 'Wipe', destructive: true, action: () => log = log.concat(['wipe']) },"
        "          { id: 'copy', title: 'Copy', systemImage: 'doc.on.doc', action: () => log = log.concat(['copy']) },"
        "          { id: 'del', title: 'Delete', destructive: true, action: () => log = log.concat(['delete']) },"
        "          { id: 'del2', title: 'Delete all', destructive: true, action: () => {} } ];"
        " trigger: Component { Rectangle { width: 30; height: 30; color: 'gray' } } }");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_DOUBLE_EQ(dropdown->property("panelEstimatedHeight").toDouble(), 40 * 4 + 18);
    click(dropdown);
    layOut();
    const bool separators[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(find(QStringLiteral("separator%1").arg(i))->isVisible(), separators[i]) << i;
    EXPECT_EQ(color(find("title", find("item:del")), "color"), Theme::shared().ploxenRed());
    click(find("item:copy"));
    EXPECT_EQ(dropdown->property("log").toStringList(), (QStringList{"expanded true", "copy", "expanded false"}));
}

TEST_F(PloxenPickersTest, InlineListsPushWhatFollowsAndMatchExactly)
{
    QQuickItem* menu = show("Column { width: 300; PloxenDropdownMenu { objectName: 'target'; width: 300; selection: '';"
                            " options: ['Auto', 'English', 'German'] } Rectangle { objectName: 'after'; width: 10; height: 10 } }");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(find("fieldText")->property("text").toString(), QStringLiteral("Select..."));
    EXPECT_EQ(color(find("fieldText"), "color"), Theme::shared().ploxenTextMuted());
    const double before = find("after")->y();
    click(find("field"));
    layOut();
    EXPECT_NEAR(find("after")->y(), before + find("list")->height(), 0.5);
    EXPECT_GT(find("list")->height(), 3 * 30);
    click(find("option:German"));
    EXPECT_EQ(menu->property("selection").toString(), QStringLiteral("German"));
    EXPECT_FALSE(menu->property("isExpanded").toBool());
    layOut();
    EXPECT_NEAR(find("after")->y(), before, 0.5);
    menu->setProperty("selection", QStringLiteral("english"));
    click(find("field"));
    for (const char* option : {"option:Auto", "option:English", "option:German"})
        EXPECT_FALSE(find("checkmark", find(option))->isVisible()) << option;
    EXPECT_EQ(color(find("fieldText"), "color"), Theme::shared().ploxenText());

    QQuickItem* generic = show("PloxenGenericDropdown { objectName: 'target'; width: 240; selection: 2; options: [1, 2, 3];"
                               " displayText: function(o) { return o + ' min' } }");
    EXPECT_FALSE(find("icon")->isVisible());
    EXPECT_EQ(find("triggerText")->property("text").toString(), QStringLiteral("2 min"));
    click(find("trigger"));
    // It fades in.
    ASSERT_TRUE(test::waitUntil([&] { return find("list")->opacity() == 1; }));
    layOut();
    EXPECT_TRUE(find("checkmark", find("option:2 min"))->isVisible());
    click(find("option:3 min"));
    EXPECT_EQ(generic->property("selection").toInt(), 3);
    EXPECT_FALSE(generic->property("isExpanded").toBool());
    EXPECT_TRUE(test::waitUntil([&] { return !find("list")->isVisible(); }));
}

}  // namespace
}  // namespace ploxen
