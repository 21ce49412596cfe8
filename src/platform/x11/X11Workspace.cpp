#include "platform/x11/X11Workspace.h"

#include "platform/FrontmostHistory.h"
#include "platform/LogindSleepMonitor.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Properties.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <X11/Xlib.h>

namespace ploxen {
namespace {

const QString kX11WorkspaceTag = QStringLiteral("[Workspace]");

}  // namespace

struct X11Workspace::State {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<LogindSleepMonitor> sleep;
    WorkspaceObserverList observers;
    unsigned long activeAtom = 0;
    std::optional<RunningApplicationInfo> lastActive;
    FrontmostHistory history;
    // A read of the queued notices is already due on the event loop.
    bool readDue = false;
    std::function<void()> readLater;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

std::unique_ptr<X11Workspace> X11Workspace::create(const Options& options, QString* error)
{
    assertMainThread("X11Workspace::create");
    auto state = std::make_unique<State>();
    state->connection = X11Connection::open(options.displayName, error);
    if (!state->connection)
        return nullptr;
    Display* display = state->connection->display();
    state->activeAtom = X11Properties::atom(*state->connection, "_NET_ACTIVE_WINDOW");
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    if (state->connection->syncAndTakeError() != 0) {
        if (error)
            *error = QStringLiteral("the root window of \"%1\" cannot be watched").arg(state->connection->name());
        return nullptr;
    }
    auto workspace = std::unique_ptr<X11Workspace>(new X11Workspace(std::move(state)));
    State* s = workspace->state_.get();
    s->lastActive = workspace->frontmostApplication();
    s->sleep = std::make_unique<LogindSleepMonitor>([s] { s->observers.notifyWillSleep(); },
                                                    [s] { s->observers.notifyDidWake(); }, options.sleepBus);
    s->notifier = std::make_unique<QSocketNotifier>(s->connection->fd(), QSocketNotifier::Read);
    X11Workspace* self = workspace.get();
    std::weak_ptr<int> alive = s->alive;
    // Guarded: the notifier is deleted later than the workspace.
    QObject::connect(s->notifier.get(), &QSocketNotifier::activated, s->notifier.get(), [self, alive] {
        if (!alive.expired())
            self->readEvents();
    });
    s->readLater = [self, alive, notifier = s->notifier.get()] {
        QTimer::singleShot(0, notifier, [self, alive] {
            if (alive.expired())
                return;
            self->state_->readDue = false;
            self->readEvents();
        });
    };
    return workspace;
}

X11Workspace::X11Workspace(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

X11Workspace::~X11Workspace()
{
    if (state_->notifier) {
        state_->notifier->setEnabled(false);
        state_->notifier.release()->deleteLater();
    }
}

unsigned long X11Workspace::activeWindow() const
{
    Display* display = state_->connection->display();
    const auto windows = X11Properties::longs(*state_->connection, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    return windows.empty() ? 0 : windows.front();
}

std::optional<RunningApplicationInfo> X11Workspace::applicationOfWindow(unsigned long window) const
{
    X11Connection& connection = *state_->connection;
    if (window == 0 || connection.isBroken())
        return std::nullopt;
    RunningApplicationInfo info;
    const auto pid = X11Properties::longs(connection, window, "_NET_WM_PID");
    info.processIdentifier = pid.empty() ? 0 : qint64(pid.front());
    const auto [instance, klass] = X11Properties::windowClass(connection, window);
    // The desktop-file id where the window declares one, else the class: exact ids only.
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (const auto id = X11Properties::bytes(connection, window, property); id && !id->isEmpty()) {
            info.bundleIdentifier = QString::fromUtf8(*id);
            break;
        }
    }
    if (info.bundleIdentifier.isEmpty())
        info.bundleIdentifier = !klass.isEmpty() ? klass : instance;
    info.localizedName = !klass.isEmpty() ? klass : instance;
    if (info.bundleIdentifier.isEmpty() && info.processIdentifier == 0)
        return std::nullopt;
    return info;
}

std::optional<RunningApplicationInfo> X11Workspace::frontmostApplication() const
{
    assertMainThread("X11Workspace::frontmostApplication");
    if (state_->connection->isBroken())
        return std::nullopt;
    std::optional<RunningApplicationInfo> active = applicationOfWindow(activeWindow());
    readQueuedNoticesLater();
    return active;
}

std::optional<RunningApplicationInfo> X11Workspace::frontmostApplicationAt(quint32 desktopTime)
{
    assertMainThread("X11Workspace::frontmostApplicationAt");
    // The property's reply comes after every notice of its changes on this connection: those
    // are read, with their times, before the answer.
    std::optional<RunningApplicationInfo> current = frontmostApplication();
    if (auto newer = readEvents())
        current = std::move(*newer);
    return state_->history.at(desktopTime, std::move(current));
}

void X11Workspace::readQueuedNoticesLater() const
{
    // A round trip reads the notices that came before its reply into Xlib's queue, where the
    // socket's notifier never sees them: left there, a change would be told only with the next
    // one, and dated by it.
    X11Connection& connection = *state_->connection;
    if (state_->readDue || !state_->readLater || connection.isBroken() || XQLength(connection.display()) == 0)
        return;
    state_->readDue = true;
    state_->readLater();
}

std::vector<unsigned long> X11Workspace::clientWindows() const
{
    X11Connection& connection = *state_->connection;
    std::vector<unsigned long> windows;
    if (connection.isBroken())
        return windows;
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);
    windows = X11Properties::longs(connection, root, "_NET_CLIENT_LIST");
    if (windows.empty())
        windows = X11Properties::longs(connection, root, "_NET_CLIENT_LIST_STACKING");
    if (windows.empty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                    && !attributes.override_redirect)
                    windows.push_back(children[i]);
            }
            XFree(children);
        }
        connection.syncAndTakeError();  // a window may go while it is read
    }
    return windows;
}

std::vector<RunningApplicationInfo> X11Workspace::runningApplications() const
{
    assertMainThread("X11Workspace::runningApplications");
    std::vector<RunningApplicationInfo> out;
    for (unsigned long window : clientWindows()) {
        const auto info = applicationOfWindow(window);
        if (!info)
            continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const RunningApplicationInfo& known) {
            return known.bundleIdentifier == info->bundleIdentifier && known.processIdentifier == info->processIdentifier;
        });
        if (!seen)
            out.push_back(*info);
    }
    readQueuedNoticesLater();
    return out;
}

std::optional<DesktopWindow> X11Workspace::describe(unsigned long window) const
{
    const std::optional<RunningApplicationInfo> owner = applicationOfWindow(window);
    if (!owner)
        return std::nullopt;
    return DesktopWindow{quint64(window), *owner, X11Properties::windowTitle(*state_->connection, window).value_or(QString())};
}

std::optional<DesktopWindow> X11Workspace::frontmostWindow() const
{
    assertMainThread("X11Workspace::frontmostWindow");
    if (state_->connection->isBroken())
        return std::nullopt;
    std::optional<DesktopWindow> active = describe(activeWindow());
    readQueuedNoticesLater();
    return active;
}

std::optional<DesktopWindow> X11Workspace::window(quint64 identifier) const
{
    assertMainThread("X11Workspace::window");
    // Only a window the desktop still lists: an id of a window that closed names nothing.
    const std::vector<unsigned long> windows = clientWindows();
    if (identifier == 0 || std::find(windows.begin(), windows.end(), (unsigned long)identifier) == windows.end())
        return std::nullopt;
    std::optional<DesktopWindow> found = describe((unsigned long)identifier);
    readQueuedNoticesLater();
    return found;
}

bool X11Workspace::sendActivation(unsigned long target)
{
    X11Connection& connection = *state_->connection;
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);
    const bool hasWindowManager = !X11Properties::longs(connection, root, "_NET_SUPPORTING_WM_CHECK").empty();
    if (hasWindowManager) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = state_->activeAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager-like tool acting for the user, which managers honour
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, target);
        XSetInputFocus(display, target, RevertToParent, CurrentTime);
    }
    const bool sent = connection.syncAndTakeError() == 0;
    readQueuedNoticesLater();
    return sent;
}

bool X11Workspace::activateWindow(quint64 identifier)
{
    assertMainThread("X11Workspace::activateWindow");
    if (state_->connection->isBroken())
        return false;
    const std::vector<unsigned long> windows = clientWindows();
    if (identifier == 0 || std::find(windows.begin(), windows.end(), (unsigned long)identifier) == windows.end())
        return false;
    return sendActivation((unsigned long)identifier);
}

bool X11Workspace::activate(qint64 processIdentifier)
{
    assertMainThread("X11Workspace::activate");
    X11Connection& connection = *state_->connection;
    if (connection.isBroken() || processIdentifier <= 0)
        return false;
    // Topmost window of the process: the stacking list runs bottom to top.
    const Window root = DefaultRootWindow(connection.display());
    auto clients = X11Properties::longs(connection, root, "_NET_CLIENT_LIST_STACKING");
    if (clients.empty())
        clients = X11Properties::longs(connection, root, "_NET_CLIENT_LIST");
    Window target = 0;
    for (auto it = clients.rbegin(); it != clients.rend() && target == 0; ++it) {
        const auto pid = X11Properties::longs(connection, *it, "_NET_WM_PID");
        if (!pid.empty() && qint64(pid.front()) == processIdentifier)
            target = *it;
    }
    if (target == 0)
        return false;
    return sendActivation(target);
}

bool X11Workspace::requestClose(const RunningApplicationInfo& application)
{
    assertMainThread("X11Workspace::requestClose");
    X11Connection& connection = *state_->connection;
    if (connection.isBroken())
        return false;
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);
    const bool hasWindowManager = !X11Properties::longs(connection, root, "_NET_SUPPORTING_WM_CHECK").empty();
    const unsigned long closeAtom = X11Properties::atom(connection, "_NET_CLOSE_WINDOW");
    const unsigned long protocolsAtom = X11Properties::atom(connection, "WM_PROTOCOLS");
    const unsigned long deleteAtom = X11Properties::atom(connection, "WM_DELETE_WINDOW");
    std::vector<unsigned long> windows = X11Properties::longs(connection, root, "_NET_CLIENT_LIST");
    if (windows.empty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            windows.assign(children, children + count);
            XFree(children);
        }
    }
    int asked = 0;
    for (unsigned long window : windows) {
        const auto owner = applicationOfWindow(window);
        if (!owner || owner->bundleIdentifier != application.bundleIdentifier
            || owner->processIdentifier != application.processIdentifier)
            continue;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.format = 32;
        if (hasWindowManager) {
            event.xclient.message_type = closeAtom;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = 2;  // source: a pager-like tool acting for the user
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            ++asked;
        } else if (const auto protocols = X11Properties::longs(connection, window, "WM_PROTOCOLS");
                   std::find(protocols.begin(), protocols.end(), deleteAtom) != protocols.end()) {
            event.xclient.message_type = protocolsAtom;
            event.xclient.data.l[0] = long(deleteAtom);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            ++asked;
        }
    }
    if (asked == 0)
        return false;
    const bool sent = connection.syncAndTakeError() == 0;
    readQueuedNoticesLater();
    return sent;
}

Workspace::Token X11Workspace::onDidActivateApplication(std::function<void(const RunningApplicationInfo&)> handler)
{
    return state_->observers.addActivation(std::move(handler));
}

Workspace::Token X11Workspace::onWillSleep(std::function<void()> handler)
{
    return state_->observers.addWillSleep(std::move(handler));
}

Workspace::Token X11Workspace::onDidWake(std::function<void()> handler)
{
    return state_->observers.addDidWake(std::move(handler));
}

void X11Workspace::removeObserver(Token token)
{
    state_->observers.remove(token);
}

std::optional<std::optional<RunningApplicationInfo>> X11Workspace::readEvents()
{
    X11Connection& connection = *state_->connection;
    Display* display = connection.display();
    // The notices of changes of the active window read now, the first and the last: the window
    // asked for after them is in front from the last on, and between the two the one in front is
    // not known (a notice read late may be of a change the answer already shows, or of another
    // since). Asking takes a round trip, during which more notices may come: those are read too,
    // and the window asked for again.
    std::optional<quint32> firstChange;
    std::optional<quint32> lastChange;
    std::optional<RunningApplicationInfo> active;
    for (;;) {
        bool changed = false;
        while (!connection.isBroken() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == state_->activeAtom) {
                if (!firstChange)
                    firstChange = quint32(event.xproperty.time);
                lastChange = quint32(event.xproperty.time);
                changed = true;
            }
        }
        if (connection.isBroken()) {
            LogLine(kX11WorkspaceTag, QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("X connection lost; no more activation notices"))
                .kv(QStringLiteral("display"), connection.name());
            state_->notifier->setEnabled(false);
            return std::nullopt;
        }
        if (!changed)
            break;
        active = applicationOfWindow(activeWindow());
    }
    if (!lastChange)
        return std::nullopt;
    // Focus moving between windows of one application is no activation.
    if (!active || active == state_->lastActive)
        return active;
    state_->history.record(*firstChange, state_->lastActive);
    if (*lastChange != *firstChange)
        state_->history.record(*lastChange, std::nullopt);
    state_->lastActive = active;
    state_->observers.notifyActivation(*active);
    return active;
}

}  // namespace ploxen
