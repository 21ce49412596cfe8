// The X11 key listener, modifier probe and synthesizer against a real X server (Xvfb with
// XInput2 and XTEST): keys sent through XTEST must come back as the listener's events.
#include "platform/x11/X11GlobalKeyListener.h"
#include "platform/KeyCaptions.h"
#include "platform/x11/X11KeyMapping.h"
#include "platform/x11/X11ModifierProbe.h"
#include "platform/x11/XTestKeySynthesizer.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ploxen {
namespace {

using X11GlobalKeyListenerType = MonitoredKeyEvent::Type;

double monotonicNow()
{
    return std::chrono::duration<double>(Clock::system().now().time_since_epoch()).count();
}

std::string x11GlobalKeyListenerDescribe(const MonitoredKeyEvent& event)
{
    const char* type = event.type == X11GlobalKeyListenerType::keyDown ? "keyDown"
        : event.type == X11GlobalKeyListenerType::keyUp                ? "keyUp"
        : event.type == X11GlobalKeyListenerType::flagsChanged         ? "flagsChanged"
                                                   : "other";
    return std::string(type) + " key=" + (event.keyCode ? std::to_string(*event.keyCode) : "none") + " flags=0x"
        + QString::number(event.modifierFlags, 16).toStdString();
}

class X11GlobalKeyListenerTest : public testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<test::XvfbServer>();
        if (!server_->available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server_->whyUnavailable());
        listener_ = std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{server_->display(), {}, nullptr});
        QString error;
        ASSERT_TRUE(listener_->create([this](const MonitoredKeyEvent& event) { events_.push_back(event); },
                                      [this](GlobalKeyListener::DisabledReason reason) { disabled_.push_back(reason); },
                                      &error))
            << qPrintable(error);
        synthesizer_ = XTestKeySynthesizer::create({server_->display(), {}}, &error);
        ASSERT_TRUE(synthesizer_) << qPrintable(error);
    }

    std::vector<std::string> described() const
    {
        std::vector<std::string> out;
        for (const MonitoredKeyEvent& event : events_)
            out.push_back(x11GlobalKeyListenerDescribe(event));
        return out;
    }
    bool waitForEvents(std::size_t count)
    {
        return test::waitUntil([&] { return events_.size() >= count; });
    }

    test::LogCapture log_;  // keeps the listener's lines out of the test output
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<X11GlobalKeyListener> listener_;
    std::unique_ptr<XTestKeySynthesizer> synthesizer_;
    std::vector<MonitoredKeyEvent> events_;
    std::vector<GlobalKeyListener::DisabledReason> disabled_;
};

TEST_F(X11GlobalKeyListenerTest, HearsASynthesizedShortcutAsMacEvents)
{
    const double before = monotonicNow();
    ASSERT_TRUE(synthesizer_->send(KeySynthesizer::Shortcut::copy));
    ASSERT_TRUE(waitForEvents(4));
    const double after = monotonicNow();
    EXPECT_EQ(described(), (std::vector<std::string>{"flagsChanged key=59 flags=0x40000", "keyDown key=8 flags=0x40000",
                                                     "keyUp key=8 flags=0x40000", "flagsChanged key=59 flags=0x0"}));
    double previous = before;
    for (const MonitoredKeyEvent& event : events_) {
        EXPECT_TRUE(event.synthetic) << "a key sent through XTest is marked as sent by a program";
        EXPECT_GE(event.timestamp, previous);
        EXPECT_LE(event.timestamp, after);
        previous = event.timestamp;
    }

    // A later key comes later on the same clock.
    ASSERT_TRUE(synthesizer_->sendKey(0x00, MacModifierFlag::command));  // Super+A
    ASSERT_TRUE(waitForEvents(8));
    EXPECT_EQ(x11GlobalKeyListenerDescribe(events_[5]), "keyDown key=0 flags=0x100000");
    EXPECT_GE(events_[4].timestamp, events_[3].timestamp);
    EXPECT_GE(events_[7].timestamp, events_[4].timestamp);
    EXPECT_TRUE(disabled_.empty());
}

TEST_F(X11GlobalKeyListenerTest, RightControlIsTheFnKeyByDefault)
{
    Display* display = XOpenDisplay(server_->display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const quint32 rightControl = XKeysymToKeycode(display, XK_Control_R);
    XCloseDisplay(display);
    ASSERT_EQ(listener_->fnKeycode(), rightControl);
    // The texts that name the fn key name this one.
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Right Ctrl"));

    QString error;
    auto probe = X11ModifierProbe::create({server_->display(), {}}, &error);
    ASSERT_TRUE(probe) << qPrintable(error);

    ASSERT_TRUE(synthesizer_->sendKeyEdge(MacKeyCode::fn, true));
    ASSERT_TRUE(waitForEvents(1));
    bool ok = false;
    EXPECT_TRUE(probe->isFnHeld(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(probe->currentFlags(&ok), MacModifierFlag::fn);  // Right Control is not control here

    ASSERT_TRUE(synthesizer_->sendKeyEdge(MacKeyCode::fn, false));
    ASSERT_TRUE(waitForEvents(2));
    // One event per edge, and no control bit although the keymap puts Right Control in Control.
    EXPECT_EQ(described(), (std::vector<std::string>{"keyDown key=63 flags=0x800000", "keyUp key=63 flags=0x0"}));
    EXPECT_FALSE(probe->isFnHeld(&ok));
    EXPECT_TRUE(ok);
    EXPECT_LE(events_[0].timestamp, events_[1].timestamp);
}

TEST_F(X11GlobalKeyListenerTest, TheFnKeyIsASetting)
{
    listener_->setFnKeysymName(QStringLiteral("Caps_Lock"));
    constexpr qint64 kCapsLock = 0x39;
    constexpr qint64 kRightControl = 0x3E;
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kCapsLock, true));
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kCapsLock, false));
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kRightControl, true));  // plain Right Control again
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kRightControl, false));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(described(), (std::vector<std::string>{"keyDown key=63 flags=0x800000", "keyUp key=63 flags=0x0",
                                                     "flagsChanged key=62 flags=0x40000", "flagsChanged key=62 flags=0x0"}));
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Caps Lock"));
    // A keysym no key carries: keys still arrive, none stands for Fn, and the texts keep naming
    // the key they named.
    listener_->setFnKeysymName(QStringLiteral("XF86Fn"));
    EXPECT_EQ(listener_->fnKeycode(), std::nullopt);
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Caps Lock"));
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
}

TEST_F(X11GlobalKeyListenerTest, TheProbeReadsTheChosenFnKey)
{
    QString error;
    auto probe = X11ModifierProbe::create({server_->display(), {}}, &error);
    ASSERT_TRUE(probe) << qPrintable(error);
    probe->setFnKeysymName(QStringLiteral("Caps_Lock"));
    constexpr qint64 kCapsLock = 0x39;
    constexpr qint64 kRightControl = 0x3E;
    bool ok = false;

    // The chosen key held reads as Fn alone, as the listener given it hears it.
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kCapsLock, true));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_TRUE(probe->isFnHeld(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(probe->currentFlags(&ok), MacModifierFlag::fn);
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kCapsLock, false));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_FALSE(probe->isFnHeld(&ok));

    // The default key is a plain Right Control again.
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kRightControl, true));
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_FALSE(probe->isFnHeld(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(probe->currentFlags(&ok), MacModifierFlag::control);
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kRightControl, false));
    ASSERT_TRUE(waitForEvents(4));
}

TEST_F(X11GlobalKeyListenerTest, DropsAutorepeatedPresses)
{
    constexpr qint64 kKeyA = 0x00;
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kKeyA, true));
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kKeyA, true));
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kKeyA, true));
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kKeyA, false));
    // The release is the last thing sent: once it is here, every press was read too.
    ASSERT_TRUE(test::waitUntil([&] { return !events_.empty() && events_.back().type == X11GlobalKeyListenerType::keyUp; }));
    EXPECT_EQ(described(), (std::vector<std::string>{"keyDown key=0 flags=0x0", "keyUp key=0 flags=0x0"}));
}

TEST_F(X11GlobalKeyListenerTest, HearsTheReleaseOfAKeyHeldBeforeItListened)
{
    constexpr qint64 kLeftShift = 0x38;
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kLeftShift, true));
    ASSERT_TRUE(waitForEvents(1));
    // A listener made while Shift is down, as after a restart in the middle of a chord.
    X11GlobalKeyListener later({server_->display(), {}, nullptr});
    std::vector<MonitoredKeyEvent> heard;
    QString error;
    ASSERT_TRUE(later.create([&](const MonitoredKeyEvent& event) { heard.push_back(event); }, {}, &error)) << qPrintable(error);
    ASSERT_TRUE(synthesizer_->sendKeyEdge(kLeftShift, false));
    ASSERT_TRUE(test::waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(x11GlobalKeyListenerDescribe(heard.front()), "flagsChanged key=56 flags=0x0");
}

TEST_F(X11GlobalKeyListenerTest, DeliversNothingWhileDisabled)
{
    listener_->setEnabled(false);
    EXPECT_FALSE(listener_->isEnabled());
    ASSERT_TRUE(synthesizer_->send(KeySynthesizer::Shortcut::paste));
    listener_->setEnabled(true);
    ASSERT_TRUE(synthesizer_->send(KeySynthesizer::Shortcut::undo));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(x11GlobalKeyListenerDescribe(events_[1]), "keyDown key=6 flags=0x40000");  // Z, not the V sent while deaf
}

TEST_F(X11GlobalKeyListenerTest, AHandlerMayDestroyTheListenerMidDelivery)
{
    X11GlobalKeyListener listener({server_->display(), {}, nullptr});
    int heard = 0;
    QString error;
    ASSERT_TRUE(listener.create([&](const MonitoredKeyEvent&) { ++heard; listener.destroy(); }, {}, &error));
    ASSERT_TRUE(synthesizer_->send(KeySynthesizer::Shortcut::selectAll));  // four events in one read
    ASSERT_TRUE(waitForEvents(4));  // the fixture's listener heard them all
    test::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(listener.isCreated());
}

TEST_F(X11GlobalKeyListenerTest, SurvivesTheServerGoingAway)
{
    QString error;
    auto probe = X11ModifierProbe::create({server_->display(), {}}, &error);
    ASSERT_TRUE(probe) << qPrintable(error);

    server_.reset();  // the X server ends
    ASSERT_TRUE(test::waitUntil([&] { return !disabled_.empty(); }));
    EXPECT_EQ(disabled_, std::vector{GlobalKeyListener::DisabledReason::timeout});
    EXPECT_FALSE(listener_->isEnabled());
    EXPECT_TRUE(listener_->isCreated());

    bool ok = true;
    probe->currentFlags(&ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(synthesizer_->send(KeySynthesizer::Shortcut::copy));
    listener_->setEnabled(true);
    EXPECT_FALSE(listener_->isEnabled());
    listener_->destroy();
    EXPECT_FALSE(listener_->isCreated());
    test::processEvents();
    EXPECT_EQ(disabled_.size(), 1u);
}

TEST(X11GlobalKeyListener, CreateFailsWithAReasonWhereNoDisplayIsReachable)
{
    test::LogCapture log;
    struct Row {
        QString display;
        QString reasonContains;
    };
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const Row rows[] = {
        {QString(), QStringLiteral("DISPLAY is not set")},
        {QStringLiteral(":1987"), QStringLiteral("cannot open X display \":1987\"")},
    };
    for (const Row& row : rows) {
        X11GlobalKeyListener listener({row.display, {}, nullptr});
        QString error;
        EXPECT_FALSE(listener.create([](const MonitoredKeyEvent&) {}, [](GlobalKeyListener::DisabledReason) {}, &error));
        EXPECT_TRUE(error.contains(row.reasonContains)) << qPrintable(error);
        EXPECT_FALSE(listener.isCreated());
        EXPECT_FALSE(XTestKeySynthesizer::create({row.display, {}}, &error));
        EXPECT_FALSE(X11ModifierProbe::create({row.display, {}}, &error));
    }
    if (!savedDisplay.isNull())
        qputenv("DISPLAY", savedDisplay);
}

}  // namespace
}  // namespace ploxen
