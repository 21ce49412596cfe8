#pragma once

// The deadline of one model pass, and the executor that races the pass against it: the caller gets
// the pass's own result when it ends first, a timeout ("deadline_exceeded") when the deadline
// passes first, or a cancellation when the caller's token is cancelled first; exactly one of them,
// whatever order the racers finish in. The losing pass is told to stop (its token is cancelled and
// `onCancellation` runs once) and its late result is dropped. The timer is a precise timer of the
// given scheduler, so tests drive it with virtual time.

#include "platform/Async.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "text/TextPolishingBackendError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace ploxen {

struct TextPolishingDeadline {
    // At least 1 millisecond.
    explicit TextPolishingDeadline(qint64 ms) : milliseconds(std::max<qint64>(1, ms)) {}

    qint64 milliseconds;

    double timeoutInterval() const { return double(milliseconds) / 1000.0; }
    Duration duration() const { return std::chrono::milliseconds(milliseconds); }

    // The model passes of dictation clean-up.
    static TextPolishingDeadline interactive() { return TextPolishingDeadline(8000); }
    // The live sentence pipeline's formatting passes.
    static TextPolishingDeadline streaming() { return TextPolishingDeadline(4000); }

    friend bool operator==(const TextPolishingDeadline&, const TextPolishingDeadline&) = default;
};

namespace TextPolishingDeadlineExecutor {

// Main thread. `operation` receives a token that is cancelled when the pass loses (deadline or the
// caller's cancellation); `onCancellation` tells the work behind it to stop and is never called
// when the pass wins. E is an error type that a `TextPolishingBackendError` converts to.
template <typename T, typename E>
QCoro::Task<Result<T, E>> run(Scheduler& scheduler, TextPolishingDeadline deadline, std::function<void()> onCancellation,
                              std::function<QCoro::Task<Result<T, E>>(CancellationToken)> operation,
                              CancellationToken callerToken = {})
{
    if (callerToken.isCancelled()) {
        if (onCancellation)
            postToMainThread(onCancellation);
        co_return failure(E(TextPolishingBackendError::cancelled()));
    }
    // The pass hears of the caller's cancellation only after the race has been decided, so that
    // a cancellation is never mistaken for the pass's own answer.
    const CancellationToken passToken;
    Awaited<Result<T, E>> raced =
        co_await withDeadline(operation(passToken), scheduler, deadline.duration(), callerToken);
    switch (raced.status) {
    case AwaitStatus::Completed: co_return std::move(*raced.value);
    case AwaitStatus::TimedOut:
        if (onCancellation)
            onCancellation();
        passToken.cancel();
        co_return failure(E(TextPolishingBackendError::timeout()));
    case AwaitStatus::Cancelled:
        passToken.cancel();
        if (onCancellation)
            postToMainThread(onCancellation);
        co_return failure(E(TextPolishingBackendError::cancelled()));
    case AwaitStatus::Failed: break;
    }
    // The pass ended with an exception instead of a result.
    co_return failure(E(TextPolishingBackendErrorClassifier::classify(
        BackendFailureSource(OtherBackendFailure{QStringLiteral("the model pass ended unexpectedly")}))));
}

}  // namespace TextPolishingDeadlineExecutor

}  // namespace ploxen
