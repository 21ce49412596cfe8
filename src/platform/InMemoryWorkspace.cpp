#include "platform/InMemoryWorkspace.h"

namespace ploxen {

bool InMemoryWorkspace::activate(qint64 processIdentifier)
{
    activationRequests_.push_back(processIdentifier);
    if (activationRefused_)
        return false;
    if (const auto application = runningApplication(processIdentifier)) {
        userActivates(*application);
        return true;
    }
    return false;
}

std::optional<DesktopWindow> InMemoryWorkspace::window(quint64 identifier) const
{
    for (const DesktopWindow& window : windows_) {
        if (window.identifier == identifier)
            return window;
    }
    return std::nullopt;
}

bool InMemoryWorkspace::activateWindow(quint64 identifier)
{
    const std::optional<DesktopWindow> found = window(identifier);
    if (!found || activationRefused_)
        return false;
    frontmostWindow_ = found;
    userActivates(found->application);
    return true;
}

void InMemoryWorkspace::closeWindow(quint64 identifier)
{
    std::erase_if(windows_, [&](const DesktopWindow& window) { return window.identifier == identifier; });
    if (frontmostWindow_ && frontmostWindow_->identifier == identifier)
        frontmostWindow_.reset();
}

void InMemoryWorkspace::setFrontmostWindow(std::optional<DesktopWindow> window)
{
    if (window)
        frontmost_ = window->application;
    frontmostWindow_ = std::move(window);
}

bool InMemoryWorkspace::requestClose(const RunningApplicationInfo& application)
{
    closeRequests_.push_back(application);
    if (closeRefused_ || !isRunning(application.processIdentifier))
        return false;
    removeRunningApplication(application.processIdentifier);
    return true;
}

void InMemoryWorkspace::removeRunningApplication(qint64 processIdentifier)
{
    std::erase_if(running_, [&](const RunningApplicationInfo& application) {
        return application.processIdentifier == processIdentifier;
    });
}

std::optional<RunningApplicationInfo> InMemoryWorkspace::runningApplication(qint64 processIdentifier) const
{
    for (const RunningApplicationInfo& application : running_) {
        if (application.processIdentifier == processIdentifier)
            return application;
    }
    return std::nullopt;
}

void InMemoryWorkspace::userActivates(const RunningApplicationInfo& application, std::optional<quint32> desktopTime)
{
    if (desktopTime)
        history_.record(*desktopTime, frontmost_);
    frontmost_ = application;
    observers_.notifyActivation(application);
}

}  // namespace ploxen
