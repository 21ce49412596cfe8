// The keyboard's way through a window of the application, loaded offscreen with keys sent as the
// keyboard sends them: Tab leaves a text area of several lines with its text untouched, Return and
// keypad Enter press the focused button, and the focus goes on to a sensible control when the one
// holding it is disabled, hidden, made anew or closed with its layer, never to nothing.

#include "support/EventLoop.h"
#include "ui/theme/UntypedItemFake.h"
#include "ui/theme/PloxenQml.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ploxen {
namespace {

class KeyboardFocusTest : public ::testing::Test {
public:
    KeyboardFocusTest() { PloxenQml::prepareEngine(engine); }

    // `body` in a window that has the keyboard; false when it did not load.
    bool show(const QByteArray& body)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Window\n"
                          "Window { id: window; width: 500; height: 400; visible: true\n" + body + "\n}",
                          QUrl(QStringLiteral("qrc:/KeyboardFocusTest.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (!window)
            return false;
        window->requestActivate();
        return test::waitUntil([&] { return window->isActive(); });
    }
    // Through the visual tree: delegates and a loader's item have no object parent here.
    QQuickItem* item(const char* name, QQuickItem* under = nullptr) const
    {
        for (QQuickItem* child : (under ? under : window->contentItem())->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem* found = item(name, child))
                return found;
        }
        return nullptr;
    }
    QObject* root() const { return window.get(); }
    // With the text the keyboard gives the key, as a real key press has it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QString text = key == Qt::Key_Tab ? QStringLiteral("\t") : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &up);
        test::processEvents();
    }
    void focus(const char* name)
    {
        QQuickItem* control = item(name);
        ASSERT_TRUE(control) << name;
        control->forceActiveFocus(Qt::TabFocusReason);
        test::processEvents();
    }
    // A popup that holds the focus itself (no control of its own has it) is named by the popup.
    QString focused() const
    {
        const QQuickItem* f = window->activeFocusItem();
        if (f && f->inherits("QQuickPopupItem") && f->parent())
            return f->parent()->objectName();
        return f ? f->objectName() : QString();
    }
    void open(const char* popup)
    {
        QMetaObject::invokeMethod(window->findChild<QObject*>(QLatin1String(popup)), "open");
    }
    // Another window of the application takes the keyboard, or gives it back to ours.
    void keyboardElsewhere(bool elsewhere)
    {
        if (elsewhere) {
            other = std::make_unique<QQuickWindow>();
            other->resize(100, 100);
            other->show();
            other->requestActivate();
            ASSERT_TRUE(test::waitUntil([&] { return other->isActive() && !window->isActive(); }));
        } else {
            window->requestActivate();
            ASSERT_TRUE(test::waitUntil([&] { return window->isActive(); }));
        }
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickWindow> other;
};

TEST_F(KeyboardFocusTest, TabLeavesATextAreaWithoutTypingIntoIt)
{
    struct Case {
        const char* area;  // the text item, named "area", between "before" and "after"
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* reaches;
    };
    const Case cases[] = {
        {"TextArea { objectName: \"area\"; text: \"spare oars\" }", Qt::Key_Tab, Qt::NoModifier, "after"},
        {"TextArea { objectName: \"area\"; text: \"spare oars\" }", Qt::Key_Backtab, Qt::ShiftModifier, "before"},
        {"TextEdit { objectName: \"area\"; text: \"spare oars\"; activeFocusOnTab: true }", Qt::Key_Tab, Qt::NoModifier, "after"},
        // Tab in a field on its own leaves the text alone too.
        {"TextArea { objectName: \"area\"; text: \"spare oars\"; Component.onCompleted: { before.visible = false; after.visible = false } }",
         Qt::Key_Tab, Qt::NoModifier, "area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        ASSERT_TRUE(show(QByteArray("Column { Button { id: before; objectName: \"before\"; text: \"Before\" }\n") + c.area
                         + "\nButton { id: after; objectName: \"after\"; text: \"After\" } }"));
        focus("area");
        item("area")->setProperty("cursorPosition", 10);
        press(c.key, c.modifiers);
        EXPECT_EQ(item("area")->property("text").toString(), QStringLiteral("spare oars"));
        EXPECT_EQ(focused(), QString::fromLatin1(c.reaches));
    }
}

TEST_F(KeyboardFocusTest, ReturnAndEnterPressTheFocusedButton)
{
    struct Case {
        const char* button;  // named "button"; its clicks counted on the window
        int key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {"Button { objectName: \"button\"; text: \"Continue\"; onClicked: window.clicks++ }", Qt::Key_Return, Qt::NoModifier, 1},
        {"Button { objectName: \"button\"; text: \"Continue\"; onClicked: window.clicks++ }", Qt::Key_Enter, Qt::KeypadModifier, 1},
        // A button that pressed itself on Return already is pressed once, not twice.
        {"AbstractButton { objectName: \"button\"; focusPolicy: Qt.StrongFocus; onClicked: window.clicks++; Keys.onReturnPressed: clicked() }",
         Qt::Key_Return, Qt::NoModifier, 1},
        {"CheckBox { objectName: \"button\"; text: \"Keep\"; onClicked: window.clicks++ }", Qt::Key_Return, Qt::NoModifier, 1},
        // Return with Control held is another key.
        {"Button { objectName: \"button\"; text: \"Continue\"; onClicked: window.clicks++ }", Qt::Key_Return, Qt::ControlModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(show(QByteArray("property int clicks: 0\n") + c.button));
        focus("button");
        press(c.key, c.modifiers);
        EXPECT_EQ(root()->property("clicks").toInt(), c.clicks);
    }
}

// The focus on an item another library made in its own code, without type information (the web
// engine's view of a page): the keys go to it as Qt gives them, Return and Tab too, and nothing of
// ours looks at it, through a call the sanitizers check or otherwise; back on our controls, the
// keyboard's ways are ours again.
TEST_F(KeyboardFocusTest, AnItemAnotherLibraryMadeGetsItsKeysAndIsNotLookedAt)
{
    ASSERT_TRUE(show("Column { objectName: \"content\"; Button { objectName: \"before\"; text: \"Before\" } }"));
    int keys = 0;
    QQuickItem* page = test::makeUntypedItem(item("content"), &keys);
    focus("before");
    test::focusUntypedItem(page);
    test::processEvents();
    ASSERT_EQ(window->activeFocusItem(), page);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_A})
        press(key);
    EXPECT_EQ(keys, 4);
    EXPECT_EQ(window->activeFocusItem(), page);
    focus("before");
    press(Qt::Key_Tab);
    EXPECT_EQ(window->activeFocusItem(), page) << "Tab from our control goes on as ever";
}

TEST_F(KeyboardFocusTest, TabAndShiftTabGoRoundWithinASheetAndLeaveAnyOtherGroup)
{
    struct Case {
        const char* role;  // of the group between "before" and "after"
        const char* from;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* reaches;
    };
    const Case cases[] = {
        {"Accessible.Dialog", "add", Qt::Key_Tab, Qt::NoModifier, "field"},
        {"Accessible.Dialog", "field", Qt::Key_Backtab, Qt::ShiftModifier, "add"},
        {"Accessible.Dialog", "cancel", Qt::Key_Tab, Qt::NoModifier, "add"},
        // Out of a text area of several lines and round at once.
        {"Accessible.Dialog", "notes", Qt::Key_Tab, Qt::NoModifier, "field"},
        // Only a dialog keeps the keyboard: any other group lets it go on.
        {"Accessible.Pane", "add", Qt::Key_Tab, Qt::NoModifier, "after"},
        {"Accessible.Pane", "field", Qt::Key_Backtab, Qt::ShiftModifier, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " from " + c.from);
        ASSERT_TRUE(show(QByteArray(R"(
            Column {
                Button { objectName: "before"; text: "Before" }
                Item {
                    width: 300; height: 200
                    Accessible.role: )") + c.role + R"(
                    Accessible.name: "Add word"
                    Column {
                        TextField { objectName: "field" }
                        Button { objectName: "cancel"; text: "Cancel" }
                        Button { objectName: "add"; text: "Add"; visible: ")" + c.from + R"(" !== "notes" }
                        TextArea { objectName: "notes"; visible: ")" + c.from + R"(" === "notes" }
                    }
                }
                Button { objectName: "after"; text: "After" }
            })"));
        focus(c.from);
        press(c.key, c.modifiers);
        EXPECT_EQ(focused(), QString::fromLatin1(c.reaches));
    }
}

TEST_F(KeyboardFocusTest, TheFocusGoesOnWhenItsControlGoesAndStaysWhereItWasMovedOnPurpose)
{
    // A page with its opener and a sheet: Back, Continue and Skip in a row the sheet's loader
    // makes, and a popup of its own.
    const QByteArray page = R"(
        property bool continueShown: true
        property string continueTitle: "Continue"
        property bool continueEnabled: true
        property bool layerShown: false
        property bool inPopupEnabled: true
        property bool inFadingShown: true
        property bool inEnteringEnabled: true
        property bool collapsed: false
        property bool dialogShown: false
        property bool questionShown: false
        Column {
            id: content
            objectName: "content"
            // Two buttons in one place, one shown at a time (a sidebar's collapse and expand).
            Row {
                Button { objectName: "collapse"; text: "Collapse"; visible: !window.collapsed }
                Button { objectName: "expand"; text: "Expand"; visible: window.collapsed }
            }
            Button { id: opener; objectName: "opener"; text: "Open" }
            Loader {
                id: sheet
                objectName: "sheet"
                sourceComponent: Row {
                    Button { objectName: "back"; text: "Back" }
                    Repeater {
                        model: window.continueShown ? [window.continueTitle] : []
                        delegate: Button { objectName: "continue:" + modelData; text: modelData; enabled: window.continueEnabled }
                    }
                    Button { objectName: "skip"; text: "Skip" }
                }
            }
            Button { objectName: "after"; text: "After" }
            // A layer that takes the focus itself as it opens (a sheet, an editor).
            Loader {
                active: window.layerShown
                sourceComponent: FocusScope {
                    objectName: "layer"
                    width: 100; height: 40
                    Component.onCompleted: forceActiveFocus()
                    Button { objectName: "inLayer"; text: "Save" }
                }
            }
            // A sheet (a dialog drawn over the page) that takes the focus itself as it opens.
            Loader {
                active: window.dialogShown
                sourceComponent: Item {
                    objectName: "dialog"
                    width: 100; height: 60
                    Accessible.role: Accessible.Dialog
                    Accessible.name: "Add word"
                    Component.onCompleted: forceActiveFocus()
                    Column {
                        Text { text: "Words Ploxen keeps" }
                        Button { objectName: "inDialog"; text: "Add" }
                    }
                }
            }
        }
        // A sheet over the page that shows and hides (a confirmation), with a control of its own.
        Item {
            objectName: "question"
            visible: window.questionShown
            width: 100; height: 40
            Accessible.role: Accessible.Dialog
            Accessible.name: "Clear auto-added words?"
            Button { objectName: "inQuestion"; text: "Cancel" }
        }
        // A sheet that stays (a settings panel) with a popup over it, which gives the sheet the
        // focus again once it has closed and the focus has come back.
        Item {
            id: panel
            objectName: "panel"
            y: 200
            width: 200; height: 40
            Accessible.role: Accessible.Dialog
            Accessible.name: "Settings"
            Row {
                Button { objectName: "panelFirst"; text: "General" }
                Button { objectName: "panelOpener"; text: "Assistant" }
            }
        }
        Popup {
            objectName: "overPanel"
            focus: true
            onClosed: Qt.callLater(() => panel.forceActiveFocus())
            Button { objectName: "inOverPanel"; text: "Close agent setup" }
        }
        // A popup that puts the focus on its chosen row itself, once it has come in.
        Popup {
            objectName: "choosing"
            focus: true
            enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
            onOpened: Qt.callLater(() => chosen.forceActiveFocus())
            Column {
                Button { objectName: "firstChoice"; text: "Work" }
                Button { id: chosen; objectName: "chosenChoice"; text: "Ideas" }
            }
        }
        Menu {
            objectName: "menu"
            MenuItem { objectName: "firstItem"; text: "Inbox" }
            MenuItem { text: "Ideas" }
        }
        Popup {
            id: popup
            objectName: "popup"
            modal: true
            focus: true
            Button { objectName: "inPopup"; text: "Close"; enabled: window.inPopupEnabled }
        }
        Popup {
            id: fading
            objectName: "fading"
            focus: true
            exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 80 } }
            Column {
                Button { objectName: "inFading"; text: "Close"; visible: window.inFadingShown }
                Button { objectName: "alsoInFading"; text: "Sign Out" }
            }
        }
        Popup {
            objectName: "entering"
            focus: true
            enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 } }
            Column {
                Button { objectName: "inEntering"; text: "Google"; enabled: window.inEnteringEnabled }
                Button { objectName: "alsoInEntering"; text: "Apple" }
            }
        }
    )";
    struct Case {
        const char* name;
        std::function<void(KeyboardFocusTest&)> before;  // where the focus is first
        std::function<void(KeyboardFocusTest&)> change;
        const char* reaches;
        // A control the focus is never put on meanwhile.
        const char* never = nullptr;
    };
    const auto at = [](const char* name) { return [name](KeyboardFocusTest& t) { t.focus(name); }; };
    const auto set = [](const char* property, QVariant value) {
        return [property, value](KeyboardFocusTest& t) { t.root()->setProperty(property, value); };
    };
    const Case cases[] = {
        {"disabled", at("continue:Continue"), set("continueEnabled", false), "skip"},
        {"removed", at("continue:Continue"), set("continueShown", false), "skip"},
        {"made anew under another title", at("continue:Continue"), set("continueTitle", QStringLiteral("Get Started")), "continue:Get Started"},
        // The whole row made anew: the control that stands where it stood.
        {"its row made anew", at("skip"), [](KeyboardFocusTest& t) {
             QObject* sheet = t.item("sheet");
             const QVariant component = sheet->property("sourceComponent");
             sheet->setProperty("sourceComponent", QVariant());
             sheet->setProperty("sourceComponent", component);
         }, "skip"},
        {"its sheet closed", [](KeyboardFocusTest& t) { t.focus("opener"); t.focus("back"); t.focus("skip"); },
         [](KeyboardFocusTest& t) { t.item("sheet")->setProperty("active", false); }, "opener"},
        {"its popup closed", [](KeyboardFocusTest& t) { t.focus("after"); t.open("popup"); test::processEvents(); t.focus("inPopup"); },
         [](KeyboardFocusTest& t) { QMetaObject::invokeMethod(t.window->findChild<QObject*>(QStringLiteral("popup")), "close"); }, "after"},
        // A menu that took the focus to itself, closed: back to its opener.
        {"the menu it opened closed", [](KeyboardFocusTest& t) { t.focus("after"); t.open("popup"); test::processEvents(); },
         [](KeyboardFocusTest& t) { QMetaObject::invokeMethod(t.window->findChild<QObject*>(QStringLiteral("popup")), "close"); }, "after"},
        // A popup that took the focus itself hands it to its first control, a menu to its first
        // item; else whatever holds the focus keeps it.
        {"its popup stays open", [](KeyboardFocusTest& t) { t.focus("after"); t.open("popup"); test::processEvents(); }, [](KeyboardFocusTest&) {}, "inPopup"},
        {"its menu stays open", [](KeyboardFocusTest& t) { t.focus("after"); t.open("menu"); test::processEvents(); }, [](KeyboardFocusTest&) {}, "firstItem"},
        {"a sheet took it", at("opener"), set("dialogShown", true), "inDialog"},
        {"its popup placed it", at("opener"), [](KeyboardFocusTest& t) { t.open("choosing"); }, "chosenChoice", "firstChoice"},
        // Hidden while it has the focus: the control shown in its place.
        {"hidden", at("collapse"), set("collapsed", true), "expand"},
        // Its sheet hid: back to the opener, not to what the sheet covered.
        {"its sheet hid", [](KeyboardFocusTest& t) { t.focus("opener"); t.root()->setProperty("questionShown", true); t.focus("inQuestion"); },
         set("questionShown", false), "opener"},
        // Given back to the sheet it was opened from: onto its opener there, not its first control.
        {"the popup over its sheet closed", [](KeyboardFocusTest& t) { t.focus("panelOpener"); t.open("overPanel"); test::processEvents(); t.focus("inOverPanel"); },
         [](KeyboardFocusTest& t) { QMetaObject::invokeMethod(t.window->findChild<QObject*>(QStringLiteral("overPanel")), "close"); }, "panelOpener",
         "panelFirst"},
        {"its popup faded out", [](KeyboardFocusTest& t) { t.focus("opener"); t.open("fading"); test::processEvents(); t.focus("inFading"); },
         [](KeyboardFocusTest& t) { QMetaObject::invokeMethod(t.window->findChild<QObject*>(QStringLiteral("fading")), "close"); }, "opener"},
        // A popup that closes as its control goes: never into the popup on its way out.
        {"gone as its popup fades out", [](KeyboardFocusTest& t) { t.focus("opener"); t.open("fading"); test::processEvents(); t.focus("inFading"); },
         [](KeyboardFocusTest& t) {
             t.root()->setProperty("inFadingShown", false);
             QMetaObject::invokeMethod(t.window->findChild<QObject*>(QStringLiteral("fading")), "close");
         }, "opener", "alsoInFading"},
        // One still fading in is opening, not closing: the focus stays in it.
        {"disabled as its popup fades in", [](KeyboardFocusTest& t) { t.focus("opener"); t.open("entering"); t.focus("inEntering"); },
         set("inEnteringEnabled", false), "alsoInEntering"},
        // A popup or a layer that takes the focus as its opener goes keeps it, and so does one
        // already open when the control behind it goes: the keys are the popup's.
        {"disabled as a popup opens", at("continue:Continue"),
         [](KeyboardFocusTest& t) { t.root()->setProperty("continueEnabled", false); t.open("popup"); }, "inPopup"},
        {"disabled behind an open popup", [](KeyboardFocusTest& t) { t.focus("continue:Continue"); t.open("popup"); test::processEvents(); },
         set("continueEnabled", false), "inPopup"},
        {"disabled as a layer opens", at("continue:Continue"),
         [](KeyboardFocusTest& t) { t.root()->setProperty("continueEnabled", false); t.root()->setProperty("layerShown", true); }, "layer"},
        // The last control of an open popup gone: the focus stays in the popup, not behind it.
        {"disabled alone in an open popup", [](KeyboardFocusTest& t) { t.focus("after"); t.open("popup"); test::processEvents(); t.focus("inPopup"); },
         set("inPopupEnabled", false), "popup"},
        // Code that takes the focus off a control that stays usable is obeyed.
        {"moved on purpose", at("skip"), [](KeyboardFocusTest& t) { t.item("content")->forceActiveFocus(); }, "content"},
        {"dropped on purpose", at("after"), [](KeyboardFocusTest& t) { t.item("after")->setFocus(false); }, ""},
    };
    // Each as it comes while the window has the keyboard, and while another window has it: a
    // window without the keyboard has no control focused meanwhile (nothing is said of it on
    // the bus), and the focus is where it belongs once the keyboard comes back.
    for (const bool elsewhere : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (elsewhere ? ", another window has the keyboard" : ""));
            ASSERT_TRUE(show(page));
            c.before(*this);
            if (elsewhere)
                ASSERT_NO_FATAL_FAILURE(keyboardElsewhere(true));
            QStringList seen;
            const QMetaObject::Connection seeing
                = QObject::connect(window.get(), &QQuickWindow::activeFocusItemChanged, [&] { seen.append(focused()); });
            c.change(*this);
            test::processEvents();
            if (elsewhere) {
                const QQuickItem* meanwhile = window->activeFocusItem();
                EXPECT_FALSE(meanwhile && meanwhile->activeFocusOnTab()) << meanwhile->objectName().toStdString();
                ASSERT_NO_FATAL_FAILURE(keyboardElsewhere(false));
            }
            // A popup's exit runs for a moment first.
            test::waitUntil([&] { return focused() == QString::fromLatin1(c.reaches); }, std::chrono::seconds(2));
            EXPECT_EQ(focused(), QString::fromLatin1(c.reaches));
            // A popup that keeps the focus stays open.
            if (const QObject* popup = window->findChild<QObject*>(QString::fromLatin1(c.reaches)); popup && popup->inherits("QQuickPopup"))
                EXPECT_TRUE(popup->property("opened").toBool());
            QObject::disconnect(seeing);
            if (c.never)
                EXPECT_FALSE(seen.contains(QString::fromLatin1(c.never))) << seen.join(QStringLiteral(", ")).toStdString();
            other.reset();
        }
    }
}

}  // namespace
}  // namespace ploxen
