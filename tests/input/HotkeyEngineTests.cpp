// The trigger-key engine from the key listener to the delegate: timestamped key sequences go in
// through the in-memory listener, and the delegate calls (and the manager state) they produce are
// compared with what the gestures mean. Everything runs on virtual time.

#include "input/HotkeyEngine.h"

#include "input/FnPillLatencyTrace.h"
#include "input/HotkeyDebugPanel.h"
#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManagerFakes.h"
#include "platform/InMemoryGlobalKeyListener.h"
#include "platform/x11/X11KeyEventTranslator.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>


using namespace ploxen;
using namespace ploxen::test;

namespace {

// One thing the keyboard does at `t` seconds: an event the listener hears, or (`silent`) a change
// of the physical state that no event reports.
struct HotkeyEngineStep {
    double t;
    MonitoredKeyEvent::Type type;
    quint64 flags;
    std::optional<qint64> code;
    bool silent = false;
    // A copy of an edge the keyboard made at this earlier moment, heard only now from a slower
    // source: it changes nothing of the physical state.
    std::optional<double> capturedAt;
};

HotkeyEngineStep hotkeyEngineFnDown(double t, quint64 others = 0) { return {t, MonitoredKeyEvent::Type::keyDown, kFn | others, 63}; }
HotkeyEngineStep hotkeyEngineFnUp(double t, quint64 others = 0) { return {t, MonitoredKeyEvent::Type::keyUp, kFn | others, 63}; }
HotkeyEngineStep hotkeyEngineModifier(double t, quint64 flagsAfter, qint64 code) { return {t, MonitoredKeyEvent::Type::flagsChanged, flagsAfter, code}; }
// Fn goes up and the listener never says so.
HotkeyEngineStep lostFnUp(double t) { return {t, MonitoredKeyEvent::Type::keyUp, 0, 63, true}; }
// Only lets time run.
HotkeyEngineStep idle(double t) { return {t, MonitoredKeyEvent::Type::other, 0, std::nullopt, true}; }
// `edge` heard again at `t`, after what followed it.
HotkeyEngineStep lateCopy(HotkeyEngineStep edge, double t)
{
    edge.capturedAt = edge.t;
    edge.t = t;
    return edge;
}

// The modifier keys' keysyms (X11/keysymdef.h), spelled out here: a file that includes X11's
// headers is grouped apart from the Qt-only ones in the unity build.
constexpr quint64 XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3, XK_Control_R = 0xffe4,
                  XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea, XK_Super_L = 0xffeb, XK_Super_R = 0xffec;

// A physical key of a PC keyboard, as the X server names it (Xvfb's default keymap).
struct PhysicalKey {
    quint32 keycode;
    quint64 keysym;
    const char* name;
};

constexpr PhysicalKey kRightControl{105, XK_Control_R, "RightCtrl"};

class HotkeyEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(traceFolder.isValid());
        build();
    }

    void build()
    {
        engine.reset();
        HotkeyEngineServices services;
        services.scheduler = &time.scheduler();
        services.capturedEventDeliveryQueue = &delivery;
        services.listener = &listener;
        services.keyEventMonitor = &monitor;
        services.modifierProbe = &probe;
        services.workspace = &workspace;
        services.pressCapture = &capture;
        services.debugEventLog = &debugLog;
        services.latencyTrace = &trace;
        services.isAccessibilityTrusted = [this] { return trusted; };
        services.updateLastKnownExternalApp = [this](const RunningApplicationInfo& app, const QString& reason) {
            externalApps << app.bundleIdentifier + QLatin1Char(' ') + reason;
        };
        engine = std::make_unique<HotkeyEngine>(services);
        manager().setDelegate(&delegate);
        start = manager().uptimeSeconds();
    }

    HotkeyManager& manager() { return engine->manager(); }
    HotkeyEventTap& tap() { return engine->tap(); }

    void advanceTo(double t)
    {
        const double ahead = start + t - manager().uptimeSeconds();
        if (ahead > 0)
            time.advance(std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(ahead)));
        time.settle();
    }

    void play(const HotkeyEngineStep& step)
    {
        advanceTo(step.t);
        if (step.capturedAt) {
        } else if (step.code == 63 && step.type != MonitoredKeyEvent::Type::other)
            probe.flags = step.type == MonitoredKeyEvent::Type::keyDown ? (probe.flags | kFn) : (probe.flags & ~kFn);
        else if (step.type == MonitoredKeyEvent::Type::flagsChanged)
            probe.flags = step.flags;
        if (!step.silent)
            listener.deliver({step.type, step.flags, step.code, start + step.capturedAt.value_or(step.t)});
        time.settle();
    }
    void play(const std::vector<HotkeyEngineStep>& steps)
    {
        for (const HotkeyEngineStep& step : steps)
            play(step);
    }

    // A row of the chord tables begins: the engine built afresh over the default trigger (Right
    // Control, standing for Fn) with `delegate` hearing it, and a keyboard with no key down.
    void startOverTheKeyboard(HotkeyManagerDelegate& delegate)
    {
        build();
        effects.clear();
        manager().setDelegate(&delegate);
        manager().setHotkey(HotkeyType::fn);
        tap().start();
        keyboard = {};
        keyboard.setFnKeycode(kRightControl.keycode);
        now = 0;
    }
    // One edge of `key`, `after` seconds after the last one, heard by the listener: handled once
    // the main thread gets to it (time.settle()).
    void hearKey(const PhysicalKey& key, bool down, double after)
    {
        now += after;
        advanceTo(now);
        for (const MonitoredKeyEvent& event : keyboard.translate(key.keycode, key.keysym, down, start + now))
            listener.deliver(event);
        probe.flags = keyboard.currentFlags();
    }

    LogCapture logs;
    VirtualTime time;
    ManualSerialQueue& delivery = time.queue(QStringLiteral("com.ploxen.hotkey.captured-event-delivery"));
    InMemoryGlobalKeyListener listener;
    FakeKeyEventMonitor monitor;
    FakeModifierProbe probe;
    InMemoryWorkspace workspace;
    RecordingPressCapture capture;
    RecordingDebugEventLog debugLog;
    QTemporaryDir traceFolder;
    FnPillLatencyTrace trace{time.clock(), {traceFolder.filePath(QStringLiteral("marker")), traceFolder.filePath(QStringLiteral("trace.log"))}};
    Effects effects;
    RecordingHotkeyDelegate delegate{effects};
    QStringList externalApps;
    bool trusted = true;
    std::unique_ptr<HotkeyEngine> engine;
    double start = 0;
    X11KeyEventTranslator keyboard;
    double now = 0;  // seconds after `start` of the last edge heard
};

// --- Gestures: from the listener to the delegate ---------------------------------------------

struct GestureCase {
    std::string name;
    HotkeyType hotkey;
    std::vector<HotkeyEngineStep> steps;
    QStringList delegateCalls;
    bool lockedAfter;
};

std::vector<GestureCase> gestureCases()
{
    std::vector<GestureCase> cases{
        {"TapAtTheWindowLocksTheRecording", HotkeyType::fn, {hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.22)},
         {"delegate hotkeyPressed", "delegate hotkeyDoublePressed"}, true},
        {"PressJustOverTheWindowIsAHold", HotkeyType::fn, {hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.221)},
         {"delegate hotkeyPressed", "delegate hotkeyReleased"}, false},
        {"HoldAndReleaseStopsTheRecording", HotkeyType::fn, {hotkeyEngineFnDown(0), hotkeyEngineFnUp(1.0)},
         {"delegate hotkeyPressed", "delegate hotkeyReleased"}, false},
        {"SecondTapEndsTheLockedRecording", HotkeyType::fn, {hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.1), hotkeyEngineFnDown(1.0), hotkeyEngineFnUp(3.0)},
         {"delegate hotkeyPressed", "delegate hotkeyDoublePressed", "delegate hotkeyLockedStopRequested"}, false},
        {"RepeatedDownWithoutUpIsIgnored", HotkeyType::fn, {hotkeyEngineFnDown(0), hotkeyEngineFnDown(0.5), hotkeyEngineFnUp(1.0)},
         {"delegate hotkeyPressed", "delegate hotkeyReleased"}, false},
        {"ClassicDoublePressLocks", HotkeyType::control,
         {hotkeyEngineModifier(0, kControl, kControlCode), hotkeyEngineModifier(0.1, 0, kControlCode), hotkeyEngineModifier(0.3, kControl, kControlCode)},
         {"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyDoublePressed"}, true},
        // Shift toggles the meeting at its press and first ends the plain dictation the Fn press began.
        {"FnShiftStopsPlainDictationThenTogglesMeeting", HotkeyType::fn,
         {hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | kShift, kShiftCode), hotkeyEngineFnUp(0.5, kShift), hotkeyEngineModifier(0.6, 0, kShiftCode)},
         {"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyFnShiftPressed"}, false},
    };
    struct Chord {
        const char* name;
        quint64 mask;
        qint64 code;
        const char* pressed;
        const char* released;
    };
    for (const Chord& c : {Chord{"Control", kControl, kControlCode, "hotkeyFnControlPressed", "hotkeyFnControlReleased"},
                           Chord{"Command", kCommand, kCommandCode, "hotkeyFnCommandPressed", "hotkeyFnCommandReleased"},
                           Chord{"Option", kOption, kOptionCode, "hotkeyFnOptionPressed", "hotkeyFnOptionReleased"}}) {
        const QString pressed = QStringLiteral("delegate ") + QString::fromUtf8(c.pressed);
        const QString released = QStringLiteral("delegate ") + QString::fromUtf8(c.released);
        // Held past the window from the chord's start: the chord is released with Fn.
        cases.push_back({std::string("Fn") + c.name + "HeldIsReleasedWithFn", HotkeyType::fn,
                         {hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | c.mask, c.code), hotkeyEngineFnUp(0.5, c.mask), hotkeyEngineModifier(0.6, 0, c.code)},
                         {"delegate hotkeyPressed", pressed, released}, false});
        // A chord tap (0.22 s from the chord's start to Fn's release) latches hands-free: no release.
        cases.push_back({std::string("Fn") + c.name + "TapLatchesHandsFree", HotkeyType::fn,
                         {hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | c.mask, c.code), hotkeyEngineFnUp(0.32, c.mask), hotkeyEngineModifier(0.4, 0, c.code)},
                         {"delegate hotkeyPressed", pressed}, true});
        // One tap of the trigger key ends the hands-free chord recording and starts nothing, also
        // when a slower source hears the tap's press and release again after it.
        const std::vector<HotkeyEngineStep> latch{hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | c.mask, c.code),
                                                  hotkeyEngineFnUp(0.32, c.mask), hotkeyEngineModifier(0.4, 0, c.code)};
        std::vector<HotkeyEngineStep> tapOnce = latch;
        tapOnce.insert(tapOnce.end(), {hotkeyEngineFnDown(2.0), hotkeyEngineFnUp(2.1)});
        cases.push_back({std::string("OneTapEndsTheHandsFreeFn") + c.name + "RecordingAndStartsNothing", HotkeyType::fn, tapOnce,
                         {"delegate hotkeyPressed", pressed, "delegate hotkeyLockedStopRequested"}, false});
        std::vector<HotkeyEngineStep> heardTwice = latch;
        heardTwice.insert(heardTwice.end(), {hotkeyEngineFnDown(2.0), hotkeyEngineFnUp(2.1), lateCopy(hotkeyEngineFnDown(2.0), 2.15),
                                             lateCopy(hotkeyEngineFnUp(2.1), 2.2), idle(3.0)});
        cases.push_back({std::string("ATapHeardTwiceEndsTheHandsFreeFn") + c.name + "RecordingAndStartsNothing", HotkeyType::fn, heardTwice,
                         {"delegate hotkeyPressed", pressed, "delegate hotkeyLockedStopRequested"}, false});
    }
    return cases;
}

// A chord whose key events are read late (the main thread was busy): the delegate hears the chord
// with the times its events carry, which it reads its hold against, and outside the handling of an
// event there is no such time.
TEST_F(HotkeyEngineTest, TheDelegateHearsAChordWithTheTimesItsEventsCarry)
{
    struct TimedDelegate final : HotkeyManagerDelegate {
        HotkeyManager* manager = nullptr;
        QStringList heard;
        void note(const char* what) { heard << QStringLiteral("%1@%2").arg(QString::fromUtf8(what)).arg(manager->handledEventTime().value_or(-1), 0, 'f', 1); }
        void hotkeyPressed() override {}
        void hotkeyReleased() override {}
        void hotkeyDoublePressed() override {}
        void hotkeyHeldLong() override {}
        void hotkeyFnShiftPressed() override {}
        void hotkeyFnControlPressed() override { note("pressed"); }
        void hotkeyFnControlReleased() override { note("released"); }
    } timed;
    timed.manager = &manager();
    manager().setHotkey(HotkeyType::fn);
    manager().setDelegate(&timed);
    tap().start();
    const auto heardLate = [&](double readAt, HotkeyEngineStep step) {
        advanceTo(readAt);
        probe.flags = step.code == 63 ? (step.type == MonitoredKeyEvent::Type::keyDown ? probe.flags | kFn : probe.flags & ~kFn) : step.flags;
        listener.deliver({step.type, step.flags, step.code, start + step.t});
        time.settle();
    };
    heardLate(0.0, hotkeyEngineFnDown(0));
    heardLate(0.0, hotkeyEngineModifier(0.1, kFn | kControl, kControlCode));
    heardLate(3.0, hotkeyEngineFnUp(2.5, kControl));
    heardLate(3.0, hotkeyEngineModifier(2.6, 0, kControlCode));
    const auto at = [&](const char* what, double t) { return QStringLiteral("%1@%2").arg(QString::fromUtf8(what)).arg(start + t, 0, 'f', 1); };
    EXPECT_EQ(timed.heard, (QStringList{at("pressed", 0.1), at("released", 2.5)}));
    EXPECT_EQ(manager().handledEventTime(), std::nullopt);
}

// Typing is counted from what the listener hears: a key down of any key that is neither a
// modifier nor the trigger, also one a program sent; nothing while the listener does not run.
TEST_F(HotkeyEngineTest, TheListenerCountsTypedKeysButNotModifiersOrTheTrigger)
{
    manager().setHotkey(HotkeyType::fn);
    EXPECT_EQ(manager().typedKeyCount(), std::nullopt);
    tap().start();
    ASSERT_EQ(manager().typedKeyCount(), std::optional<quint64>(0));
    constexpr qint64 kReturn = 0x24;
    constexpr qint64 kInsert = 0x72;
    play({hotkeyEngineFnDown(0.0), hotkeyEngineFnUp(0.5), hotkeyEngineModifier(1.0, kControl, kControlCode),
          hotkeyEngineModifier(1.2, 0, kControlCode)});
    EXPECT_EQ(manager().typedKeyCount(), std::optional<quint64>(0));
    play({{2.0, MonitoredKeyEvent::Type::keyDown, 0, kReturn}, {2.1, MonitoredKeyEvent::Type::keyUp, 0, kReturn}});
    EXPECT_EQ(manager().typedKeyCount(), std::optional<quint64>(1));
    advanceTo(3.0);
    MonitoredKeyEvent sent{MonitoredKeyEvent::Type::keyDown, kShift, kInsert, start + 3.0};
    sent.synthetic = true;
    listener.deliver(sent);
    time.settle();
    EXPECT_EQ(manager().typedKeyCount(), std::optional<quint64>(2));
}

class HotkeyEngineGesture : public HotkeyEngineTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(HotkeyEngineGesture, ListenerEventsBecomeTheGesturesDelegateCalls)
{
    const GestureCase& c = GetParam();
    manager().setHotkey(c.hotkey);
    tap().start();
    play(c.steps);
    EXPECT_EQ(effects, c.delegateCalls);
    EXPECT_EQ(manager().isLocked(), c.lockedAfter);
    // The engine always ends where the manager's locked flag says.
    if (c.hotkey == HotkeyType::fn) {
        EXPECT_EQ(manager().fnEngineStateDescription(), c.lockedAfter ? "locked" : "idle");
    }
    EXPECT_FALSE(engine->dispatch().isFnHoldStateMonitorActive());
}

INSTANTIATE_TEST_SUITE_P(Table, HotkeyEngineGesture, ::testing::ValuesIn(gestureCases()),
                         [](const auto& info) { return info.param.name; });

// --- A chord is one input ---------------------------------------------------------------------

// The delegate as the application is to the key engine: what the keys start records until they
// stop it, and a recording that ends finishes its cycle, which resets the key state, there and
// then (a recording too short to keep), a moment later (one that was transcribed), or not before
// the keys are up.
class CycleEndingDelegate final : public HotkeyManagerDelegate {
public:
    enum class Reset { never, atOnce, aMomentLater };

    using ResetForm = void (*)(HotkeyManager&);
    static void fullReset(HotkeyManager& manager) { manager.resetState(); }

    CycleEndingDelegate(Effects& effects, Scheduler& scheduler) : recorder_(effects), scheduler_(scheduler) {}
    // `form`: how the ended cycle resets the key state.
    void attach(HotkeyManager& manager, Reset reset, ResetForm form = &fullReset)
    {
        manager_ = &manager;
        reset_ = reset;
        form_ = form;
        recording_ = false;
    }

    void hotkeyPressed() override { recorder_.hotkeyPressed(); recording_ = true; }
    void hotkeyReleased() override { recorder_.hotkeyReleased(); end(); }
    void hotkeyLockedStopRequested() override { recorder_.hotkeyLockedStopRequested(); end(); }
    void hotkeyDoublePressed() override { recorder_.hotkeyDoublePressed(); recording_ = true; }
    void hotkeyHeldLong() override { recorder_.hotkeyHeldLong(); }
    void hotkeyFnShiftPressed() override { recorder_.hotkeyFnShiftPressed(); }
    void hotkeyFnControlPressed() override { recorder_.hotkeyFnControlPressed(); recording_ = true; }
    void hotkeyFnControlReleased() override { recorder_.hotkeyFnControlReleased(); end(); }
    void hotkeyFnCommandPressed() override { recorder_.hotkeyFnCommandPressed(); recording_ = true; }
    void hotkeyFnCommandReleased() override { recorder_.hotkeyFnCommandReleased(); end(); }
    void hotkeyFnOptionPressed() override { recorder_.hotkeyFnOptionPressed(); recording_ = true; }
    void hotkeyFnOptionReleased() override { recorder_.hotkeyFnOptionReleased(); end(); }

private:
    void end()
    {
        if (!std::exchange(recording_, false))
            return;
        HotkeyManager* manager = manager_;
        const ResetForm form = form_;
        if (reset_ == Reset::atOnce)
            form(*manager);
        else if (reset_ == Reset::aMomentLater)
            scheduler_.schedule(std::chrono::milliseconds(10), [manager, form] { form(*manager); });
    }

    RecordingHotkeyDelegate recorder_;
    Scheduler& scheduler_;
    HotkeyManager* manager_ = nullptr;
    Reset reset_ = Reset::never;
    ResetForm form_ = &fullReset;
    bool recording_ = false;
};

// Every chord with the default trigger (Right Control, standing for Fn), with each key of its
// modifier's pair and with both of a pair together (as a program sending "Right Shift" presses
// Left Shift with it), pressed in either order and let go in either order, 0.1 s apart, as a
// quick tap and as a hold, while the recordings the keys end reset the key state at each moment
// the application can: the chord is one press. It starts (or toggles) once, none of its keys
// starts or locks a dictation on its release, and nothing is left over: the same chord again
// acts as the first did (the second meeting chord stops the meeting) and the next plain hold is
// a plain dictation.
TEST_F(HotkeyEngineTest, AChordIsOnePressWhicheverKeyGoesFirstOrWhicheverOfAPairIsUsed)
{
    struct Chord {
        const char* name;
        std::vector<PhysicalKey> pair;
        QString pressed;   // the delegate call of the chord's press
        QString released;  // of its release; none for the meeting's toggle
    };
    const std::vector<Chord> chords{
        {"Meeting", {{50, XK_Shift_L, "LeftShift"}, {62, XK_Shift_R, "RightShift"}}, "delegate hotkeyFnShiftPressed", {}},
        {"AICommand", {{37, XK_Control_L, "LeftCtrl"}}, "delegate hotkeyFnControlPressed", "delegate hotkeyFnControlReleased"},
        {"Agent", {{64, XK_Alt_L, "LeftAlt"}, {108, XK_Alt_R, "RightAlt"}}, "delegate hotkeyFnOptionPressed",
         "delegate hotkeyFnOptionReleased"},
        {"Translate", {{133, XK_Super_L, "LeftSuper"}, {134, XK_Super_R, "RightSuper"}}, "delegate hotkeyFnCommandPressed",
         "delegate hotkeyFnCommandReleased"},
    };
    struct Reset {
        CycleEndingDelegate::Reset when;
        const char* name;
    };
    const Reset resets[] = {{CycleEndingDelegate::Reset::never, "noReset"},
                            {CycleEndingDelegate::Reset::atOnce, "resetAtOnce"},
                            {CycleEndingDelegate::Reset::aMomentLater, "resetAMomentLater"}};
    CycleEndingDelegate app(effects, time.scheduler());

    for (const Chord& chord : chords) {
        // Each key of the pair alone, and both of a pair (the second joining 5 ms after the first).
        std::vector<std::vector<PhysicalKey>> modifiers;
        for (const PhysicalKey& key : chord.pair)
            modifiers.push_back({key});
        if (chord.pair.size() == 2)
            modifiers.push_back(chord.pair);
        for (const std::vector<PhysicalKey>& modifier : modifiers)
            for (const bool triggerFirst : {true, false})
                for (const bool triggerUpFirst : {true, false})
                    for (const bool quickTap : {true, false})
                        for (const Reset& reset : resets) {
                            QString modifierName;
                            for (const PhysicalKey& key : modifier)
                                modifierName += QString::fromLatin1(key.name);
                            const QString row = QStringLiteral("%1 with %2, %3 down first, %4 up first, %5, %6")
                                                    .arg(QString::fromLatin1(chord.name), modifierName,
                                                         triggerFirst ? "trigger" : "modifier", triggerUpFirst ? "trigger" : "modifier",
                                                         quickTap ? "quick tap" : "hold", QString::fromLatin1(reset.name));
                            SCOPED_TRACE(row.toStdString());
                            startOverTheKeyboard(app);
                            app.attach(manager(), reset.when);
                            const auto key = [&](const PhysicalKey& k, bool down, double after) {
                                hearKey(k, down, after);
                                time.settle();
                            };
                            const auto modifierKeys = [&](bool down, double after) {
                                for (size_t i = 0; i < modifier.size(); ++i)
                                    key(modifier[i], down, i == 0 ? after : 0.005);
                            };
                            // The row's gesture, `quick` or held; the keys go down (and up) 0.1 s
                            // apart, a quick tap's keys down 0.03 s apart.
                            const auto gesture = [&](bool quick) {
                                const double between = quick ? 0.03 : 0.1;
                                if (triggerFirst) {
                                    key(kRightControl, true, 1.0);
                                    modifierKeys(true, between);
                                } else {
                                    modifierKeys(true, 1.0);
                                    key(kRightControl, true, between);
                                }
                                const double held = quick ? 0.05 : 1.0;
                                if (triggerUpFirst) {
                                    key(kRightControl, false, held);
                                    modifierKeys(false, 0.1);
                                } else {
                                    modifierKeys(false, held);
                                    key(kRightControl, false, 0.1);
                                }
                                advanceTo(now += 1.0);  // the moment's reset has come
                            };
                            // What one press of the chord is to the delegate, from its state before.
                            const auto onePress = [&](bool quick, bool lockedBefore) {
                                if (lockedBefore)
                                    return QStringList{"delegate hotkeyLockedStopRequested"};  // it confirms the hands-free command
                                QStringList calls;
                                if (triggerFirst)
                                    calls << "delegate hotkeyPressed";  // the trigger alone begins a dictation first
                                if (chord.released.isEmpty())
                                    calls << "delegate hotkeyReleased" << chord.pressed;  // which the meeting ends
                                else if (quick)
                                    calls << chord.pressed;  // a quick chord latches its command hands-free
                                else
                                    calls << chord.pressed << chord.released;
                                return calls;
                            };
                            const auto expectAtRest = [&](bool locked, const char* after) {
                                EXPECT_EQ(manager().isLocked(), locked) << after;
                                EXPECT_FALSE(manager().isHotkeyDown()) << after;
                                EXPECT_FALSE(manager().isAnyChordActive()) << after;
                                EXPECT_EQ(manager().fnEngineStateDescription(), locked ? "locked" : "idle") << after;
                                EXPECT_FALSE(engine->dispatch().isFnHoldStateMonitorActive()) << after;
                            };

                            gesture(quickTap);
                            const bool latched = quickTap && !chord.released.isEmpty();
                            EXPECT_EQ(effects, onePress(quickTap, false)) << "the chord's first press";
                            expectAtRest(latched, "after the chord's first press");
                            if (latched) {
                                effects.clear();
                                gesture(quickTap);
                                EXPECT_EQ(effects, onePress(quickTap, true)) << "the chord pressed while its command is hands-free";
                                expectAtRest(false, "after the hands-free command's end");
                            }
                            effects.clear();
                            gesture(false);
                            EXPECT_EQ(effects, onePress(false, false)) << "the same chord, held, next";
                            expectAtRest(false, "after the second chord");
                            effects.clear();
                            key(kRightControl, true, 1.0);
                            key(kRightControl, false, 1.0);
                            advanceTo(now += 1.0);
                            EXPECT_EQ(effects, (QStringList{"delegate hotkeyPressed", "delegate hotkeyReleased"})) << "the next plain hold";
                            expectAtRest(false, "after the plain hold");
                            EXPECT_EQ(logs.count({"Fn quick tap locked active dictation"}), 0);
                            logs.clear();
                        }
    }
}

// Shift let go and pressed again while the trigger key stays down: the meeting toggled once and
// the trigger's press stays the chord's, so neither Shift's release starts a dictation nor its
// next press a second toggle.
TEST_F(HotkeyEngineTest, ShiftPressedAgainWhileTheTriggerStaysDownTogglesTheMeetingOnce)
{
    tap().start();
    play({hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | kShift, kShiftCode), hotkeyEngineModifier(0.2, kFn, kShiftCode),
          hotkeyEngineModifier(0.3, kFn | kShift, kShiftCode), hotkeyEngineModifier(0.4, kFn, kShiftCode),
          hotkeyEngineModifier(0.5, kFn | kShift, kShiftCode), hotkeyEngineModifier(0.6, kFn, kShiftCode), hotkeyEngineFnUp(0.7)});
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyFnShiftPressed"}));
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_FALSE(manager().isLocked());
    EXPECT_EQ(manager().fnEngineStateDescription(), "idle");
}

// A reset of the key state lands while a chord's keys are down, at each moment it can: after the
// first key's press, with the second key's press heard and not yet handled (the main thread was
// busy), while both are held, with the first release heard and not yet handled, between the
// releases, and with the second release heard and not yet handled. It is the application's reset
// (the application lost the focus, a recording ended or was cancelled: it forgets the gesture, not
// the keys heard) or the listener's (the system goes to sleep or switches the listener off, which
// restarts: the keys heard and not yet handled are dropped). Every chord, either key down first, either up first, 0.15 s apart, with the
// recordings the keys end resetting the key state as the application does: a key still down never
// acts as a new press and its release never as a tap. The chord is one press, as without the
// reset; only where the listener's reset dropped the chord's second key is no chord made, and then
// the dictation the trigger key holds ends at its release. Nothing is left over: the same chord
// next acts as a chord and the next plain hold is a plain dictation.
TEST_F(HotkeyEngineTest, AResetWhileAChordIsPressedNeverMakesAKeyStillDownANewPressOrATap)
{
    struct Chord {
        const char* name;
        PhysicalKey modifier;
        QString pressed;   // the delegate call of the chord's press
        QString released;  // of its release; none for the meeting's toggle
    };
    const Chord chords[] = {
        {"Meeting", {50, XK_Shift_L, "LeftShift"}, "delegate hotkeyFnShiftPressed", {}},
        {"AICommand", {37, XK_Control_L, "LeftCtrl"}, "delegate hotkeyFnControlPressed", "delegate hotkeyFnControlReleased"},
        {"Agent", {64, XK_Alt_L, "LeftAlt"}, "delegate hotkeyFnOptionPressed", "delegate hotkeyFnOptionReleased"},
        {"Translate", {133, XK_Super_L, "LeftSuper"}, "delegate hotkeyFnCommandPressed", "delegate hotkeyFnCommandReleased"},
    };
    // The reset lands after the gesture's edge `afterEdge` (1 to 3 of its 4), with the next edge
    // already heard when `nextEdgeHeard`.
    struct Moment {
        int afterEdge;
        bool nextEdgeHeard;
        const char* name;
    };
    const Moment moments[] = {{1, false, "after the first press"},  {1, true, "with the second press heard"},
                              {2, false, "while both are held"},    {2, true, "with the first release heard"},
                              {3, false, "between the releases"},   {3, true, "with the second release heard"}};
    enum class Form { application, sleep, listenerSwitchedOff };
    const std::pair<Form, const char*> forms[] = {{Form::application, "the application's reset"},
                                                  {Form::sleep, "the system going to sleep"},
                                                  {Form::listenerSwitchedOff, "the listener switched off by the system"}};
    const auto applicationReset = [](HotkeyManager& m) { m.resetGestureState(); };
    CycleEndingDelegate app(effects, time.scheduler());

    for (const Chord& chord : chords)
        for (const bool triggerFirst : {true, false})
            for (const bool triggerUpFirst : {true, false})
                for (const Moment& moment : moments)
                    for (const auto& [form, formName] : forms) {
                        SCOPED_TRACE(QStringLiteral("%1, %2 down first, %3 up first, %4 %5")
                                         .arg(QString::fromLatin1(chord.name), triggerFirst ? "trigger" : "modifier",
                                              triggerUpFirst ? "trigger" : "modifier", QString::fromLatin1(formName),
                                              QString::fromLatin1(moment.name))
                                         .toStdString());
                        startOverTheKeyboard(app);
                        app.attach(manager(), CycleEndingDelegate::Reset::atOnce, applicationReset);
                        const PhysicalKey& first = triggerFirst ? kRightControl : chord.modifier;
                        const PhysicalKey& second = triggerFirst ? chord.modifier : kRightControl;
                        const PhysicalKey& firstUp = triggerUpFirst ? kRightControl : chord.modifier;
                        const PhysicalKey& secondUp = triggerUpFirst ? chord.modifier : kRightControl;
                        const struct {
                            const PhysicalKey& key;
                            bool down;
                            double after;
                        } edges[] = {{first, true, 1.0}, {second, true, 0.15}, {firstUp, false, 1.0}, {secondUp, false, 0.1}};
                        const auto reset = [&] {
                            if (form == Form::application)
                                manager().resetGestureState();
                            else if (form == Form::sleep)
                                tap().simulateSystemWillSleepForTesting();
                            else
                                tap().handleEventTapDisabled(EventTapDisabledType::byTimeout);
                        };
                        for (int i = 0; i < 4; ++i) {
                            hearKey(edges[i].key, edges[i].down, edges[i].after);
                            if (moment.nextEdgeHeard && i == moment.afterEdge)
                                reset();
                            time.settle();
                            if (!moment.nextEdgeHeard && i + 1 == moment.afterEdge)
                                reset();
                        }
                        advanceTo(now += 1.0);

                        // What the chord is to the delegate: the trigger alone begins a dictation,
                        // which the meeting ends and a command chord takes over.
                        const auto onePress = [&] {
                            QStringList calls;
                            if (triggerFirst)
                                calls << "delegate hotkeyPressed";
                            if (chord.released.isEmpty())
                                calls << "delegate hotkeyReleased" << chord.pressed;
                            else
                                calls << chord.pressed << chord.released;
                            return calls;
                        };
                        QStringList expected = onePress();
                        if (form != Form::application && moment.afterEdge == 1 && moment.nextEdgeHeard)
                            expected = triggerFirst ? QStringList{"delegate hotkeyPressed", "delegate hotkeyReleased"} : QStringList{};
                        EXPECT_EQ(effects, expected) << "the chord";
                        const auto expectAtRest = [&](const char* after) {
                            EXPECT_FALSE(manager().isLocked()) << after;
                            EXPECT_FALSE(manager().isHotkeyDown()) << after;
                            EXPECT_FALSE(manager().isAnyChordActive()) << after;
                            EXPECT_FALSE(manager().chordHoldsThePress()) << after;
                            EXPECT_FALSE(manager().triggerHeldThroughAReset()) << after;
                            EXPECT_EQ(manager().fnEngineStateDescription(), "idle") << after;
                            EXPECT_FALSE(engine->dispatch().isFnHoldStateMonitorActive()) << after;
                        };
                        expectAtRest("after the chord");

                        effects.clear();
                        for (const auto& edge : edges) {
                            hearKey(edge.key, edge.down, edge.after);
                            time.settle();
                        }
                        advanceTo(now += 1.0);
                        EXPECT_EQ(effects, onePress()) << "the same chord next";
                        effects.clear();
                        hearKey(kRightControl, true, 1.0);
                        time.settle();
                        hearKey(kRightControl, false, 1.0);
                        time.settle();
                        advanceTo(now += 1.0);
                        EXPECT_EQ(effects, (QStringList{"delegate hotkeyPressed", "delegate hotkeyReleased"})) << "the next plain hold";
                        expectAtRest("after the plain hold");
                        EXPECT_EQ(logs.count({"Fn quick tap locked active dictation"}), 0);
                        logs.clear();
                    }
}

// The trigger key alone held for a dictation (Fn, and Option chosen as the trigger key), the key
// state reset while it is down, with its release heard and not yet handled or not yet made: the
// application's reset and the listener's (the system going to sleep). Its release ends the
// dictation the press began, as without the reset (or, when the listener's reset dropped it, as
// the reset hears of it), and never locks one or starts another; the next hold is a plain one.
TEST_F(HotkeyEngineTest, AResetUnderAHeldTriggerKeyStillEndsItsDictationAtTheReleaseAndStartsNothing)
{
    struct Trigger {
        HotkeyType key;
        HotkeyEngineStep down;
        HotkeyEngineStep up;
    };
    const Trigger triggers[] = {{HotkeyType::fn, hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.5)},
                                {HotkeyType::option, hotkeyEngineModifier(0, kOption, kOptionCode), hotkeyEngineModifier(0.5, 0, kOptionCode)}};
    for (const Trigger& trigger : triggers)
        for (const bool application : {true, false})
            for (const bool releaseHeard : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(toString(trigger.key), application ? "the application's reset" : "the system going to sleep",
                                      releaseHeard ? "the release heard" : "before the release")
                                 .toStdString());
                build();
                effects.clear();
                manager().setHotkey(trigger.key);
                tap().start();
                const auto reset = [&] {
                    if (application)
                        manager().resetGestureState();
                    else
                        tap().simulateSystemWillSleepForTesting();
                };
                play(trigger.down);
                advanceTo(trigger.up.t);
                if (releaseHeard)
                    listener.deliver({trigger.up.type, trigger.up.flags, trigger.up.code, start + trigger.up.t});
                reset();
                time.settle();
                if (!releaseHeard)
                    play(trigger.up);
                effects.removeAll(QStringLiteral("delegate hotkeySystemWillSleep"));
                EXPECT_EQ(effects, (QStringList{"delegate hotkeyPressed", "delegate hotkeyReleased"}));
                EXPECT_FALSE(manager().isLocked());
                EXPECT_FALSE(manager().isHotkeyDown());
                EXPECT_FALSE(manager().triggerHeldThroughAReset());
                effects.clear();
                play({{trigger.down.t + 2, trigger.down.type, trigger.down.flags, trigger.down.code},
                      {trigger.up.t + 2, trigger.up.type, trigger.up.flags, trigger.up.code}});
                EXPECT_EQ(effects, (QStringList{"delegate hotkeyPressed", "delegate hotkeyReleased"})) << "the next hold";
                EXPECT_EQ(logs.count({"quick tap locked"}), 0);
                logs.clear();
            }
}

// --- Lost release, auto-lock, duplicates -----------------------------------------------------

TEST_F(HotkeyEngineTest, LostKeyUpIsHealedByTheThirdPollThatSeesFnUp)
{
    tap().start();
    play({hotkeyEngineFnDown(0), lostFnUp(1.0)});
    EXPECT_TRUE(engine->dispatch().isFnHoldStateMonitorActive());
    // Polls at 1.05 and 1.10 see Fn up; two misses prove nothing yet.
    play(idle(1.14));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
    EXPECT_EQ(engine->dispatch().fnReleaseMissCount(), 2);
    // The third, at 1.15, ends the press as a hold released at the first miss.
    play(idle(1.15));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_FALSE(engine->dispatch().isFnHoldStateMonitorActive());
    EXPECT_EQ(logs.count({"[HotkeyManager] ⏹️ Fn hold released dictation | source=fn_poll_synthetic_up"}), 1);
    EXPECT_EQ(logs.count({"fn_synthetic_up_confirmed", "confirmation_delay_ms=100", "miss_count=3"}), 1);
}

TEST_F(HotkeyEngineTest, PollThatSeesFnHeldAgainStartsCountingAfresh)
{
    tap().start();
    play({hotkeyEngineFnDown(0), lostFnUp(1.0), idle(1.12)});
    probe.flags |= kFn;  // a bounce: Fn reads held again
    play({idle(1.17), lostFnUp(1.18), idle(1.29)});
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
    play(idle(1.30));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
}

TEST_F(HotkeyEngineTest, ProbeThatCannotSeeTheKeyboardNeverEndsAPress)
{
    tap().start();
    probe.blind = true;
    play({hotkeyEngineFnDown(0), lostFnUp(1.0), idle(5.0)});
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
    EXPECT_TRUE(manager().isHotkeyDown());
}

TEST_F(HotkeyEngineTest, InjectedPhysicalStateGoesThroughTheRealEvaluation)
{
    tap().start();
    play(hotkeyEngineFnDown(0));
    HotkeyIntentDispatcher& dispatch = engine->dispatch();
    dispatch.simulateFnHoldPhysicalStateForTesting(false, start + 0.30);
    dispatch.simulateFnHoldPhysicalStateForTesting(true, start + 0.31);  // held again: counting restarts
    dispatch.simulateFnHoldPhysicalStateForTesting(false, start + 0.32);
    dispatch.simulateFnHoldPhysicalStateForTesting(false, start + 0.33);
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
    dispatch.simulateFnHoldPhysicalStateForTesting(false, start + 0.34);
    // Released at the first of the three misses, 0.32 s after the press: a hold, not a tap.
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
}

TEST_F(HotkeyEngineTest, HoldingSixtySecondsLocksOnceAndTheNextTapStops)
{
    tap().start();
    play({hotkeyEngineFnDown(0), idle(59.999)});
    EXPECT_TRUE(engine->dispatch().isAutoLockTimerActive());
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
    play(idle(60.0));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyHeldLong"}));
    EXPECT_TRUE(manager().isLocked());
    EXPECT_FALSE(engine->dispatch().isAutoLockTimerActive());
    // The release of the long hold changes nothing; the next tap ends the hands-free recording.
    play({hotkeyEngineFnUp(61), idle(200)});
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyHeldLong"}));
    play({hotkeyEngineFnDown(201), hotkeyEngineFnUp(201.1)});
    EXPECT_EQ(effects,
              QStringList({"delegate hotkeyPressed", "delegate hotkeyHeldLong", "delegate hotkeyLockedStopRequested"}));
    EXPECT_FALSE(manager().isLocked());
}

TEST_F(HotkeyEngineTest, ReleaseBeforeSixtySecondsCancelsTheAutoLock)
{
    tap().start();
    play({hotkeyEngineFnDown(0), hotkeyEngineFnUp(59), idle(120)});
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
    EXPECT_FALSE(engine->dispatch().isAutoLockTimerActive());
}

struct HotkeyEngineDedupCase {
    const char* name;
    double gap;
    bool suppressed;
};

class HotkeyEngineDedup : public HotkeyEngineTest, public ::testing::WithParamInterface<HotkeyEngineDedupCase> {};

// One modifier change heard twice (the listener and the fallback monitors): the copy inside
// 0.035 s is dropped, one at or after the window is a new event.
TEST_P(HotkeyEngineDedup, SameEventInsideTheWindowIsDropped)
{
    const HotkeyEngineDedupCase& c = GetParam();
    tap().start();
    manager().startFallbackMonitor();
    play(hotkeyEngineModifier(0, kControl, kControlCode));
    advanceTo(c.gap);
    monitor.report(KeyEventMonitor::Scope::global, {MonitoredKeyEvent::Type::flagsChanged, kControl, kControlCode, start + c.gap});
    time.settle();
    EXPECT_EQ(manager().lastFailureReason() == HotkeyFailureReason::dedupSuppressed, c.suppressed);
    EXPECT_EQ(debugLog.events.count(QStringLiteral("HOTKEY_EVENT handleFlagsChanged called %1").arg(kControl)),
              c.suppressed ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, HotkeyEngineDedup,
                         ::testing::Values(HotkeyEngineDedupCase{"Inside", 0.034, true}, HotkeyEngineDedupCase{"AtWindow", 0.035, false},
                                           HotkeyEngineDedupCase{"Over", 0.036, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotkeyEngineTest, RefusedPressesWhileProcessingNotifyAtMostOncePerThrottle)
{
    int notices = 0;
    engine->dispatch().onProcessingLockedAttempt = [&] { ++notices; };
    tap().start();
    manager().setProcessing(true);
    play({hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.1), hotkeyEngineFnDown(0.5), hotkeyEngineFnUp(0.6)});
    EXPECT_EQ(notices, 1);
    play({hotkeyEngineFnDown(1.0), hotkeyEngineFnUp(1.1)});
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(effects.isEmpty());
}

// --- The listener's life ---------------------------------------------------------------------

TEST_F(HotkeyEngineTest, StartOnTheListenerReportsReadyAndASecondStartInstallsNothing)
{
    workspace.setFrontmost(RunningApplicationInfo{QStringLiteral("org.gnome.gedit"), QStringLiteral("Text Editor"), 42});
    tap().start();
    EXPECT_EQ(manager().inputState()(), HotkeyInputState::readyEventTap);
    EXPECT_TRUE(manager().eventTapCreated()());
    EXPECT_TRUE(manager().isRunning());
    EXPECT_EQ(externalApps, QStringList({"org.gnome.gedit startup"}));
    EXPECT_EQ(debugLog.events, QStringList({"EVENT_TAP ✅ Event tap created successfully! Listening for fn 0"}));
    const int observers = workspace.observerCount();
    tap().start();
    EXPECT_EQ(workspace.observerCount(), observers);
    EXPECT_EQ(listener.createCount(), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Already started, skipping"}), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] Health | trusted=1 | eventTap=1 | fallback=0 | inputState=readyEventTap"}), 1);
    workspace.userActivates({QStringLiteral("firefox"), QStringLiteral("Firefox"), 7});
    EXPECT_EQ(externalApps.last(), "firefox workspaceDidActivate");
}

TEST_F(HotkeyEngineTest, NoDisplayFallsBackToLocalMonitorsAndKeepsWorking)
{
    listener.setCreateFailure(QStringLiteral("cannot open display"));
    tap().start();
    EXPECT_EQ(manager().inputState()(), HotkeyInputState::fallbackLocalOnly);
    EXPECT_TRUE(manager().usingFallbackMonitor());
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(manager().lastFailureReason(), HotkeyFailureReason::eventTapCreationFailed);
    EXPECT_EQ(manager().lastStartError()(), QStringLiteral("Event tap creation failed, using local fallback monitor"));
    EXPECT_EQ(manager().lastEventTapFailureReason()(),
              QStringLiteral("Key listener could not start (no X11 display to listen on)"));
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::application), 1);
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::global), 1);

    // Keys seen by the application's own windows still work.
    advanceTo(1);
    monitor.report(KeyEventMonitor::Scope::application, {MonitoredKeyEvent::Type::keyDown, kFn, 63, start + 1});
    time.settle();
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
}

TEST_F(HotkeyEngineTest, UntrustedStartStillTriesTheListener)
{
    trusted = false;
    tap().start();
    EXPECT_TRUE(manager().eventTapCreated()());
    EXPECT_EQ(manager().inputState()(), HotkeyInputState::missingAccessibility);
    listener.setCreateFailure(QStringLiteral("no input access"));
    tap().stop();
    tap().start();
    EXPECT_EQ(manager().inputState()(), HotkeyInputState::missingAccessibility);
    EXPECT_EQ(manager().lastEventTapFailureReason()(), QStringLiteral("Accessibility permission missing"));
    // The advice names this desktop's own switch, not another system's settings.
    EXPECT_EQ(logs.count({"If this fails", "gsettings set org.gnome.desktop.interface toolkit-accessibility true"}), 2);
    EXPECT_FALSE(logs.contains(QStringLiteral("System Settings > Privacy")));
}

TEST_F(HotkeyEngineTest, StopDropsQueuedKeyEventsAndStaleDisabledNotices)
{
    tap().start();
    listener.deliver({MonitoredKeyEvent::Type::keyDown, kFn, 63, start});
    listener.disable(GlobalKeyListener::DisabledReason::timeout);
    tap().stop();
    time.settle();
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_EQ(tap().eventTapDisableBurstCount(), 0);
    EXPECT_EQ(workspace.observerCount(), 0);
    EXPECT_EQ(listener.destroyCount(), 1);
}

// Disabled notices at the given times: accepted ones restart the listener with a backoff that
// doubles within a burst (1, 2, 4, 8, 16, then 30 s); a burst ends 20 s after its last recovery.
struct DisableStep {
    double t;
    int burst;          // the burst count after the notice
    const char* logged; // a fragment of the line the notice produces
};

struct DisableCase {
    std::string name;
    std::vector<DisableStep> steps;
};

class HotkeyEngineTapDisabled : public HotkeyEngineTest, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(HotkeyEngineTapDisabled, BackoffAndBurstsFollowTheNotices)
{
    tap().start();
    int accepted = 0;
    for (const DisableStep& step : GetParam().steps) {
        SCOPED_TRACE(step.t);
        advanceTo(step.t);
        logs.clear();
        const int createsBefore = listener.createCount();
        listener.disable(GlobalKeyListener::DisabledReason::timeout);
        time.settle();
        EXPECT_EQ(tap().eventTapDisableBurstCount(), step.burst);
        EXPECT_EQ(logs.count({QString::fromUtf8(step.logged)}), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
        const QString logged = QString::fromUtf8(step.logged);
        const bool restarts = !logged.contains(QLatin1String("skipping")) && !logged.contains(QLatin1String("backoff active"));
        accepted += restarts ? 1 : 0;
        advanceTo(step.t + 0.1);
        EXPECT_EQ(listener.createCount(), createsBefore + (restarts ? 1 : 0));
        // A restart leaves the listener enabled again for the next notice.
        if (!restarts)
            listener.setEnabled(true);
    }
    EXPECT_GT(accepted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyEngineTapDisabled,
    ::testing::Values(
        DisableCase{"DoublingToTheCap",
                    {{0, 1, "(timeout) - performing hard hotkey restart (burst=1, nextBackoff=1s)"},
                     {1.5, 2, "(burst=2, nextBackoff=2s)"},
                     {4, 3, "(burst=3, nextBackoff=4s)"},
                     {9, 4, "(burst=4, nextBackoff=8s)"},
                     {18, 5, "(burst=5, nextBackoff=16s)"},
                     {35, 6, "(burst=6, nextBackoff=30s)"},
                     {56, 6, "but recovery backoff active (9.0s)"},
                     {66, 1, "(burst=1, nextBackoff=1s)"}}},
        DisableCase{"BurstResetsOnlyAfterMoreThanTwentySeconds",
                    {{0, 1, "(burst=1, nextBackoff=1s)"}, {20, 2, "(burst=2, nextBackoff=2s)"}, {40.001, 1, "(burst=1, nextBackoff=1s)"}}},
        DisableCase{"DuplicateDuringRecoveryThenInsideBackoff",
                    {{0, 1, "(burst=1, nextBackoff=1s)"},
                     {0.5, 1, "Event tap disabled (timeout) during active recovery; skipping duplicate restart"},
                     {0.9, 1, "Event tap disabled (timeout) but recovery backoff active (0.1s)"},
                     {5, 2, "(burst=2, nextBackoff=2s)"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HotkeyEngineTest, DisableRightAfterAnFnPressCountsAsAConflictSignal)
{
    tap().start();
    play(hotkeyEngineFnDown(0));
    advanceTo(1.0);
    listener.disable(GlobalKeyListener::DisabledReason::userInput);
    time.settle();
    EXPECT_EQ(manager().fnConflictSignalCount(), 1);
    EXPECT_EQ(logs.count({"reason=tap_disabled_user_input"}), 1);
    // The recovery ended the press: nothing is left held.
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_EQ(manager().fnEngineStateDescription(), "idle");
}

TEST_F(HotkeyEngineTest, LivenessStreakReachesUnrecoverableOnceAndClearsWhenEnabledAgain)
{
    tap().start();
    // The server keeps the listener switched off, whatever is asked of it.
    listener.setEnableRefused(true);
    // Checks every second; a hard restart at most every 5 s (a restart starts the count afresh).
    for (int t = 0; t <= 5; ++t) {
        advanceTo(t);
        listener.setEnabled(false);
        tap().ensureEventTapAlive();
        time.settle();
    }
    EXPECT_EQ(listener.createCount(), 2);  // the first start and one restart, at 0
    EXPECT_EQ(effects, QStringList({"delegate hotkeyEventTapUnrecoverable"}));
    EXPECT_EQ(logs.count({"🚨 Event tap unrecoverable after 4 cycles — notifying delegate"}), 1);
    EXPECT_EQ(tap().livenessFailureStreak(), 5);
    EXPECT_TRUE(tap().isEventTapUnrecoverable());

    listener.setEnableRefused(false);
    advanceTo(5.5);
    tap().ensureEventTapAlive();  // re-enabled in place
    EXPECT_EQ(logs.count({"🩺 Event tap re-enabled in place"}), 1);
    EXPECT_TRUE(tap().isEventTapUnrecoverable());
    tap().ensureEventTapAlive();  // finds it enabled
    EXPECT_FALSE(tap().isEventTapUnrecoverable());
    EXPECT_EQ(logs.count({"🩺 Event tap recovered — clearing unrecoverable flag"}), 1);
}

TEST_F(HotkeyEngineTest, SleepClearsStateAndWakeRestartsAtMostOncePerThrottle)
{
    tap().start();
    play(hotkeyEngineFnDown(0));
    manager().setProcessing(true);
    workspace.simulateWillSleep();
    EXPECT_FALSE(manager().isHotkeyDown());
    EXPECT_FALSE(manager().isProcessing());
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeySystemWillSleep"}));
    EXPECT_EQ(listener.createCount(), 1);  // the listener stays

    advanceTo(10);
    workspace.simulateDidWake();
    advanceTo(11);
    workspace.simulateDidWake();
    advanceTo(12);
    EXPECT_EQ(effects.count(QStringLiteral("delegate hotkeySystemDidWake")), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⏭️ Wake recovery throttled"}), 1);
    EXPECT_EQ(listener.createCount(), 2);
    EXPECT_TRUE(manager().eventTapCreated()());
}

// --- Latency trace of a press ----------------------------------------------------------------

TEST_F(HotkeyEngineTest, PlainPressTracesDownDispatchAndUpWithOneToken)
{
    QFile marker(traceFolder.filePath(QStringLiteral("marker")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    tap().start();
    play({hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.5)});
    QFile file(traceFolder.filePath(QStringLiteral("trace.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));  // without the time stamp
    }
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    const QString token = lines[1].section(QLatin1String("token="), 1).left(8);
    EXPECT_EQ(lines[0], QStringLiteral("delegate_dispatch token=%1 elapsed_ms=0 intent=startRecording source=fn_down").arg(token));
    EXPECT_EQ(lines[1], QStringLiteral("fn_down token=%1 elapsed_ms=0 engine_after=recording engine_before=idle event_age_ms=0 "
                                       "event_source=event_tap event_type=keyDown intent=start manager_locked_after=0 "
                                       "manager_locked_before=0 path=plain_fn")
                            .arg(token));
    EXPECT_EQ(lines[2], QStringLiteral("fn_up token=%1 elapsed_ms=500 engine_after=idle engine_before=recording event_age_ms=0 "
                                       "event_source=event_tap intent=stop manager_locked_after=0 manager_locked_before=0 "
                                       "path=plain_fn physical_duration_ms=500")
                            .arg(token));
}

TEST_F(HotkeyEngineTest, DebugPanelHeaderFollowsTheManager)
{
    HotkeyDebugPanel panel(time.clock(), monitor);
    panel.setHotkeyManager(&manager());
    EXPECT_EQ(panel.status().eventTap(), "❌ Failed");
    EXPECT_EQ(panel.status().running(), "❌ No");
    tap().start();
    time.settle();
    processEvents();
    EXPECT_EQ(panel.status().eventTap(), "✅ Created");
    EXPECT_EQ(panel.status().inputState(), "readyEventTap");
    EXPECT_EQ(panel.status().hotkey(), "fn");
    EXPECT_EQ(panel.status().accessibility(), "✅ Granted");
    listener.setCreateFailure(QStringLiteral("display gone"));
    tap().restart();
    time.advance(std::chrono::milliseconds(100));
    processEvents();
    EXPECT_EQ(panel.status().eventTap(), "❌ Failed");
    EXPECT_EQ(panel.status().inputState(), "fallbackLocalOnly");
}

// --- Onboarding verification through the real key path --------------------------------------

TEST_F(HotkeyEngineTest, PendingVerificationIsCompletedByAPlainFnPressAndStartsNothing)
{
    tap().start();
    manager().recordFnConflictSignal(QStringLiteral("earlier"));
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    EXPECT_FALSE(manager().isFnConflictLikely()());
    play({hotkeyEngineFnDown(0), hotkeyEngineFnUp(0.1)});
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_EQ(logs.count({"✅ [HotkeyManager] Onboarding Fn verification full down/up received"}), 1);
}

TEST_F(HotkeyEngineTest, AKeySentByAProgramCompletesTheVerificationAndIsToldApart)
{
    tap().start();
    const auto sentFnPress = [&](double t) {
        for (const HotkeyEngineStep& step : {hotkeyEngineFnDown(t), hotkeyEngineFnUp(t + 0.1)}) {
            advanceTo(step.t);
            MonitoredKeyEvent event{step.type, step.flags, step.code, start + step.t};
            event.synthetic = true;
            listener.deliver(event);
            time.settle();
        }
    };
    // A remote or virtual desktop hands every key of the user's on through XTest.
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    sentFnPress(0);
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
    EXPECT_TRUE(manager().onboardingVerificationKeyFromProgram());
    EXPECT_EQ(logs.count({"A key sent by a program counts for the trigger check"}), 1);
    EXPECT_TRUE(effects.isEmpty());

    // A new check forgets it, and a key typed on a keyboard is not taken for one.
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    EXPECT_FALSE(manager().onboardingVerificationKeyFromProgram());
    play({hotkeyEngineFnDown(1), hotkeyEngineFnUp(1.1)});
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
    EXPECT_FALSE(manager().onboardingVerificationKeyFromProgram());

    // Outside the check, a program's key is a key like any other (input automation dictates).
    manager().resetOnboardingTriggerVerification();
    sentFnPress(3);
    EXPECT_FALSE(effects.isEmpty());
    EXPECT_FALSE(manager().onboardingVerificationKeyFromProgram());
}

TEST_F(HotkeyEngineTest, ChordDuringVerificationRunsAndLeavesItPending)
{
    tap().start();
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    play({hotkeyEngineFnDown(0), hotkeyEngineModifier(0.1, kFn | kControl, kControlCode), hotkeyEngineFnUp(0.5, kControl), hotkeyEngineModifier(0.6, 0, kControlCode)});
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::pending);
    EXPECT_FALSE(manager().onboardingVerificationPressDispatched());
    EXPECT_EQ(effects, QStringList({"delegate hotkeyFnControlPressed", "delegate hotkeyFnControlReleased"}));
}

TEST_F(HotkeyEngineTest, VerificationTimeoutsForFnCountAsConflictsAndTheSecondStartsTheFallback)
{
    tap().start();
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    manager().failOnboardingTriggerVerificationIfPending();
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::failedConflict);
    EXPECT_EQ(manager().fnConflictSignalCount(), 1);
    EXPECT_FALSE(manager().usingFallbackMonitor());
    // A late time-out after the state settled changes nothing.
    manager().failOnboardingTriggerVerificationIfPending();
    EXPECT_EQ(manager().fnConflictSignalCount(), 1);

    // The retry clears the record first, so a second time-out is again the first signal of its
    // own verification; a signal from elsewhere on top of it escalates.
    manager().beginOnboardingTriggerVerification(HotkeyType::fn);
    EXPECT_EQ(manager().fnConflictSignalCount(), 0);
    manager().failOnboardingTriggerVerificationIfPending();
    manager().recordFnConflictSignal(QStringLiteral("tap_disabled_timeout"));
    EXPECT_TRUE(manager().usingFallbackMonitor());
    EXPECT_TRUE(manager().shouldKeepOutputInsideTuskelForCurrentSession());
}

// The application was busy while the user pressed the trigger: the screen's 4 s ran out before the
// press was read. A press that went down in time still verifies the key (Fn's starts nothing); one
// that went down after the check ran out, or a check left meanwhile, does not. Fn goes through its
// own path, another key through the classic one.
struct LateVerificationPress {
    const char* name;
    HotkeyType key;
    double downAt;
    bool checkLeft;
    HotkeyOnboardingVerificationState expected;
};

class HotkeyEngineLateVerificationPress : public HotkeyEngineTest, public ::testing::WithParamInterface<LateVerificationPress> {};

TEST_P(HotkeyEngineLateVerificationPress, CountsWhenItWentDownBeforeTheCheckRanOut)
{
    const LateVerificationPress& c = GetParam();
    tap().start();
    manager().beginOnboardingTriggerVerification(c.key);
    advanceTo(4.0);
    manager().failOnboardingTriggerVerificationIfPending();
    ASSERT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::failedConflict);
    if (c.checkLeft)
        manager().resetOnboardingTriggerVerification();
    if (c.key == HotkeyType::fn)
        play({lateCopy(hotkeyEngineFnDown(c.downAt), 5.0), lateCopy(hotkeyEngineFnUp(c.downAt + 0.1), 5.0)});
    else
        play({lateCopy(hotkeyEngineModifier(c.downAt, kControl, kControlCode), 5.0),
              lateCopy(hotkeyEngineModifier(c.downAt + 0.1, 0, kControlCode), 5.0)});
    EXPECT_EQ(manager().onboardingVerificationState()(), c.expected);
    if (c.expected == HotkeyOnboardingVerificationState::verified)
        EXPECT_EQ(manager().fnConflictSignalCount(), 0);
    if (c.expected == HotkeyOnboardingVerificationState::verified && c.key == HotkeyType::fn)
        EXPECT_TRUE(effects.isEmpty()) << effects.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HotkeyEngine, HotkeyEngineLateVerificationPress,
    ::testing::Values(LateVerificationPress{"FnInTime", HotkeyType::fn, 3.0, false, HotkeyOnboardingVerificationState::verified},
                      LateVerificationPress{"FnAfterItRanOut", HotkeyType::fn, 4.5, false, HotkeyOnboardingVerificationState::failedConflict},
                      LateVerificationPress{"FnCheckLeft", HotkeyType::fn, 3.0, true, HotkeyOnboardingVerificationState::idle},
                      LateVerificationPress{"ControlInTime", HotkeyType::control, 3.0, false, HotkeyOnboardingVerificationState::verified},
                      LateVerificationPress{"ControlAfterItRanOut", HotkeyType::control, 4.5, false,
                                            HotkeyOnboardingVerificationState::failedConflict}),
    [](const ::testing::TestParamInfo<LateVerificationPress>& info) { return std::string(info.param.name); });

TEST_F(HotkeyEngineTest, VerificationWithAnotherKeyIsVerifiedDespiteAnFnConflict)
{
    tap().start();
    manager().recordFnConflictSignal(QStringLiteral("earlier"));
    manager().beginOnboardingTriggerVerification(HotkeyType::control);
    EXPECT_EQ(manager().currentHotkey(), HotkeyType::control);
    advanceTo(0.2);  // the key change restarted the listener
    play({hotkeyEngineModifier(0.3, kControl, kControlCode), hotkeyEngineModifier(0.5, 0, kControlCode)});
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
    manager().failOnboardingTriggerVerificationIfPending();
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
}

TEST_F(HotkeyEngineTest, SwitchToTheRecommendedFallbackKeyVerifiesOption)
{
    tap().start();
    manager().switchToRecommendedFallbackHotkey();
    EXPECT_EQ(manager().currentHotkey(), HotkeyType::option);
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::pending);
    manager().resetOnboardingTriggerVerification();
    EXPECT_EQ(manager().onboardingVerificationState()(), HotkeyOnboardingVerificationState::idle);
}

}  // namespace
