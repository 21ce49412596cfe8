// The shared controls from the keyboard alone, loaded offscreen with keys sent as the keyboard
// sends them: every button of ours is a stop of the Tab chain with a visible ring that Space,
// Return and keypad Enter press, a disabled one is passed by and hands the focus on, and a choice
// changes only when the user picks an item from a list that works from the keyboard.

#include "support/EventLoop.h"
#include "ui/controls/QmlControlsFixture.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <QAccessible>

#include <gtest/gtest.h>

#include <functional>

namespace ploxen {
namespace {

class PloxenKeyboardTest : public test::QmlControlsFixture {
protected:
    // `body` between two plain stops of the Tab chain, "before" and "after", in a window that has
    // the keyboard.
    bool show(const QByteArray& body)
    {
        if (!showWindow("id: window\nproperty int presses: 0\nproperty var picked: []\n"
                        "Column { spacing: 8\nItem { objectName: \"before\"; width: 20; height: 20; activeFocusOnTab: true }\n" + body
                            + "\nItem { objectName: \"after\"; width: 20; height: 20; activeFocusOnTab: true } }",
                        700, 600, QStringLiteral("qrc:/PloxenKeyboardTest.qml")))
            return false;
        window->requestActivate();
        return test::waitUntil([&] { return window->isActive(); });
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &up);
        test::processEvents();
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // Whether the focus lies on `item` or inside it.
    bool focusIn(const char* name) const
    {
        const QQuickItem* target = find(name);
        for (const QQuickItem* f = focused(); f; f = f->parentItem()) {
            if (f == target)
                return target != nullptr;
        }
        return false;
    }
    int presses() const { return window->property("presses").toInt(); }
    QStringList picked() const { return window->property("picked").toStringList(); }
    void focusBefore()
    {
        find("before")->forceActiveFocus(Qt::TabFocusReason);
        test::processEvents();
    }
};

// Every kind of button of ours, named "target", counting its presses in `window.presses`.
const char* const kButtonsOfOurs[] = {
    "PloxenButton { objectName: 'target'; title: 'Run'; onClicked: window.presses++ }",
    "PloxenIconButton { objectName: 'target'; icon: 'magnifyingglass'; name: 'Search'; onClicked: window.presses++ }",
    "SegmentButton { objectName: 'target'; title: 'Daily'; onClicked: window.presses++ }",
    "TabButton { objectName: 'target'; title: 'General'; onClicked: window.presses++ }",
    "PloxenContextMenuButton { objectName: 'target'; onIsMenuShownChanged: window.presses++ }",
    "PloxenPopoverMenuItem { objectName: 'target'; width: 200; title: 'Rename'; onClicked: window.presses++ }",
    "PloxenToggle { objectName: 'target'; width: 300; title: 'Sounds'; onToggled: window.presses++ }",
    "PloxenCard { objectName: 'target'; clickable: true; accessibleName: 'Open'; onClicked: window.presses++; Text { text: 'Card' } }",
    "PloxenSegmentedControl { objectName: 'target'; segments: ['Day', 'Week']; onSelected: window.presses++ }",
    "ContextMenuItem { objectName: 'target'; width: 200; icon: 'pencil'; title: 'Edit'; onClicked: window.presses++ }",
};

TEST_F(PloxenKeyboardTest, EveryButtonOfOursTakesTabAndPressesOnSpaceReturnAndEnter)
{
    for (const char* control : kButtonsOfOurs) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(show(control));
        focusBefore();
        press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        ASSERT_TRUE(focusIn("target")) << "Tab went to " << (focused() ? focused()->objectName().toStdString() : "nothing");
        QQuickItem* ring = find("focusRing", find("target"));
        EXPECT_TRUE(ring && ring->isVisible()) << "no focus ring shows";
        press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_EQ(presses(), 1) << "Space";
        press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(presses(), 2) << "Return";
        press(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        EXPECT_EQ(presses(), 3) << "keypad Enter";
        EXPECT_TRUE(focusIn("target")) << "a press keeps the focus";
    }
}

// The ring is the keyboard's look: it shows for the focus Tab or Shift+Tab brings, never for the
// focus a click gives or the focus given back to the button once what a click opened has closed.
TEST_F(PloxenKeyboardTest, EveryButtonOfOursShowsItsRingOnlyForTheKeyboardsFocus)
{
    struct Arrival {
        const char* name;
        Qt::FocusReason reason;
        bool ring;
    };
    const Arrival arrivals[] = {
        {"Tab", Qt::TabFocusReason, true},
        {"Shift+Tab", Qt::BacktabFocusReason, true},
        {"a click", Qt::MouseFocusReason, false},
        {"given back after what a click opened", Qt::OtherFocusReason, false},
        {"given back as a popup closes", Qt::PopupFocusReason, false},
    };
    for (const char* control : kButtonsOfOurs) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(show(control));
        focusBefore();
        press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QQuickItem* taker = focused();
        ASSERT_TRUE(focusIn("target") && taker);
        QQuickItem* ring = find("focusRing", find("target"));
        ASSERT_TRUE(ring);
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(arrival.name);
            focusBefore();
            taker->forceActiveFocus(arrival.reason);
            test::processEvents();
            ASSERT_TRUE(taker->hasActiveFocus());
            EXPECT_EQ(ring->isVisible(), arrival.ring);
        }
    }
}

TEST_F(PloxenKeyboardTest, ADisabledButtonIsPassedByAndHandsTheFocusOn)
{
    ASSERT_TRUE(show("PloxenButton { objectName: 'target'; title: 'Continue'; isDisabled: true; onClicked: window.presses++ }"));
    focusBefore();
    press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(focused(), find("after"));

    ASSERT_TRUE(show("PloxenButton { objectName: 'target'; title: 'Continue'; onClicked: window.presses++ }"));
    focusBefore();
    press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    ASSERT_TRUE(focusIn("target"));
    find("target")->setProperty("isDisabled", true);
    test::processEvents();
    EXPECT_EQ(focused(), find("after")) << "the focus did not go on from the disabled button";
    press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(presses(), 0);
}

TEST_F(PloxenKeyboardTest, AChoiceChangesOnlyWhenPickedFromAListThatWorksFromTheKeyboard)
{
    // The settings' picker: the owner's value decides what shows; a pick is only reported.
    const QByteArray picker = R"(
        Loader {
            id: pickerLoader
            source: "qrc:/qml/settings/SettingsPicker.qml"
            onLoaded: {
                item.objectName = "target"
                item.width = 200
                item.options = [{ value: "fn", title: "Fn" }, { value: "control", title: "Control" }, { value: "shift", title: "Shift" }]
                item.value = "fn"
            }
            Connections {
                target: pickerLoader.item
                function onPicked(value) { window.picked = window.picked.concat([value]) }
            }
        })";
    struct Case {
        const char* name;
        QList<QPair<int, QString>> keys;  // each a key and its text
        QStringList picked;
        bool open;
        const char* focus;  // where the focus is at the end
    };
    const auto key = [](int k, const char* text = "") { return QPair<int, QString>(k, QString::fromUtf8(text)); };
    const Case cases[] = {
        {"Down on the closed box opens its list", {key(Qt::Key_Down)}, {}, true, "target"},
        {"Up on the closed box opens its list", {key(Qt::Key_Up)}, {}, true, "target"},
        {"a letter opens the list on what it finds", {key(Qt::Key_S, "s")}, {}, true, "target"},
        // Its release is no pick: the list stays open.
        {"Return on the closed box opens its list", {key(Qt::Key_Return, "\r")}, {}, true, "target"},
        {"keypad Enter on the closed box opens its list", {key(Qt::Key_Enter, "\r")}, {}, true, "target"},
        {"Return opens, Down and Return pick the next", {key(Qt::Key_Return, "\r"), key(Qt::Key_Down), key(Qt::Key_Return, "\r")}, {"control"}, false, "target"},
        {"Down twice then Return picks the next", {key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Return, "\r")}, {"control"}, false, "target"},
        {"Space in the list picks", {key(Qt::Key_Space, " "), key(Qt::Key_Down), key(Qt::Key_Space, " ")}, {"control"}, false, "target"},
        {"Escape closes it unchanged", {key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Escape)}, {}, false, "target"},
        {"Tab closes it unchanged and goes on", {key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Tab, "\t")}, {}, false, "after"},
        // Escape on the closed box is for the window around it (a dialog closes).
        {"Escape on the closed box opens nothing", {key(Qt::Key_Escape, "\x1b")}, {}, false, "target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(show(picker));
        QQuickItem* box = find("target");
        ASSERT_TRUE(box);
        box->forceActiveFocus(Qt::TabFocusReason);
        test::processEvents();
        for (const auto& [k, text] : c.keys)
            press(k, Qt::NoModifier, text);
        EXPECT_EQ(picked(), c.picked);
        EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("Fn")) << "the box shows the owner's value";
        auto* popup = box->property("popup").value<QObject*>();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->property("visible").toBool(), c.open);
        EXPECT_TRUE(focusIn(c.focus)) << (focused() ? focused()->objectName().toStdString() : "nothing");
    }
}

// A box of ours with the style's own list: its rows are made as the list opens and are let go
// as it closes, so the box's teardown finds none left to destroy after the list that showed them
// (Qt Quick's teardown of such a row crashed as the window closed).
TEST_F(PloxenKeyboardTest, AComboBoxsRowsLiveOnlyWhileItsListShows)
{
    ASSERT_TRUE(show(R"(PloxenComboBox { objectName: "target"; width: 200; model: ["Never", "1 week", "1 month"] })"));
    QQuickItem* box = find("target");
    ASSERT_TRUE(box);
    auto* popup = box->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    auto* list = popup->property("contentItem").value<QObject*>();
    ASSERT_TRUE(list);
    const auto rows = [&] { return list->property("count").toInt(); };
    EXPECT_EQ(rows(), 0) << "rows made before the list ever opened";
    box->forceActiveFocus(Qt::TabFocusReason);
    test::processEvents();
    press(Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(rows(), 3);
    press(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(rows(), 0) << "the closed list keeps its rows";
    press(Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(rows(), 3) << "the list opened again without its rows";
}

// A screen reader reads a combo box's value from its name: every box of ours is named by what it
// is given, then by what it shows, and follows what it shows as the choice changes; one given no
// name is named by what it shows.
TEST_F(PloxenKeyboardTest, AComboBoxIsNamedByItsLabelAndTheValueItShows)
{
    struct Box {
        const char* name;
        QByteArray qml;
        QString named;
        QString namedOnceChanged;  // after the choice went to the first option
    };
    const Box boxes[] = {
        {"a box given a name", R"(PloxenComboBox { objectName: "target"; Accessible.name: "Keep history"; model: ["7 days", "Forever"]; currentIndex: 1 })",
         QStringLiteral("Keep history: Forever"), QStringLiteral("Keep history: 7 days")},
        {"a box given none", R"(PloxenComboBox { objectName: "target"; model: ["7 days", "Forever"]; currentIndex: 1 })", QStringLiteral("Forever"),
         QStringLiteral("7 days")},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        ASSERT_TRUE(show(box.qml));
        QQuickItem* target = find("target");
        ASSERT_TRUE(target);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), box.named);
        target->setProperty("currentIndex", 0);
        test::processEvents();
        EXPECT_EQ(read->text(QAccessible::Name), box.namedOnceChanged);
    }
}

// A combo box's value is read from its name alone: a reader keeps a description as it first read
// it (the bus tells no change of one), so a value there too would be heard as the one chosen
// before once the choice changed. Every kind of box of ours, before and after a change.
TEST_F(PloxenKeyboardTest, AComboBoxsValueIsInItsNameAloneAndNotAgainInItsDescription)
{
    struct Box {
        const char* name;
        QByteArray qml;
        const char* change;  // the property that takes the other choice
        QVariant other;
        QString named;
        QString namedOnceChanged;
    };
    const Box boxes[] = {
        {"a combo box", R"(PloxenComboBox { objectName: "target"; Accessible.name: "Keep history"; model: ["7 days", "Forever"]; currentIndex: 1 })",
         "currentIndex", 0, QStringLiteral("Keep history: Forever"), QStringLiteral("Keep history: 7 days")},
        {"a selection dropdown", R"(PloxenSelectionDropdown {
             objectName: "target"; options: ["Day", "Week"]; selection: "Week"; panelWidth: 200
             accessibleName: "Grouping: " + displayText(selection)
             trigger: Rectangle { width: 160; height: 32 } })",
         "selection", QStringLiteral("Day"), QStringLiteral("Grouping: Week"), QStringLiteral("Grouping: Day")},
        {"a generic dropdown", R"(PloxenGenericDropdown { objectName: "target"; width: 240; accessibleName: "Length"; selection: 2; options: [1, 2, 3];
             displayText: function(o) { return o + " min" } })",
         "selection", 3, QStringLiteral("Length: 2 min"), QStringLiteral("Length: 3 min")},
    };
    // The element a reader reads as the box: the one of the combo box role in it.
    const std::function<QAccessibleInterface*(QQuickItem*)> box = [&](QQuickItem* item) -> QAccessibleInterface* {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(item);
        if (read && read->role() == QAccessible::ComboBox)
            return read;
        for (QQuickItem* child : item->childItems()) {
            if (QAccessibleInterface* found = box(child))
                return found;
        }
        return nullptr;
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(show(b.qml));
        QQuickItem* target = find("target");
        ASSERT_TRUE(target);
        QAccessibleInterface* read = box(target);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), b.named);
        const QString value = b.named.section(QStringLiteral(": "), 1);
        EXPECT_FALSE(read->text(QAccessible::Description).contains(value)) << read->text(QAccessible::Description).toStdString();
        target->setProperty(b.change, b.other);
        test::processEvents();
        EXPECT_EQ(read->text(QAccessible::Name), b.namedOnceChanged);
        const QString changed = b.namedOnceChanged.section(QStringLiteral(": "), 1);
        EXPECT_FALSE(read->text(QAccessible::Description).contains(changed)) << read->text(QAccessible::Description).toStdString();
    }
}

TEST_F(PloxenKeyboardTest, ASelectionDropdownOpensOnItsChoiceAndWritesOnlyWhatIsPicked)
{
    const QByteArray dropdown = R"(
        PloxenSelectionDropdown {
            objectName: "target"
            options: ["Day", "Week", "Month"]
            selection: "Week"
            panelWidth: 200
            accessibleName: "Grouping"
            onSelected: (option) => window.picked = window.picked.concat([option])
            trigger: Rectangle { width: 160; height: 32; Text { text: "Grouping" } }
        })";
    struct Case {
        const char* name;
        QList<int> keys;
        QStringList picked;
        const char* selection;
    };
    const Case cases[] = {
        {"Space opens on the choice, Down and Return pick the next", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return}, {"Month"}, "Month"},
        {"Down opens, Up and Space pick the one before", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space}, {"Day"}, "Day"},
        {"Escape closes it unchanged", {Qt::Key_Return, Qt::Key_Down, Qt::Key_Escape}, {}, "Week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(show(dropdown));
        focusBefore();
        press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        ASSERT_TRUE(focusIn("target"));
        for (int k : c.keys)
            press(k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        EXPECT_EQ(picked(), c.picked);
        EXPECT_EQ(find("target")->property("selection").toString(), QString::fromLatin1(c.selection));
        EXPECT_FALSE(find("target")->property("isExpanded").toBool());
        EXPECT_TRUE(focusIn("trigger")) << "the focus is back on the trigger: "
                                        << (focused() ? focused()->objectName().toStdString() : "nothing");
    }
}

}  // namespace
}  // namespace ploxen
