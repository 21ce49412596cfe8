#pragma once

// The last few changes of the frontmost application, each with the moment on the desktop's event
// clock (the display server's milliseconds, wrapping at 32 bits) from which it held and the
// application in front before it. A key read late (the main thread was busy) is judged by the
// application that was in front when the key went down, not by the one in front when it is read:
// an Escape that closed a dialog elsewhere, whose window manager then put our window in front,
// is still another application's key.

#include "platform/Workspace.h"

#include <QtGlobal>

#include <deque>
#include <optional>

namespace ploxen {

class FrontmostHistory {
public:
    static constexpr std::size_t kKept = 8;

    // From `desktopTime` on, the application in front is no longer `before`.
    void record(quint32 desktopTime, std::optional<RunningApplicationInfo> before)
    {
        changes_.push_back({desktopTime, std::move(before)});
        if (changes_.size() > kKept)
            changes_.pop_front();
    }

    // The application in front at `desktopTime`, given the one in front now.
    std::optional<RunningApplicationInfo> at(quint32 desktopTime, std::optional<RunningApplicationInfo> current) const
    {
        for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
            // Earlier on a wrapping clock: within half its range before.
            if (qint32(desktopTime - change->time) >= 0)
                break;
            current = change->before;
        }
        return current;
    }

private:
    struct Change {
        quint32 time;
        std::optional<RunningApplicationInfo> before;
    };
    std::deque<Change> changes_;
};

}  // namespace ploxen
