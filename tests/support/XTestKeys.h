#pragma once

#include <QPoint>
#include <QString>

namespace ploxen::test {

// Presses or releases the key with X keycode `keycode` on the X server `display` through XTest,
// from this process: the event is on the server when the call returns (no helper program to
// start first). False when the display cannot be opened or has no XTest.
bool sendXTestKey(const QString& display, unsigned keycode, bool down);

// Moves XTest's pointer to `onScreen` on the X server `display` and, with `click`, presses and
// releases its first button there. False when the display cannot be opened or has no XTest.
// Kept here so that no test unit includes Xlib, whose macros (None, Unsorted…) break Qt headers
// compiled after it in the same unit.
bool sendXTestPointer(const QString& display, QPoint onScreen, bool click);

// Moves the pointer to `onScreen` and clicks `button` there as xdotool's "mousemove ... click"
// does (the button held for 12 ms), without a program to start for it; returns once the server
// has the events.
bool sendXTestClick(const QString& display, QPoint onScreen, int button);

// A key or a chord named as xdotool names it ("Escape", "ctrl+f", "shift+Tab", "Super_L"), sent
// through XTest from this process: with `press` each key goes down in order, with `release` they
// come up in reverse. False when the display cannot be opened or a key is not on the keyboard as
// named (a keysym that needs another level, such as "A", or none of the map's keys): xdotool then
// has to remap a key, so the caller leaves it to xdotool.
bool sendXTestChord(const QString& display, const QString& chord, bool press, bool release);

// A popup menu of the process `processId` shows (a viewable override-redirect window, transient
// for another, typed as a menu or, as Qt types its menus, as a plain window) and the keyboard is
// grabbed, as a menu grabs it while it is open.
bool popupMenuHoldsKeyboard(const QString& display, qint64 processId);

// Sends `chord` (named as for sendXTestChord) only while such a menu holds the keyboard: the X
// server is held for the check and the key, so a menu that closes meanwhile cannot hand the key
// to the window behind it. `sent` is false when no menu holds the keyboard; false returned when
// the display cannot be used or the chord is not on the keyboard as named.
bool sendXTestChordToPopupMenu(const QString& display, const QString& chord, qint64 processId, bool& sent);

// Another client of the X server `display` holding a passive grab of `keycode` with any
// modifiers, as a desktop shortcut does, for as long as the object lives.
class ForeignKeyGrab {
public:
    ForeignKeyGrab(const QString& display, unsigned keycode);
    ~ForeignKeyGrab();
    ForeignKeyGrab(const ForeignKeyGrab&) = delete;
    ForeignKeyGrab& operator=(const ForeignKeyGrab&) = delete;
    // False when the display could not be opened or the key was held by someone else already.
    bool held() const { return held_; }

private:
    void* connection_ = nullptr;
    unsigned keycode_ = 0;
    bool held_ = false;
};

// The keyboard focus of the X server `display` on a window of this process, a pixel at `onScreen`
// that the window manager leaves alone, for as long as the object lives: every other window of
// the server is without the keyboard meanwhile, as when the user has turned to another
// application, and none is covered.
class KeyboardElsewhere {
public:
    KeyboardElsewhere(const QString& display, QPoint onScreen);
    ~KeyboardElsewhere();
    KeyboardElsewhere(const KeyboardElsewhere&) = delete;
    KeyboardElsewhere& operator=(const KeyboardElsewhere&) = delete;
    // False when the display could not be opened or the focus did not come to the window.
    bool holds() const { return holds_; }

private:
    void* connection_ = nullptr;
    unsigned long window_ = 0;
    bool holds_ = false;
};

}  // namespace ploxen::test
