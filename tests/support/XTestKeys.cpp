#include "support/XTestKeys.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <thread>

#include <X11/XKBlib.h>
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

constexpr std::chrono::milliseconds kXTestHold{12};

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

}  // namespace

bool sendXTestChord(const QString& display, const QString& chord, bool press, bool release)
{
    XTestConnection x(display);
    if (!x.connection)
        return false;
    QList<KeyCode> keys;
    for (const QString& name : chord.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const KeySym keysym = chordKeySym(name);
        const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(x.connection, keysym);
        // Only a key whose first level is the keysym types it without a modifier of its own.
        if (keycode == 0 || XkbKeycodeToKeysym(x.connection, keycode, 0, 0) != keysym)
            return false;
        keys.append(keycode);
    }
    if (keys.isEmpty())
        return false;
    bool sent = true;
    if (press) {
        for (const KeyCode keycode : keys)
            sent = XTestFakeKeyEvent(x.connection, keycode, True, CurrentTime) && sent;
    }
    if (press && release) {
        // Held for a moment, as xdotool holds a key (12 ms): a press and a release at the same
        // server time would read as a key that repeats.
        XSync(x.connection, False);
        std::this_thread::sleep_for(kXTestHold);
    }
    if (release) {
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            sent = XTestFakeKeyEvent(x.connection, *it, False, CurrentTime) && sent;
    }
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
