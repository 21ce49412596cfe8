// The trigger-key engine over the real key listener and modifier probe on an X server (Xvfb with
// its default keymap, where Right Control stands for Fn and is also in the Control modifier map,
// and a window manager): keys pressed through XTEST must reach the delegate as the gestures they
// are, also when the listener restarts in the middle of a press. Key times are the server's: a
// hold is a release the server performs later (XTEST's delay), not a sleep of the test.

#include "input/FnPillLatencyTrace.h"
#include "input/HotkeyEngine.h"
#include "input/HotkeyManagerFakes.h"
#include "platform/MainThreadSerialQueue.h"
#include "platform/x11/X11GlobalKeyListener.h"
#include "platform/x11/X11ModifierProbe.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ploxen {
namespace {

using namespace ploxen::test;
using namespace std::chrono_literals;

// One key edge sent through XTEST, `afterMs` after the previous one (the server waits).
struct XTestKeyEdge {
    unsigned long keysym;
    bool pressed;
    unsigned long afterMs = 0;
};

// The servers, the listener and probe on them, and the engine over those, on the clock and
// scheduler a test chooses.
class HotkeyEngineOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<XvfbServer>();
        if (!server_->available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server_->whyUnavailable());
        windowManager_ = std::make_unique<OpenboxWindowManager>(server_->display());
        if (!windowManager_->available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(windowManager_->whyUnavailable());
        ASSERT_TRUE(traceFolder_.isValid());
        keyboard_ = XOpenDisplay(server_->display().toLocal8Bit().constData());
        ASSERT_NE(keyboard_, nullptr);
    }

    void TearDown() override
    {
        engine_.reset();
        if (keyboard_)
            XCloseDisplay(keyboard_);
    }

    void build(Scheduler& scheduler, SerialQueue& delivery)
    {
        QString error;
        probe_ = X11ModifierProbe::create({server_->display(), {}}, &error);
        ASSERT_TRUE(probe_) << qPrintable(error);
        listener_ = std::make_unique<X11GlobalKeyListener>(
            X11GlobalKeyListener::Options{server_->display(), {}, &scheduler.clock()});
        trace_ = std::make_unique<FnPillLatencyTrace>(
            scheduler.clock(),
            FnPillLatencyTrace::Files{traceFolder_.filePath(QStringLiteral("marker")), traceFolder_.filePath(QStringLiteral("trace.log"))});

        HotkeyEngineServices services;
        services.scheduler = &scheduler;
        services.capturedEventDeliveryQueue = &delivery;
        services.listener = listener_.get();
        services.keyEventMonitor = &monitor_;
        services.modifierProbe = probe_.get();
        services.workspace = &workspace_;
        services.pressCapture = &capture_;
        services.debugEventLog = &debugLog_;
        services.latencyTrace = trace_.get();
        services.isAccessibilityTrusted = [] { return true; };
        engine_ = std::make_unique<HotkeyEngine>(services);
        engine_->manager().setDelegate(&delegate_);
        engine_->tap().start();
        ASSERT_TRUE(engine_->manager().isRunning());
    }

    void send(const std::vector<XTestKeyEdge>& edges)
    {
        for (const XTestKeyEdge& edge : edges)
            XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, edge.keysym), edge.pressed, edge.afterMs);
        // No round trip: it would wait out the delays with the event loop stopped, and the
        // listener would read every edge at once, late.
        XFlush(keyboard_);
    }

    HotkeyManager& manager() { return engine_->manager(); }

    LogCapture logs_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<OpenboxWindowManager> windowManager_;
    QTemporaryDir traceFolder_;
    Display* keyboard_ = nullptr;
    std::unique_ptr<X11ModifierProbe> probe_;
    std::unique_ptr<X11GlobalKeyListener> listener_;
    FakeKeyEventMonitor monitor_;
    InMemoryWorkspace workspace_;
    RecordingPressCapture capture_;
    RecordingDebugEventLog debugLog_;
    std::unique_ptr<FnPillLatencyTrace> trace_;
    Effects effects_;
    RecordingHotkeyDelegate delegate_{effects_};
    std::unique_ptr<HotkeyEngine> engine_;
};

// --- Gestures, in real time as in the application --------------------------------------------

struct OnX11GestureCase {
    std::string name;
    std::vector<XTestKeyEdge> edges;
    QStringList delegateCalls;
    bool lockedAfter;
};

class HotkeyEngineOnX11Gesture : public HotkeyEngineOnX11Test, public ::testing::WithParamInterface<OnX11GestureCase> {
protected:
    MainThreadSerialQueue delivery_{QStringLiteral("app.ploxen.hotkey.delivery.x11-test")};
};

TEST_P(HotkeyEngineOnX11Gesture, KeysPressedOnTheServerBecomeTheGesture)
{
    const OnX11GestureCase& c = GetParam();
    build(Scheduler::main(), delivery_);
    send(c.edges);
    ASSERT_TRUE(waitUntil([&] { return effects_.size() >= c.delegateCalls.size(); })) << qPrintable(effects_.join(", "));
    processEvents();  // what a second reading of the same edge would add is queued by now
    EXPECT_EQ(effects_, c.delegateCalls);
    EXPECT_EQ(manager().isLocked(), c.lockedAfter);
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_EQ(logs_.count({"stale active recovery"}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyEngineOnX11Gesture,
    ::testing::Values(
        // Right Control alone is Fn alone: a plain dictation, never the AI command chord.
        OnX11GestureCase{"HoldOfTheDefaultKeyIsAPlainDictation",
                         {{XK_Control_R, true}, {XK_Control_R, false, 400}},
                         {"delegate hotkeyPressed", "delegate hotkeyReleased"},
                         false},
        OnX11GestureCase{"TapOfTheDefaultKeyLocksTheRecording",
                         {{XK_Control_R, true}, {XK_Control_R, false}},
                         {"delegate hotkeyPressed", "delegate hotkeyDoublePressed"},
                         true},
        // Left Control really held, then the Fn key: one AI command chord, started once.
        OnX11GestureCase{"LeftControlThenTheDefaultKeyIsOneChord",
                         {{XK_Control_L, true}, {XK_Control_R, true, 50}, {XK_Control_R, false, 400},
                          {XK_Control_L, false, 50}},
                         {"delegate hotkeyFnControlPressed", "delegate hotkeyFnControlReleased"},
                         false}),
    [](const auto& info) { return info.param.name; });

// --- A restart in the middle of a hold, on virtual time --------------------------------------

class HotkeyEngineOnX11Restart : public HotkeyEngineOnX11Test {
protected:
    void SetUp() override
    {
        HotkeyEngineOnX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        build(time_.scheduler(), delivery_);
        // A hold under way: the press reached the delegate and a second has passed.
        send({{XK_Control_R, true}});
        ASSERT_TRUE(waitUntil([&] {
            time_.settle();
            return !effects_.isEmpty();
        }));
        time_.advance(1s);
        ASSERT_EQ(effects_, QStringList({"delegate hotkeyPressed"}));
        ASSERT_TRUE(manager().isHotkeyDown());
    }

    VirtualTime time_;
    ManualSerialQueue& delivery_ = time_.queue(QStringLiteral("app.ploxen.hotkey.delivery.x11-restart-test"));
};

TEST_F(HotkeyEngineOnX11Restart, AReleaseWhileNoListenerIsThereEndsTheHold)
{
    engine_->tap().restart();
    EXPECT_FALSE(listener_->isCreated());
    send({{XK_Control_R, false}});  // nobody listens now
    time_.advance(secondsToDuration(HotkeyEventTap::restartDelay));
    ASSERT_TRUE(listener_->isCreated());
    EXPECT_EQ(effects_, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_FALSE(manager().isLocked());
    EXPECT_EQ(logs_.count({"Trigger key went up during the restart"}), 1);
}

TEST_F(HotkeyEngineOnX11Restart, TheRestartedListenerHearsTheRelease)
{
    engine_->tap().restart();
    time_.advance(secondsToDuration(HotkeyEventTap::restartDelay));
    ASSERT_TRUE(listener_->isCreated());
    EXPECT_TRUE(manager().isHotkeyDown());  // still held: the press goes on
    send({{XK_Control_R, false}});
    ASSERT_TRUE(waitUntil([&] {
        time_.settle();
        return effects_.size() >= 2;
    }));
    EXPECT_EQ(effects_, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
    EXPECT_FALSE(manager().isLocked());
    EXPECT_EQ(logs_.count({"Fn hold released dictation | source=fn_up"}), 1);
}

}  // namespace
}  // namespace ploxen
