#include "app/DuplicateInstanceGuard.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::DuplicateInstanceGuard {

namespace {

// The start time (field 22) and whether the process is a zombie or dead (field 3), from
// /proc/<pid>/stat. The command name in field 2 may hold spaces and parentheses, so fields are
// counted after its last ')'.
bool readStat(const QString& pid, RunningInstance& instance)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.isEmpty())
        return false;
    instance.isTerminated = fields[0] == "Z" || fields[0] == "X";
    bool ok = false;
    const qint64 start = fields.size() > 19 ? fields[19].toLongLong(&ok) : 0;
    if (ok)
        instance.launchTime = start;
    return true;
}

}  // namespace

std::optional<qint64> keptInstance(const std::vector<RunningInstance>& instances)
{
    std::vector<RunningInstance> running;
    std::copy_if(instances.begin(), instances.end(), std::back_inserter(running),
                 [](const RunningInstance& instance) { return !instance.isTerminated; });
    if (running.size() <= 1)
        return std::nullopt;
    std::stable_sort(running.begin(), running.end(), [](const RunningInstance& a, const RunningInstance& b) {
        if (a.launchTime.has_value() != b.launchTime.has_value())
            return a.launchTime.has_value();
        if (a.launchTime && *a.launchTime != *b.launchTime)
            return *a.launchTime < *b.launchTime;
        return a.pid < b.pid;
    });
    return running.front().pid;
}

bool isDuplicate(const QProcessEnvironment& environment, const QString& executable, qint64 selfPid,
                 const std::vector<RunningInstance>& instances)
{
    if (QAAutomationAutorunPolicy::isRequested(environment)) {
        LogLine("[Ploxen]", QStringLiteral("🧪")).text(QStringLiteral("QA autorun duplicate instance allowed"));
        return false;
    }
    if (executable.isEmpty())
        return false;
    const auto kept = keptInstance(instances);
    if (!kept || *kept == selfPid)
        return false;
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Duplicate instance detected (pid=%1, keeping pid=%2). Terminating duplicate.").arg(selfPid).arg(*kept));
    return true;
}

std::vector<RunningInstance> runningInstancesOf(const QString& executable)
{
    std::vector<RunningInstance> instances;
    if (executable.isEmpty())
        return instances;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        struct stat info {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() != executable)
            continue;
        RunningInstance instance;
        instance.pid = pid;
        if (readStat(entry, instance))
            instances.push_back(instance);
    }
    return instances;
}

bool shouldTerminateAsDuplicateInstance()
{
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const qint64 self = QCoreApplication::applicationPid();
    if (!isDuplicate(QProcessEnvironment::systemEnvironment(), executable, self, runningInstancesOf(executable)))
        return false;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    return true;
}

}  // namespace ploxen::DuplicateInstanceGuard
