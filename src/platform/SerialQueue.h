#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ploxen {

// A unit of queued work that can be called off until it starts. Copies share one state.
class WorkItem {
public:
    WorkItem() = default;
    explicit WorkItem(std::function<void()> work);

    void cancel() const;
    bool isCancelled() const;
    bool isValid() const { return state_ != nullptr; }
    bool sameAs(const WorkItem& other) const { return state_ == other.state_; }
    // Runs the work unless it was cancelled.
    void perform() const;

private:
    struct State {
        std::function<void()> work;
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<State> state_;
};

// Ordered jobs on one worker: every job runs alone, in the order it became due (jobs due at the
// same time run in the order they were queued). Keeps writes and other I/O off the main thread
// and in order.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;

    virtual QString label() const = 0;
    virtual const Clock& clock() const = 0;

    void async(std::function<void()> work) { async(WorkItem(std::move(work))); }
    virtual void async(WorkItem item) = 0;
    // Queues `work` to run once `delay` has passed; the returned item cancels it.
    WorkItem asyncAfter(Duration delay, std::function<void()> work);
    virtual void asyncAfter(Duration delay, WorkItem item) = 0;
    // Runs `work` on the queue after everything due before it and waits for it to finish. Called
    // from a job of this queue, it runs at once (waiting would never end).
    virtual void sync(std::function<void()> work) = 0;
    // True inside a job of this queue.
    virtual bool isCurrent() const = 0;
};

// Real form: one worker thread. Destroying the queue runs the jobs already due and drops the
// delayed ones; owners that must not lose delayed work flush it with `sync` first.
class ThreadSerialQueue final : public SerialQueue {
public:
    explicit ThreadSerialQueue(QString label);
    ~ThreadSerialQueue() override;

    QString label() const override;
    const Clock& clock() const override { return Clock::system(); }
    using SerialQueue::async;
    using SerialQueue::asyncAfter;
    void async(WorkItem item) override;
    void asyncAfter(Duration delay, WorkItem item) override;
    void sync(std::function<void()> work) override;
    bool isCurrent() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// In-memory form: jobs become calls of a VirtualScheduler, so they run on the calling thread when
// the test lets time pass, in one time order with the main-thread timers of the same scheduler.
class ManualSerialQueue final : public SerialQueue {
public:
    ManualSerialQueue(QString label, VirtualScheduler& scheduler);
    ~ManualSerialQueue() override;

    QString label() const override;
    const Clock& clock() const override;
    using SerialQueue::async;
    using SerialQueue::asyncAfter;
    void async(WorkItem item) override;
    void asyncAfter(Duration delay, WorkItem item) override;
    // Runs whatever is due now, then `work`.
    void sync(std::function<void()> work) override;
    bool isCurrent() const override { return *running_; }

    // Runs the jobs due now, including ones they queue for now.
    void runUntilIdle();
    // Moves time forward by `by`, running each job when it falls due.
    void advance(Duration by);
    // Jobs queued, neither run nor cancelled.
    int pendingCount() const;

private:
    void schedule(Duration delay, WorkItem item);

    QString label_;
    VirtualScheduler& scheduler_;
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<WorkItem>> pending_ = std::make_shared<std::vector<WorkItem>>();
};

}  // namespace ploxen
