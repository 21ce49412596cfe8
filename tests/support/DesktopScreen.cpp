/*
 * Looks at an X display from outside, as a pager or a screenshot tool does, and sends its window
 * manager requests about a window. Windows are mostly named by their exact title, which a search
 * of the whole tree turns into an id and a place. Each look opens its own connection and closes it
 * again; an id found over one stays usable over the next, because the server shares ids among its
 * clients. Properties and messages go through XCB, pixels and window shapes through Xlib. An
 * unreachable display gives an empty result or false.
 */
#include "support/DesktopScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QRegion>
#include <QtGlobal>


#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen::test {

namespace {

// Windows come and go while the tree is read: a request about one that has just gone fails, and
// is then simply not counted (Xlib's default handler would end the process).
int ignoreScreenErrors(Display*, XErrorEvent*)
{
    return 0;
}

// An Xlib connection that puts the ignoring error handler in place for as long as it lives. The
// handler belongs to the whole process, not to this display, so two of these must end in the
// reverse order of their making, or the wrong handler stays behind.
struct ScreenDisplay {
    explicit ScreenDisplay(const QString& name)
        : display(XOpenDisplay(name.toLocal8Bit().constData()))
        , previous(XSetErrorHandler(ignoreScreenErrors))
    {
    }
    ~ScreenDisplay()
    {
        // Closing comes before the handler is put back: XCloseDisplay still syncs with the server,
        // and an error arriving then must meet the ignoring handler.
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

// What one reply of an X request holds; freed with it.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply that XCB allocated with malloc. A request that failed gives null, so the
// result has to be tested before it is read.
template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The 0 has the server make the atom when the name is new to it, so XCB_ATOM_NONE comes back only
// when there was no reply. Each call waits for a round trip, so loops over windows are better
// served by atoms looked up beforehand.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray propertyBytes(const xcb_get_property_reply_t* reply)
{
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

// The title: _NET_WM_NAME in UTF-8, or else the older WM_NAME.
QString titleOf(const xcb_get_property_reply_t* name, const xcb_get_property_reply_t* oldName)
{
    // A _NET_WM_NAME that is there but empty still wins over WM_NAME.
    if (name && name->type != XCB_ATOM_NONE)
        return QString::fromUtf8(propertyBytes(name));
    if (oldName && oldName->type == XCB_ATOM_STRING && oldName->format == 8)
        return QString::fromLocal8Bit(propertyBytes(oldName));
    return {};
}

// An XCB connection closed with its scope. xcb_connect gives an object even when it fails, so
// root() is where a caller learns of an unreachable display, and the destructor disconnects in
// either case.
struct ScreenConnection {
    explicit ScreenConnection(const QString& displayName)
        : connection(xcb_connect(displayName.toLocal8Bit().constData(), &screenNumber))
    {
    }
    ~ScreenConnection() { xcb_disconnect(connection); }
    ScreenConnection(const ScreenConnection&) = delete;
    ScreenConnection& operator=(const ScreenConnection&) = delete;
    // The root window of the display's screen; none when the display cannot be reached.
    std::optional<xcb_window_t> root() const
    {
        if (xcb_connection_has_error(connection))
            return std::nullopt;
        // The display name may pick a screen: for ":1.1" screenNumber is 1, and one step of the
        // loop moves to the second root.
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return std::nullopt;
        return screens.data->root;
    }

    // Must stay above connection: members are initialised in this order, and xcb_connect writes
    // the number through the pointer it is given. The other way round, the 0 would overwrite it.
    int screenNumber = 0;
    xcb_connection_t* connection;
};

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
            // The masks pick out each channel and the shifts bring it down to 0 to 255, for the
            // layout of red 0xff0000, green 0xff00 and blue 0xff: a pixel of 0x336699 becomes red
            // 0x33, green 0x66 and blue 0x99.
            line[x] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8), int(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

namespace {

struct FoundWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    ScreenWindow place;
};

// The largest viewable window titled exactly `title`.
std::optional<FoundWindow> findWindow(const QString& displayName, const QString& title)
{
    // Desktop tests look for a window at every tick of a wait, so a look asks the whole tree at
    // once: the requests about one level of windows go out together and their answers are read
    // afterwards, a few round trips in all instead of several for every window.
    const ScreenConnection screen(displayName);
    const auto rootWindow = screen.root();
    if (!rootWindow)
        return std::nullopt;
    xcb_connection_t* connection = screen.connection;
    const xcb_window_t root = *rootWindow;
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t frameExtents = atom(connection, "_NET_FRAME_EXTENTS");
    // Windows come and go while the tree is read: a request about one that has just gone has no
    // answer, and the window is then simply not counted.
    std::vector<xcb_window_t> matches;
    std::vector<xcb_window_t> level{root};
    while (!level.empty()) {
        // The cookies keep the order of the level, so attributes[i] and trees[i] belong to
        // level[i]. Both replies are collected for each window, hidden or not, since XCB holds an
        // uncollected one until the connection closes.
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const xcb_window_t window : level) {
            attributes.push_back(xcb_get_window_attributes(connection, window));
            trees.push_back(xcb_query_tree(connection, window));
        }
        std::vector<xcb_window_t> viewable;
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < level.size(); ++i) {
            const auto state = owned(xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
            // Viewable means mapped with all its ancestors mapped too, so a mapped window inside a
            // hidden one doesn't count.
            if (state && state->map_state == XCB_MAP_STATE_VIEWABLE)
                viewable.push_back(level[i]);
            const auto tree = owned(xcb_query_tree_reply(connection, trees[i], nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        std::vector<xcb_get_property_cookie_t> names;
        std::vector<xcb_get_property_cookie_t> oldNames;
        for (const xcb_window_t window : viewable) {
            // The length is in four-byte units, so 1024 asks for up to 4096 bytes of title. Both
            // titles are asked for at once, since waiting to see whether the first exists would
            // cost another round trip.
            names.push_back(xcb_get_property(connection, 0, window, netName, utf8, 0, 1024));
            oldNames.push_back(xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024));
        }
        for (size_t i = 0; i < viewable.size(); ++i) {
            const auto name = owned(xcb_get_property_reply(connection, names[i], nullptr));
            const auto oldName = owned(xcb_get_property_reply(connection, oldNames[i], nullptr));
            if (titleOf(name.get(), oldName.get()) == title)
                matches.push_back(viewable[i]);
        }
        level = std::move(next);
    }

    std::optional<FoundWindow> best;
    for (const xcb_window_t window : matches) {
        const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        const auto place = owned(xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        if (!geometry || !place)
            continue;
        // The geometry's own x and y are relative to the parent, which may be the window manager's
        // frame, so the position comes from translating the window's (0, 0) to the root.
        const QRect client(place->dst_x, place->dst_y, geometry->width, geometry->height);
        // Equal areas keep the earlier match: after a window of 200 by 100, one of 100 by 200 is
        // passed over.
        if (best && client.width() * client.height() <= best->place.client.width() * best->place.client.height())
            continue;
        QMargins margins;
        const auto extents = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
            // QMargins takes left, top, right, bottom, hence the swapped middle indexes. Extents
            // of 1, 1, 24, 4 around a client at (100, 100) of 300 by 200 give a frame at (99, 76)
            // of 302 by 228. Without the property the margins stay zero and both rectangles are
            // the same.
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
            // left, right, top, bottom
            margins = QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
        }
        best = FoundWindow{window, ScreenWindow{client, client.marginsAdded(margins)}};
    }
    return best;
}

}  // namespace

std::optional<ScreenWindow> findScreenWindow(const QString& displayName, const QString& title)
{
    const std::optional<FoundWindow> found = findWindow(displayName, title);
    return found ? std::optional<ScreenWindow>(found->place) : std::nullopt;
}

// Finds the icon by the process id its window carries, among the windows below the one titled
// "panel". The search goes level by level and returns the first match that is on screen and bigger
// than 1 by 1.
std::optional<QRect> trayIconOf(const QString& displayName, qint64 processId)
{
    const std::optional<FoundWindow> panel = findWindow(displayName, QStringLiteral("panel"));
    if (!panel)
        return std::nullopt;
    const ScreenConnection screen(displayName);
    const auto rootWindow = screen.root();
    if (!rootWindow)
        return std::nullopt;
    xcb_connection_t* connection = screen.connection;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    // The icon lies a level or two down, inside the socket the tray made for it.
    std::vector<xcb_window_t> level{panel->id};
    // Four passes reach from the panel's children to its great-great-grandchildren; the panel
    // itself is not tested.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t window : level) {
            const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        for (const xcb_window_t window : next) {
            const auto pid = owned(xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            // Format and length are checked before the value is read, since a window without the
            // property gives a reply with no value in it.
            if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) != 4
                || qint64(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get()))) != processId)
                continue;
            const auto state = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
            const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
            const auto place = owned(
                xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, *rootWindow, 0, 0), nullptr));
            if (state && state->map_state == XCB_MAP_STATE_VIEWABLE && geometry && place && geometry->width > 1 && geometry->height > 1)
                return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// The part of the window that its bounding shape leaves, in screen coordinates. No value means the
// window or the display wasn't found; an empty region means the window was found but no part of
// its shape lies inside it. Other windows lying on top are not taken into account.
std::optional<QRegion> shownRegion(const QString& displayName, const QString& title)
{
    const std::optional<FoundWindow> found = findWindow(displayName, title);
    if (!found)
        return std::nullopt;
    const ScreenDisplay display(displayName);
    if (!display)
        return std::nullopt;
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display.get(), found->id, ShapeBounding, &count, &ordering);
    const QRect client = found->place.client;
    QRegion region;
    // Shape rectangles count from the window's own origin: with the client at (100, 50), one at
    // (10, 0) lands at (110, 50).
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height).translated(client.topLeft());
    if (rectangles)
        XFree(rectangles);
    // A shape may reach past the window (one that shows nothing lies outside it); the screen shows
    // only what lies inside.
    return region.intersected(client);
}

// True means only that the server took the message. The window manager acts on it later, or not at
// all, so a caller has to look at the window again to see its new size.
bool maximizeWindow(const QString& displayName, const QString& title)
{
    const std::optional<FoundWindow> found = findWindow(displayName, title);
    if (!found)
        return false;
    const ScreenConnection screen(displayName);
    const auto root = screen.root();
    if (!root)
        return false;
    xcb_connection_t* connection = screen.connection;
    // As a title bar's maximise button asks it: _NET_WM_STATE add, both directions, from a pager.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = found->id;
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = 1;
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2;
    // The message names the window but goes to the root, where the two substructure masks deliver
    // it to the window manager. Checking the request waits for the server, which also pushes the
    // message out before the connection closes.
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, *root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    std::free(error);
    return !error;
}

// True doesn't mean the window has closed: its program gets the request afterwards and may still
// ask its user or refuse.
bool askWindowManagerToClose(const QString& displayName, const QString& title)
{
    const std::optional<FoundWindow> found = findWindow(displayName, title);
    if (!found)
        return false;
    const ScreenConnection screen(displayName);
    const auto root = screen.root();
    if (!root)
        return false;
    xcb_connection_t* connection = screen.connection;
    // _NET_CLOSE_WINDOW with no timestamp, from a pager: the window manager sends the window its
    // WM_DELETE_WINDOW, as its own close action does.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = found->id;
    message.type = atom(connection, "_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, *root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    std::free(error);
    return !error;
}

// Waits until the window manager has worked through what it was sent before. Each round makes a
// window that is never mapped, asks for its frame extents and polls until they appear on it; a
// manager that takes its events in order answers only after the earlier ones. Without a manager
// that answers, the result is false once the limit has passed.
bool windowManagerCaughtUp(const QString& displayName, int limitMilliseconds)
{
    const ScreenConnection screen(displayName);
    const auto root = screen.root();
    if (!root)
        return false;
    xcb_connection_t* connection = screen.connection;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    QElapsedTimer clock;
    clock.start();
    // The second probe is sent only after the first was answered, so it queues behind whatever
    // reached the window manager in between. The clock runs across both rounds: with a limit of
    // 1000, a first answer after 700 ms leaves 300 for the second.
    for (int round = 0; round < 2; ++round) {
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, *root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = request;
        xcb_send_event(connection, 0, *root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        bool answered = false;
        while (!answered && clock.elapsed() < limitMilliseconds) {
            const auto reply = owned(xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
            answered = reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16;
            if (!answered)
                QThread::msleep(5);
        }
        // The probe is destroyed before the result is looked at, so a timeout removes it too.
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        if (!answered)
            return false;
    }
    return true;
}

// An empty string covers several cases alike: no display, no active window, or one without a
// readable title.
QString activeWindowTitle(const QString& displayName)
{
    const ScreenConnection screen(displayName);
    const auto root = screen.root();
    if (!root)
        return {};
    xcb_connection_t* connection = screen.connection;
    // The window manager names the window that has the keyboard on the root window.
    const auto active = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, *root, atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) != 4)
        return {};
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    if (window == XCB_WINDOW_NONE)
        return {};
    const auto name = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"), 0, 1024), nullptr));
    const auto oldName = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024), nullptr));
    return titleOf(name.get(), oldName.get());
}

// One title for each entry of _NET_CLIENT_LIST, in the list's order. A window that has no title,
// or has gone since the list was read, keeps its place as an empty string.
QStringList managedWindowTitles(const QString& displayName)
{
    const ScreenConnection screen(displayName);
    const auto root = screen.root();
    if (!root)
        return {};
    xcb_connection_t* connection = screen.connection;
    const auto list = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, *root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->format != 32)
        return {};
    // Points into the reply, so list has to live until the loop is done. At four bytes an id, a
    // value of 12 bytes is three windows.
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        const auto name = owned(xcb_get_property_reply(connection, xcb_get_property(connection, 0, windows[i], netName, utf8, 0, 1024), nullptr));
        const auto oldName = owned(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, windows[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024), nullptr));
        titles.append(titleOf(name.get(), oldName.get()));
    }
    return titles;
}

// Saves only when PLOXEN_TEST_SCREENSHOTS names a folder, which is made if needed. The path comes
// back once the file is written; an empty string means nothing was saved, be it for want of a
// folder, a null image or a failed write.
QString keepScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("PLOXEN_TEST_SCREENSHOTS");
    if (folder.isEmpty() || image.isNull() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

}  // namespace ploxen::test
