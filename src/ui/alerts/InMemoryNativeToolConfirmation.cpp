#include "ui/alerts/InMemoryNativeToolConfirmation.h"

namespace ploxen {

InMemoryNativeToolConfirmation::~InMemoryNativeToolConfirmation()
{
    // Waiters resume inside `resolve`; none of them can reach this object any more.
    std::deque<SharedPromise<bool>> waiting = std::exchange(waiting_, {});
    for (SharedPromise<bool>& ask : waiting)
        ask.resolve(false);
}

QCoro::Task<bool> InMemoryNativeToolConfirmation::confirmNativeToolAction(QString message)
{
    asked_.append(message);
    const SharedPromise<bool> answer = waiting_.emplace_back();
    // Only the promise is touched after the wait: this object may be gone by then.
    co_return co_await answer.wait();
}

void InMemoryNativeToolConfirmation::declineWaiting()
{
    std::deque<SharedPromise<bool>> waiting = std::exchange(waiting_, {});
    for (SharedPromise<bool>& ask : waiting)
        ask.resolve(false);
}

void InMemoryNativeToolConfirmation::answer(bool confirmed)
{
    if (waiting_.empty())
        return;
    SharedPromise<bool> oldest = waiting_.front();
    waiting_.pop_front();
    oldest.resolve(confirmed);
}

}  // namespace ploxen
