// The application's own key events as the monitors see them: key codes and modifier bits of
// Qt's key events, and filters that keep a key from the window.
#include "app/live/ApplicationKeyEventMonitor.h"

#include "platform/Clock.h"
#include "support/EventLoop.h"
#include "ui/theme/PopupKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <memory>

namespace ploxen {
namespace {

constexpr quint64 kAppKeyMonitorShift = 0x20000;
constexpr quint64 kAppKeyMonitorControl = 0x40000;

class ApplicationKeyEventMonitorWindow : public QWindow {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(ApplicationKeyEventMonitor, QtKeysReadAsMacKeyCodesAndModifierBits)
{
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<qint64> keyCode;
        quint64 flags;
    };
    const Row rows[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 53, 0},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 8, kAppKeyMonitorControl},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 6, kAppKeyMonitorControl | kAppKeyMonitorShift},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 0, kAppKeyMonitorControl},
        {"Return", Qt::Key_Return, Qt::NoModifier, 36, 0},
        {"F1", Qt::Key_F1, Qt::NoModifier, 122, 0},
        {"a key without a mac code", Qt::Key_Launch0, Qt::NoModifier, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        const QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
        const auto monitored = ApplicationKeyEventMonitor::translate(press, 1.0);
        ASSERT_TRUE(monitored) << row.name;
        EXPECT_EQ(monitored->type, MonitoredKeyEvent::Type::keyDown) << row.name;
        EXPECT_EQ(monitored->keyCode, row.keyCode) << row.name;
        EXPECT_EQ(monitored->modifierFlags, row.flags) << row.name;
    }
}

TEST(ApplicationKeyEventMonitor, AFilterKeepsTheKeyFromTheWindowOnlyWhenItSaysSo)
{
    VirtualClock clock;
    ApplicationKeyEventMonitor monitor(clock);
    ApplicationKeyEventMonitorWindow window;
    std::vector<qint64> observed;
    monitor.addMonitor(KeyEventMonitor::Scope::application, [&](const MonitoredKeyEvent& e) { observed.push_back(e.keyCode.value_or(-1)); });
    const auto filter = monitor.addApplicationFilter([](const MonitoredKeyEvent& e) { return e.keyCode == 53; });

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &letter);
    EXPECT_EQ(window.keys, 1);  // the letter
    EXPECT_EQ(observed, (std::vector<qint64>{53, 11}));

    monitor.removeMonitor(filter);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_EQ(window.keys, 2);
}

// A window that answers Escape itself says so on the events addressed to it.
TEST(ApplicationKeyEventMonitor, AWindowThatKeepsItsEscapeIsNamedOnItsEvents)
{
    VirtualClock clock;
    ApplicationKeyEventMonitor monitor(clock);
    ApplicationKeyEventMonitorWindow alert;
    alert.setProperty(kWindowKeepsEscapeProperty, true);
    ApplicationKeyEventMonitorWindow other;
    std::vector<bool> kept;
    monitor.addMonitor(KeyEventMonitor::Scope::application, [&](const MonitoredKeyEvent& e) { kept.push_back(e.windowKeepsEscape); });

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&alert, &escape);
    QCoreApplication::sendEvent(&other, &escape);
    EXPECT_EQ(kept, (std::vector<bool>{true, false}));
}

// A key of a window of ours as the Escape handling and the editing shortcuts see it: whether a
// popup, menu, list or sheet of the window has the keys (and takes them), and whether a key
// came back from every item of the window unanswered. One window with one of each kind.
TEST(ApplicationKeyEventMonitor, APopupMenuListOrSheetOfOursHasItsKeysAndOnlyAKeyNothingTookIsUnclaimed)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\n"
        "Window { width: 640; height: 480; visible: true\n"
        "  property int fieldEscapes: 0\n"
        "  Item { objectName: 'page'; anchors.fill: parent; focus: true }\n"
        "  TextField { objectName: 'field'; y: 300; Keys.onEscapePressed: fieldEscapes++ }\n"
        "  Popup { objectName: 'howTo'; focus: true; closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent }\n"
        "  Popup { objectName: 'modalLayer'; modal: true; focus: true; closePolicy: Popup.CloseOnEscape\n"
        "    Button { text: 'Close settings'; focus: true } }\n"
        "  ComboBox { objectName: 'combo'; x: 300; model: ['One', 'Two'] }\n"
        "  Menu { objectName: 'menu'; MenuItem { text: 'Delete' } }\n"
        "  Dialog { objectName: 'dialog'; title: 'Delete note?'; standardButtons: Dialog.Cancel }\n"
        "  Item { objectName: 'sheet'; visible: false; y: 100; width: 200; height: 100\n"
        "    Accessible.role: Accessible.Dialog; Accessible.name: 'Add word'\n"
        "    Button { objectName: 'sheetButton'; text: 'Save' } } }",
        QUrl(QStringLiteral("qrc:/PopupKeys.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActive(); }));
    const auto named = [&](const char* name) { return window->findChild<QObject*>(QString::fromLatin1(name)); };
    const auto visible = [&](const char* name) { return named(name)->property("visible").toBool(); };

    VirtualClock clock;
    ApplicationKeyEventMonitor monitor(clock);
    monitor.setPopupHasTheKeys(&PopupKeys::haveTheKeysOf);
    std::vector<MonitoredKeyEvent> pressed;
    std::vector<MonitoredKeyEvent> unclaimed;
    monitor.addMonitor(KeyEventMonitor::Scope::application, [&](const MonitoredKeyEvent& e) {
        if (e.type == MonitoredKeyEvent::Type::keyDown)
            pressed.push_back(e);
    });
    monitor.addMonitor(KeyEventMonitor::Scope::unclaimed, [&](const MonitoredKeyEvent& e) { unclaimed.push_back(e); });
    const auto escape = [&] {
        pressed.clear();
        unclaimed.clear();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &up);
    };

    struct Row {
        const char* name;
        std::function<void()> open;
        // What shows while it is open, gone once Escape closed it; empty for none.
        const char* shown;
        bool popupHasTheKeys;
        bool unclaimed;
    };
    const std::vector<Row> rows = {
        {"a popover", [&] { QMetaObject::invokeMethod(named("howTo"), "open"); }, "howTo", true, false},
        {"a modal layer (settings)", [&] { QMetaObject::invokeMethod(named("modalLayer"), "open"); }, "modalLayer", true, false},
        {"a choice list",
         [&] {
             qobject_cast<QQuickItem*>(named("combo"))->forceActiveFocus();
             QMetaObject::invokeMethod(named("combo")->property("popup").value<QObject*>(), "open");
         },
         nullptr, true, false},
        {"a menu", [&] { QMetaObject::invokeMethod(named("menu"), "open"); }, "menu", true, false},
        {"a confirmation", [&] { QMetaObject::invokeMethod(named("dialog"), "open"); }, "dialog", true, false},
        // A sheet drawn in the window that answers no Escape of its own: still its key.
        {"a sheet with the keyboard on its button",
         [&] {
             named("sheet")->setProperty("visible", true);
             qobject_cast<QQuickItem*>(named("sheetButton"))->forceActiveFocus();
         },
         nullptr, true, true},
        {"a field of the page that answers Escape",
         [&] {
             named("sheet")->setProperty("visible", false);
             qobject_cast<QQuickItem*>(named("field"))->forceActiveFocus();
         },
         nullptr, false, false},
        {"the page, where nothing takes Escape", [&] { qobject_cast<QQuickItem*>(named("page"))->forceActiveFocus(); }, nullptr, false, true},
    };
    for (const Row& row : rows) {
        row.open();
        if (row.shown)
            ASSERT_TRUE(test::waitUntil([&] { return visible(row.shown) && named(row.shown)->property("opened").toBool(); })) << row.name;
        ASSERT_TRUE(test::waitUntil([&] { return window->activeFocusItem() != nullptr; })) << row.name;
        escape();
        ASSERT_EQ(pressed.size(), 1u) << row.name;
        EXPECT_EQ(pressed.front().window, window) << row.name;
        EXPECT_EQ(pressed.front().popupHasTheKeys, row.popupHasTheKeys) << row.name;
        EXPECT_EQ(unclaimed.size(), row.unclaimed ? 1u : 0u) << row.name;
        if (!unclaimed.empty()) {
            EXPECT_EQ(unclaimed.front().keyCode, 53) << row.name;
            EXPECT_EQ(unclaimed.front().window, window) << row.name;
        }
        if (row.shown)
            EXPECT_TRUE(test::waitUntil([&] { return !visible(row.shown); })) << row.name << ": Escape did not close it";
    }
    EXPECT_EQ(root->property("fieldEscapes").toInt(), 1);

    // A menu in a window of its own (as the tray's): its window is a popup, whose keys are its own.
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible() && menu.windowHandle(); }));
    pressed.clear();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menu.windowHandle(), &down);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_TRUE(pressed.front().popupHasTheKeys);
}

}  // namespace
}  // namespace ploxen
