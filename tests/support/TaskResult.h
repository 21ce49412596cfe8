#pragma once

// A coroutine's result in a test: the task runs on the test's virtual time (or, for work that
// truly happens elsewhere, on the real event loop) and its value lands in an optional that the
// test reads once the task has ended.

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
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

// Runs `task` on the real event loop with `time` (anything with settle()) settled at every look,
// for work that both the event loop and queued or virtual time move on; a task that does not
// finish within `timeout` fails the test.
template <typename T, typename Time>
T finishSettling(Time& time, QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    std::optional<T> out;
    auto collector = storeResult(std::move(task), &out);
    EXPECT_TRUE(waitUntil([&] {
        time.settle();
        return out.has_value();
    }, timeout)) << "the task did not finish";
    return std::move(out).value();
}

// Runs `task` on the real event loop (a worker process, a socket, another thread) until it ends
// or `timeout` passes: its value, or nothing, which the caller asserts on.
template <typename T>
std::optional<T> resultOnEventLoop(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    std::optional<T> out;
    auto collector = storeResult(std::move(task), &out);
    waitUntil([&out] { return out.has_value(); }, timeout);
    return out;
}

// Runs `task` to its end on the real event loop, for work done on another thread or a socket;
// a task that does not finish within `timeout` fails the test.
template <typename T>
T finishOnEventLoop(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    std::optional<T> out;
    auto collector = storeResult(std::move(task), &out);
    EXPECT_TRUE(waitUntil([&out] { return out.has_value(); }, timeout)) << "the task did not finish";
    return std::move(out).value();
}

}  // namespace ploxen::test
