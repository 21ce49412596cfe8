#pragma once

// The processes of the local agent runtime as the system shows them: the process table from
// /proc, a process's descendants, the TCP listeners of a process, the pid file that names the
// runtime a run of the application launched, and signals sent through a pidfd so that a reused
// process id is never hit. Nothing here matches command lines: a process is ours because we
// started it (our child, or the process our pid file names with the same start time).

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace ploxen {

namespace AgentRuntimeProcesses {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parentPid = 0;
    // Clock ticks since boot at which the process started (field 22 of /proc/<pid>/stat).
    quint64 startTime = 0;
    // Resident memory in KiB.
    quint64 residentKiB = 0;
};

// Every process of /proc; `procRoot` is "/proc" outside tests.
QList<ProcessEntry> processTable(const QString& procRoot = QStringLiteral("/proc"));
std::optional<ProcessEntry> processEntry(pid_t pid, const QString& procRoot = QStringLiteral("/proc"));

// Every descendant of `pid` in `table`, without `pid` itself; safe against cycles.
QSet<pid_t> descendants(pid_t pid, const QList<ProcessEntry>& table);

// Whether one of `pids` holds a socket listening on 127.0.0.1:`port` (or on every address).
bool isListeningOn(const QSet<pid_t>& pids, quint16 port, const QString& procRoot = QStringLiteral("/proc"));

// The runtime a run of the application launched: its pid and start time, written when it starts
// and removed when it ends, so that the next run can end one left behind by a crash.
struct PidFileEntry {
    pid_t pid = 0;
    quint64 startTime = 0;
};
// Atomic, owner-only. False when the file could not be written.
bool writePidFile(const QString& path, const PidFileEntry& entry);
std::optional<PidFileEntry> readPidFile(const QString& path);

// A process held by a pidfd: signals reach the process that was opened, or nothing.
class ProcessHandle {
public:
    ProcessHandle() = default;
    // Opens `pid`; when `expectedStartTime` is given, only a process that started then.
    static ProcessHandle open(pid_t pid, std::optional<quint64> expectedStartTime = std::nullopt,
                              const QString& procRoot = QStringLiteral("/proc"));
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    bool isValid() const { return fd_ >= 0; }
    pid_t pid() const { return pid_; }
    // Sends `signal` to the process and, while it lives, to its process group when it leads one.
    bool signal(int signal) const;
    bool isAlive() const;
    // The process has ended (a zombie not yet reaped counts as ended: its sockets are closed).
    bool hasExited() const;
    // The pidfd, readable once the process ended; -1 when none is held.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    pid_t pid_ = 0;
};

}  // namespace AgentRuntimeProcesses

}  // namespace ploxen
