#include "support/ProcessSignals.h"

#include <csignal>

namespace ploxen::test {

bool signalProcess(qint64 pid, int signal)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

}  // namespace ploxen::test
