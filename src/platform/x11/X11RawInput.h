#pragma once

// XInput2 raw events of a private X connection, read on the main thread. Raw events selected on
// the root window reach every client that asks for them, grabs or not (from XInput 2.1 on), and
// selecting them grabs nothing: the listeners built on this only ever hear. The connection's
// socket is watched by a notifier; whatever arrives is read and handed over in order, and a
// handler may destroy this object mid-delivery. Main thread only.

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QSocketNotifier;
union _XEvent;
struct _XDisplay;

namespace ploxen {

class X11Connection;

// The parts of an XIRawEvent the listeners use.
struct X11RawEvent {
    int type = 0;  // XI_RawKeyPress, XI_RawButtonPress, ...
    int detail = 0;  // the keycode or button
    int sourceId = 0;  // the slave device it came through
    unsigned long time = 0;  // server time, ms
};

class X11RawInput {
public:
    // Opens `displayName` (empty: DISPLAY) and checks that its server offers XInput 2.1. Null,
    // with the reason in `error`, when it cannot be used.
    static std::unique_ptr<X11RawInput> open(const QString& displayName, QString* error);
    ~X11RawInput();
    X11RawInput(const X11RawInput&) = delete;
    X11RawInput& operator=(const X11RawInput&) = delete;

    X11Connection& connection() const { return *connection_; }
    _XDisplay* display() const;

    // Selects exactly these raw event types (none: stops hearing) on the root window, from every
    // master device, so each event comes once and not once more per slave. False when the server
    // refused.
    bool select(std::initializer_list<int> rawTypes);
    // Drops what the server sent before now.
    void discardPending();

    // From now on, the event loop calls `onReadable` whenever the connection has something to
    // read, and once soon after this call: events may already wait in Xlib's queue, read while
    // set-up replies came in.
    void startReading(std::function<void()> onReadable);
    // Ends those calls (the notifier may be the sender of the call we are inside).
    void stopReading();
    bool isReading() const { return notifier_ != nullptr; }

    // Reads every event waiting on the connection while it is sound: raw events of this
    // connection's XInput go to `onRaw`, any other event to `onOther`. Returns at once when a
    // handler destroyed this object.
    void readPending(const std::function<void(const X11RawEvent&)>& onRaw,
                     const std::function<void(_XEvent&)>& onOther = {});

private:
    X11RawInput(std::unique_ptr<X11Connection> connection, int xiOpcode);

    std::unique_ptr<X11Connection> connection_;
    int xiOpcode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    // Expires with this object, so that a delivery loop notices a handler that destroyed it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
