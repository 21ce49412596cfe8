#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

// The second line of defence behind the single-instance lock, for when the lock could not be
// taken: among this user's running processes of the same executable, the earliest launched stays
// and every other one ends itself.
namespace DuplicateInstanceGuard {

struct RunningInstance {
    qint64 pid = 0;
    // When it started, on a clock shared by every process (ticks since boot); none when unknown.
    std::optional<qint64> launchTime;
    bool isTerminated = false;
};

// The process that stays: terminated ones are ignored, then the earliest launch wins, the lower
// pid on a tie, and one without a launch time loses against every one with. None when at most one
// instance remains.
std::optional<qint64> keptInstance(const std::vector<RunningInstance>& instances);

// Whether process `selfPid` of `executable` should end because an earlier instance runs (logged).
// Never under an automation autorun, which may run side by side, nor without an executable.
bool isDuplicate(const QProcessEnvironment& environment, const QString& executable, qint64 selfPid,
                 const std::vector<RunningInstance>& instances);

// This user's processes whose executable is `executable`, from /proc.
std::vector<RunningInstance> runningInstancesOf(const QString& executable);

// The live check, run once per launch from the start-up: when this process is a duplicate it asks
// the application to quit (posted, not inline) and returns true.
bool shouldTerminateAsDuplicateInstance();

}  // namespace DuplicateInstanceGuard
}  // namespace ploxen
