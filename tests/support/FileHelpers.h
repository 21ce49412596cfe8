#pragma once

// Small file checks shared by tests that look at what the system wrote.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace ploxen::test {

// The permission bits of `path`, or -1 when it does not exist.
inline int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

}  // namespace ploxen::test
