#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace ploxen::test {

namespace {

constexpr std::chrono::milliseconds kTick(10);
// Also a costly look is taken at least this often, so a wait notices its condition in time.
constexpr std::chrono::milliseconds kLongestRest(200);

}  // namespace

void processEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The loop sleeps until an event comes; the tick wakes it to look again at conditions that
    // change without one (a file, another process's state). processEvents with a time limit would
    // not do: it drops WaitForMoreEvents and spins, a whole core for every waiting test.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setSingleShot(true);
    for (;;) {
        QElapsedTimer look;
        look.start();
        if (condition())
            return true;
        const qint64 remaining = timeout.count() - timer.elapsed();
        if (remaining <= 0)
            return false;
        // A look that costs more than the tick (the whole UI described by the application, a walk of
        // its accessibility tree, a program started) is not taken again before as long again has
        // passed, so a wait keeps neither the application it asks nor the machine busy more than
        // half the time; events that come meanwhile are handled, not looked after one by one. A
        // cheap look is taken after every event and every tick, as before.
        const qint64 rest = std::min<qint64>({look.elapsed(), kLongestRest.count(), remaining});
        const qint64 nextLook = timer.elapsed() + rest;
        tick.start(int(std::min<qint64>(std::max<qint64>(rest, kTick.count()), remaining)));
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (timer.elapsed() < nextLook && tick.isActive());
    }
}

void pauseFor(std::chrono::milliseconds duration)
{
    // No tick: nothing is looked at meanwhile, so the loop wakes only for events and the end.
    QElapsedTimer timer;
    timer.start();
    QTimer end;
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    end.start(int(duration.count()));
    while (end.isActive() && timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
