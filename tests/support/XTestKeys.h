#pragma once

#include <QString>

namespace ploxen::test {

// Presses or releases the key with X keycode `keycode` on the X server `display` through XTest,
// from this process: the event is on the server when the call returns (no helper program to
// start first). False when the display cannot be opened or has no XTest.
bool sendXTestKey(const QString& display, unsigned keycode, bool down);

}  // namespace ploxen::test
