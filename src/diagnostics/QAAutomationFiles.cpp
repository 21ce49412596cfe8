/*
 * Writes the files an automation harness reads and looks for the stop file it leaves. Both writers
 * check the master switch, take their path from the environment and go through the same private
 * write, which claims the path before replacing its content. Failures are logged and returned as
 * false, so a run carries on without its files.
 */
#include "diagnostics/QAAutomationFiles.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::QAAutomationFiles {

namespace {

QString automationFilesErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Claims `path` for this user. Once it is our own regular file, nobody else can swap it for a
// link: the shared temporary folder lets only a file's owner rename or remove it.
Result<void, QString> claimRegularFile(const QString& path)
{
    // Non-blocking, so that a FIFO planted at the path cannot hold us.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        // Saved at once, since building the texts below could change errno. ELOOP is what
        // O_NOFOLLOW reports when the last part of the path is a symbolic link.
        const int error = errno;
        return failure(error == ELOOP ? QStringLiteral("the path is a symbolic link") : automationFilesErrnoText(error));
    }
    // The checks use the open descriptor, so they describe the very file that was opened and not
    // whatever the path names a moment later.
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int error = errno;
    ::close(fd);
    if (!statted)
        return failure(automationFilesErrnoText(error));
    if (!S_ISREG(info.st_mode))
        return failure(QStringLiteral("not a regular file"));
    if (info.st_uid != ::geteuid())
        return failure(QStringLiteral("owned by another user"));
    // A second hard link would mean that the same file can also be reached under another name.
    if (info.st_nlink != 1)
        return failure(QStringLiteral("the file has other names"));
    return {};
}

QString trimmedPath(const QProcessEnvironment& environment, const QString& name)
{
    return environment.value(name).trimmed();
}

}  // namespace

Result<void, QString> writePrivateFile(const QString& path, const QByteArray& content)
{
    // For a missing path the claim first creates an empty file with mode 0600, so a reader may see
    // it empty before the content arrives.
    if (const auto claimed = claimRegularFile(path); !claimed)
        return claimed;
    return AppPaths::writeFileAtomically(path, content);
}

bool writeStatusIfNeeded(const QProcessEnvironment& environment, const QString& status)
{
    if (!QAAutomationAutorunPolicy::isMasterSwitchOn(environment))
        return false;
    const QString path = trimmedPath(environment, QAAutomationAutorunPolicy::kStatusFile);
    if (path.isEmpty())
        return false;
    const auto written = writePrivateFile(path, status.toUtf8());
    if (!written) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("QA status file not written"))
            .group()
            .kv(QStringLiteral("status"), status)
            .kv(QStringLiteral("error"), written.error());
        return false;
    }
    return true;
}

bool writeCapturedOutputIfNeeded(const QProcessEnvironment& environment, const QString& text, bool fromAutomationRun)
{
    if (!fromAutomationRun || !QAAutomationAutorunPolicy::isMasterSwitchOn(environment))
        return false;
    const QString path = trimmedPath(environment, QAAutomationAutorunPolicy::kCaptureOutputFile);
    if (path.isEmpty())
        return false;
    const auto written = writePrivateFile(path, text.toUtf8());
    if (!written) {
        // The error is logged but not the text; the success line below gives only its length.
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("QA capture output failed"))
            .group()
            .kv(QStringLiteral("error"), written.error());
        return false;
    }
    LogLine("[Ploxen]", QStringLiteral("🧪")).text(QStringLiteral("QA captured delivery output")).group().kv(QStringLiteral("chars"), int(text.size()));
    return true;
}

bool stopFileExists(const QString& path)
{
    struct stat info {};
    // lstat looks at the link itself instead of its target, which lets the next line turn links
    // down. The kind of file is otherwise left open, so a folder counts too.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return !S_ISLNK(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace ploxen::QAAutomationFiles
