#pragma once

// Small file checks shared by tests that look at what the system wrote.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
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

// Copies the files directly in `from` (hidden ones too) into `to`, made if missing, replacing what
// `to` held: what a process killed now would leave of `from`, taken while its files are open.
inline bool copyFiles(const QString& from, const QString& to)
{
    QDir target(to);
    if (target.exists() && !target.removeRecursively())
        return false;
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            return false;
    }
    return true;
}

// Writes `files` (a path below `below` to its bytes), making their folders; a path that ends in
// "/" is an empty folder. False when one could not be made.
inline bool writeTree(const QDir& below, const QMap<QString, QByteArray>& files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = below.filePath(file.key());
        if (file.key().endsWith(QLatin1Char('/'))) {
            if (!below.mkpath(file.key()))
                return false;
            continue;
        }
        QFile out(path);
        if (!QDir().mkpath(QFileInfo(path).path()) || !out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size())
            return false;
    }
    return true;
}

}  // namespace ploxen::test
