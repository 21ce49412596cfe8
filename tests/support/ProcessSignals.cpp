/*
 * Signals, probes, finds and inspects processes by id through kill(2), /proc and gdb. Nothing is
 * kept between calls, so an answer from /proc describes the moment it was read. Both kill wrappers
 * and the stack reader turn away ids of 0 or below first.
 */
#include "support/ProcessSignals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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
    // Signal 0 delivers nothing and only checks the target. EPERM means that the process exists
    // but may not be signalled, so it counts as running; ESRCH gives false.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QList<qint64> childProcessesNamed(qint64 parent, const QString& name)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // /proc also holds directories that are no process, such as "sys".
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        // A process can end between the listing and this open; it is then passed over.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        // The tab and newlines pin both values: parent 12 does not match "PPid:\t123".
        if (text.contains(QStringLiteral("Name:\t%1\n").arg(name)) && text.contains(QStringLiteral("\nPPid:\t%1\n").arg(parent)))
            found.append(pid);
    }
    return found;
}

QString stacksOfRunningProcess(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (pid <= 0 || gdb.isEmpty())
        return {};
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-q"), QStringLiteral("-p"),
                         QString::number(pid), QStringLiteral("-ex"), QStringLiteral("set pagination off"),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
    // After two minutes gdb is killed, and what it printed until then is still used.
    if (!debugger.waitForFinished(120000))
        debugger.kill();
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(debugger.readAll()).split(QLatin1Char('\n'))) {
        // Missing debug symbols and thread-library notices say nothing of where it stands.
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Thread ")))
            lines << line;
    }
    return lines.mid(0, 600).join(QLatin1Char('\n'));
}

}  // namespace ploxen::test
