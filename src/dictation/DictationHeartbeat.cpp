#include "dictation/DictationHeartbeat.h"

#include "dictation/DictationLifecycleStage.h"

namespace ploxen {

DictationHeartbeat::DictationHeartbeat(Scheduler& scheduler, Operations operations)
    : scheduler_(scheduler), operations_(std::move(operations))
{
}

DictationHeartbeat::~DictationHeartbeat() { cancel(); }

void DictationHeartbeat::start(const QString& source)
{
    cancel();
    source_ = source;
    scheduleTick();
}

void DictationHeartbeat::cancel()
{
    timer_.cancel();
    timer_ = {};
    source_.clear();
    ++*generation_;
}

void DictationHeartbeat::scheduleTick()
{
    const std::weak_ptr<int> weakGeneration = generation_;
    const int generation = *generation_;
    timer_ = scheduler_.schedule(secondsToDuration(DictationLifecycleStages::kHeartbeatIntervalSeconds),
                                 [this, weakGeneration, generation] {
                                     const auto current = weakGeneration.lock();
                                     if (!current || *current != generation)
                                         return;
                                     if (operations_.isProcessing && operations_.isProcessing()
                                         && operations_.stampProgress)
                                         operations_.stampProgress(scheduler_.clock().now());
                                     scheduleTick();
                                 });
}

}  // namespace ploxen
