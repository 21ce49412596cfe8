#include "support/XTestKeys.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <chrono>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ploxen::test {

namespace {

// Opens `display`, hands the connection to `send` when the server has XTest, and returns once the
// server has every event sent.
template <typename Send>
bool sendThroughXTest(const QString& display, Send&& send)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool sent = XTestQueryExtension(connection, &event, &error, &major, &minor) && send(connection);
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

}  // namespace

bool sendXTestKey(const QString& display, unsigned keycode, bool down)
{
    return sendThroughXTest(display, [&](Display* connection) {
        return XTestFakeKeyEvent(connection, keycode, down ? True : False, CurrentTime) != 0;
    });
}

bool sendXTestPointer(const QString& display, QPoint onScreen, bool click)
{
    return sendThroughXTest(display, [&](Display* connection) {
        if (!XTestFakeMotionEvent(connection, 0, onScreen.x(), onScreen.y(), CurrentTime))
            return false;
        return !click
               || (XTestFakeButtonEvent(connection, 1, True, CurrentTime) && XTestFakeButtonEvent(connection, 1, False, CurrentTime));
    });
}

namespace {

constexpr std::chrono::milliseconds kXTestHold{12};

}  // namespace

bool sendXTestClick(const QString& display, QPoint onScreen, int button)
{
    return sendThroughXTest(display, [&](Display* connection) {
        if (!XTestFakeMotionEvent(connection, 0, onScreen.x(), onScreen.y(), CurrentTime)
            || !XTestFakeButtonEvent(connection, unsigned(button), True, CurrentTime))
            return false;
        XSync(connection, False);
        std::this_thread::sleep_for(kXTestHold);
        return XTestFakeButtonEvent(connection, unsigned(button), False, CurrentTime) != 0;
    });
}

namespace {

struct XTestConnection {
    explicit XTestConnection(const QString& display)
        : connection(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (connection && !XTestQueryExtension(connection, &event, &error, &major, &minor)) {
            XCloseDisplay(connection);
            connection = nullptr;
        }
    }
    ~XTestConnection()
    {
        if (connection) {
            XSync(connection, False);
            XCloseDisplay(connection);
        }
    }
    XTestConnection(const XTestConnection&) = delete;
    XTestConnection& operator=(const XTestConnection&) = delete;
    Display* connection = nullptr;
};

// xdotool's names for the modifiers of a chord.
KeySym chordKeySym(const QString& name)
{
    static const QHash<QString, QString> aliases{{QStringLiteral("ctrl"), QStringLiteral("Control_L")},
                                                 {QStringLiteral("control"), QStringLiteral("Control_L")},
                                                 {QStringLiteral("shift"), QStringLiteral("Shift_L")},
                                                 {QStringLiteral("alt"), QStringLiteral("Alt_L")},
                                                 {QStringLiteral("super"), QStringLiteral("Super_L")},
                                                 {QStringLiteral("meta"), QStringLiteral("Meta_L")}};
    const QString keysym = aliases.value(name.toLower(), name);
    return XStringToKeysym(keysym.toLatin1().constData());
}

// The keycodes of a chord's keys, in order; none when a key is not on the keyboard as named.
QList<KeyCode> chordKeyCodes(Display* connection, const QString& chord)
{
    QList<KeyCode> keys;
    for (const QString& name : chord.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const KeySym keysym = chordKeySym(name);
        const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(connection, keysym);
        // Only a key whose first level is the keysym types it without a modifier of its own.
        if (keycode == 0 || XkbKeycodeToKeysym(connection, keycode, 0, 0) != keysym)
            return {};
        keys.append(keycode);
    }
    return keys;
}

bool fakeChord(Display* connection, const QList<KeyCode>& keys, bool press, bool release)
{
    bool sent = true;
    if (press) {
        for (const KeyCode keycode : keys)
            sent = XTestFakeKeyEvent(connection, keycode, True, CurrentTime) && sent;
    }
    if (press && release) {
        // Held for a moment, as xdotool holds a key (12 ms): a press and a release at the same
        // server time would read as a key that repeats.
        XSync(connection, False);
        std::this_thread::sleep_for(kXTestHold);
    }
    if (release) {
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            sent = XTestFakeKeyEvent(connection, *it, False, CurrentTime) && sent;
    }
    return sent;
}

// A request about a window that has gone fails; the window is then not counted (Xlib's default
// handler would end the process).
int ignorePopupErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The 32-bit values of a window's property of `type`; none when it has no such property.
QList<unsigned long> longProperty(Display* connection, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (XGetWindowProperty(connection, window, property, 0, 32, False, type, &actualType, &format, &count, &after, &data) == Success
        && actualType == type && format == 32 && data) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.append(items[i]);
    }
    if (data)
        XFree(data);
    return values;
}

bool popupMenuShows(Display* connection, qint64 processId)
{
    const Atom pidAtom = XInternAtom(connection, "_NET_WM_PID", False);
    const Atom typeAtom = XInternAtom(connection, "_NET_WM_WINDOW_TYPE", False);
    const Atom transientAtom = XInternAtom(connection, "WM_TRANSIENT_FOR", False);
    const QList<unsigned long> menuTypes{XInternAtom(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False),
                                         XInternAtom(connection, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False)};
    const QList<unsigned long> plainType{XInternAtom(connection, "_NET_WM_WINDOW_TYPE_NORMAL", False)};
    Window root = DefaultRootWindow(connection);
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection, root, &root, &parent, &children, &count))
        return false;
    bool shows = false;
    // Override-redirect windows stay children of the root (the window manager frames none).
    for (unsigned i = 0; i < count && !shows; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection, children[i], &attributes) || attributes.map_state != IsViewable
            || !attributes.override_redirect)
            continue;
        const QList<unsigned long> pid = longProperty(connection, children[i], pidAtom, XA_CARDINAL);
        if (pid.size() != 1 || qint64(pid.first()) != processId || longProperty(connection, children[i], transientAtom, XA_WINDOW).isEmpty())
            continue;
        // Qt 6.4 types a menu's window as a plain one; its windows that float over others
        // unmanaged (the pill) are typed as utilities.
        const QList<unsigned long> types = longProperty(connection, children[i], typeAtom, XA_ATOM);
        shows = types == plainType || std::any_of(types.begin(), types.end(), [&](unsigned long type) { return menuTypes.contains(type); });
    }
    if (children)
        XFree(children);
    return shows;
}

// Whether another client holds the keyboard: a grab of our own is then refused. One that is
// granted is let go at once.
bool keyboardGrabbedElsewhere(Display* connection)
{
    const int status = XGrabKeyboard(connection, DefaultRootWindow(connection), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess)
        XUngrabKeyboard(connection, CurrentTime);
    return status == AlreadyGrabbed;
}

// Runs `step` with the X server held by this connection: no other client's request (a menu
// letting the keyboard go, a window closing) is served meanwhile.
template <typename Step>
bool whileServerHeld(Display* connection, Step step)
{
    XErrorHandler previous = XSetErrorHandler(ignorePopupErrors);
    XGrabServer(connection);
    XSync(connection, False);
    const bool outcome = step();
    XUngrabServer(connection);
    XSync(connection, False);
    XSetErrorHandler(previous);
    return outcome;
}

}  // namespace

bool sendXTestChord(const QString& display, const QString& chord, bool press, bool release)
{
    XTestConnection x(display);
    if (!x.connection)
        return false;
    const QList<KeyCode> keys = chordKeyCodes(x.connection, chord);
    return !keys.isEmpty() && fakeChord(x.connection, keys, press, release);
}

bool popupMenuHoldsKeyboard(const QString& display, qint64 processId)
{
    XTestConnection x(display);
    if (!x.connection)
        return false;
    return whileServerHeld(x.connection, [&] { return popupMenuShows(x.connection, processId) && keyboardGrabbedElsewhere(x.connection); });
}

bool sendXTestChordToPopupMenu(const QString& display, const QString& chord, qint64 processId, bool& sent)
{
    sent = false;
    XTestConnection x(display);
    if (!x.connection)
        return false;
    const QList<KeyCode> keys = chordKeyCodes(x.connection, chord);
    if (keys.isEmpty())
        return false;
    return whileServerHeld(x.connection, [&] {
        if (!popupMenuShows(x.connection, processId) || !keyboardGrabbedElsewhere(x.connection))
            return true;
        // The server hands a faked key on at once, to the window that holds the grab.
        sent = fakeChord(x.connection, keys, true, true);
        return sent;
    });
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

KeyboardElsewhere::KeyboardElsewhere(const QString& display, QPoint onScreen)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return;
    connection_ = connection;
    // Left to itself by the window manager: it neither moves it nor gives the focus back.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(connection, DefaultRootWindow(connection), onScreen.x(), onScreen.y(), 1, 1, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    window_ = window;
    XMapRaised(connection, window);
    XSync(connection, False);
    // The focus goes to a window once it is viewable; mapped a moment ago, it may not be yet.
    for (int tries = 0; tries < 50; ++tries) {
        XWindowAttributes state{};
        if (XGetWindowAttributes(connection, window, &state) && state.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XSetInputFocus(connection, window, RevertToPointerRoot, CurrentTime);
    XSync(connection, False);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(connection, &focused, &revert);
    holds_ = focused == window;
}

KeyboardElsewhere::~KeyboardElsewhere()
{
    auto* connection = static_cast<Display*>(connection_);
    if (!connection)
        return;
    if (window_)
        XDestroyWindow(connection, Window(window_));
    XSync(connection, False);
    XCloseDisplay(connection);
}

}  // namespace ploxen::test
