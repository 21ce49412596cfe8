#pragma once

// An item of a window made as a library built without C++ type information makes its items (the
// web engine's view of a page): its class has no type information for a checked call to follow,
// so the sanitizers' check of a member call on it reports it. It takes the keyboard (Tab stops on
// it) and counts the keys it is given.

class QQuickItem;

namespace ploxen::test {

// Made under `parent`, which owns it. `keys` counts the key presses that reach it.
QQuickItem* makeUntypedItem(QQuickItem* parent, int* keys);
// Gives it the keyboard focus, as a click into the page would. (Called here: a call of a test's
// own on it would be checked as well.)
void focusUntypedItem(QQuickItem* item);

}  // namespace ploxen::test
