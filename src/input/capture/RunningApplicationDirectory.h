#pragma once

// The applications seen on this desktop, by process id, for the questions "is that application
// still running, and what is its id": the workspace only names the frontmost one, so every
// application it reports is remembered here, and a process that has gone is forgotten.

#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QHash>

#include <optional>

namespace ploxen {

class RunningApplicationDirectory {
public:
    explicit RunningApplicationDirectory(Workspace& workspace);
    ~RunningApplicationDirectory();
    RunningApplicationDirectory(const RunningApplicationDirectory&) = delete;
    RunningApplicationDirectory& operator=(const RunningApplicationDirectory&) = delete;

    // The application with this process id, when it was seen and its process still runs.
    std::optional<RunningApplicationInfo> application(qint64 processIdentifier);

    // Whether the process still runs: one that has ended is not, also while its parent has not
    // yet collected it.
    static bool isProcessRunning(qint64 processIdentifier);
    // Blocks the calling thread (the short waits the capture makes for another application).
    static void blockFor(Duration duration);

private:
    Workspace& workspace_;
    Workspace::Token token_;
    QHash<qint64, RunningApplicationInfo> seen_;
};

}  // namespace ploxen
