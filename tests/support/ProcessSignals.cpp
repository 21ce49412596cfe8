#include "support/ProcessSignals.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>

namespace ploxen::test {

bool signalProcess(qint64 pid, int signal)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QList<qint64> childProcessesNamed(qint64 parent, const QString& name)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        if (text.contains(QStringLiteral("Name:\t%1\n").arg(name)) && text.contains(QStringLiteral("\nPPid:\t%1\n").arg(parent)))
            found.append(pid);
    }
    return found;
}

}  // namespace ploxen::test
