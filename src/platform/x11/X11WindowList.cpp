#include "platform/x11/X11WindowList.h"

#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Properties.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace ploxen {
namespace {

// The layer of a window from its EWMH type; none for desktop windows, which are not listed.
std::optional<int> layerOf(X11Connection& connection, Window window)
{
    const auto types = X11Properties::longs(connection, window, "_NET_WM_WINDOW_TYPE");
    if (types.empty())
        return 0;
    const Atom type = types.front();
    if (type == X11Properties::atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"))
        return std::nullopt;
    for (const char* normal : {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG"}) {
        if (type == X11Properties::atom(connection, normal))
            return 0;
    }
    return X11WindowList::kPanelLayer;
}

int shiftOf(unsigned long mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

int widthOf(unsigned long mask)
{
    return std::popcount(mask);
}

QImage toQImage(XImage* image)
{
    QImage out(image->width, image->height, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const bool plain32 = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    if (plain32) {
        for (int y = 0; y < image->height; ++y) {
            const auto* row = reinterpret_cast<const uchar*>(image->data + qsizetype(y) * image->bytes_per_line);
            std::copy(row, row + qsizetype(image->width) * 4, out.scanLine(y));
        }
        return out;
    }
    // Any other true-colour layout, one pixel at a time.
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    const int rw = widthOf(image->red_mask), gw = widthOf(image->green_mask), bw = widthOf(image->blue_mask);
    if (rw == 0 || gw == 0 || bw == 0)
        return {};
    auto scale = [](unsigned long value, int bits) { return int((value * 255) / ((1ul << bits) - 1)); };
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = qRgb(scale((pixel & image->red_mask) >> rs, rw), scale((pixel & image->green_mask) >> gs, gw),
                          scale((pixel & image->blue_mask) >> bs, bw));
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<X11WindowList> X11WindowList::create(const QString& displayName, QString* error)
{
    auto connection = X11Connection::open(displayName, error);
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11WindowList>(new X11WindowList(std::move(connection)));
}

X11WindowList::X11WindowList(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection))
{
}

X11WindowList::~X11WindowList() = default;

std::optional<std::vector<WindowListEntry>> X11WindowList::onScreenWindows() const
{
    assertMainThread("X11WindowList::onScreenWindows");
    X11Connection& connection = *connection_;
    if (connection.isBroken())
        return std::nullopt;
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);

    std::vector<unsigned long> bottomToTop = X11Properties::longs(connection, root, "_NET_CLIENT_LIST_STACKING");
    if (bottomToTop.empty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count) || connection.isBroken())
            return std::nullopt;
        bottomToTop.assign(children, children + count);
        if (children)
            XFree(children);
    }

    std::vector<WindowListEntry> out;
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        const Window window = *it;
        XWindowAttributes attributes {};
        const bool read = XGetWindowAttributes(display, window, &attributes) != 0;
        if (connection.isBroken())
            return std::nullopt;
        if (connection.takeError() != 0 || !read || attributes.map_state != IsViewable || attributes.c_class != InputOutput)
            continue;  // gone meanwhile, unmapped, or input-only
        const std::optional<int> layer = layerOf(connection, window);
        if (!layer)
            continue;
        WindowListEntry entry;
        entry.windowNumber = quint32(window);
        const auto pid = X11Properties::longs(connection, window, "_NET_WM_PID");
        entry.ownerProcessIdentifier = pid.empty() ? 0 : qint64(pid.front());
        entry.layer = *layer;
        entry.width = attributes.width;
        entry.height = attributes.height;
        if (const auto opacity = X11Properties::longs(connection, window, "_NET_WM_WINDOW_OPACITY"); !opacity.empty())
            entry.alpha = double(opacity.front() & 0xffffffffu) / double(0xffffffffu);
        entry.name = X11Properties::windowTitle(connection, window);
        out.push_back(entry);
    }
    return out;
}

QImage X11WindowList::windowImage(quint32 windowNumber) const
{
    assertMainThread("X11WindowList::windowImage");
    X11Connection& connection = *connection_;
    if (connection.isBroken())
        return {};
    Display* display = connection.display();
    const Window window = windowNumber;
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || connection.takeError() != 0 || connection.isBroken()
        || attributes.map_state != IsViewable)
        return {};
    // Only the part on the screen can be read: XGetImage refuses a rectangle outside it.
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const int screenWidth = WidthOfScreen(attributes.screen);
    const int screenHeight = HeightOfScreen(attributes.screen);
    const int left = std::max(0, -rootX);
    const int top = std::max(0, -rootY);
    const int right = std::min(attributes.width, screenWidth - rootX);
    const int bottom = std::min(attributes.height, screenHeight - rootY);
    if (right <= left || bottom <= top || connection.isBroken())
        return {};
    XImage* image = XGetImage(display, window, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
    const bool failed = connection.takeError() != 0 || connection.isBroken();
    if (!image)
        return {};
    QImage out = failed ? QImage() : toQImage(image);
    XDestroyImage(image);
    return out;
}

}  // namespace ploxen
