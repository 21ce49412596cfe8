#include "platform/SerialQueue.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ploxen {

WorkItem::WorkItem(std::function<void()> work)
    : state_(std::make_shared<State>())
{
    state_->work = std::move(work);
}

void WorkItem::cancel() const
{
    if (state_)
        state_->cancelled.store(true);
}

bool WorkItem::isCancelled() const
{
    return state_ && state_->cancelled.load();
}

void WorkItem::perform() const
{
    if (state_ && !state_->cancelled.load() && state_->work)
        state_->work();
}

WorkItem SerialQueue::asyncAfter(Duration delay, std::function<void()> work)
{
    WorkItem item(std::move(work));
    asyncAfter(delay, item);
    return item;
}

namespace {

struct QueuedJob {
    SteadyTime due;
    quint64 sequence;
    WorkItem item;
};

bool runsBefore(const QueuedJob& a, const QueuedJob& b)
{
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
}

thread_local const void* currentQueue = nullptr;

}  // namespace

struct ThreadSerialQueue::Impl {
    QString label;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<QueuedJob> jobs;
    quint64 nextSequence = 0;
    bool stopping = false;
    std::thread worker;

    void enqueue(SteadyTime due, WorkItem item)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back({due, nextSequence++, std::move(item)});
        }
        wake.notify_one();
    }

    void run()
    {
        currentQueue = this;
        std::unique_lock lock(mutex);
        for (;;) {
            auto next = std::min_element(jobs.begin(), jobs.end(), runsBefore);
            if (next == jobs.end()) {
                if (stopping)
                    return;
                wake.wait(lock);
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (next->due > now) {
                if (stopping) {
                    // Delayed work is dropped at shutdown; anything already due has run.
                    jobs.clear();
                    return;
                }
                // A copy: the vector may grow (and move its elements) while we wait unlocked.
                const SteadyTime due = next->due;
                wake.wait_until(lock, due);
                continue;
            }
            WorkItem item = std::move(next->item);
            jobs.erase(next);
            lock.unlock();
            item.perform();
            lock.lock();
        }
    }
};

ThreadSerialQueue::ThreadSerialQueue(QString label)
    : impl_(std::make_unique<Impl>())
{
    impl_->label = std::move(label);
    impl_->worker = std::thread([impl = impl_.get()] {
        QThread::currentThread()->setObjectName(impl->label);
        impl->run();
    });
}

ThreadSerialQueue::~ThreadSerialQueue()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_one();
    if (impl_->worker.joinable()) {
        if (impl_->worker.get_id() == std::this_thread::get_id())
            impl_->worker.detach();
        else
            impl_->worker.join();
    }
}

QString ThreadSerialQueue::label() const
{
    return impl_->label;
}

void ThreadSerialQueue::async(WorkItem item)
{
    impl_->enqueue(std::chrono::steady_clock::now(), std::move(item));
}

void ThreadSerialQueue::asyncAfter(Duration delay, WorkItem item)
{
    impl_->enqueue(std::chrono::steady_clock::now() + std::max(delay, Duration::zero()), std::move(item));
}

void ThreadSerialQueue::sync(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    impl_->enqueue(std::chrono::steady_clock::now(), WorkItem([&] {
                       work();
                       std::lock_guard lock(doneMutex);
                       done = true;
                       doneSignal.notify_one();
                   }));
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool ThreadSerialQueue::isCurrent() const
{
    return currentQueue == impl_.get();
}

ManualSerialQueue::ManualSerialQueue(QString label, VirtualScheduler& scheduler)
    : label_(std::move(label))
    , scheduler_(scheduler)
{
}

ManualSerialQueue::~ManualSerialQueue()
{
    // Calls still on the scheduler must not reach a queue that is gone.
    for (const auto& item : *pending_)
        item.cancel();
}

QString ManualSerialQueue::label() const
{
    return label_;
}

const Clock& ManualSerialQueue::clock() const
{
    return scheduler_.clock();
}

void ManualSerialQueue::schedule(Duration delay, WorkItem item)
{
    pending_->push_back(item);
    scheduler_.schedule(delay, [item, running = running_, pending = pending_] {
        std::erase_if(*pending, [&](const WorkItem& p) { return p.sameAs(item) || p.isCancelled(); });
        if (item.isCancelled())
            return;
        *running = true;
        item.perform();
        *running = false;
    });
}

void ManualSerialQueue::async(WorkItem item)
{
    schedule(Duration::zero(), std::move(item));
}

void ManualSerialQueue::asyncAfter(Duration delay, WorkItem item)
{
    schedule(delay, std::move(item));
}

void ManualSerialQueue::sync(std::function<void()> work)
{
    if (*running_) {
        work();
        return;
    }
    scheduler_.runDue();
    *running_ = true;
    work();
    *running_ = false;
}

void ManualSerialQueue::runUntilIdle()
{
    scheduler_.runDue();
}

void ManualSerialQueue::advance(Duration by)
{
    scheduler_.advance(by);
}

int ManualSerialQueue::pendingCount() const
{
    return static_cast<int>(std::count_if(pending_->begin(), pending_->end(),
                                          [](const WorkItem& i) { return !i.isCancelled(); }));
}

}  // namespace ploxen
