#pragma once

// What an X display shows, read the way a person looks at it: the whole screen as an image, and
// where a top-level window and its window-manager frame lie. For the desktop tests.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::test {

struct ScreenWindow {
    QRect client;  // the window's own area, in screen pixels
    QRect frame;   // the client grown by the frame the window manager announced (_NET_FRAME_EXTENTS)
};

// The root window's pixels; null when the display cannot be read.
QImage grabScreen(const QString& display);

// The largest viewable window titled exactly `title`; none when there is none.
std::optional<ScreenWindow> findScreenWindow(const QString& display, const QString& title);

// Where the icon of the process `processId` lies in the tray (trayer's window, titled "panel"):
// a viewable window of that process embedded in it, in screen pixels. None while the tray holds
// no icon of it (a process docks its icon a while after it has started).
std::optional<QRect> trayIconOf(const QString& display, qint64 processId);

// What of that window the screen shows, in screen pixels: its shape (without a compositor a window
// cut to its drawing), or its whole area when it has none; none when there is no such window.
std::optional<QRegion> shownRegion(const QString& display, const QString& title);

// Asks the window manager to maximise the window titled exactly `title`, as its title bar's button
// does; false when there is no such window or the display cannot be reached.
bool maximizeWindow(const QString& display, const QString& title);

// Asks the window manager to close the window titled exactly `title`, as its title bar's close
// button (or another program, through _NET_CLOSE_WINDOW) does; false when there is no such window
// or the display cannot be reached.
bool askWindowManagerToClose(const QString& display, const QString& title);

// Returns once the window manager has handled everything sent to it before the call, and what
// that made the X server tell it in turn (the focus it gave a window coming up): it is asked for
// the frame of a new window of its own (_NET_REQUEST_FRAME_EXTENTS) twice over, each answer
// coming after everything queued before the question. False when it did not answer within
// `limitMilliseconds` or the display cannot be reached.
bool windowManagerCaughtUp(const QString& display, int limitMilliseconds = 10000);

// The title of the window that has the keyboard (the window manager's _NET_ACTIVE_WINDOW); empty
// when none has it or the display cannot be reached.
QString activeWindowTitle(const QString& display);
// The titles of the windows the window manager manages, in the order they came up (its client
// list), the newest last: a window that came up without the keyboard is found here.
QStringList managedWindowTitles(const QString& display);

// Saves `image` as `<name>.png` into the folder PLOXEN_TEST_SCREENSHOTS names, when it is set, so
// a person can look at what a desktop test saw; returns the path written (empty when none).
QString keepScreenshot(const QImage& image, const QString& name);

}  // namespace ploxen::test
