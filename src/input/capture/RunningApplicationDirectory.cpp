/*
 * Remembers applications as the workspace activates them and answers for a process id with the
 * last record seen, provided the process still runs. The activation observer and the lookups both
 * fill `seen_`; a lookup that finds the process gone removes its entry. The observer captures
 * `this`, so the destructor must unregister it.
 */
#include "input/capture/RunningApplicationDirectory.h"

#include <QFile>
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
    // To `kill`, zero and negative ids mean groups of processes, so they must not reach it.
    if (processIdentifier < 1)
        return false;
    // Signal 0 delivers nothing and only probes; EPERM means the process exists but may not be
    // signalled.
    if (::kill(pid_t(processIdentifier), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended keeps its id until its parent collects it (a zombie, which a
    // signal still reaches): its windows are gone, it runs no more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processIdentifier));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(512);
    // The name may itself hold spaces and parentheses, so the last ')' ends it: in `42 (a b) S` it
    // is at 7 and the state at 9.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return true;
    const char state = line.at(nameEnd + 2);
    return state != 'Z' && state != 'X';
}

void RunningApplicationDirectory::blockFor(Duration duration)
{
    QThread::usleep(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

}  // namespace ploxen
