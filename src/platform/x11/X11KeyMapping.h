#pragma once

// How X keys read on the key listener's side: the mac virtual key code a keysym stands for, and
// which of the mac modifier bits a modifier keysym drives. Keys are named by the keysym of their
// first level, so the key labelled A is key code 0 whatever row it sits on.

#include <QtGlobal>

#include <optional>

namespace ploxen {

namespace MacModifierFlag {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 fn = 0x800000;
}  // namespace MacModifierFlag

namespace MacKeyCode {
inline constexpr qint64 fn = 63;
}

namespace X11KeyMapping {

// The mac virtual key code of a keysym (X keysym values, e.g. 0x61 for "a"); none for keys the
// mac keyboard has no code for.
std::optional<qint64> macKeyCode(quint64 keysym);

// The mac modifier bit a keysym drives (Shift, Control, Alt/Meta/AltGr as option, Super/Hyper as
// command); 0 for keys that are no modifier.
quint64 modifierFlag(quint64 keysym);

// The reverse of macKeyCode for the keys the synthesizer sends: the keysym of a mac key code, or
// none.
std::optional<quint64> keysymForMacKeyCode(qint64 macKeyCode);

}  // namespace X11KeyMapping

}  // namespace ploxen
