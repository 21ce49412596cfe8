#pragma once

// Blocking work (the secret store, files) run on a serial queue and awaited from the main thread.

#include "platform/MainThread.h"
#include "platform/SerialQueue.h"
#include "platform/SharedPromise.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>

namespace ploxen {

// Runs `work` on `queue` after the jobs queued before it; the awaiting coroutine resumes on the
// main thread with its result.
template <typename T>
QCoro::Task<T> runOnQueue(SerialQueue& queue, std::function<T()> work)
{
    SharedPromise<T> promise;
    queue.async([promise, work = std::move(work)]() mutable {
        T value = work();
        postToMainThread([promise, value = std::move(value)]() mutable { promise.resolve(std::move(value)); });
    });
    T result = co_await promise.wait();
    co_return result;
}

}  // namespace ploxen
