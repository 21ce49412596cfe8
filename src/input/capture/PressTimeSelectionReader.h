#pragma once

// Reads the selection of a trigger-key press away from the main thread. The accessibility bus
// answers at the pace of its applications, and one that answers slowly (a second per request is
// seen) would otherwise hold the key handling for as long as the walk over its elements takes.
// The reads run one at a time, in order, on a worker of their own with an accessibility
// connection of their own; each is done by its deadline (a request under way then still finishes)
// and its answer comes back on the main thread. Only the accessibility interface is asked, never
// the clipboard.

#include "input/capture/CapturedTextSnapshot.h"
#include "platform/Accessibility.h"
#include "platform/SerialQueue.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class PressTimeSelectionReader {
public:
    // `makeAccessibility` runs on the worker before its first read; a null answer reads nothing.
    using AccessibilityFactory = std::function<std::shared_ptr<Accessibility>()>;

    PressTimeSelectionReader(std::unique_ptr<SerialQueue> worker, AccessibilityFactory makeAccessibility);
    // Waits for the read under way, which its deadline bounds.
    ~PressTimeSelectionReader();
    PressTimeSelectionReader(const PressTimeSelectionReader&) = delete;
    PressTimeSelectionReader& operator=(const PressTimeSelectionReader&) = delete;

    // Reads the selection of `frontmost` (the application in front at the press) or of whichever
    // application has the focus; `done` runs on the main thread with what was found by
    // `deadline` (steady clock), once.
    void read(std::optional<RunningApplicationInfo> frontmost, SteadyTime deadline,
              std::function<void(std::optional<CapturedTextSnapshot>)> done);

private:
    struct Worker;
    std::shared_ptr<Worker> state_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace ploxen
