// How long one key event takes from its captured record to the intent it produces: queued from
// the capture side, delivered on the main thread, normalised, deduplicated, matched against the
// bindings and run through the Fn gesture engine. Budget: under 50 µs median per event.
// BM_ListenerToIntent_PlainFn measures the whole road of the assembled engine: from the key
// listener's event handler, through the delivery queue and the manager, to the intent dispatch's
// delegate call.

#include "harness/BenchMain.h"
#include "input/FnActivationEngine.h"
#include "input/FnPillLatencyTrace.h"
#include "input/HotkeyEngine.h"
#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "platform/Clock.h"
#include "platform/InMemoryGlobalKeyListener.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/KeyEventMonitor.h"
#include "platform/Log.h"
#include "platform/MainThreadSerialQueue.h"
#include "platform/ModifierProbe.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/Workspace.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>

using namespace ploxen;

namespace {

// Stand-ins for the parts around the manager. The plain-Fn path feeds the manager's engine as the
// real dispatch does, so every event ends in the engine's answer.
struct BenchDispatch final : HotkeyIntentDispatch {
    HotkeyManager* manager = nullptr;
    qint64 intents = 0;
    qint64 events = 0;

    void applyFnIntents(const FnIntents& list, const QString&) override
    {
        intents += qint64(list.size());
        ++events;
    }
    void handlePlainFnTogglePath(double eventAt, double, bool pressed, const QString&, HotkeyEventSource) override
    {
        FnActivationEngine& engine = manager->fnActivationEngine();
        const FnIntents list = engine.handle(pressed ? FnInputEvent::down(eventAt) : FnInputEvent::up(eventAt));
        intents += qint64(list.size());
        ++events;
    }
    void stopLockedRecording() override {}
    void notifyProcessingLockedAttempt() override {}
    void startAutoLockTimer() override {}
    void cancelAutoLockTimer() override {}
    void stopFnHoldStateMonitor() override {}
};
struct BenchTap final : HotkeyTapLifecycle {
    void restart() override {}
    void handleEventTapDisabled(EventTapDisabledType) override {}
};
struct BenchCapture final : HotkeyPressCapture {
    void savePreviousApp() override {}
    void captureSelectionAtPressFast(const QString&, const std::optional<QUuid>&) override {}
    void captureSelectionSnapshotAtPress() override {}
    void clearPressTimeCapture() override {}
};
struct BenchDebugLog final : HotkeyDebugEventLog {
    void logEvent(const QString&, const QString&, quint64) override {}
};
struct BenchMonitor final : KeyEventMonitor {
    Token addMonitor(Scope, Handler) override { return 1; }
    Token addApplicationFilter(Filter) override { return 2; }
    void removeMonitor(Token) override {}
};

struct Rig {
    MainThreadSerialQueue delivery{QStringLiteral("com.ploxen.hotkey.captured-event-delivery")};
    BenchDispatch dispatch;
    BenchTap tap;
    BenchCapture capture;
    BenchDebugLog debugLog;
    BenchMonitor monitor;
    std::unique_ptr<HotkeyManager> manager;

    Rig()
    {
        HotkeyManagerServices services;
        services.clock = &Clock::system();
        services.capturedEventDeliveryQueue = &delivery;
        services.intentDispatch = &dispatch;
        services.tapLifecycle = &tap;
        services.pressCapture = &capture;
        services.debugEventLog = &debugLog;
        services.keyEventMonitor = &monitor;
        services.isAccessibilityTrusted = [] { return true; };
        manager = std::make_unique<HotkeyManager>(services);
        dispatch.manager = manager.get();
    }

    // Queues one record as a capture source does and lets the main thread deliver it.
    void deliver(CapturedHotkeyEvent event)
    {
        event.eventTimestamp = manager->uptimeSeconds();
        const qint64 before = dispatch.events;
        manager->enqueueCapturedHotkeyEvent(event);
        while (dispatch.events == before)
            QCoreApplication::sendPostedEvents();
    }
};

constexpr quint64 kFn = HotkeyEventFlags::maskSecondaryFn;
constexpr quint64 kControl = HotkeyEventFlags::maskControl;

// Plain Fn: press and release, each a record through the whole path.
void BM_RecordToIntent_PlainFn(benchmark::State& state)
{
    Rig rig;
    const std::array<CapturedHotkeyEvent, 2> cycle{{
        {kFn, HotkeyEventSource::eventTap, QStringLiteral("keyDown"), 63, 0},
        {kFn, HotkeyEventSource::eventTap, QStringLiteral("keyUp"), 63, 0},
    }};
    size_t i = 0;
    for (auto _ : state)
        rig.deliver(cycle[i++ % cycle.size()]);
    state.counters["intents/event"] = double(rig.dispatch.intents) / double(rig.dispatch.events);
}

// Fn with Control: the chord path, with its log lines (written to a sink that drops them).
void BM_RecordToIntent_FnControlChord(benchmark::State& state)
{
    Rig rig;
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    const std::array<CapturedHotkeyEvent, 4> cycle{{
        {kFn, HotkeyEventSource::eventTap, QStringLiteral("keyDown"), 63, 0},
        {kFn | kControl, HotkeyEventSource::eventTap, QStringLiteral("flagsChanged"), 59, 0},
        {kFn | kControl, HotkeyEventSource::eventTap, QStringLiteral("keyUp"), 63, 0},
        {0, HotkeyEventSource::eventTap, QStringLiteral("flagsChanged"), 59, 0},
    }};
    size_t i = 0;
    for (auto _ : state)
        rig.deliver(cycle[i++ % cycle.size()]);
    Log::setSinkForTesting({});
    state.counters["intents/event"] = double(rig.dispatch.intents) / double(rig.dispatch.events);
}

// The engine alone, for scale.
void BM_FnActivationEngine_PressRelease(benchmark::State& state)
{
    FnActivationEngine engine;
    double t = 0;
    for (auto _ : state) {
        t += 0.1;
        benchmark::DoNotOptimize(engine.handle(FnInputEvent::down(t)));
        t += 0.1;
        benchmark::DoNotOptimize(engine.handle(FnInputEvent::up(t)));
    }
}

// --- The assembled engine, from the listener's handler to the delegate ------------------------

struct HeldFnProbe final : ModifierProbe {
    unsigned long long currentFlags(bool* ok) const override
    {
        *ok = true;
        return HotkeyEventFlags::maskSecondaryFn;
    }
    bool isFnHeld(bool* ok) const override
    {
        *ok = true;
        return true;
    }
    void setFnKeysymName(const QString&) override {}
};
struct CountingDelegate final : HotkeyManagerDelegate {
    qint64 calls = 0;
    void hotkeyPressed() override { ++calls; }
    void hotkeyReleased() override { ++calls; }
    void hotkeyDoublePressed() override { ++calls; }
    void hotkeyHeldLong() override { ++calls; }
    void hotkeyFnShiftPressed() override { ++calls; }
    void hotkeyFnControlPressed() override { ++calls; }
    void hotkeyFnControlReleased() override { ++calls; }
};

// Fn held for a second and released, over and over: each event ends in one delegate call
// (hotkeyPressed, then hotkeyReleased). The trace and log lines are part of the road; the log
// goes to a sink that drops it and the trace file is off.
void BM_ListenerToIntent_PlainFn(benchmark::State& state)
{
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    MainThreadSerialQueue delivery{QStringLiteral("com.ploxen.hotkey.captured-event-delivery")};
    InMemoryGlobalKeyListener listener;
    BenchMonitor monitor;
    HeldFnProbe probe;
    InMemoryWorkspace workspace;
    BenchCapture capture;
    BenchDebugLog debugLog;
    ThreadSerialQueue traceOutput(QStringLiteral("bench.trace"));
    FnPillLatencyTrace trace(Clock::system(), {QStringLiteral("/nonexistent/ploxen-bench-marker"), QStringLiteral("/nonexistent/log")},
                             &traceOutput);
    CountingDelegate delegate;

    HotkeyEngineServices services;
    services.scheduler = &Scheduler::main();
    services.capturedEventDeliveryQueue = &delivery;
    services.listener = &listener;
    services.keyEventMonitor = &monitor;
    services.modifierProbe = &probe;
    services.workspace = &workspace;
    services.pressCapture = &capture;
    services.debugEventLog = &debugLog;
    services.latencyTrace = &trace;
    services.isAccessibilityTrusted = [] { return true; };
    {
        HotkeyEngine engine(services);
        engine.manager().setDelegate(&delegate);
        engine.tap().start();

        double t = engine.manager().uptimeSeconds();
        bool down = true;
        for (auto _ : state) {
            const qint64 before = delegate.calls;
            t += 1.0;
            listener.deliver({down ? MonitoredKeyEvent::Type::keyDown : MonitoredKeyEvent::Type::keyUp,
                              HotkeyEventFlags::maskSecondaryFn, 63, t});
            while (delegate.calls == before)
                QCoreApplication::sendPostedEvents();
            down = !down;
        }
        state.counters["delegate_calls/event"] = double(delegate.calls) / double(state.iterations());
    }
    traceOutput.sync([] {});  // the trace's last lines, before the sink goes
    Log::setSinkForTesting({});
}

BENCHMARK(BM_ListenerToIntent_PlainFn);
BENCHMARK(BM_RecordToIntent_PlainFn);
BENCHMARK(BM_RecordToIntent_FnControlChord);
BENCHMARK(BM_FnActivationEngine_PressRelease);

}  // namespace

int main(int argc, char** argv)
{
    // The manager's state belongs to the main thread.
    return ploxen::bench::runBenchmarks(argc, argv);
}
