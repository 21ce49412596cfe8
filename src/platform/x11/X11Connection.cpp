#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>

#include <csignal>
#include <map>
#include <mutex>

namespace ploxen {
namespace {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using XIOErrorHandlerFn = int (*)(Display*);

std::mutex gMutex;
// The error slot of each of our connections, by display.
std::map<Display*, int*> gConnections;
XErrorHandlerFn gPreviousHandler = nullptr;
XIOErrorHandlerFn gPreviousIoHandler = nullptr;

void ignoreBrokenPipes()
{
    // Xlib writes to the server's socket with plain writes: a server that vanished would raise
    // SIGPIPE and end the process before the I/O error path could run.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

int onProtocolError(Display* display, XErrorEvent* event)
{
    XErrorHandlerFn previous = nullptr;
    {
        std::lock_guard lock(gMutex);
        const auto found = gConnections.find(display);
        if (found != gConnections.end()) {
            if (*found->second == 0)
                *found->second = event->error_code;
            return 0;
        }
        previous = gPreviousHandler;
    }
    // A connection of someone else's (the Qt platform plugin's): theirs to judge.
    return previous ? previous(display, event) : 0;
}

int onIoError(Display* display)
{
    XIOErrorHandlerFn previous = nullptr;
    {
        std::lock_guard lock(gMutex);
        // Ours: return, so that Xlib goes on to the connection's exit handler, which does not exit.
        if (gConnections.count(display))
            return 0;
        previous = gPreviousIoHandler;
    }
    return previous ? previous(display) : 0;
}

}  // namespace

void X11Connection::onIoErrorExit(_XDisplay*, void* self)
{
    // Returning (instead of exiting) leaves the display marked as failed; Xlib sends nothing more on it.
    static_cast<X11Connection*>(self)->broken_ = true;
}

std::unique_ptr<X11Connection> X11Connection::open(const QString& displayName, QString* error)
{
    const QByteArray name = displayName.toLocal8Bit();
    const QString shown = displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    if (shown.isEmpty()) {
        if (error)
            *error = QStringLiteral("no X display: DISPLAY is not set (a Wayland session without XWayland, or no "
                                    "graphical session)");
        return nullptr;
    }
    ignoreBrokenPipes();
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!display) {
        if (error)
            *error = QStringLiteral("cannot open X display \"%1\"").arg(shown);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display, shown));
}

X11Connection::X11Connection(_XDisplay* display, QString name)
    : display_(display)
    , fd_(ConnectionNumber(display))
    , name_(std::move(name))
{
    XSetIOErrorExitHandler(display_, &X11Connection::onIoErrorExit, this);
    std::lock_guard lock(gMutex);
    gConnections[display_] = &firstError_;
    // Installed again by each new connection, in case another library replaced it meanwhile.
    const XErrorHandlerFn current = XSetErrorHandler(&onProtocolError);
    if (current != &onProtocolError)
        gPreviousHandler = current;
    // Xlib's default I/O error handler exits the process itself.
    const XIOErrorHandlerFn currentIo = XSetIOErrorHandler(&onIoError);
    if (currentIo != &onIoError)
        gPreviousIoHandler = currentIo;
}

X11Connection::~X11Connection()
{
    {
        std::lock_guard lock(gMutex);
        gConnections.erase(display_);
    }
    // Closing a failed display only frees it; Xlib does not write to it again.
    XCloseDisplay(display_);
}

int X11Connection::syncAndTakeError()
{
    if (broken_)
        return -1;
    XSync(display_, False);
    if (broken_)
        return -1;
    return takeError();
}

int X11Connection::takeError()
{
    std::lock_guard lock(gMutex);
    const int code = firstError_;
    firstError_ = 0;
    return code;
}

}  // namespace ploxen
