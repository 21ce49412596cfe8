#include "support/DesktopScreen.h"

#include <QDir>
#include <QtGlobal>


#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ploxen::test {

namespace {

// Windows come and go while the tree is read: a request about one that has just gone fails, and
// is then simply not counted (Xlib's default handler would end the process).
int ignoreScreenErrors(Display*, XErrorEvent*)
{
    return 0;
}

struct ScreenDisplay {
    explicit ScreenDisplay(const QString& name)
        : display(XOpenDisplay(name.toLocal8Bit().constData()))
        , previous(XSetErrorHandler(ignoreScreenErrors))
    {
    }
    ~ScreenDisplay()
    {
        if (display)
            XCloseDisplay(display);
        XSetErrorHandler(previous);
    }
    ScreenDisplay(const ScreenDisplay&) = delete;
    ScreenDisplay& operator=(const ScreenDisplay&) = delete;
    Display* get() const { return display; }
    explicit operator bool() const { return display != nullptr; }

    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

QString windowTitle(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return title;
}

QMargins frameExtents(Display* display, Window window)
{
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QMargins margins;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data) {
        if (format == 32 && count == 4) {
            const auto* values = reinterpret_cast<const long*>(data);
            // left, right, top, bottom
            margins = QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
        }
        XFree(data);
    }
    return margins;
}

void collectWindows(Display* display, Window window, const QString& title, std::optional<ScreenWindow>& best)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable && windowTitle(display, window) == title) {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        const QRect client(x, y, attributes.width, attributes.height);
        if (!best || client.width() * client.height() > best->client.width() * best->client.height())
            best = ScreenWindow{client, client.marginsAdded(frameExtents(display, window))};
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectWindows(display, children[i], title, best);
    if (children)
        XFree(children);
}

}  // namespace

QImage grabScreen(const QString& displayName)
{
    const ScreenDisplay display(displayName);
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), root, &attributes))
        return {};
    XImage* image = XGetImage(display.get(), root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[x] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8), int(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

std::optional<ScreenWindow> findScreenWindow(const QString& displayName, const QString& title)
{
    const ScreenDisplay display(displayName);
    if (!display)
        return std::nullopt;
    std::optional<ScreenWindow> best;
    collectWindows(display.get(), DefaultRootWindow(display.get()), title, best);
    return best;
}

QString keepScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("PLOXEN_TEST_SCREENSHOTS");
    if (folder.isEmpty() || image.isNull() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

}  // namespace ploxen::test
