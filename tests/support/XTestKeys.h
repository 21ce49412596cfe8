#pragma once

#include <QString>

namespace ploxen::test {

// Presses or releases the key with X keycode `keycode` on the X server `display` through XTest,
// from this process: the event is on the server when the call returns (no helper program to
// start first). False when the display cannot be opened or has no XTest.
bool sendXTestKey(const QString& display, unsigned keycode, bool down);

// A key or a chord named as xdotool names it ("Escape", "ctrl+f", "shift+Tab", "Super_L"), sent
// through XTest from this process: with `press` each key goes down in order, with `release` they
// come up in reverse. False when the display cannot be opened or a key is not on the keyboard as
// named (a keysym that needs another level, such as "A", or none of the map's keys): xdotool then
// has to remap a key, so the caller leaves it to xdotool.
bool sendXTestChord(const QString& display, const QString& chord, bool press, bool release);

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

}  // namespace ploxen::test
