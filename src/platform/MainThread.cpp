#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace ploxen {

namespace {
// Set as the library loads, on the thread the process started on.
const std::thread::id kProcessStartThread = std::this_thread::get_id();
}  // namespace

bool isMainThread()
{
    // Before the application object exists and after it has gone (statics ending at exit), the
    // main thread is the one the process started on: a cancel there still ends its waits at once,
    // where a posted call would be dropped with nobody to run it.
    auto* app = QCoreApplication::instance();
    if (!app)
        return std::this_thread::get_id() == kProcessStartThread;
    return QThread::currentThread() == app->thread();
}

void assertMainThread(const char* where)
{
    if (!isMainThread())
        qFatal("%s must be called on the main thread", where);
}

void postToMainThread(std::function<void()> work)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void runOnMainThreadAndWait(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

}  // namespace ploxen
