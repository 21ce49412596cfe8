#pragma once

// The processes a process started, at any depth, and their memory: for tests and benchmarks of
// what a program starts and lets go (a web engine's helpers, a runtime's node).

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace ploxen::test {

struct DescendantProcess {
    qint64 pid = 0;
    qint64 parent = 0;
    // The executable's file name; the name /proc gives it (cut to 15 characters) when its
    // executable cannot be read, as for a process that has ended.
    QString name;
    // Ended and not yet waited for by its parent.
    bool zombie = false;
};

// Every process below `root` (0: this process), at any depth, zombies included.
std::vector<DescendantProcess> descendantProcesses(qint64 root = 0);

// The running processes below `root` (0: this process) whose name starts with one of `prefixes`.
std::vector<DescendantProcess> runningDescendantsNamed(const QStringList& prefixes, qint64 root = 0);

struct ProcessMemory {
    double rssMb = 0;  // resident
    double pssMb = 0;  // proportional: a shared page counts in part
};

// The memory of `pid` from its /proc smaps_rollup; zero when the process is gone.
ProcessMemory processMemory(qint64 pid);

}  // namespace ploxen::test
