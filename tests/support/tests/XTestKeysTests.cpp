// The keys the desktop tests send from their own process, as a window on the X server
// receives them.

#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/XTestKeys.h"

#include <QList>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

namespace ploxen::test {
namespace {

// One key event as the focused window saw it.
struct XTestKeysSeen {
    bool press = false;
    QString key;  // the keysym's name
    unsigned modifiers = 0;
    bool operator==(const XTestKeysSeen&) const = default;
};

void PrintTo(const XTestKeysSeen& seen, std::ostream* out)
{
    *out << (seen.press ? "press " : "release ") << seen.key.toStdString() << " mods=" << seen.modifiers;
}

// A window covering the screen that has the keyboard focus and records what reaches it.
class XTestKeysWindow {
public:
    explicit XTestKeysWindow(const QString& display)
        : connection_(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        if (!connection_)
            return;
        const int screen = DefaultScreen(connection_);
        window_ = XCreateSimpleWindow(connection_, RootWindow(connection_, screen), 0, 0, unsigned(DisplayWidth(connection_, screen)),
                                      unsigned(DisplayHeight(connection_, screen)), 0, 0, 0);
        XSelectInput(connection_, window_, KeyPressMask | KeyReleaseMask | ExposureMask);
        XMapRaised(connection_, window_);
        // Mapped (its first exposure) before it can take the focus.
        XEvent exposed;
        XWindowEvent(connection_, window_, ExposureMask, &exposed);
        XSetInputFocus(connection_, window_, RevertToParent, CurrentTime);
        XSync(connection_, False);
    }
    ~XTestKeysWindow()
    {
        if (connection_)
            XCloseDisplay(connection_);
    }
    bool ready() const { return connection_ != nullptr; }

    QList<XTestKeysSeen> seen()
    {
        XSync(connection_, False);
        QList<XTestKeysSeen> out;
        XEvent event;
        while (XCheckWindowEvent(connection_, window_, KeyPressMask | KeyReleaseMask, &event)) {
            const KeySym keysym = XLookupKeysym(&event.xkey, 0);
            out.append({event.type == KeyPress, QString::fromLatin1(XKeysymToString(keysym)), event.xkey.state});
        }
        return out;
    }

private:
    Display* connection_ = nullptr;
    Window window_ = 0;
};

TEST(XTestKeys, AChordGoesDownInOrderAndComesUpInReverseWithItsModifierHeld)
{
    XvfbServer x(640, 480);
    if (!x.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(x.whyUnavailable());
    XTestKeysWindow window(x.display());
    ASSERT_TRUE(window.ready());

    ASSERT_TRUE(sendXTestChord(x.display(), QStringLiteral("shift+Tab"), true, true));
    EXPECT_EQ(window.seen(), (QList<XTestKeysSeen>{{true, QStringLiteral("Shift_L"), 0},
                                                   {true, QStringLiteral("Tab"), ShiftMask},
                                                   {false, QStringLiteral("Tab"), ShiftMask},
                                                   {false, QStringLiteral("Shift_L"), ShiftMask}}));

    // Held and let go in two calls, as a chord's modifier is.
    ASSERT_TRUE(sendXTestChord(x.display(), QStringLiteral("ctrl"), true, false));
    ASSERT_TRUE(sendXTestChord(x.display(), QStringLiteral("End"), true, true));
    ASSERT_TRUE(sendXTestChord(x.display(), QStringLiteral("Control_L"), false, true));
    EXPECT_EQ(window.seen(), (QList<XTestKeysSeen>{{true, QStringLiteral("Control_L"), 0},
                                                   {true, QStringLiteral("End"), ControlMask},
                                                   {false, QStringLiteral("End"), ControlMask},
                                                   {false, QStringLiteral("Control_L"), ControlMask}}));
}

TEST(XTestKeys, AKeyThatIsNotOnTheKeyboardAsNamedIsLeftToTheCallerAndNothingIsSent)
{
    XvfbServer x(640, 480);
    if (!x.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(x.whyUnavailable());
    XTestKeysWindow window(x.display());
    ASSERT_TRUE(window.ready());

    // "A" is the second level of the A key (it needs Shift); the others name no key at all.
    for (const QString& chord : {QStringLiteral("A"), QStringLiteral("ctrl+A"), QStringLiteral("NoSuchKey"), QStringLiteral("+"), QString()})
        EXPECT_FALSE(sendXTestChord(x.display(), chord, true, true)) << qPrintable(chord);
    EXPECT_EQ(window.seen(), QList<XTestKeysSeen>());
}

}  // namespace
}  // namespace ploxen::test
