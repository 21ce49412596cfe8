/*
 * Finds an icon for an application by asking the X server for the active window, checking that the
 * window's process is the application's, and decoding that window's icon list. Each step reads a
 * property through `windowItems`, where an empty result stands for any failure, and ends the
 * search with a null image when its answer is missing.
 */
#include "ui/overlay/PillPreviewApplicationIcon.h"

#include "platform/Workspace.h"

#include <QGuiApplication>

#include <optional>

// Xlib last: its macros (None, Bool, Status) would clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen::PillPreviewApplicationIcon {

// Walks the entries once and remembers only the position and size of the best one, so pixels are
// copied for a single image. Sizes are compared by width alone, and of two equal widths the first
// stays.
QImage fromNetWmIcon(const std::vector<unsigned long>& items, int preferredSide)
{
    struct Entry {
        size_t offset;
        unsigned long width;
        unsigned long height;
    };
    std::optional<Entry> chosen;
    size_t at = 0;
    // `at` never passes the end of the list, because an entry's pixels are checked against what is
    // left before it is skipped; the unsigned subtraction therefore cannot wrap round.
    while (items.size() - at >= 2) {
        const unsigned long width = items[at] & 0xFFFFFFFFul;
        const unsigned long height = items[at + 1] & 0xFFFFFFFFul;
        if (width == 0 || height == 0 || width > maxIconSide || height > maxIconSide)
            break;  // the rest cannot be found again without trusting this entry's size
        const size_t pixels = size_t(width) * height;
        if (items.size() - at - 2 < pixels)
            break;
        const Entry entry{at + 2, width, height};
        const auto side = static_cast<unsigned long>(std::max(preferredSide, 1));
        // With a preferred side of 32 and widths 16, 48, 32, the choice goes from 16 to 48 (wide
        // enough) to 32 (closer fit). With only 16 and 24 it ends at 24, the largest.
        if (!chosen)
            chosen = entry;
        else if (width >= side && (chosen->width < side || width < chosen->width))
            chosen = entry;
        else if (chosen->width < side && width > chosen->width)
            chosen = entry;
        at += 2 + pixels;
    }
    if (!chosen)
        return {};
    QImage image(int(chosen->width), int(chosen->height), QImage::Format_ARGB32);
    for (unsigned long y = 0; y < chosen->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (unsigned long x = 0; x < chosen->width; ++x)
            line[x] = QRgb(items[chosen->offset + y * chosen->width + x] & 0xFFFFFFFFul);
    }
    return image;
}

namespace {

std::vector<unsigned long> windowItems(Display* display, ::Window window, const char* property, Atom type,
                                       long maxItems)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    const int status = XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, maxItems, False,
                                          type, &actualType, &format, &count, &remaining, &data);
    // Xlib delivers format 32 data as an array of longs, even where a long has 64 bits, hence the
    // cast and the masks applied by the callers.
    if (status == Success && data && format == 32 && actualType == type) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib allocates this buffer, so it is released even when its type or format was rejected
    // above.
    if (data)
        XFree(data);
    return items;
}

}  // namespace

QImage ofActiveWindow(const RunningApplicationInfo& application)
{
    // The X11 interface is null when Qt runs on another platform plugin, such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    const auto active = windowItems(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    if (active.empty() || active.front() == 0)
        return {};
    const auto window = static_cast<::Window>(active.front());
    // Only the application's own window speaks for it.
    const auto pid = windowItems(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
    if (pid.empty() || qint64(pid.front() & 0xFFFFFFFFul) != application.processIdentifier)
        return {};
    // Room for a few sizes up to 256 × 256; a larger list is cut and its cut entry ignored.
    const long maxItems = 4 * (2 + 256 * 256);
    return fromNetWmIcon(windowItems(display, window, "_NET_WM_ICON", XA_CARDINAL, maxItems));
}

}  // namespace ploxen::PillPreviewApplicationIcon
