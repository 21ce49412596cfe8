#include "platform/x11/X11KeyMapping.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace ploxen::X11KeyMapping {
namespace {

// XF86XK_Fn: the header builds it with a macro it undefines again.
constexpr quint64 kXF86Fn = 0x10081000 + 0x1D0;

struct Entry {
    quint64 keysym;
    qint64 macKeyCode;
};

// First-level keysyms of a PC keyboard and the mac virtual key codes of the same keys. Where two
// keysyms name one mac key (Alt and Meta), the first listed is the one the synthesizer sends.
constexpr std::array kTable = std::to_array<Entry>({
    {XK_a, 0x00}, {XK_s, 0x01}, {XK_d, 0x02}, {XK_f, 0x03}, {XK_h, 0x04}, {XK_g, 0x05}, {XK_z, 0x06},
    {XK_x, 0x07}, {XK_c, 0x08}, {XK_v, 0x09}, {XK_b, 0x0B}, {XK_q, 0x0C}, {XK_w, 0x0D}, {XK_e, 0x0E},
    {XK_r, 0x0F}, {XK_y, 0x10}, {XK_t, 0x11}, {XK_1, 0x12}, {XK_2, 0x13}, {XK_3, 0x14}, {XK_4, 0x15},
    {XK_6, 0x16}, {XK_5, 0x17}, {XK_equal, 0x18}, {XK_9, 0x19}, {XK_7, 0x1A}, {XK_minus, 0x1B},
    {XK_8, 0x1C}, {XK_0, 0x1D}, {XK_bracketright, 0x1E}, {XK_o, 0x1F}, {XK_u, 0x20},
    {XK_bracketleft, 0x21}, {XK_i, 0x22}, {XK_p, 0x23}, {XK_Return, 0x24}, {XK_l, 0x25}, {XK_j, 0x26},
    {XK_apostrophe, 0x27}, {XK_k, 0x28}, {XK_semicolon, 0x29}, {XK_backslash, 0x2A}, {XK_comma, 0x2B},
    {XK_slash, 0x2C}, {XK_n, 0x2D}, {XK_m, 0x2E}, {XK_period, 0x2F}, {XK_Tab, 0x30}, {XK_ISO_Left_Tab, 0x30},
    {XK_space, 0x31}, {XK_grave, 0x32}, {XK_BackSpace, 0x33}, {XK_Escape, 0x35},
    {XK_Super_R, 0x36}, {XK_Super_L, 0x37}, {XK_Hyper_R, 0x36}, {XK_Hyper_L, 0x37},
    {XK_Shift_L, 0x38}, {XK_Caps_Lock, 0x39}, {XK_Alt_L, 0x3A}, {XK_Meta_L, 0x3A}, {XK_Control_L, 0x3B},
    {XK_Shift_R, 0x3C}, {XK_Alt_R, 0x3D}, {XK_Meta_R, 0x3D}, {XK_ISO_Level3_Shift, 0x3D}, {XK_Control_R, 0x3E},
    {kXF86Fn, 0x3F}, {XK_F17, 0x40}, {XK_KP_Decimal, 0x41}, {XK_KP_Multiply, 0x43}, {XK_KP_Add, 0x45},
    {XK_Num_Lock, 0x47}, {XF86XK_AudioRaiseVolume, 0x48}, {XF86XK_AudioLowerVolume, 0x49},
    {XF86XK_AudioMute, 0x4A}, {XK_KP_Divide, 0x4B}, {XK_KP_Enter, 0x4C}, {XK_KP_Subtract, 0x4E},
    {XK_F18, 0x4F}, {XK_F19, 0x50}, {XK_KP_Equal, 0x51}, {XK_KP_0, 0x52}, {XK_KP_1, 0x53}, {XK_KP_2, 0x54},
    {XK_KP_3, 0x55}, {XK_KP_4, 0x56}, {XK_KP_5, 0x57}, {XK_KP_6, 0x58}, {XK_KP_7, 0x59}, {XK_F20, 0x5A},
    {XK_KP_8, 0x5B}, {XK_KP_9, 0x5C}, {XK_F5, 0x60}, {XK_F6, 0x61}, {XK_F7, 0x62}, {XK_F3, 0x63},
    {XK_F8, 0x64}, {XK_F9, 0x65}, {XK_F11, 0x67}, {XK_F13, 0x69}, {XK_F16, 0x6A}, {XK_F14, 0x6B},
    {XK_F10, 0x6D}, {XK_F12, 0x6F}, {XK_F15, 0x71}, {XK_Insert, 0x72}, {XK_Help, 0x72}, {XK_Home, 0x73},
    {XK_Prior, 0x74}, {XK_Delete, 0x75}, {XK_F4, 0x76}, {XK_End, 0x77}, {XK_F2, 0x78}, {XK_Next, 0x79},
    {XK_F1, 0x7A}, {XK_Left, 0x7B}, {XK_Right, 0x7C}, {XK_Down, 0x7D}, {XK_Up, 0x7E},
    // Keypad keys with Num Lock off report their navigation keysyms at the first level.
    {XK_KP_Insert, 0x52}, {XK_KP_End, 0x53}, {XK_KP_Down, 0x54}, {XK_KP_Next, 0x55}, {XK_KP_Left, 0x56},
    {XK_KP_Begin, 0x57}, {XK_KP_Right, 0x58}, {XK_KP_Home, 0x59}, {XK_KP_Up, 0x5B}, {XK_KP_Prior, 0x5C},
    {XK_KP_Delete, 0x41},
});

quint64 lowerLatin(quint64 keysym)
{
    // Keymaps that list only the upper-case letter at the first level still mean the key.
    if (keysym >= XK_A && keysym <= XK_Z)
        return keysym - XK_A + XK_a;
    return keysym;
}

}  // namespace

std::optional<qint64> macKeyCode(quint64 keysym)
{
    const quint64 key = lowerLatin(keysym);
    for (const Entry& entry : kTable) {
        if (entry.keysym == key)
            return entry.macKeyCode;
    }
    return std::nullopt;
}

quint64 modifierFlag(quint64 keysym)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return MacModifierFlag::shift;
    case XK_Control_L:
    case XK_Control_R:
        return MacModifierFlag::control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return MacModifierFlag::option;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
        return MacModifierFlag::command;
    default:
        return 0;
    }
}

std::optional<quint64> keysymForMacKeyCode(qint64 macKeyCode)
{
    for (const Entry& entry : kTable) {
        if (entry.macKeyCode == macKeyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

}  // namespace ploxen::X11KeyMapping
