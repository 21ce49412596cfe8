#include "platform/x11/X11GlobalPointerMonitor.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RawInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace ploxen {

struct X11GlobalPointerMonitor::State {
    std::unique_ptr<X11RawInput> input;
    PressHandler onPress;
};

X11GlobalPointerMonitor::X11GlobalPointerMonitor(QString displayName)
    : displayName_(std::move(displayName))
{
}

X11GlobalPointerMonitor::~X11GlobalPointerMonitor()
{
    stop();
}

bool X11GlobalPointerMonitor::start(PressHandler onPress)
{
    assertMainThread("X11GlobalPointerMonitor::start");
    stop();
    auto refuse = [&](const QString& why) {
        LogLine(QStringLiteral("[X11PointerMonitor]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Pointer monitor unavailable"))
            .kv(QStringLiteral("reason"), why);
        return false;
    };
    QString reason;
    auto input = X11RawInput::open(displayName_, &reason);
    if (!input)
        return refuse(reason);
    if (!input->select({XI_RawButtonPress}))
        return refuse(QStringLiteral("raw button events cannot be selected"));
    // Whatever the server sent before this moment (the press that opened the panel, typically)
    // belongs to the past.
    input->discardPending();

    state_ = std::make_unique<State>();
    state_->onPress = std::move(onPress);
    state_->input = std::move(input);
    state_->input->startReading([this] { readEvents(); });
    return true;
}

void X11GlobalPointerMonitor::stop()
{
    state_.reset();
}

bool X11GlobalPointerMonitor::isActive() const
{
    return state_ && !state_->input->connection().isBroken();
}

void X11GlobalPointerMonitor::readEvents()
{
    if (!state_)
        return;
    X11RawInput& input = *state_->input;
    input.readPending([this, &input](const X11RawEvent& raw) {
        // Primary and secondary buttons only: the wheel arrives as buttons 4 to 7.
        if (raw.type != XI_RawButtonPress || (raw.detail != 1 && raw.detail != 3))
            return;
        Display* display = input.display();
        ::Window root = 0;
        ::Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int winX = 0;
        int winY = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &buttons))
            return;
        // A copy: the handler may stop the monitor.
        PressHandler handler = state_->onPress;
        if (handler)
            handler(QPoint(rootX, rootY));
    });
    if (state_ && state_->input->connection().isBroken())
        state_->input->stopReading();
}

}  // namespace ploxen
