/*
 * Runs one operation against a deadline and turns the four ways the wait can end into a text or an
 * error. The operation works under a child of the caller's token, and each ending other than
 * completion cancels that child.
 */
#include "commands/textcommand/TextCommandTimeLimit.h"

#include "commands/TextCommandRunner.h"
#include "platform/Async.h"

#include <algorithm>

namespace ploxen::TextCommandTimeLimit {

QCoro::Task<Result<QString, TextCommandError>> runWithTimeout(Scheduler& scheduler, int milliseconds, Operation operation,
                                                              CancellationToken caller)
{
    using Outcome = Result<QString, TextCommandError>;
    // A caller that has already given up never starts the operation.
    if (caller.isCancelled())
        co_return Outcome(failure(TextCommandError::cancelled()));
    // A limit of 0 waits 1 ms, yet the message below says 0ms.
    const int limit = std::max(milliseconds, 1);
    const CancellationToken own = caller.child();
    Awaited<Outcome> awaited = co_await withDeadline(operation(own), scheduler, std::chrono::milliseconds(limit), caller);
    switch (awaited.status) {
    case AwaitStatus::Completed:
        co_return std::move(*awaited.value);
    case AwaitStatus::TimedOut:
        own.cancel();
        co_return Outcome(failure(TextCommandRunner::error(-30, QStringLiteral("Timed out after %1ms").arg(milliseconds))));
    case AwaitStatus::Cancelled:
        own.cancel();
        co_return Outcome(failure(TextCommandError::cancelled()));
    case AwaitStatus::Failed:
        // Leaves the switch for the shared ending below it.
        break;
    }
    own.cancel();
    co_return Outcome(failure(TextCommandRunner::error(-31, QStringLiteral("No result"))));
}

}  // namespace ploxen::TextCommandTimeLimit
