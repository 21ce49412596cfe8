#include "platform/x11/X11Properties.h"

#include "platform/x11/X11Connection.h"

#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen::X11Properties {
namespace {

// Reads a whole property; the caller frees `data`. False when absent, unreadable or on a lost
// connection.
bool read(X11Connection& connection, unsigned long window, const char* property, int* format, unsigned long* items,
          unsigned char** data)
{
    if (connection.isBroken() || window == 0)
        return false;
    Atom actualType = 0;
    unsigned long after = 0;
    *data = nullptr;
    const int status = XGetWindowProperty(connection.display(), window, atom(connection, property), 0, 1 << 20, False,
                                          AnyPropertyType, &actualType, format, items, &after, data);
    const bool failed = connection.takeError() != 0 || connection.isBroken();
    if (status != Success || failed || actualType == None || !*data) {
        if (*data)
            XFree(*data);
        *data = nullptr;
        return false;
    }
    return true;
}

}  // namespace

unsigned long atom(X11Connection& connection, const char* name)
{
    if (connection.isBroken())
        return 0;
    return XInternAtom(connection.display(), name, False);
}

std::vector<unsigned long> longs(X11Connection& connection, unsigned long window, const char* property)
{
    int format = 0;
    unsigned long items = 0;
    unsigned char* data = nullptr;
    if (!read(connection, window, property, &format, &items, &data))
        return {};
    std::vector<unsigned long> out;
    if (format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + items);
    }
    XFree(data);
    return out;
}

std::optional<QByteArray> bytes(X11Connection& connection, unsigned long window, const char* property)
{
    int format = 0;
    unsigned long items = 0;
    unsigned char* data = nullptr;
    if (!read(connection, window, property, &format, &items, &data))
        return std::nullopt;
    std::optional<QByteArray> out;
    if (format == 8)
        out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(items));
    XFree(data);
    return out;
}

std::pair<QString, QString> windowClass(X11Connection& connection, unsigned long window)
{
    const std::optional<QByteArray> raw = bytes(connection, window, "WM_CLASS");
    if (!raw)
        return {};
    // Two NUL-terminated strings: instance, then class.
    const QList<QByteArray> parts = raw->split('\0');
    const QString instance = parts.size() > 0 ? QString::fromLocal8Bit(parts[0]) : QString();
    const QString klass = parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
    return {instance, klass};
}

std::optional<QString> windowTitle(X11Connection& connection, unsigned long window)
{
    if (const auto name = bytes(connection, window, "_NET_WM_NAME"))
        return QString::fromUtf8(*name);
    if (const auto name = bytes(connection, window, "WM_NAME"))
        return QString::fromLocal8Bit(*name);
    return std::nullopt;
}

}  // namespace ploxen::X11Properties
