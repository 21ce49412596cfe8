#pragma once

// Hears mouse button presses anywhere on the desktop, in any application's window or none, without
// consuming them: what a floating panel needs to close on a click outside itself. Only presses of
// the primary and secondary buttons are reported, with the pointer's position in global screen
// coordinates at that moment. Presses made before start() are never reported.

#include <QPoint>

#include <functional>

namespace ploxen {

class GlobalPointerMonitor {
public:
    using PressHandler = std::function<void(QPoint globalPosition)>;

    virtual ~GlobalPointerMonitor() = default;
    // Starts (or restarts) hearing presses; the handler runs on the main thread. False when this
    // session cannot be listened to (no display, no input extension).
    virtual bool start(PressHandler onPress) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

}  // namespace ploxen
