/*
 * Reads process and socket facts from /proc, keeps a small pid file, and signals processes through
 * pidfds. processTable feeds descendants, whose result can be passed to isListeningOn to learn
 * whether a process tree owns a port. For a runtime left by an earlier run, the pair from
 * readPidFile goes to ProcessHandle::open, which refuses a process whose start time differs. /proc
 * changes while it is read, so entries that vanish midway are skipped and not treated as errors.
 */
#include "agent/AgentRuntimeProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ploxen::AgentRuntimeProcesses {

namespace {

// After the cut, fields[n] is field n + 3 of the file: fields[1] is the parent pid (4), fields[19]
// the start time (22) and fields[21] the resident pages (24). For "42 (a) b) S 7 ..." the last ')'
// is the one before S, so the name "a) b" cannot shift the fields.
std::optional<ProcessEntry> parseStat(pid_t pid, const QByteArray& stat)
{
    // The command name in parentheses may itself hold spaces and parentheses: the fields start
    // after the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).simplified().split(' ');
    // fields[0] is field 3 of the file (the state).
    if (fields.size() < 22)
        return std::nullopt;
    bool ok = false;
    ProcessEntry entry;
    entry.pid = pid;
    entry.parentPid = fields[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    entry.startTime = fields[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    static const long pageKiB = sysconf(_SC_PAGESIZE) / 1024;
    // The kernel counts resident memory in pages. With 4096-byte pages pageKiB is 4, so 100 pages
    // become 400 KiB.
    entry.residentKiB = fields[21].toULongLong() * quint64(pageKiB > 0 ? pageKiB : 4);
    return entry;
}

QSet<QByteArray> listeningInodes(quint16 port, const QString& procRoot)
{
    QSet<QByteArray> inodes;
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        QFile file(procRoot + QLatin1String(table));
        // One of the tables may be absent, for example tcp6 without IPv6, and the other still
        // counts.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();  // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // State 0A is a listening socket. The local address in fields[1] ends in the port as
            // hexadecimal, so "0100007F:0C45" means port 3141, and fields[9] is the inode that
            // links the socket to a descriptor in /proc/<pid>/fd.
            if (fields.size() < 10 || fields[3] != "0A")
                continue;
            const qsizetype colon = fields[1].lastIndexOf(':');
            bool ok = false;
            if (colon < 0 || fields[1].mid(colon + 1).toUShort(&ok, 16) != port || !ok)
                continue;
            inodes.insert(fields[9]);
        }
    }
    return inodes;
}

}  // namespace

std::optional<ProcessEntry> processEntry(pid_t pid, const QString& procRoot)
{
    QFile file(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseStat(pid, file.readAll());
}

QList<ProcessEntry> processTable(const QString& procRoot)
{
    QList<ProcessEntry> table;
    for (const QString& name : QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = name.toInt(&ok);
        if (!ok || pid <= 0)
            continue;
        // A process may end between the listing and this read; it is then left out of the table.
        if (auto entry = processEntry(pid, procRoot))
            table.append(*entry);
    }
    return table;
}

QSet<pid_t> descendants(pid_t pid, const QList<ProcessEntry>& table)
{
    QSet<pid_t> result;
    // The top processes have parent 0, so starting from 0 would gather the whole table.
    if (pid <= 0)
        return result;
    QMultiHash<pid_t, pid_t> children;
    for (const ProcessEntry& entry : table)
        children.insert(entry.parentPid, entry.pid);
    QList<pid_t> stack{pid};
    while (!stack.isEmpty()) {
        const pid_t current = stack.takeLast();
        // QMultiHash keeps equal keys next to each other, so the walk can stop at the first other
        // key.
        for (auto it = children.constFind(current); it != children.constEnd() && it.key() == current; ++it) {
            // A pid is pushed only the first time it is seen. That ends the loop even if the
            // table, gathered while processes come and go, contains a cycle.
            if (*it != pid && !result.contains(*it)) {
                result.insert(*it);
                stack.append(*it);
            }
        }
    }
    return result;
}

bool isListeningOn(const QSet<pid_t>& pids, quint16 port, const QString& procRoot)
{
    // The inodes are collected once, before the descriptor folders are walked, and a port without
    // a listener returns at once.
    const QSet<QByteArray> inodes = listeningInodes(port, procRoot);
    if (inodes.isEmpty())
        return false;
    for (const pid_t pid : pids) {
        const QString folder = procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/fd");
        // QDir::System is needed because targets such as "socket:[12345]" are not real paths, and
        // Qt lists broken links only with that filter.
        for (const QFileInfo& fd : QDir(folder).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray target = fd.symLinkTarget().toUtf8();
            const QByteArray link = target.isEmpty() ? QFile::symLinkTarget(fd.filePath()).toUtf8() : target;
            // Socket links read "socket:[inode]"; QFileInfo may prefix them with the folder.
            const qsizetype open = link.lastIndexOf("socket:[");
            // Skips the 8 characters of "socket:[" and drops the closing bracket, leaving "12345"
            // to compare with the inodes.
            if (open >= 0 && inodes.contains(link.mid(open + 8).chopped(1)))
                return true;
        }
    }
    return false;
}

bool writePidFile(const QString& path, const PidFileEntry& entry)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written. The data goes to a temporary file that commit() renames
    // over the old one, so a reader sees the old entry or the new one, and a failed write makes
    // commit() return false.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::number(entry.pid) + ' ' + QByteArray::number(entry.startTime) + '\n');
    return file.commit();
}

std::optional<PidFileEntry> readPidFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.read(64).simplified().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    bool pidOk = false;
    bool timeOk = false;
    PidFileEntry entry{fields[0].toInt(&pidOk), fields[1].toULongLong(&timeOk)};
    // Pids of 1 and below are refused: 1 is init, and kill() gives 0 and negative numbers a group
    // meaning.
    if (!pidOk || !timeOk || entry.pid <= 1)
        return std::nullopt;
    return entry;
}

// Returns an empty handle on each failure, so callers test isValid(). Our own process is refused
// too. Without an expected start time the handle holds whichever process has the pid at the moment
// of opening.
ProcessHandle ProcessHandle::open(pid_t pid, std::optional<quint64> expectedStartTime, const QString& procRoot)
{
    ProcessHandle handle;
    if (pid <= 1 || pid == getpid())
        return handle;
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return handle;
    // Checked after opening: the descriptor now names this very process, so a start time that
    // matches cannot belong to a later one with the same id.
    if (expectedStartTime) {
        const auto entry = processEntry(pid, procRoot);
        if (!entry || entry->startTime != *expectedStartTime) {
            ::close(fd);
            return handle;
        }
    }
    handle.fd_ = fd;
    handle.pid_ = pid;
    return handle;
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : fd_(other.fd_), pid_(other.pid_)
{
    // The source must give up the descriptor, or both destructors would close it and the second
    // could hit an unrelated file opened under the same number.
    other.fd_ = -1;
    other.pid_ = 0;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        pid_ = other.pid_;
        other.fd_ = -1;
        other.pid_ = 0;
    }
    return *this;
}

ProcessHandle::~ProcessHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ProcessHandle::signal(int signalNumber) const
{
    if (fd_ < 0)
        return false;
    // The group goes first while the leader still lives (so its id is not yet free for reuse):
    // integration servers the runtime started end with it.
    if (isAlive() && getpgid(pid_) == pid_)
        ::kill(-pid_, signalNumber);
    // The result speaks for the process itself; whether the group signal was delivered is not
    // reported.
    return syscall(SYS_pidfd_send_signal, fd_, signalNumber, nullptr, 0) == 0;
}

bool ProcessHandle::isAlive() const
{
    // Signal 0 delivers nothing and only checks that the process can be signalled. A zombie still
    // passes until it is reaped, so isAlive() and hasExited() can both be true; use hasExited() to
    // wait for the end.
    return fd_ >= 0 && syscall(SYS_pidfd_send_signal, fd_, 0, nullptr, 0) == 0;
}

bool ProcessHandle::hasExited() const
{
    if (fd_ < 0)
        return true;
    // A pidfd becomes readable when its process ends. The timeout of 0 makes this a check that
    // never waits.
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace ploxen::AgentRuntimeProcesses
