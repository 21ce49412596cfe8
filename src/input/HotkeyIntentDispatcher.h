#pragma once

// Carries out the Fn gesture engine's intents: the plain-Fn press and release, the delegate calls
// with the manager's bookkeeping (locked flag, press-time capture, latency token, auto-lock),
// hands-free recording with its three ways in (quick tap, 60 s hold, overlay click) and its way
// out, and the 50 ms poll of the physical Fn state that ends a press whose release the system
// never delivered.
//
// Main thread only. Built before the manager (the manager needs it as a service) and attached to
// it right after.

#include "input/FnIntent.h"
#include "input/HotkeyManagerServices.h"
#include "platform/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FnPillLatencyTrace;
class HotkeyManager;
class ModifierProbe;
struct FnActivationState;

class HotkeyIntentDispatcher final : public HotkeyIntentDispatch {
public:
    static constexpr double fnHoldStatePollInterval = 0.05;
    static constexpr int fnReleaseMissThreshold = 3;
    static constexpr double autoLockDelay = 60;
    static constexpr double processingLockedAttemptThrottle = 0.9;

    HotkeyIntentDispatcher(Scheduler& scheduler, const ModifierProbe& probe, FnPillLatencyTrace& trace);
    ~HotkeyIntentDispatcher() override;

    void attach(HotkeyManager& manager) { manager_ = &manager; }

    // --- HotkeyIntentDispatch ----------------------------------------------------------------
    void applyFnIntents(const FnIntents& intents, const QString& source) override;
    void handlePlainFnTogglePath(double eventAt, double handledAt, bool isPushPressed, const QString& eventType,
                                 HotkeyEventSource source) override;
    void stopLockedRecording() override;
    void notifyProcessingLockedAttempt() override;
    void startAutoLockTimer() override;
    void cancelAutoLockTimer() override;
    void stopFnHoldStateMonitor() override;

    void completePlainFnRelease(double eventAt, double handledAt, const QString& intentSource, HotkeyEventSource source);

    // --- Locked mode from the overlay ---------------------------------------------------------
    void enterLockedMode();
    void toggleLockedMode();

    // --- Hold-state poll ----------------------------------------------------------------------
    void startFnHoldStateMonitorIfNeeded();
    // One poll; `fnStillHeldOverride` replaces the probe's answer, `observedAt` the current time.
    void evaluateFnHoldState(std::optional<bool> fnStillHeldOverride, std::optional<double> observedAt);

    // Runs one poll with the given physical state, through the real evaluation.
    void simulateFnHoldPhysicalStateForTesting(bool isHeld, std::optional<double> observedAt = std::nullopt)
    {
        evaluateFnHoldState(isHeld, observedAt);
    }

    // Told (throttled to once per 0.9 s) that a press was refused while processing.
    std::function<void()> onProcessingLockedAttempt;

    bool isAutoLockTimerActive() const { return holdTimer_.isActive(); }
    bool isFnHoldStateMonitorActive() const { return fnHoldStateMonitor_.isActive(); }
    int fnReleaseMissCount() const { return fnReleaseMissCount_; }

    // --- Labels of the latency trace ------------------------------------------------------------
    static QString fnTraceStateLabel(const FnActivationState& state);
    static QString fnTraceMilliseconds(double seconds);
    static QString fnTraceIntentLabel(const FnIntents& intents);

private:
    // A one-shot timer that keeps at most one scheduled call however often it is restarted or
    // cancelled: a press starts the 60 s auto-lock and the 50 ms poll every time, and cancelled
    // scheduler calls stay queued until their time comes.
    class CoalescedTimer {
    public:
        explicit CoalescedTimer(Scheduler& scheduler) : scheduler_(scheduler) {}
        ~CoalescedTimer() { *alive_ = false; }
        void start(double delaySeconds, std::function<void()> work);
        void cancel() { deadline_.reset(); }
        bool isActive() const { return deadline_.has_value(); }

    private:
        void arm(Duration delay);
        Scheduler& scheduler_;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
        std::optional<SteadyTime> deadline_;
        std::function<void()> work_;
        bool pending_ = false;
    };

    enum class PressKind { hold, tapToggle };
    void pressSteps(PressKind kind, const QString& source);
    void convergeEngineWithManager();
    void scheduleNextPoll();
    double secondsSince(SteadyTime then) const;

    Scheduler& scheduler_;
    const ModifierProbe& probe_;
    FnPillLatencyTrace& trace_;
    HotkeyManager* manager_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    CoalescedTimer holdTimer_{scheduler_};
    CoalescedTimer fnHoldStateMonitor_{scheduler_};
    int fnReleaseMissCount_ = 0;
    std::optional<double> firstObservedFnUpAt_;
    std::optional<SteadyTime> lastProcessingLockedAttemptAt_;
};

}  // namespace ploxen
