#pragma once

// Reads what the capture reads of other applications (the selection, the focused text, the text
// around the cursor, the focused field) on a worker of its own with an accessibility connection
// of its own, so that an application that answers the accessibility bus slowly (a second per
// request is seen) never holds the main thread: the keys, the pill and Escape are handled while it
// answers. The reads run one at a time, in order. Each is given up at its budget, counted on the
// main thread's scheduler: it then answers nothing, the request under way on the worker still
// finishes and the worker asks nothing more for it, and its late answer is dropped. Answers come
// back on the main thread; a caller checks there that its dictation is still the current one.
//
// Only the accessibility interface is asked on the worker. The clipboard road of a selection read
// (a copy keystroke to the application in front) runs on the main thread, its wait for the copy
// counted on the scheduler instead of blocking it. Without a worker (no accessibility bus, an
// in-memory desktop) every read runs at once on the main thread's capture.

#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/CursorContextSnapshot.h"
#include "input/capture/FocusedTextField.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/SharedPromise.h"
#include "platform/Workspace.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

class SelectionCapture;

class CaptureReader {
public:
    using App = std::optional<RunningApplicationInfo>;
    // Runs on the worker before its first read; a null answer reads nothing.
    using AccessibilityFactory = std::function<std::shared_ptr<Accessibility>()>;

    struct Services {
        // The main thread's capture: every read without a worker, and the clipboard road.
        SelectionCapture* capture = nullptr;
        // The desktop at the asking, which the worker's capture names (main thread).
        Workspace* workspace = nullptr;
        // Counts the budgets and the wait for a copy.
        Scheduler* scheduler = nullptr;
        // None: the reads run on the main thread.
        std::unique_ptr<SerialQueue> worker;
        AccessibilityFactory makeAccessibility;
    };

    // The desktop as the main thread saw it when a read was asked.
    struct Moment {
        std::vector<RunningApplicationInfo> running;
        App frontmost;
    };

    // A read of the selection after the recording, and of the focused field; a walk over a window's
    // text (focused text, cursor context) is given longer.
    static constexpr Duration selectionBudget = std::chrono::milliseconds(400);
    static constexpr Duration walkBudget = std::chrono::milliseconds(800);

    explicit CaptureReader(Services services);
    // Waits for the read under way, which its deadline bounds.
    ~CaptureReader();
    CaptureReader(const CaptureReader&) = delete;
    CaptureReader& operator=(const CaptureReader&) = delete;

    bool readsElsewhere() const { return worker_ != nullptr; }

    // Runs `job` on the worker over a capture of its own, given `moment`; it stops asking the
    // accessibility bus at `deadline` (steady clock). `answered` runs on the main thread once the
    // job is done, however late.
    void readOnWorker(Moment moment, SteadyTime deadline, std::function<void(SelectionCapture&)> job, std::function<void()> answered);

    // `read` over the worker's capture (or the main thread's, without a worker); its answer, or
    // none once `budget` has passed.
    template <typename T>
    QCoro::Task<std::optional<T>> read(std::function<std::optional<T>(SelectionCapture&)> read, Duration budget);

    // The selection of the application in front (accessibility, then optionally the clipboard
    // road, also when the accessibility read ran out of time, never in a field it named a
    // password field).
    QCoro::Task<std::optional<CapturedTextSnapshot>> selection(bool useClipboardFallback);
    QCoro::Task<std::optional<CapturedTextSnapshot>> focusedText(App preferredApp);
    // Without the clipboard road.
    QCoro::Task<std::optional<CursorContextSnapshot>> cursorContext(App preferredApp, bool includeFullDocumentFallback);
    QCoro::Task<FocusedTextField> focusedTextField(App preferredApp);

private:
    struct Worker;

    Moment moment() const;

    Services services_;
    std::shared_ptr<Worker> state_;
    std::unique_ptr<SerialQueue> worker_;
    // A read answered after the reader went (the application quitting) does nothing more.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

template <typename T>
QCoro::Task<std::optional<T>> CaptureReader::read(std::function<std::optional<T>(SelectionCapture&)> read, Duration budget)
{
    if (!worker_)
        co_return read(*services_.capture);
    SharedPromise<std::optional<T>> answer;
    auto result = std::make_shared<std::optional<T>>();
    const SteadyTime deadline = std::chrono::steady_clock::now() + budget;
    readOnWorker(moment(), deadline,
                 [read, result, deadline](SelectionCapture& capture) {
                     std::optional<T> found = read(capture);
                     // A read its deadline cut short is given up, as one the budget outran is:
                     // what it found by then is not the whole answer.
                     if (std::chrono::steady_clock::now() < deadline)
                         *result = std::move(found);
                 },
                 [answer, result]() mutable { answer.resolve(*result); });
    // The first of the answer and the budget wins; the other finds the promise resolved.
    TimerHandle budgetTimer = services_.scheduler->schedule(budget, [answer]() mutable { answer.resolve(std::nullopt); });
    std::optional<T> answered = co_await answer.wait();
    budgetTimer.cancel();
    co_return answered;
}

}  // namespace ploxen
