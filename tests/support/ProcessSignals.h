#pragma once

// Signals to one process of a test's own: a program it started and stops, wakes or kills.
//
// kill(2) reads an id of 0 as "every process of the caller's process group" and -1 as "every
// process the caller may signal". A QProcess that has ended reports the id 0, and the test
// binaries ctest runs side by side share its process group with every program they start, so a
// stray kill(0, SIGCONT) from one test wakes the processes another test stopped (and
// kill(0, SIGKILL) ends the whole run).

#include <QList>
#include <QString>
#include <QtGlobal>

namespace ploxen::test {

// Sends `signal` to the process `pid` alone. False, and nothing is sent, for an id that names no
// single process (0 or below), or when kill(2) fails.
bool signalProcess(qint64 pid, int signal);

// Whether the single process `pid` is still there (a zombie not yet reaped counts). False for an
// id that names no single process.
bool processRuns(qint64 pid);

// The processes whose parent is `parent` and whose program is called `name` (as /proc names it).
QList<qint64> childProcessesNamed(qint64 parent, const QString& name);

// The stacks of every thread of the running process `pid`, read by attaching gdb for a moment: what
// a program that stopped answering was doing. Empty when gdb is not at hand or cannot attach.
QString stacksOfRunningProcess(qint64 pid);

}  // namespace ploxen::test
