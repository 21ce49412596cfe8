/*
 * Reads the selected text of the application in front at a key press on a worker queue and hands
 * the result to the main thread. `read` only queues a job; the job calls `Worker::read`, which
 * builds the accessibility connection and the capture on first use and then keeps both. The reader
 * and its jobs share the `Worker`, which needs no lock because the serial queue runs one job at a
 * time.
 */
#include "input/capture/PressTimeSelectionReader.h"

#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/MainThread.h"

namespace ploxen {

// Lives on the worker: touched only by its jobs.
struct PressTimeSelectionReader::Worker {
    AccessibilityFactory makeAccessibility;
    bool made = false;
    std::shared_ptr<Accessibility> accessibility;
    // The desktop as it was at the press: its front application, which the capture names.
    InMemoryWorkspace moment;
    // Holds raw pointers to `accessibility` and `moment`, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<SelectionCapture> capture;

    std::optional<CapturedTextSnapshot> read(const std::optional<RunningApplicationInfo>& frontmost, SteadyTime deadline)
    {
        if (!made) {
            // Set before the factory runs: a null answer is remembered, and later reads return
            // nothing without asking again.
            made = true;
            accessibility = makeAccessibility ? makeAccessibility() : nullptr;
            if (accessibility) {
                SelectionCaptureServices services;
                services.accessibility = accessibility.get();
                services.workspace = &moment;
                capture = std::make_unique<SelectionCapture>(std::move(services));
            }
        }
        if (!capture)
            return std::nullopt;
        moment.setRunningApplications(frontmost ? std::vector<RunningApplicationInfo>{*frontmost} : std::vector<RunningApplicationInfo>{});
        moment.setFrontmost(frontmost);
        accessibility->setReadDeadline(deadline);
        std::optional<CapturedTextSnapshot> snapshot = capture->captureSelectionSnapshot(std::nullopt, false);
        // Cleared so that the connection does not keep an expired deadline between reads.
        accessibility->setReadDeadline(std::nullopt);
        return snapshot;
    }
};

PressTimeSelectionReader::PressTimeSelectionReader(std::unique_ptr<SerialQueue> worker, AccessibilityFactory makeAccessibility)
    : state_(std::make_shared<Worker>()), queue_(std::move(worker))
{
    state_->makeAccessibility = std::move(makeAccessibility);
}

PressTimeSelectionReader::~PressTimeSelectionReader()
{
    // The queue finishes the reads already asked for; each is over by its deadline.
    queue_.reset();
}

void PressTimeSelectionReader::read(std::optional<RunningApplicationInfo> frontmost, SteadyTime deadline,
                                    std::function<void(std::optional<CapturedTextSnapshot>)> done)
{
    // The job holds its own reference to the state and does not touch `this`.
    queue_->async([state = state_, frontmost = std::move(frontmost), deadline, done = std::move(done)]() mutable {
        std::optional<CapturedTextSnapshot> snapshot = state->read(frontmost, deadline);
        postToMainThread([done = std::move(done), snapshot = std::move(snapshot)] { done(snapshot); });
    });
}

}  // namespace ploxen
