#pragma once

// The captions of the configured shortcuts in what the user reads: "Right Ctrl+Shift" where the
// code says fn+shift. Hints and descriptions name a shortcut by its caption, never by the Mac
// names of its keys.

#include "settings/HotkeyType.h"
#include "settings/ShortcutAction.h"
#include "settings/ShortcutBinding.h"

#include <QString>

namespace ploxen::ShortcutCaptions {

// fn: the key standing for it (platform KeyCaptions); control "Ctrl", option "Alt", command
// "Super", shift "Shift".
QString key(HotkeyType key);

// The trigger key, then Ctrl, Alt, Shift and Super, joined by "+". A modifier of the same kind as
// a sided trigger key is named by the other side: with Right Ctrl standing for fn, fn+control
// reads "Right Ctrl+Left Ctrl".
QString binding(const ShortcutBinding& binding);

// A trigger key held with one modifier, as the onboarding names a chord: "Right Ctrl + Left Ctrl",
// "Right Alt + Ctrl", "Right Ctrl + Shift" (the same side rule as `binding`).
QString chord(const QString& triggerCaption, HotkeyType modifier);
// The modifier's caption in such a chord: "Left Ctrl" beside Right Ctrl, else "Ctrl".
QString chordModifier(const QString& triggerCaption, HotkeyType modifier);

// The caption of the binding the key engine uses for `action`: the bindings it was last given
// (setCurrentBindings), or the defaults before that. Main thread.
QString action(ShortcutAction action);
void setCurrentBindings(const ShortcutBindings& bindings);

}  // namespace ploxen::ShortcutCaptions
