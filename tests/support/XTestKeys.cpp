#include "support/XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ploxen::test {

bool sendXTestKey(const QString& display, unsigned keycode, bool down)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool sent = XTestQueryExtension(connection, &event, &error, &major, &minor)
                      && XTestFakeKeyEvent(connection, keycode, down ? True : False, CurrentTime);
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

namespace {

int grabError = 0;

int recordGrabError(Display*, XErrorEvent* event)
{
    grabError = event->error_code;
    return 0;
}

}  // namespace

ForeignKeyGrab::ForeignKeyGrab(const QString& display, unsigned keycode)
    : keycode_(keycode)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return;
    connection_ = connection;
    // A refused grab comes back as an error event; Xlib's default handler would end the process.
    XSync(connection, False);
    grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    XGrabKey(connection, int(keycode), AnyModifier, DefaultRootWindow(connection), False, GrabModeAsync, GrabModeAsync);
    XSync(connection, False);
    XSetErrorHandler(previous);
    held_ = grabError == 0;
}

ForeignKeyGrab::~ForeignKeyGrab()
{
    auto* connection = static_cast<Display*>(connection_);
    if (!connection)
        return;
    if (held_) {
        XUngrabKey(connection, int(keycode_), AnyModifier, DefaultRootWindow(connection));
        XSync(connection, False);
    }
    XCloseDisplay(connection);
}

}  // namespace ploxen::test
