#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace ploxen::test {

void processEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeout.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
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
