#pragma once

// Which files a process has mapped, for tests of what a process loads and lets go.

#include <QFile>
#include <QString>

namespace ploxen::test {

// Whether the process `pid` (0: this one) has a file whose path holds `fragment` mapped.
inline bool mapsFile(const QString& fragment, qint64 pid = 0)
{
    QFile maps(pid > 0 ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(fragment);
}

}  // namespace ploxen::test
