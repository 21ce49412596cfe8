#pragma once

// One private Xlib connection, safe to lose: protocol errors of its requests are collected
// instead of ending the process (Xlib's default), and an I/O error (the server went away) marks
// it broken instead of calling exit(). Once broken, no request is sent on it again. A connection is
// used by the thread that opened it only (Xlib 1.8 locks its shared state for us); the X layers
// built on it are main-thread objects, a blocking probe may open its own on a worker thread.

#include <QString>

#include <memory>

struct _XDisplay;

namespace ploxen {

class X11Connection {
public:
    // Opens `displayName` (empty: the DISPLAY variable). Null, with the reason in `error`, when no
    // X server is reachable.
    static std::unique_ptr<X11Connection> open(const QString& displayName, QString* error);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The Xlib display; only to be used while !isBroken().
    _XDisplay* display() const { return display_; }
    int fd() const { return fd_; }
    const QString& name() const { return name_; }
    bool isBroken() const { return broken_; }

    // Waits for the server to have handled every request sent so far and gives the first
    // protocol error code they caused since the last call (0 when none); -1 when the connection
    // is broken.
    int syncAndTakeError();
    // The first protocol error code since the last take, without a round trip.
    int takeError();

private:
    X11Connection(_XDisplay* display, QString name);
    static void onIoErrorExit(_XDisplay* display, void* self);

    _XDisplay* display_ = nullptr;
    int fd_ = -1;
    QString name_;
    bool broken_ = false;
    int firstError_ = 0;
};

}  // namespace ploxen
