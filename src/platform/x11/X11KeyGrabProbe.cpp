#include "platform/x11/X11KeyGrabProbe.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Keyboard.h"

#include <X11/Xlib.h>

namespace ploxen {

KeyGrabProbeResult probeFnKeyGrab(const QString& displayName, const QString& fnKeysymName, QString* error)
{
    QString reason;
    const std::unique_ptr<X11Connection> connection = X11Connection::open(displayName, &reason);
    if (!connection) {
        if (error)
            *error = reason;
        return KeyGrabProbeResult::noDisplay;
    }
    X11Keyboard keyboard;
    if (!keyboard.load(connection->display(), fnKeysymName, &reason)) {
        if (error)
            *error = reason;
        return KeyGrabProbeResult::noDisplay;
    }
    if (!keyboard.fnKeycode())
        return KeyGrabProbeResult::noSuchKey;
    Display* display = connection->display();
    const Window root = DefaultRootWindow(display);
    const int keycode = int(*keyboard.fnKeycode());
    connection->takeError();
    XGrabKey(display, keycode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    const int grabError = connection->syncAndTakeError();
    if (grabError == BadAccess)
        return KeyGrabProbeResult::grabbedByAnotherClient;
    if (grabError < 0) {
        if (error)
            *error = QStringLiteral("the display connection broke");
        return KeyGrabProbeResult::noDisplay;
    }
    XUngrabKey(display, keycode, AnyModifier, root);
    connection->syncAndTakeError();
    return KeyGrabProbeResult::free;
}

}  // namespace ploxen
