#include "input/HotkeyDebugPanel.h"

#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManagerFakes.h"
#include "platform/KeyCaptions.h"
#include "platform/NotificationCenter.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ploxen;
using namespace ploxen::test;

namespace {

class HotkeyDebugPanelTest : public ::testing::Test {
protected:
    LogCapture logs;
    VirtualClock clock;
    FakeKeyEventMonitor monitor;
    HotkeyDebugPanel panel{clock, monitor};
};

TEST(HotkeyDebugFlagsTest, FlagsAreNamedInTheirFixedOrder)
{
    using namespace HotkeyEventFlags;
    // The trigger key is named as this keyboard names it: Right Ctrl until the key listener
    // chooses another, the keyboard's own Fn key where X11 reports one.
    EXPECT_EQ(describeHotkeyDebugFlags(maskSecondaryFn | maskShift), "Trigger key (Right Ctrl) + Shift");
    EXPECT_EQ(describeHotkeyDebugFlags(maskAlternate | maskCommand | maskShift | maskControl | maskSecondaryFn),
              "Trigger key (Right Ctrl) + Ctrl(0x40000) + Shift + Super + Alt");
    EXPECT_EQ(describeHotkeyDebugFlags(0), "none");
    KeyCaptions::setFnKeysymName(QStringLiteral("XF86Fn"));
    EXPECT_EQ(describeHotkeyDebugFlags(maskSecondaryFn), "Trigger key (Fn)");
    HotkeyDebugStatus status;
    EXPECT_EQ(status.triggerKey(), "Fn");
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
    EXPECT_EQ(status.triggerKey(), "Right Ctrl");
}

TEST_F(HotkeyDebugPanelTest, TheHundredAndFirstEventPushesOutTheOldest)
{
    int notices = 0;
    auto token = NotificationCenter::shared().addObserver(QStringLiteral("debugEventLogged"), nullptr,
                                                          [&](const Notification&) { ++notices; });
    for (int i = 1; i <= 101; ++i)
        panel.logEvent(QStringLiteral("HOTKEY_EVENT"), QStringLiteral("event %1").arg(i), 0);
    // The log changes on the main thread, after the calls.
    EXPECT_EQ(panel.model().rowCount(), 0);
    processEvents();
    EXPECT_EQ(notices, 101);
    const QList<HotkeyDebugEvent> events = panel.getEvents();
    ASSERT_EQ(events.size(), 100);
    EXPECT_EQ(events.first().message, "event 101");
    EXPECT_EQ(events.last().message, "event 2");
    EXPECT_EQ(panel.model().rowCount(), 100);
}

TEST_F(HotkeyDebugPanelTest, EventsLoggedFromAnotherThreadArriveInCallOrder)
{
    std::thread worker([this] {
        for (int i = 1; i <= 3; ++i)
            panel.logEvent(QStringLiteral("HOTKEY_EVENT"), QStringLiteral("worker %1").arg(i), 0);
    });
    worker.join();
    ASSERT_TRUE(waitUntil([this] { return panel.getEvents().size() == 3; }));
    const QList<HotkeyDebugEvent> events = panel.getEvents();
    EXPECT_EQ(events[0].message, "worker 3");
    EXPECT_EQ(events[2].message, "worker 1");
}

TEST_F(HotkeyDebugPanelTest, RowsShowFlagLinesOnlyWithFlagsAndColourKnownTypes)
{
    panel.logEvent(QStringLiteral("FLAG_CHANGE"), QStringLiteral("with"), HotkeyEventFlags::maskSecondaryFn);
    panel.logEvent(QStringLiteral("SOMETHING"), QStringLiteral("without"), 0);
    processEvents();
    HotkeyDebugEventModel& model = panel.model();
    const QModelIndex newest = model.index(0);
    const QModelIndex older = model.index(1);
    EXPECT_EQ(model.data(newest, HotkeyDebugEventModel::ShowsFlagsRole).toBool(), false);
    EXPECT_EQ(model.data(newest, HotkeyDebugEventModel::FlagsRole).toString(), "none");
    EXPECT_EQ(model.data(newest, HotkeyDebugEventModel::TypeColorRole).toString(), "");
    EXPECT_EQ(model.data(older, HotkeyDebugEventModel::ShowsFlagsRole).toBool(), true);
    EXPECT_EQ(model.data(older, HotkeyDebugEventModel::TypeColorRole).toString(), "blue");
}

TEST_F(HotkeyDebugPanelTest, OwnMonitorsLogModifierChangesOnly)
{
    monitor.report(KeyEventMonitor::Scope::global,
                   {MonitoredKeyEvent::Type::flagsChanged, HotkeyEventFlags::maskShift, 56, 1.0});
    monitor.report(KeyEventMonitor::Scope::application, {MonitoredKeyEvent::Type::keyDown, 0, 12, 1.0});
    processEvents();
    const QList<HotkeyDebugEvent> events = panel.getEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().type, "FLAG_CHANGE");
    EXPECT_EQ(events.first().message, "Global flags changed");
    EXPECT_EQ(events.first().flags, "Shift");
}

TEST_F(HotkeyDebugPanelTest, ToggleShowsAndHidesTheWindowAndTheLogSurvives)
{
    panel.logEvent(QStringLiteral("ERROR"), QStringLiteral("kept"), 0);
    processEvents();
    EXPECT_FALSE(panel.isVisible());
    panel.toggle();
    ASSERT_TRUE(panel.isVisible()) << logs.texts().join(QLatin1Char('\n')).toStdString();
    panel.toggle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.getEvents().size(), 1);
}

}  // namespace
