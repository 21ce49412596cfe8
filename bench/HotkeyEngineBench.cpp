// How long one key event takes from its captured record to the intent it produces: queued from
// the capture side, delivered on the main thread, normalised, deduplicated, matched against the
// bindings and run through the Fn gesture engine. Budget: under 50 µs median per event.

#include "input/FnActivationEngine.h"
#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "platform/Clock.h"
#include "platform/KeyEventMonitor.h"
#include "platform/Log.h"
#include "platform/MainThreadSerialQueue.h"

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

BENCHMARK(BM_RecordToIntent_PlainFn);
BENCHMARK(BM_RecordToIntent_FnControlChord);
BENCHMARK(BM_FnActivationEngine_PressRelease);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);  // the manager's state belongs to the main thread
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
