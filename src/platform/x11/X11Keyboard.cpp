#include "platform/x11/X11Keyboard.h"

#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ploxen {

QStringList X11Keyboard::defaultFnKeysymNames()
{
    return {QStringLiteral("XF86Fn"), QStringLiteral("Control_R")};
}

bool X11Keyboard::load(_XDisplay* display, const QString& fnKeysymName, QString* error)
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    const int count = maxKeycode - minKeycode + 1;
    KeySym* map = count > 0 ? XGetKeyboardMapping(display, KeyCode(minKeycode), count, &perKeycode) : nullptr;
    if (!map || perKeycode < 1) {
        if (map)
            XFree(map);
        if (error)
            *error = QStringLiteral("the X keyboard map cannot be read");
        return false;
    }
    minKeycode_ = minKeycode;
    keysyms_.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        keysyms_[size_t(i)] = map[i * perKeycode];
    XFree(map);

    const QStringList candidates = fnKeysymName.isEmpty() ? defaultFnKeysymNames() : QStringList{fnKeysymName};
    fnKeycode_.reset();
    fnKeysymName_.clear();
    for (const QString& name : candidates) {
        const KeySym wanted = XStringToKeysym(name.toLatin1().constData());
        if (wanted == NoSymbol)
            continue;
        for (int i = 0; i < count; ++i) {
            if (keysyms_[size_t(i)] == wanted) {
                fnKeycode_ = quint32(minKeycode_ + i);
                fnKeysymName_ = name;
                return true;
            }
        }
    }
    return true;  // no key carries it: keys arrive, Fn does not
}

quint64 X11Keyboard::keysym(quint32 keycode) const
{
    const qint64 index = qint64(keycode) - minKeycode_;
    if (index < 0 || index >= qint64(keysyms_.size()))
        return 0;
    return keysyms_[size_t(index)];
}

}  // namespace ploxen
