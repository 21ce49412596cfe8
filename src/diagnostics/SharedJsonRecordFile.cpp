#include "diagnostics/SharedJsonRecordFile.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen {

namespace {

// Largest file read back; anything bigger cannot be one of ours and is set aside.
constexpr qint64 kSharedRecordFileReadLimit = 64 * 1024 * 1024;
// Records kept in memory while the file cannot be written.
constexpr qsizetype kSharedRecordFilePendingLimit = 1000;

QString sharedRecordFileErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Holds an exclusive lock on "<path>.lock" while it lives.
class RecordFileLock {
public:
    explicit RecordFileLock(const QString& path)
    {
        const QString lockPath = path + QStringLiteral(".lock");
        AppPaths::ensurePrivateFolder(QFileInfo(lockPath).absolutePath());
        fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            error_ = QStringLiteral("Could not open the lock file %1: %2").arg(lockPath, sharedRecordFileErrnoText());
            return;
        }
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            error_ = QStringLiteral("The lock file %1 is not a regular file of this user").arg(lockPath);
            close();
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = QStringLiteral("Could not lock %1: %2").arg(lockPath, sharedRecordFileErrnoText());
                close();
                return;
            }
        }
    }
    ~RecordFileLock() { close(); }
    RecordFileLock(const RecordFileLock&) = delete;
    RecordFileLock& operator=(const RecordFileLock&) = delete;

    bool ok() const { return fd_ >= 0; }
    const QString& error() const { return error_; }

private:
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    QString error_;
};

enum class ReadState { missing, read, unreadable };

struct RecordFileContent {
    ReadState state = ReadState::missing;
    QJsonArray records;
    QString problem;
};

// Reads the file without following a link; a file that is not an array of valid records is
// reported as unreadable.
RecordFileContent readRecords(const SharedJsonRecordFile::Format& format)
{
    RecordFileContent content;
    const int fd = ::open(QFile::encodeName(format.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return content;
        content.state = ReadState::unreadable;
        content.problem = sharedRecordFileErrnoText();
        return content;
    }
    QFile file;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kSharedRecordFileReadLimit
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (!file.isOpen())
            ::close(fd);
        content.state = ReadState::unreadable;
        content.problem = QStringLiteral("not a regular file of a readable size");
        return content;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        content.state = ReadState::unreadable;
        content.problem = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON array");
        return content;
    }
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject() || !format.isValidRecord(element.toObject())) {
            content.state = ReadState::unreadable;
            content.problem = QStringLiteral("a record does not decode");
            return content;
        }
    }
    content.state = ReadState::read;
    content.records = document.array();
    return content;
}

// Moves an unreadable file out of the way, under a name no other file has.
void setAside(const QString& path, const QString& problem)
{
    const QString aside = SharedJsonRecordFile::asideName(path);
    const bool moved = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    LogLine(QStringLiteral("[Diagnostics]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(moved ? QStringLiteral("Unreadable record file kept aside") : QStringLiteral("Unreadable record file could not be moved aside"))
        .group()
        .kv(QStringLiteral("path"), path)
        .kv(QStringLiteral("aside"), moved ? aside : QStringLiteral("none"))
        .kv(QStringLiteral("problem"), problem);
}

// The records in the file, after setting an unreadable file aside; an error only when the file
// could be neither read nor moved.
Result<QJsonArray, QString> currentRecords(const SharedJsonRecordFile::Format& format)
{
    RecordFileContent content = readRecords(format);
    if (content.state != ReadState::unreadable)
        return content.records;
    setAside(format.path, content.problem);
    if (QFileInfo::exists(format.path) || QFileInfo(format.path).isSymLink())
        return failure(QStringLiteral("%1 is unreadable and could not be moved aside").arg(format.path));
    return QJsonArray();
}

}  // namespace

SharedJsonRecordFile::SharedJsonRecordFile(Format format, SerialQueue& queue)
    : format_(std::make_shared<const Format>(std::move(format)))
    , queue_(queue)
    , pending_(std::make_shared<QList<QJsonObject>>())
{
}

SharedJsonRecordFile::~SharedJsonRecordFile() = default;

QString SharedJsonRecordFile::asideName(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

Result<QJsonArray, QString> SharedJsonRecordFile::readLocked(const Format& format)
{
    RecordFileLock lock(format.path);
    if (!lock.ok())
        return failure(lock.error());
    return currentRecords(format);
}

Result<QJsonArray, QString> SharedJsonRecordFile::appendNow(const Format& format, const QList<QJsonObject>& records)
{
    RecordFileLock lock(format.path);
    if (!lock.ok())
        return failure(lock.error());
    auto current = currentRecords(format);
    if (!current)
        return current;
    QJsonArray list = current.value();
    for (const QJsonObject& record : records) {
        if (format.order == Order::oldestFirst)
            list.append(record);
        else
            list.prepend(record);
    }
    format.bound(list);
    const QByteArray bytes = QJsonDocument(list).toJson(format.indented ? QJsonDocument::Indented : QJsonDocument::Compact);
    if (const auto written = AppPaths::writeFileAtomically(format.path, bytes); !written)
        return failure(written.error());
    return list;
}

Result<void, QString> SharedJsonRecordFile::clearNow(const Format& format)
{
    RecordFileLock lock(format.path);
    if (!lock.ok())
        return failure(lock.error());
    return FileRemoval::removeFile(QFileInfo(format.path).absolutePath(), format.path);
}

void SharedJsonRecordFile::append(const QJsonObject& record, std::function<void(const QJsonArray&)> written)
{
    queue_.async([format = format_, pending = pending_, record, written = std::move(written)] {
        pending->append(record);
        auto result = appendNow(*format, *pending);
        if (!result) {
            // Kept for the next change; a file that stays unwritable keeps only the newest.
            while (pending->size() > kSharedRecordFilePendingLimit)
                pending->removeFirst();
            LogLine(QStringLiteral("[Diagnostics]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Record file not written, the records are kept for the next write"))
                .group()
                .kv(QStringLiteral("path"), format->path)
                .kv(QStringLiteral("kept"), int(pending->size()))
                .kv(QStringLiteral("error"), result.error());
            return;
        }
        pending->clear();
        if (written)
            written(result.value());
    });
}

void SharedJsonRecordFile::clear()
{
    queue_.async([format = format_, pending = pending_] {
        pending->clear();
        if (const auto cleared = clearNow(*format); !cleared) {
            LogLine(QStringLiteral("[Diagnostics]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Record file not cleared"))
                .group()
                .kv(QStringLiteral("path"), format->path)
                .kv(QStringLiteral("error"), cleared.error());
        }
    });
}

QJsonArray SharedJsonRecordFile::readNow()
{
    QJsonArray records;
    queue_.sync([format = format_, &records] {
        auto read = readLocked(*format);
        if (read)
            records = read.value();
    });
    return records;
}

void SharedJsonRecordFile::flush()
{
    queue_.sync([] {});
}

}  // namespace ploxen
