#pragma once

// The pointer monitor over X11: XInput2 raw button presses selected on the root window of a
// private connection (they reach every client that asks, grabs or not, and selecting them grabs
// nothing), with the pointer's position asked of the server when one arrives. Presses queued
// before start() are dropped. Main thread only.

#include "platform/GlobalPointerMonitor.h"

#include <QString>

#include <memory>

namespace ploxen {

class X11GlobalPointerMonitor final : public GlobalPointerMonitor {
public:
    explicit X11GlobalPointerMonitor(QString displayName = {});
    ~X11GlobalPointerMonitor() override;

    bool start(PressHandler onPress) override;
    void stop() override;
    bool isActive() const override;

private:
    struct State;
    void readEvents();

    QString displayName_;
    std::unique_ptr<State> state_;
};

}  // namespace ploxen
