/*
 * Hands each job to the main thread as a posted call, so the posting order is the queue's order.
 * Each call holds a weak reference to the depth counter, which shows both whether the queue still
 * exists and whether a job is running.
 */
#include "platform/MainThreadSerialQueue.h"

#include "platform/MainThread.h"

namespace ploxen {
namespace {

void runJob(const std::weak_ptr<int>& depth, const WorkItem& item)
{
    // Holding the counter for the whole job lets the job destroy the queue without leaving the
    // decrement below to write to freed memory.
    auto live = depth.lock();
    if (!live)
        return;
    ++*live;
    item.perform();
    --*live;
}

}  // namespace

MainThreadSerialQueue::MainThreadSerialQueue(QString label, Scheduler& scheduler)
    : label_(std::move(label))
    , scheduler_(scheduler)
{
}

MainThreadSerialQueue::~MainThreadSerialQueue() = default;

void MainThreadSerialQueue::async(WorkItem item)
{
    std::weak_ptr<int> depth = depth_;
    // Qt delivers the calls posted to one receiver in posting order, whatever thread posts them.
    postToMainThread([depth, item] { runJob(depth, item); });
}

void MainThreadSerialQueue::asyncAfter(Duration delay, WorkItem item)
{
    std::weak_ptr<int> depth = depth_;
    Scheduler* scheduler = &scheduler_;
    postToMainThread([depth, item, delay, scheduler] {
        if (depth.expired())
            return;
        scheduler->schedule(delay, [depth, item] { runJob(depth, item); });
    });
}

void MainThreadSerialQueue::sync(std::function<void()> work)
{
    if (isMainThread()) {
        work();
        return;
    }
    runOnMainThreadAndWait(work);
}

bool MainThreadSerialQueue::isCurrent() const
{
    // The thread test comes first: the counter is not atomic and is touched on the main thread
    // alone.
    return isMainThread() && *depth_ > 0;
}

}  // namespace ploxen
