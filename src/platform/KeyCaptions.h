#pragma once

// What the keys the shortcuts name are called on screen. The code keeps the modifier names fn,
// control, option, command and shift; on this platform control is Ctrl, option Alt, command Super
// and shift Shift, and fn is whichever physical key the key listener chose to stand for it (the
// keyboard's own Fn key where the keymap has one, else Right Ctrl, or the key named in settings).

#include <QString>

namespace ploxen::KeyCaptions {

// The caption of an X keysym name: "Control_R" reads "Right Ctrl", "Alt_L" "Left Alt",
// "Super_R" "Right Super", "Shift_L" "Left Shift", "XF86Fn" "Fn", "ISO_Level3_Shift" "AltGr",
// "Caps_Lock" "Caps Lock"; any other name with its underscores read as spaces.
QString forKeysymName(const QString& keysymName);

// The caption of the key standing for fn: "Right Ctrl" until the key listener has chosen one.
QString fnKey();
// Called by the key listener with the keysym name of the key it chose; an empty name (no key
// carries the wanted keysym) keeps the caption as it was.
void setFnKeysymName(const QString& keysymName);

}  // namespace ploxen::KeyCaptions
