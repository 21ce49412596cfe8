#include "input/capture/RunningApplicationDirectory.h"

#include <QThread>

#include <cerrno>
#include <csignal>

namespace ploxen {

RunningApplicationDirectory::RunningApplicationDirectory(Workspace& workspace)
    : workspace_(workspace),
      token_(workspace.onDidActivateApplication(
          [this](const RunningApplicationInfo& app) { seen_.insert(app.processIdentifier, app); }))
{
    if (const auto front = workspace_.frontmostApplication())
        seen_.insert(front->processIdentifier, *front);
}

RunningApplicationDirectory::~RunningApplicationDirectory()
{
    workspace_.removeObserver(token_);
}

std::optional<RunningApplicationInfo> RunningApplicationDirectory::application(qint64 processIdentifier)
{
    if (const auto front = workspace_.frontmostApplication(); front && front->processIdentifier == processIdentifier)
        seen_.insert(processIdentifier, *front);
    if (!seen_.contains(processIdentifier))
        return std::nullopt;
    if (!isProcessRunning(processIdentifier)) {
        seen_.remove(processIdentifier);
        return std::nullopt;
    }
    return seen_.value(processIdentifier);
}

bool RunningApplicationDirectory::isProcessRunning(qint64 processIdentifier)
{
    if (processIdentifier < 1)
        return false;
    return ::kill(pid_t(processIdentifier), 0) == 0 || errno == EPERM;
}

void RunningApplicationDirectory::blockFor(Duration duration)
{
    QThread::usleep(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

}  // namespace ploxen
