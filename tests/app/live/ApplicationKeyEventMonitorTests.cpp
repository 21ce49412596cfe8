// The application's own key events as the monitors see them: key codes and modifier bits of
// Qt's key events, and filters that keep a key from the window.
#include "app/live/ApplicationKeyEventMonitor.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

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

}  // namespace
}  // namespace ploxen
