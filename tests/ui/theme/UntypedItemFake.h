#pragma once

// An item of a window made as a library built without C++ type information makes its items (the
// web engine's view of a page): its class has no type information for a checked call to follow,
// so the sanitizers' check of a member call on it reports it. It takes the keyboard (Tab stops on
// it) and counts the keys it is given.

class QQuickItem;

namespace ploxen::test {

// Made under `parent`, which owns it. `keys` counts the key presses that reach it.
QQuickItem* makeUntypedItem(QQuickItem* parent, int* keys);

}  // namespace ploxen::test
