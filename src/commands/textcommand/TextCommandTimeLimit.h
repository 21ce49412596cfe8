#pragma once

// The time limit of an on-device lane: the operation races a precise timer. When the limit passes
// first the operation's token is cancelled (the worker stops at its next token) and the call ends
// at once with "Timed out after {ms}ms", even when the operation ignores its cancellation; its late
// result is dropped.

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/TextCommandError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>

namespace ploxen {

class Scheduler;

namespace TextCommandTimeLimit {

using Operation = std::function<QCoro::Task<Result<QString, TextCommandError>>(CancellationToken token)>;

// `milliseconds` below 1 counts as 1; the description names the value as passed.
QCoro::Task<Result<QString, TextCommandError>> runWithTimeout(Scheduler& scheduler, int milliseconds, Operation operation,
                                                              CancellationToken caller = {});

}  // namespace TextCommandTimeLimit
}  // namespace ploxen
