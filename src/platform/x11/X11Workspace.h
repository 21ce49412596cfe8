#pragma once

// The desktop around the application over X11 and EWMH: the frontmost application is the owner
// of the window manager's _NET_ACTIVE_WINDOW (its _NET_WM_PID, and as application id the
// desktop-file id the window declares, _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE, else the
// class part of WM_CLASS, taken exactly). Activation notices come from PropertyNotify on the
// root window; activating sends the _NET_ACTIVE_WINDOW request to the window manager (or, with
// none running, raises and focuses the window itself). Sleep and wake come from logind.

#include "platform/Workspace.h"
#include "platform/WorkspaceObserverList.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

namespace ploxen {

class LogindSleepMonitor;
class X11Connection;

class X11Workspace final : public Workspace {
public:
    struct Options {
        QString displayName;  // empty: DISPLAY
        std::optional<QDBusConnection> sleepBus;  // none: the system bus
    };

    // Null with the reason in `error` when no X display is reachable.
    static std::unique_ptr<X11Workspace> create(const Options& options, QString* error);
    ~X11Workspace() override;

    std::optional<RunningApplicationInfo> frontmostApplication() const override;
    // Reads the window manager's notices first, so that a change it already made is known.
    std::optional<RunningApplicationInfo> frontmostApplicationAt(quint32 desktopTime) override;
    bool activate(qint64 processIdentifier) override;
    // The window of _NET_ACTIVE_WINDOW with its owner and title.
    std::optional<DesktopWindow> frontmostWindow() const override;
    // A window of the window manager's client list (without one, a mapped child of the root).
    std::optional<DesktopWindow> window(quint64 identifier) const override;
    // The _NET_ACTIVE_WINDOW request for that window (without a window manager, raise and focus).
    bool activateWindow(quint64 identifier) override;
    // _NET_CLOSE_WINDOW to the window manager for each of the application's windows; without a
    // window manager, WM_DELETE_WINDOW to windows that take it.
    bool requestClose(const RunningApplicationInfo& application) override;
    // From the window manager's client list; without a window manager, the root's mapped children.
    std::vector<RunningApplicationInfo> runningApplications() const override;
    Token onDidActivateApplication(std::function<void(const RunningApplicationInfo&)> handler) override;
    Token onWillSleep(std::function<void()> handler) override;
    Token onDidWake(std::function<void()> handler) override;
    void removeObserver(Token token) override;

    // The application owning an X window; none when it is gone or declares neither class nor process.
    std::optional<RunningApplicationInfo> applicationOfWindow(unsigned long window) const;

private:
    struct State;
    explicit X11Workspace(std::unique_ptr<State> state);
    // Reads the notices that have come and tells of an activation; the application in front as
    // asked for after them, when any came.
    std::optional<std::optional<RunningApplicationInfo>> readEvents();
    void readQueuedNoticesLater() const;
    unsigned long activeWindow() const;
    // The window manager's client list; without one, the root's mapped children.
    std::vector<unsigned long> clientWindows() const;
    std::optional<DesktopWindow> describe(unsigned long window) const;
    bool sendActivation(unsigned long window);

    std::unique_ptr<State> state_;
};

}  // namespace ploxen
