#include "platform/x11/X11ClipboardHandOver.h"

#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <optional>

namespace ploxen::X11ClipboardHandOver {

Outcome handOver(const QString& displayName, Duration limit, const std::function<void()>& serve)
{
    assertMainThread("X11ClipboardHandOver::handOver");
    QString error;
    const std::unique_ptr<X11Connection> connection = X11Connection::open(displayName, &error);
    if (!connection)
        return Outcome::unavailable;
    Display* display = connection->display();
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(display, manager) == None)
        return Outcome::noManager;
    // Our own requestor: the manager sends its answer here. Without a list of targets on it, the
    // manager asks the clipboard's owner for all of them.
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, manager, XInternAtom(display, "SAVE_TARGETS", False),
                      XInternAtom(display, "PLOXEN_CLIPBOARD_SAVE", False), requestor, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<Outcome> outcome;
    while (!outcome && !connection->isBroken()) {
        while (!outcome && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == requestor)
                outcome = event.xselection.property != None ? Outcome::kept : Outcome::refused;
        }
        if (outcome || std::chrono::steady_clock::now() >= deadline)
            break;
        pollfd watched{connection->fd(), POLLIN, 0};
        ::poll(&watched, 1, 5);
        serve();
    }
    if (!connection->isBroken())
        XDestroyWindow(display, requestor);
    return outcome.value_or(Outcome::timedOut);
}

}  // namespace ploxen::X11ClipboardHandOver
