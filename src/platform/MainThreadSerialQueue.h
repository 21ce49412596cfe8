#pragma once

#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <memory>

namespace ploxen {

// A serial queue whose target is the main thread: jobs queued from any thread run there one at a
// time, in the order they were queued, between the main thread's other events. For records that
// other threads produce and main-thread state consumes (captured key events).
class MainThreadSerialQueue final : public SerialQueue {
public:
    explicit MainThreadSerialQueue(QString label, Scheduler& scheduler = Scheduler::main());
    ~MainThreadSerialQueue() override;

    QString label() const override { return label_; }
    const Clock& clock() const override { return scheduler_.clock(); }
    using SerialQueue::async;
    using SerialQueue::asyncAfter;
    void async(WorkItem item) override;
    void asyncAfter(Duration delay, WorkItem item) override;
    // Off the main thread: waits until the jobs queued before it and `work` have run. On the main
    // thread (inside a job or not) it runs `work` at once, since waiting there would never end.
    void sync(std::function<void()> work) override;
    bool isCurrent() const override;

private:
    QString label_;
    Scheduler& scheduler_;
    // Jobs still queued when the queue goes away are dropped rather than run against a dead queue.
    std::shared_ptr<int> depth_ = std::make_shared<int>(0);
};

}  // namespace ploxen
