#include "settings/WriteConfirmation.h"

namespace ploxen::WriteConfirmation {

QCoro::Task<bool> reachedDisk(Check check)
{
    if (!check)
        co_return false;
    // Named first: GCC 12 mishandles temporaries in a full-expression with co_await.
    QCoro::Task<bool> writing = check();
    const bool written = co_await std::move(writing);
    co_return written;
}

}  // namespace ploxen::WriteConfirmation
