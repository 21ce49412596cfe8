#pragma once

// While a dictation waits for an automatic retry or runs its post-processing, a 4-second heartbeat
// stamps the processing progress time, so the processing watchdog's stall limit does not fire on
// work that is merely long (its wall-time limits still apply). Lives on the main thread.

#include "platform/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>

namespace ploxen {

class DictationHeartbeat {
public:
    struct Operations {
        // Whether the trigger-key manager is processing now.
        std::function<bool()> isProcessing;
        // Records a sign of progress at the given time (`processingLastProgressAt`).
        std::function<void(SteadyTime)> stampProgress;
    };

    DictationHeartbeat(Scheduler& scheduler, Operations operations);
    ~DictationHeartbeat();
    DictationHeartbeat(const DictationHeartbeat&) = delete;
    DictationHeartbeat& operator=(const DictationHeartbeat&) = delete;

    // Stops a running heartbeat and starts a new one for `source` ("dictation_retrying",
    // "dictation_postprocessing").
    void start(const QString& source);
    void cancel();
    bool isRunning() const { return timer_.isValid(); }
    // The label of the running heartbeat; empty when none runs.
    const QString& source() const { return source_; }

private:
    void scheduleTick();

    Scheduler& scheduler_;
    Operations operations_;
    TimerHandle timer_;
    QString source_;
    // Ticks check it so that a tick already queued when its heartbeat went away does nothing.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace ploxen
