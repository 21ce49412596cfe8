/*
 * Lists what a process has started by reading /proc: one pass files each process under its parent,
 * and a walk down from the root then gathers children of children. The name filter works on that
 * list, while the memory reading goes to one process's own file. Processes end while /proc is
 * being read, so an entry that vanishes between the listing and the read is passed over.
 */
#include "support/DescendantProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

#include <unistd.h>

namespace ploxen::test {
namespace {

QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

std::vector<DescendantProcess> descendantProcesses(qint64 root)
{
    if (root <= 0)
        root = ::getpid();
    // /proc/<pid>/stat holds "pid (name) state ppid ...", the name possibly with spaces.
    std::multimap<qint64, DescendantProcess> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Taking the last ')' keeps a name with brackets whole. For "42 (web (x)) S 7 ...", close
        // + 2 steps over the bracket and the space, so fields[0] is "S" and fields[1] is "7", the
        // parent.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2)
            continue;
        QString name = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
        if (name.isEmpty())
            name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
        const DescendantProcess process{.pid = pid, .parent = fields[1].toLongLong(), .name = name, .zombie = fields[0] == "Z"};
        children.emplace(process.parent, process);
    }
    std::vector<DescendantProcess> found;
    std::vector<qint64> pending{root};
    while (!pending.empty()) {
        const qint64 parent = pending.back();
        pending.pop_back();
        for (auto [it, end] = children.equal_range(parent); it != end; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second.pid);
        }
    }
    return found;
}

std::vector<DescendantProcess> runningDescendantsNamed(const QStringList& prefixes, qint64 root)
{
    std::vector<DescendantProcess> found;
    for (const DescendantProcess& process : descendantProcesses(root)) {
        const bool named = std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& prefix) { return process.name.startsWith(prefix); });
        if (named && !process.zombie)
            found.push_back(process);
    }
    return found;
}

ProcessMemory processMemory(qint64 pid)
{
    std::map<QByteArray, double> kb;
    for (const QByteArray& line : readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // "Rss: 2048 kB" is kept as 2048, which the division below turns into 2 MB. A key that was
        // never read counts as zero there.
        if (colon > 0 && line.endsWith(" kB"))
            kb[line.left(colon)] = line.mid(colon + 1).chopped(3).trimmed().toDouble();
    }
    return {kb["Rss"] / 1024.0, kb["Pss"] / 1024.0};
}

}  // namespace ploxen::test
