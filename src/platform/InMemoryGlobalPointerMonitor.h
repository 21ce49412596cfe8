#pragma once

// A pointer monitor that tests drive: press() reports a press while the monitor listens, and
// start() can be made to fail.

#include "platform/GlobalPointerMonitor.h"

namespace ploxen {

class InMemoryGlobalPointerMonitor final : public GlobalPointerMonitor {
public:
    bool start(PressHandler onPress) override
    {
        if (refuseStart_)
            return false;
        handler_ = std::move(onPress);
        ++startCount_;
        return true;
    }
    void stop() override { handler_ = nullptr; }
    bool isActive() const override { return static_cast<bool>(handler_); }

    // A press at `position`; false when nobody listens.
    bool press(QPoint position)
    {
        if (!handler_)
            return false;
        // The handler may stop the monitor while it runs.
        PressHandler handler = handler_;
        handler(position);
        return true;
    }
    void setRefuseStart(bool refuse) { refuseStart_ = refuse; }
    int startCount() const { return startCount_; }

private:
    PressHandler handler_;
    bool refuseStart_ = false;
    int startCount_ = 0;
};

}  // namespace ploxen
