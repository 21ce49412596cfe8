#pragma once

// A coroutine's result in a test: the task runs on the test's virtual time and its value lands in
// an optional that the test reads once time has settled.

#include <gtest/gtest.h>

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace ploxen::test {

// Awaits `task` and stores its value in `*out`; keep the returned task alive while it runs.
template <typename T>
QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T>* out)
{
    out->emplace(co_await std::move(task));
}

// Runs `task` to its end on `time` (anything with settle()); a task that does not finish fails
// the test.
template <typename T, typename Time>
T finishOn(Time& time, QCoro::Task<T> task)
{
    std::optional<T> out;
    auto collector = storeResult(std::move(task), &out);
    time.settle();
    EXPECT_TRUE(out.has_value()) << "the task did not finish";
    return std::move(out).value();
}

}  // namespace ploxen::test
