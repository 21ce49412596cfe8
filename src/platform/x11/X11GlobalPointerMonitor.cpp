#include "platform/x11/X11GlobalPointerMonitor.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace ploxen {

struct X11GlobalPointerMonitor::State {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    int xiOpcode = 0;
    PressHandler onPress;
    // Expires with this state, so a handler that stops the monitor ends the delivery loop.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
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
    QString reason;
    auto connection = X11Connection::open(displayName_, &reason);
    auto refuse = [&](const QString& why) {
        LogLine(QStringLiteral("[X11PointerMonitor]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Pointer monitor unavailable"))
            .kv(QStringLiteral("reason"), why);
        return false;
    };
    if (!connection)
        return refuse(reason);
    Display* display = connection->display();
    auto state = std::make_unique<State>();
    int event = 0;
    int errorBase = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &state->xiOpcode, &event, &errorBase)
        || XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
        return refuse(QStringLiteral("no XInput 2.1 on \"%1\"").arg(connection->name()));

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    if (connection->syncAndTakeError() != 0)
        return refuse(QStringLiteral("raw button events cannot be selected"));
    // Whatever the server sent before this moment (the press that opened the panel, typically)
    // belongs to the past.
    while (XPending(display) > 0) {
        XEvent discarded;
        XNextEvent(display, &discarded);
    }

    state->onPress = std::move(onPress);
    state->connection = std::move(connection);
    state->notifier = std::make_unique<QSocketNotifier>(state->connection->fd(), QSocketNotifier::Read);
    std::weak_ptr<int> alive = state->alive;
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, state->notifier.get(), [this, alive] {
        if (!alive.expired())
            readEvents();
    });
    state_ = std::move(state);
    return true;
}

void X11GlobalPointerMonitor::stop()
{
    if (!state_)
        return;
    if (state_->notifier) {
        state_->notifier->setEnabled(false);
        // It may be the sender of the call we are inside.
        state_->notifier.release()->deleteLater();
    }
    state_.reset();
}

bool X11GlobalPointerMonitor::isActive() const
{
    return state_ && !state_->connection->isBroken();
}

void X11GlobalPointerMonitor::readEvents()
{
    if (!state_)
        return;
    std::weak_ptr<int> alive = state_->alive;
    X11Connection& connection = *state_->connection;
    Display* display = connection.display();
    while (!connection.isBroken() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != GenericEvent || event.xcookie.extension != state_->xiOpcode)
            continue;
        if (!XGetEventData(display, &event.xcookie))
            continue;
        bool press = false;
        if (event.xcookie.evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            // Primary and secondary buttons only: the wheel arrives as buttons 4 to 7.
            press = raw->detail == 1 || raw->detail == 3;
        }
        XFreeEventData(display, &event.xcookie);
        if (!press)
            continue;
        ::Window root = 0;
        ::Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int winX = 0;
        int winY = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &buttons))
            continue;
        PressHandler handler = state_->onPress;
        if (handler)
            handler(QPoint(rootX, rootY));
        if (alive.expired())
            return;  // the handler stopped the monitor
    }
    if (connection.isBroken() && state_->notifier) {
        state_->notifier->setEnabled(false);
        state_->notifier.release()->deleteLater();
    }
}

}  // namespace ploxen
