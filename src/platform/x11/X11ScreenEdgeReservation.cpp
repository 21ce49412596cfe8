#include "platform/x11/X11ScreenEdgeReservation.h"

#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Properties.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

namespace ploxen {
namespace {

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of each.
constexpr int kStrutItems = 12;
constexpr int kTop = 2;
constexpr int kTopStartX = 8;
constexpr int kTopEndX = 9;

double pixelRatioAt(const QRect& area)
{
    if (!qGuiApp)
        return 1;
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

// A top strut counts from the root window's top edge: on a screen with another above the strip's
// columns it would take that screen's rows as well.
bool anotherScreenAbove(const ScreenEdgeReservation::TopStrip& strip)
{
    if (!qGuiApp)
        return false;
    const QScreen* own = QGuiApplication::screenAt(strip.area.center());
    if (!own)
        return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* other) {
        const QRect frame = other->geometry();
        return other != own && frame.bottom() < own->geometry().top() && frame.right() >= strip.left && frame.left() <= strip.right;
    });
}

void setAtoms(X11Connection& connection, Window window, const char* property, std::initializer_list<const char*> names)
{
    std::vector<long> atoms;
    for (const char* name : names)
        atoms.push_back(static_cast<long>(X11Properties::atom(connection, name)));
    XChangeProperty(connection.display(), window, X11Properties::atom(connection, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

struct StrutReader {
    explicit StrutReader(const QString& displayName)
        : connection(xcb_connect(displayName.isEmpty() ? nullptr : displayName.toLocal8Bit().constData(), &screenNumber))
    {
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0)
            root = screens.data->root;
        clientList = atom("_NET_CLIENT_LIST");
        strutPartial = atom("_NET_WM_STRUT_PARTIAL");
        strut = atom("_NET_WM_STRUT");
    }
    ~StrutReader() { xcb_disconnect(connection); }
    StrutReader(const StrutReader&) = delete;
    StrutReader& operator=(const StrutReader&) = delete;

    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    int screenNumber = 0;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t strutPartial = XCB_ATOM_NONE;
    xcb_atom_t strut = XCB_ATOM_NONE;
};

std::unique_ptr<X11ScreenEdgeReservation> X11ScreenEdgeReservation::create(const QString& displayName, QString* error)
{
    auto connection = X11Connection::open(displayName, error);
    if (!connection)
        return nullptr;
    auto reader = std::make_unique<StrutReader>(displayName);
    if (xcb_connection_has_error(reader->connection) || reader->root == XCB_WINDOW_NONE) {
        if (error)
            *error = QStringLiteral("cannot read the window manager's client list on ") + connection->name();
        return nullptr;
    }
    return std::unique_ptr<X11ScreenEdgeReservation>(new X11ScreenEdgeReservation(std::move(connection), std::move(reader)));
}

X11ScreenEdgeReservation::X11ScreenEdgeReservation(std::unique_ptr<X11Connection> connection, std::unique_ptr<StrutReader> reader)
    : connection_(std::move(connection)), reader_(std::move(reader))
{
}

X11ScreenEdgeReservation::~X11ScreenEdgeReservation()
{
    release();
}

void X11ScreenEdgeReservation::reserveTop(const TopStrip& strip)
{
    assertMainThread("X11ScreenEdgeReservation::reserveTop");
    if (strip_ == strip && window_)
        return;
    if (connection_->isBroken())
        return;
    if (anotherScreenAbove(strip)) {
        release();
        return;
    }
    strip_ = strip;
    const bool fresh = !window_;
    if (fresh)
        createWindow();
    if (!window_)
        return;
    writeStrut(strip);
    if (fresh)
        XMapWindow(connection_->display(), window_);
    XFlush(connection_->display());
}

void X11ScreenEdgeReservation::release()
{
    if (strip_)
        last_ = strip_;
    strip_.reset();
    if (!window_)
        return;
    if (!connection_->isBroken()) {
        XDestroyWindow(connection_->display(), window_);
        XFlush(connection_->display());
    }
    window_ = 0;
}

void X11ScreenEdgeReservation::createWindow()
{
    Display* display = connection_->display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    if (!window || connection_->takeError() != 0)
        return;
    window_ = window;
    // Shows nothing and lets every click through.
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

    const QByteArray title = QByteArrayLiteral("Ploxen recording pill space");
    XChangeProperty(display, window, X11Properties::atom(*connection_, "_NET_WM_NAME"),
                    X11Properties::atom(*connection_, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.constData()), static_cast<int>(title.size()));
    XStoreName(display, window, title.constData());
    XClassHint classHint{const_cast<char*>("ploxen"), const_cast<char*>("Ploxen")};
    XSetClassHint(display, window, &classHint);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, window, &hints);
    // Placed where it asks, never by the window manager.
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.min_width = size.max_width = 1;
    size.min_height = size.max_height = 1;
    XSetWMNormalHints(display, window, &size);
    setAtoms(*connection_, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    setAtoms(*connection_, window, "_NET_WM_STATE",
             {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    const long everyDesktop = 0xFFFFFFFF;
    XChangeProperty(display, window, X11Properties::atom(*connection_, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
    const long process = static_cast<long>(getpid());
    XChangeProperty(display, window, X11Properties::atom(*connection_, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&process), 1);
}

void X11ScreenEdgeReservation::writeStrut(const TopStrip& strip)
{
    Display* display = connection_->display();
    const double ratio = pixelRatioAt(strip.area);
    const auto pixels = [ratio](double points) { return static_cast<long>(std::lround(points * ratio)); };
    // Struts count from the root window's edges.
    long partial[kStrutItems] = {};
    partial[kTop] = pixels(strip.area.top() + strip.height);
    partial[kTopStartX] = pixels(strip.left);
    partial[kTopEndX] = pixels(strip.right + 1) - 1;
    XChangeProperty(display, window_, X11Properties::atom(*connection_, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(partial), kStrutItems);
    XChangeProperty(display, window_, X11Properties::atom(*connection_, "_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial), 4);
    XMoveWindow(display, window_, static_cast<int>(partial[kTopStartX]), static_cast<int>(pixels(strip.area.top())));
}

std::optional<int> X11ScreenEdgeReservation::othersTopEdge(const QRect& area) const
{
    xcb_connection_t* connection = reader_->connection;
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    const auto reply = [connection](xcb_get_property_cookie_t cookie) {
        return std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    };
    const auto cardinals = [](const xcb_get_property_reply_t* property) {
        std::vector<uint32_t> values;
        if (property && property->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(property));
            values.assign(data, data + xcb_get_property_value_length(property) / 4);
        }
        return values;
    };
    const auto list = reply(xcb_get_property(connection, 0, reader_->root, reader_->clientList, XCB_ATOM_WINDOW, 0, 4096));
    std::vector<uint32_t> clients = cardinals(list.get());
    std::erase(clients, static_cast<uint32_t>(window_));
    // Every request first, then every answer: one wait in all.
    std::vector<xcb_get_property_cookie_t> partials;
    std::vector<xcb_get_property_cookie_t> struts;
    for (const uint32_t client : clients) {
        partials.push_back(xcb_get_property(connection, 0, client, reader_->strutPartial, XCB_ATOM_CARDINAL, 0, kStrutItems));
        struts.push_back(xcb_get_property(connection, 0, client, reader_->strut, XCB_ATOM_CARDINAL, 0, 4));
    }
    const double ratio = pixelRatioAt(area);
    const long left = std::lround(area.left() * ratio);
    const long right = std::lround((area.right() + 1) * ratio) - 1;
    std::optional<int> edge;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const std::vector<uint32_t> partial = cardinals(reply(partials[i]).get());
        const std::vector<uint32_t> strut = cardinals(reply(struts[i]).get());
        long top = 0;
        long startX = 0;
        long endX = std::numeric_limits<long>::max();  // the older form covers the whole width
        if (partial.size() >= kStrutItems) {
            top = partial[kTop];
            startX = partial[kTopStartX];
            endX = partial[kTopEndX];
        } else if (strut.size() >= 4) {
            top = strut[kTop];
        }
        if (top <= 0 || endX < left || startX > right)
            continue;
        const int bottom = static_cast<int>(std::ceil(top / ratio));
        edge = std::max(edge.value_or(bottom), bottom);
    }
    return edge;
}

}  // namespace ploxen
