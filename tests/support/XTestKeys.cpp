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

}  // namespace ploxen::test
