#pragma once

// The keyboard map of one X connection: the first-level keysym of every keycode, and the key that
// stands for Fn. X has no Fn key of its own (the PC Fn key is normally handled inside the
// keyboard, and evdev's KEY_FN lies outside the X keycode range), so one physical key is chosen
// for it: the key named in the settings, or by default the key with keysym XF86Fn where the
// keyboard map has one, otherwise Right Control.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct _XDisplay;

namespace ploxen {

class X11Keyboard {
public:
    // The default keysym names for the Fn key, in order of preference.
    static QStringList defaultFnKeysymNames();

    // Reads the keyboard map of `display`; `fnKeysymName` is an X keysym name ("Control_R",
    // "Caps_Lock", "XF86Fn"); empty for the default. False with the reason in `error` when the
    // map cannot be read; when no key carries the chosen keysym, fnKeycode() is none.
    bool load(_XDisplay* display, const QString& fnKeysymName, QString* error);

    quint64 keysym(quint32 keycode) const;
    std::optional<quint32> fnKeycode() const { return fnKeycode_; }
    const QString& fnKeysymName() const { return fnKeysymName_; }

private:
    int minKeycode_ = 0;
    std::vector<quint64> keysyms_;
    std::optional<quint32> fnKeycode_;
    QString fnKeysymName_;
};

}  // namespace ploxen
