#include "platform/x11/X11RawInput.h"

#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <utility>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace ploxen {

std::unique_ptr<X11RawInput> X11RawInput::open(const QString& displayName, QString* error)
{
    QString reason;
    auto connection = X11Connection::open(displayName, &reason);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!connection)
        return fail(reason);
    Display* display = connection->display();
    int xiOpcode = 0;
    int event = 0;
    int errorBase = 0;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &errorBase))
        return fail(QStringLiteral("the X server on \"%1\" has no XInput extension").arg(connection->name()));
    int major = 2;
    int minor = 2;
    // Raw events reach a client even while another client grabs the device from XI 2.1 on.
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
        return fail(QStringLiteral("the X server on \"%1\" offers XInput %2.%3; 2.1 or later is needed")
                        .arg(connection->name())
                        .arg(major)
                        .arg(minor));
    return std::unique_ptr<X11RawInput>(new X11RawInput(std::move(connection), xiOpcode));
}

X11RawInput::X11RawInput(std::unique_ptr<X11Connection> connection, int xiOpcode)
    : connection_(std::move(connection))
    , xiOpcode_(xiOpcode)
{
}

X11RawInput::~X11RawInput()
{
    stopReading();
}

Display* X11RawInput::display() const
{
    return connection_->display();
}

bool X11RawInput::select(std::initializer_list<int> rawTypes)
{
    if (connection_->isBroken())
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (int type : rawTypes)
        XISetMask(bits, type);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    Display* display = connection_->display();
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    return connection_->syncAndTakeError() == 0;
}

void X11RawInput::discardPending()
{
    Display* display = connection_->display();
    while (!connection_->isBroken() && XPending(display) > 0) {
        XEvent discarded;
        XNextEvent(display, &discarded);
    }
}

void X11RawInput::startReading(std::function<void()> onReadable)
{
    assertMainThread("X11RawInput::startReading");
    stopReading();
    notifier_ = new QSocketNotifier(connection_->fd(), QSocketNotifier::Read);
    // Calls are guarded by this object's token: the notifier outlives it until its deferred delete.
    std::weak_ptr<int> alive = alive_;
    auto read = [alive, onReadable = std::move(onReadable)] {
        if (!alive.expired() && onReadable)
            onReadable();
    };
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, read);
    QTimer::singleShot(0, notifier_, read);
}

void X11RawInput::stopReading()
{
    if (!notifier_)
        return;
    notifier_->setEnabled(false);
    std::exchange(notifier_, nullptr)->deleteLater();
}

void X11RawInput::readPending(const std::function<void(const X11RawEvent&)>& onRaw,
                              const std::function<void(XEvent&)>& onOther)
{
    std::weak_ptr<int> alive = alive_;
    Display* display = connection_->display();
    while (!connection_->isBroken() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != GenericEvent || event.xcookie.extension != xiOpcode_) {
            if (onOther)
                onOther(event);
        } else if (XGetEventData(display, &event.xcookie)) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const X11RawEvent copy{event.xcookie.evtype, raw->detail, raw->sourceid, raw->time};
            XFreeEventData(display, &event.xcookie);
            if (onRaw)
                onRaw(copy);
        }
        if (alive.expired())
            return;  // a handler destroyed this object
    }
}

}  // namespace ploxen
