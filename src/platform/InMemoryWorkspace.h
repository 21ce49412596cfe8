#pragma once

// A desktop that tests set up: the running applications, which one is frontmost, and the
// activation, sleep and wake notices, raised on demand. Handlers run at once, on the caller's
// thread (tests call from the main thread).

#include "platform/FrontmostHistory.h"
#include "platform/Workspace.h"
#include "platform/WorkspaceObserverList.h"

#include <vector>

namespace ploxen {

class InMemoryWorkspace final : public Workspace {
public:
    std::optional<RunningApplicationInfo> frontmostApplication() const override { return frontmost_; }
    std::optional<RunningApplicationInfo> frontmostApplicationAt(quint32 desktopTime) override
    {
        return history_.at(desktopTime, frontmost_);
    }
    // Brings a running application (by process id) to the front and sends the activation notice;
    // false for a process not in the running list or while activation is refused.
    bool activate(qint64 processIdentifier) override;
    // The windows the test placed; activating one makes it and its application frontmost.
    std::optional<DesktopWindow> frontmostWindow() const override { return frontmostWindow_; }
    std::optional<DesktopWindow> window(quint64 identifier) const override;
    bool activateWindow(quint64 identifier) override;
    void addWindow(const DesktopWindow& window) { windows_.push_back(window); }
    // The window closed (its application may run on).
    void closeWindow(quint64 identifier);
    // Sets the window in front (and its application) without a notice.
    void setFrontmostWindow(std::optional<DesktopWindow> window);
    // Records the request; the application quits unless closing is refused.
    bool requestClose(const RunningApplicationInfo& application) override;
    void setCloseRefused(bool refused) { closeRefused_ = refused; }
    const std::vector<RunningApplicationInfo>& closeRequests() const { return closeRequests_; }

    Token onDidActivateApplication(std::function<void(const RunningApplicationInfo&)> handler) override
    {
        return observers_.addActivation(std::move(handler));
    }
    Token onWillSleep(std::function<void()> handler) override { return observers_.addWillSleep(std::move(handler)); }
    Token onDidWake(std::function<void()> handler) override { return observers_.addDidWake(std::move(handler)); }
    void removeObserver(Token token) override { observers_.remove(token); }

    void setRunningApplications(std::vector<RunningApplicationInfo> applications) { running_ = std::move(applications); }
    std::vector<RunningApplicationInfo> runningApplications() const override { return running_; }
    void addRunningApplication(const RunningApplicationInfo& application) { running_.push_back(application); }
    // The application with this process id quit.
    void removeRunningApplication(qint64 processIdentifier);
    std::optional<RunningApplicationInfo> runningApplication(qint64 processIdentifier) const;
    bool isRunning(qint64 processIdentifier) const { return runningApplication(processIdentifier).has_value(); }
    // Sets the frontmost application without a notice (the state before a test begins).
    void setFrontmost(std::optional<RunningApplicationInfo> application) { frontmost_ = std::move(application); }
    // The user switched to `application`: it becomes frontmost and observers are told. With a
    // `desktopTime`, the moment of the switch on the desktop's event clock.
    void userActivates(const RunningApplicationInfo& application, std::optional<quint32> desktopTime = std::nullopt);
    void setActivationRefused(bool refused) { activationRefused_ = refused; }
    // Process ids passed to activate(), in order, refused ones included.
    const std::vector<qint64>& activationRequests() const { return activationRequests_; }

    // Observers registered now, of every kind.
    int observerCount() const { return observers_.count(); }

    void simulateWillSleep() const { observers_.notifyWillSleep(); }
    void simulateDidWake() const { observers_.notifyDidWake(); }

private:
    std::vector<RunningApplicationInfo> running_;
    std::optional<RunningApplicationInfo> frontmost_;
    std::vector<DesktopWindow> windows_;
    std::optional<DesktopWindow> frontmostWindow_;
    FrontmostHistory history_;
    bool activationRefused_ = false;
    bool closeRefused_ = false;
    std::vector<RunningApplicationInfo> closeRequests_;
    std::vector<qint64> activationRequests_;
    WorkspaceObserverList observers_;
};

}  // namespace ploxen
