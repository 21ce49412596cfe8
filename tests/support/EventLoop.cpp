#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace ploxen::test {

void processEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;
    QElapsedTimer timer;
    timer.start();
    // The loop sleeps until an event comes; the tick wakes it to look again at conditions that
    // change without one (a file, another process's state). processEvents with a time limit would
    // not do: it drops WaitForMoreEvents and spins, a whole core for every waiting test.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(10);
    for (;;) {
        if (timer.elapsed() >= timeout.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
    }
}

VirtualTime::VirtualTime() = default;
VirtualTime::~VirtualTime() = default;

ManualSerialQueue& VirtualTime::queue(const QString& label)
{
    queues_.push_back(std::make_unique<ManualSerialQueue>(label, scheduler_));
    return *queues_.back();
}

void VirtualTime::settle()
{
    // Jobs may post Qt events that queue more jobs for now; a bound keeps a job that re-queues
    // itself forever from hanging the test.
    for (int round = 0; round < 10000; ++round) {
        processEvents();
        const auto next = scheduler_.nextDue();
        if (!next || *next > clock_.now())
            return;
        scheduler_.runDue();
    }
}

void VirtualTime::advance(Duration by)
{
    // Step from one due time to the next so that the Qt events a job posts are handled before
    // later jobs run, as in the real event loop.
    const SteadyTime target = clock_.now() + by;
    settle();
    for (;;) {
        const auto next = scheduler_.nextDue();
        if (!next || *next > target)
            break;
        scheduler_.advance(*next - clock_.now());
        settle();
    }
    if (clock_.now() < target)
        scheduler_.advance(target - clock_.now());
    settle();
}

}  // namespace ploxen::test
