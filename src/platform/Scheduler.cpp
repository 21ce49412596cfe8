/*
 * Runs delayed work either from Qt timers or from a queue driven by a virtual clock. In both,
 * cancelling sets a flag shared with the handle, which is checked before the work would run. The
 * virtual queue is drained through runNextDueBy, one call at a time, with the clock moved to each
 * call's due time first.
 */
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ploxen {

Scheduler& Scheduler::main()
{
    static QtScheduler scheduler;
    return scheduler;
}

TimerHandle QtScheduler::schedule(Duration delay, std::function<void()> work)
{
    auto cancelled = std::make_shared<bool>(false);
    // A negative delay counts as zero, and rounding up keeps a call from running early: 1.2 ms
    // waits 2 ms, not 1.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(),
                       [cancelled, work = std::move(work)] {
                           if (!*cancelled)
                               work();
                       });
    return TimerHandle(cancelled);
}

struct VirtualSchedulerQueue {
    struct Entry {
        SteadyTime due;
        quint64 sequence;
        std::shared_ptr<bool> cancelled;
        std::function<void()> work;
    };
    std::vector<Entry> entries;
    quint64 nextSequence = 0;
};

VirtualScheduler::VirtualScheduler(VirtualClock& clock)
    : clock_(clock)
    , queue_(std::make_unique<VirtualSchedulerQueue>())
{
}

VirtualScheduler::~VirtualScheduler() = default;

TimerHandle VirtualScheduler::schedule(Duration delay, std::function<void()> work)
{
    auto cancelled = std::make_shared<bool>(false);
    queue_->entries.push_back({clock_.now() + std::max(delay, Duration::zero()), queue_->nextSequence++,
                               cancelled, std::move(work)});
    return TimerHandle(cancelled);
}

bool VirtualScheduler::runNextDueBy(SteadyTime limit)
{
    auto& entries = queue_->entries;
    std::erase_if(entries, [](const auto& e) { return *e.cancelled; });
    auto next = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next == entries.end() || next->due > limit)
        return false;
    // Taken out of the queue before it runs, because the work may schedule more calls, and growing
    // the vector would invalidate `next`.
    auto entry = std::move(*next);
    entries.erase(next);
    // An overdue call runs at the current time, since the clock must not go back.
    if (entry.due > clock_.now())
        clock_.advance(entry.due - clock_.now());
    entry.work();
    return true;
}

void VirtualScheduler::advance(Duration by)
{
    // Fixed before any work runs, and follow-ups count too: from time 0, advance(10) runs work due
    // at 4, and if that schedules another call 5 later, it runs at 9.
    const SteadyTime target = clock_.now() + by;
    while (runNextDueBy(target)) {
    }
    if (clock_.now() < target)
        clock_.advance(target - clock_.now());
}

void VirtualScheduler::runDue()
{
    while (runNextDueBy(clock_.now())) {
    }
}

int VirtualScheduler::pendingCount() const
{
    // Cancelled entries stay queued until the next run sweeps them out, so they are skipped here.
    return static_cast<int>(std::count_if(queue_->entries.begin(), queue_->entries.end(),
                                          [](const auto& e) { return !*e.cancelled; }));
}

std::optional<SteadyTime> VirtualScheduler::nextDue() const
{
    std::optional<SteadyTime> next;
    for (const auto& e : queue_->entries) {
        if (!*e.cancelled && (!next || e.due < *next))
            next = e.due;
    }
    return next;
}

}  // namespace ploxen
