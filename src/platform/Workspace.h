#pragma once

// The desktop around the application: which application is frontmost, and the notices of
// activation, sleep and wake. An application is named by its exact id (the desktop-file id where
// known, otherwise the window class), never by a substring.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

struct RunningApplicationInfo {
    QString bundleIdentifier;  // exact application id
    QString localizedName;
    qint64 processIdentifier = 0;

    friend bool operator==(const RunningApplicationInfo&, const RunningApplicationInfo&) = default;
};

// One top-level window of the desktop and the application it belongs to.
struct DesktopWindow {
    quint64 identifier = 0;  // the desktop's own id of the window, never reused while it exists
    RunningApplicationInfo application;
    QString title;  // may change while the window lives (a terminal names its running program)

    friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
};

class Workspace {
public:
    using Token = unsigned long long;

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplicationInfo> frontmostApplication() const = 0;
    // The application that was frontmost at `desktopTime`, a moment on the desktop's event clock
    // (key events carry it), for an event read late. Where the desktop keeps no such times, the
    // frontmost application now.
    virtual std::optional<RunningApplicationInfo> frontmostApplicationAt(quint32 desktopTime)
    {
        Q_UNUSED(desktopTime);
        return frontmostApplication();
    }
    // The applications with a window on the desktop, one entry per application and process, in
    // the desktop's order; empty when the desktop cannot be read.
    virtual std::vector<RunningApplicationInfo> runningApplications() const = 0;
    // Brings the application with this process id to the front; false when it cannot.
    virtual bool activate(qint64 processIdentifier) = 0;

    // The window that has the keyboard focus, with its application; none when none has it or the
    // desktop does not say.
    virtual std::optional<DesktopWindow> frontmostWindow() const { return std::nullopt; }
    // The window with this id as it is now; none once it is gone.
    virtual std::optional<DesktopWindow> window(quint64 identifier) const
    {
        Q_UNUSED(identifier);
        return std::nullopt;
    }
    // Brings that one window to the front (not just any window of its application); false when it
    // is gone or the request could not be sent.
    virtual bool activateWindow(quint64 identifier)
    {
        Q_UNUSED(identifier);
        return false;
    }
    // Asks every window of the application to close, as its close button does (it may ask the
    // user to save first); nothing is ever killed. False when it has no window or the request
    // could not be sent.
    virtual bool requestClose(const RunningApplicationInfo& application) = 0;

    // Handlers run on the main thread; the token removes them.
    virtual Token onDidActivateApplication(std::function<void(const RunningApplicationInfo&)> handler) = 0;
    virtual Token onWillSleep(std::function<void()> handler) = 0;
    virtual Token onDidWake(std::function<void()> handler) = 0;
    virtual void removeObserver(Token token) = 0;
};

}  // namespace ploxen
