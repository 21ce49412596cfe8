#pragma once

// The standard text-editing shortcuts of the application's own windows, from a key given by mac
// virtual key code and mac modifier flags (as the key monitors translate them). The shortcut
// modifier here is Control, the PC one, as in the synthetic keystrokes (paste is Ctrl+V); redo
// is Ctrl+Shift+Z. Any other key or modifier combination, Caps Lock and the Fn bit included,
// gives nothing. Pure.

#include <QString>

#include <optional>

namespace ploxen::TextEditingShortcutPolicy {

// "selectAll:", "undo:", "redo:", "cut:", "copy:" or "paste:".
std::optional<QString> standardTextEditingSelector(quint16 keyCode, quint64 modifierFlags);

}  // namespace ploxen::TextEditingShortcutPolicy
