#pragma once

// Whether the keys of one of our windows belong to a popup of it now: its keyboard focus lies in
// an open popup (a menu, a list, a popover, a dialog), or in a sheet or a confirmation drawn in
// the window (an item a screen reader reads as a dialog). A key then is that popup's alone: the
// monitors that listen beside the focus (the Escape handling, the editing shortcuts) leave it.
// Main thread.

class QObject;

namespace ploxen::PopupKeys {

bool haveTheKeysOf(const QObject* window);

}  // namespace ploxen::PopupKeys
