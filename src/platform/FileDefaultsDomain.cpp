// The file form of UserDefaults: one file per domain in a typed JSON format of our own.
#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/DefaultsMap.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen {

namespace {

// Long enough to gather a burst of changes into one write, short enough that little is at risk.
constexpr auto kSaveDelay = std::chrono::milliseconds(500);
// A save that failed (no space left, a folder that cannot be written) is tried again after this,
// then after twice as long each time up to the longest delay.
constexpr auto kDefaultsFirstRetryDelay = std::chrono::milliseconds(2000);
constexpr auto kDefaultsLongestRetryDelay = std::chrono::minutes(2);

// File format ------------------------------------------------------------------------------------
// One JSON object; each key maps to {"type": ..., "value": ...} so that the type a value was
// stored with survives the file (plain JSON would turn 3.0 into 3 and data into a string).

const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

QJsonObject entry(const QString& type, const QJsonValue& value)
{
    return QJsonObject{{kType, type}, {kValue, value}};
}

QJsonValue encodeEntry(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return entry(QStringLiteral("bool"), value.toBool());
    case QMetaType::LongLong:
        return entry(QStringLiteral("integer"), QJsonValue(value.toLongLong()));
    case QMetaType::Double:
        return entry(QStringLiteral("double"), value.toDouble());
    case QMetaType::QString:
        return entry(QStringLiteral("string"), value.toString());
    case QMetaType::QStringList:
        return entry(QStringLiteral("stringList"), QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QByteArray:
        return entry(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QJsonObject:
        return entry(QStringLiteral("json"), value.toJsonObject());
    case QMetaType::QJsonArray:
        return entry(QStringLiteral("json"), value.toJsonArray());
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

// Invalid for anything this code would not have written.
QVariant decodeEntry(const QJsonValue& json)
{
    if (!json.isObject())
        return {};
    const QJsonObject object = json.toObject();
    const QString type = object.value(kType).toString();
    const QJsonValue value = object.value(kValue);
    if (type == QLatin1String("bool") && value.isBool())
        return QVariant(value.toBool());
    if (type == QLatin1String("integer") && value.isDouble()) {
        // The parser keeps integral numbers that fit in 64 bits as integers, exactly.
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::LongLong ? number : QVariant();
    }
    if (type == QLatin1String("double") && value.isDouble() && std::isfinite(value.toDouble()))
        return QVariant(value.toDouble());
    if (type == QLatin1String("string") && value.isString())
        return QVariant(value.toString());
    if (type == QLatin1String("stringList") && value.isArray()) {
        QStringList list;
        for (const QJsonValue item : value.toArray()) {
            if (!item.isString())
                return {};
            list << item.toString();
        }
        return QVariant(list);
    }
    if (type == QLatin1String("data") && value.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(decoded.decoded) : QVariant();
    }
    if (type == QLatin1String("json") && value.isObject())
        return QVariant(value.toObject());
    if (type == QLatin1String("json") && value.isArray())
        return QVariant(value.toArray());
    return {};
}

// What a defaults file holds: the entries that read, and the bytes of those that did not, as they
// stood in the file ("key": value), so that a write without them never loses them.
struct DecodedDefaults {
    QVariantMap values;
    QByteArrayList unreadable;
};

// The file's top-level object entry by entry, read with a scanner of its own: one entry that JSON
// itself rejects (NaN, 1e999) or this code would not have written (an unknown type, a key with '/')
// costs only itself. Nothing when the file is no JSON object at all. An empty file holds no values.
class DefaultsScanner {
public:
    explicit DefaultsScanner(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<DecodedDefaults> scan()
    {
        DecodedDefaults decoded;
        QHash<QString, QByteArray> readEntries;
        skipSpace();
        if (atEnd())
            return decoded;
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (take('}'))
            return finished(decoded);
        for (;;) {
            skipSpace();
            const qsizetype entryStart = at_;
            if (peek() != '"' || !skipString())
                return std::nullopt;
            const QByteArray keyBytes = bytes_.mid(entryStart, at_ - entryStart);
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            skipSpace();
            const qsizetype valueStart = at_;
            if (!skipValue())
                return std::nullopt;
            const QByteArray valueBytes = bytes_.mid(valueStart, at_ - valueStart).trimmed();
            const QByteArray entryBytes = bytes_.mid(entryStart, valueStart - entryStart) + valueBytes;
            const std::optional<QString> key = parsedString(keyBytes);
            const QVariant value = key && DefaultsMap::isStorableKey(*key) ? decodeEntry(parsedValue(valueBytes)) : QVariant();
            if (value.isValid()) {
                // A repeated key: the last one counts, as in any JSON reader; the earlier one is kept.
                if (const auto earlier = readEntries.constFind(*key); earlier != readEntries.constEnd())
                    decoded.unreadable << *earlier;
                decoded.values.insert(*key, value);
                readEntries.insert(*key, entryBytes);
            } else {
                decoded.unreadable << entryBytes;
            }
            skipSpace();
            if (take('}'))
                return finished(decoded);
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    std::optional<DecodedDefaults> finished(DecodedDefaults& decoded)
    {
        skipSpace();
        if (!atEnd())
            return std::nullopt;
        return std::move(decoded);
    }

    static std::optional<QString> parsedString(const QByteArray& token)
    {
        const QJsonValue value = parsedValue(token);
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

    // The one JSON value in `token`; undefined when it is none.
    static QJsonValue parsedValue(const QByteArray& token)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson('[' + token + ']', &error);
        if (error.error != QJsonParseError::NoError || document.array().size() != 1)
            return QJsonValue(QJsonValue::Undefined);
        return document.array().first();
    }

    bool atEnd() const { return at_ >= bytes_.size(); }
    char peek() const { return atEnd() ? '\0' : bytes_.at(at_); }
    bool take(char c)
    {
        if (peek() != c || atEnd())
            return false;
        ++at_;
        return true;
    }
    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    // From an opening quote past its closing one; false when the string never ends.
    bool skipString()
    {
        for (++at_; !atEnd(); ++at_) {
            if (peek() == '\\')
                ++at_;
            else if (peek() == '"') {
                ++at_;
                return true;
            }
        }
        return false;
    }
    // Past one value, whatever it holds, up to the ',' or '}' that ends its entry; false when its
    // brackets do not match or the file ends first.
    bool skipValue()
    {
        QByteArray open;
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            if (open.isEmpty() && (c == ',' || c == '}'))
                return true;
            if (c == '{' || c == '[')
                open.append(c == '{' ? '}' : ']');
            else if (c == '}' || c == ']') {
                if (open.isEmpty() || open.back() != c)
                    return false;
                open.chop(1);
            }
            ++at_;
        }
        return false;
    }

    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

std::optional<DecodedDefaults> decodeDefaults(const QByteArray& bytes)
{
    return DefaultsScanner(bytes).scan();
}

// The side file's content: the unreadable entries as they stood, inside braces.
QByteArray unreadableEntriesFile(const QByteArrayList& entries)
{
    return "{\n" + entries.join(",\n") + "\n}\n";
}

std::optional<QByteArray> encodeDefaults(const QVariantMap& values)
{
    QJsonObject root;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonValue encoded = encodeEntry(it.value());
        if (encoded.isUndefined())
            return std::nullopt;
        root.insert(it.key(), encoded);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString fileNameFor(const QString& suiteName)
{
    if (suiteName.isEmpty())
        return QStringLiteral("defaults.json");
    return QStringLiteral("defaults.") + suiteName + QStringLiteral(".json");
}

// The UTC time in the names of the files written beside a domain's file.
const QString kStampFormat = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
const QString kRescueInfix = QStringLiteral(".unsaved-");

QString fileStamp()
{
    return QDateTime::currentDateTimeUtc().toString(kStampFormat);
}

// The rescue files of the domain file named `fileName` in `folders`, oldest first, with the time
// each was made (none when its name holds no readable time).
std::vector<std::pair<QString, std::optional<QDateTime>>> rescueFilesOf(const QStringList& folders, const QString& fileName)
{
    std::vector<std::pair<QString, std::optional<QDateTime>>> found;
    const QString prefix = fileName + kRescueInfix;
    for (const QString& folder : folders) {
        for (const QString& name : QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
            QDateTime made = QDateTime::fromString(name.mid(prefix.size()), kStampFormat);
            made.setTimeZone(QTimeZone::utc());
            found.emplace_back(QDir(folder).filePath(name), made.isValid() ? std::optional(made) : std::nullopt);
        }
    }
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        return QFileInfo(a.first).fileName().mid(prefix.size()) < QFileInfo(b.first).fileName().mid(prefix.size());
    });
    return found;
}

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(::strerror(error));
}

QString describeKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("not a regular file (a FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("not a regular file (a socket)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("not a regular file (a device)");
    if (S_ISDIR(mode))
        return QStringLiteral("not a regular file (a folder)");
    return QStringLiteral("not a regular file");
}

// The file a domain last read or wrote, to tell whether it has been replaced or changed since.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileIdentity of(const struct stat& info)
    {
        return {info.st_dev, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec)};
    }
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity::of(info);
}

// What a domain's path holds, read the one way that cannot hang: only a regular file is opened
// (a FIFO would block the open until some writer came, a device could act on being opened), and
// it is opened non-blocking in case it was swapped for something else after the first look.
// Links are followed, so a file kept elsewhere and linked in is read and written where it lives.
struct DefaultsFileContents {
    enum class State {
        Absent,
        Read,
        Unreadable,  // the path holds something that is not a defaults file: it is set aside
        Unavailable,  // could not be read now for reasons of this process (no file descriptor
                      // left, no memory): nothing is set aside and nothing written over it
    };
    State state = State::Absent;
    QVariantMap values;
    std::optional<FileIdentity> identity;
    QString problem;
    // Read: the entries that could not be read, as they stood in the file.
    QByteArrayList unreadableEntries;
};

DefaultsFileContents readFailure(int error)
{
    using State = DefaultsFileContents::State;
    if (error == ENOENT)
        return {};
    const bool ofThisProcess = error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN
        || error == ENOBUFS || error == EINTR;
    return {ofThisProcess ? State::Unavailable : State::Unreadable, {}, std::nullopt, describeErrno(error), {}};
}

int openForReading(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

DefaultsFileContents readDefaultsFile(const QString& path, const FileDefaultsDomain::FileOpener& openFile = openForReading)
{
    using State = DefaultsFileContents::State;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return readFailure(errno);
    if (!S_ISREG(info.st_mode))
        return {State::Unreadable, {}, std::nullopt, describeKind(info.st_mode), {}};

    const int fd = openFile(native);
    if (fd < 0)
        return readFailure(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return readFailure(errno);
    if (!S_ISREG(info.st_mode))
        return {State::Unreadable, {}, std::nullopt, describeKind(info.st_mode), {}};

    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return readFailure(errno);
        }
        bytes.append(buffer, count);
    }
    auto decoded = decodeDefaults(bytes);
    if (!decoded)
        return {State::Unreadable, {}, std::nullopt, QStringLiteral("format"), {}};
    return {State::Read, std::move(decoded->values), FileIdentity::of(info), {}, std::move(decoded->unreadable)};
}

// Renames `from` to `to` unless `to` exists. A plain rename never opens the file, so it works on a
// FIFO or a file that cannot be read, and keeps every byte.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag.
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// Open while an object of the domain exists for its file. A new object for the same name waits
// until the previous one has finished writing its last changes, which it does in its destructor,
// possibly on another thread after the cache has already let go of it.
struct OpenGate {
    std::mutex mutex;
    std::condition_variable closed;
    bool open = false;

    void enter()
    {
        std::unique_lock lock(mutex);
        closed.wait(lock, [this] { return !open; });
        open = true;
    }
    void leave()
    {
        {
            std::lock_guard lock(mutex);
            open = false;
        }
        closed.notify_all();
    }
};

// FileUserDefaults ---------------------------------------------------------------------------

class FileUserDefaults final : public DefaultsMap, public std::enable_shared_from_this<FileUserDefaults> {
public:
    FileUserDefaults(QString suiteName, QString folder, SerialQueue* saveQueue, std::shared_ptr<OpenGate> gate,
                     FileDefaultsDomain::FileWriter writeFile, FileDefaultsDomain::FileOpener openFile, QStringList rescueFolders)
        : DefaultsMap(std::move(suiteName))
        , folder_(std::move(folder))
        , path_(folder_ + QLatin1Char('/') + fileNameFor(this->suiteName()))
        , gate_(std::move(gate))
        , writeFile_(std::move(writeFile))
        , openFile_(std::move(openFile))
        , rescueFolders_(std::move(rescueFolders))
        , saveQueue_(saveQueue)
    {
        load();
    }

    ~FileUserDefaults() override
    {
        detachSaveQueue();
        finalSave();
        gate_->leave();
    }

    // The last save, when the domain lets go (at quit): values its own file refused are written
    // to a rescue file instead of being dropped, and the loss is logged when even that fails.
    void finalSave()
    {
        if (synchronize())
            return;
        std::lock_guard lock(fileMutex_);
        auto [values, changes] = snapshot();
        if (changes == savedChanges_ || changes == rescuedChanges_)
            return;
        const std::optional<QByteArray> bytes = encodeDefaults(values);
        const QString stamp = fileStamp();
        for (const QString& folder : rescueFolders_) {
            const QString rescue = folder + QLatin1Char('/') + fileNameFor(suiteName()) + kRescueInfix + stamp;
            if (!bytes || !AppPaths::writeFileAtomically(rescue, *bytes))
                continue;
            rescuedChanges_ = changes;
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not write defaults before closing; every value was written to a rescue file instead"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("keptAs"), rescue)
                .kv(QStringLiteral("error"), lastProblem_);
            return;
        }
        LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Could not write defaults before closing, nor a rescue file; the changes since the last save are lost"))
            .kv(QStringLiteral("file"), path_)
            .kv(QStringLiteral("keys"), QStringList(values.keys()).join(QLatin1Char(',')))
            .kv(QStringLiteral("error"), lastProblem_);
    }

    bool synchronize() override
    {
        const bool saved = saveChanges();
        if (saved) {
            stopRetrying();
            removeRestoredRescueFiles();
        } else {
            scheduleRetry();
        }
        return saved;
    }

    // Once open (so that a failed write is retried): the values of the file's rescue files come
    // back (FileDefaultsDomain::setRescueFolders) and are written at once; each rescue file read
    // goes only once that write succeeded. Nothing while the file itself could not be read. The
    // keys that came back, if any.
    std::optional<DefaultsDomain::RestoredValues> restoreRescuedValues()
    {
        std::optional<QDateTime> fileWritten;
        {
            std::lock_guard lock(fileMutex_);
            if (!loaded_)
                return std::nullopt;
            if (lastLook_)
                fileWritten = QDateTime::fromSecsSinceEpoch(lastLook_->modifiedSeconds, QTimeZone::utc());
        }
        QStringList restored;
        QStringList read;
        for (const auto& [rescue, made] : rescueFilesOf(rescueFolders_, fileNameFor(suiteName()))) {
            const DefaultsFileContents contents = readDefaultsFile(rescue);
            if (contents.state != DefaultsFileContents::State::Read) {
                LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not read a rescue file of unsaved defaults; it is left as it is"))
                    .kv(QStringLiteral("file"), rescue)
                    .kv(QStringLiteral("error"), contents.problem);
                continue;
            }
            // Newer than the file: the file was written before the rescue was made (or is gone).
            const bool rescueIsNewer = !fileWritten || (made && *fileWritten <= *made);
            for (auto it = contents.values.begin(); it != contents.values.end(); ++it) {
                const QVariant now = value(it.key());
                if (now == it.value() || (now.isValid() && !rescueIsNewer))
                    continue;
                if (setValue(it.key(), it.value()) && !restored.contains(it.key()))
                    restored << it.key();
            }
            // Entries it could not read stay in it: such a file is never removed.
            if (contents.unreadableEntries.isEmpty())
                read << rescue;
        }
        if (read.isEmpty() && restored.isEmpty())
            return std::nullopt;
        {
            std::lock_guard lock(fileMutex_);
            restoredRescues_ += read;
        }
        if (!restored.isEmpty())
            LogLine("[UserDefaults]", QStringLiteral("♻️"), LogLevel::Warning)
                .text(QStringLiteral("Restored values a previous run could not write before it closed"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("keys"), restored.join(QLatin1Char(',')));
        synchronize();
        if (restored.isEmpty())
            return std::nullopt;
        return DefaultsDomain::RestoredValues{suiteName(), restored};
    }

    bool removeAllAndFile()
    {
        std::lock_guard lock(fileMutex_);
        clearValues();
        const quint64 changes = snapshot().second;
        struct stat info {};
        if (::lstat(QFile::encodeName(path_).constData(), &info) == 0 && !FileRemoval::removeFile(QFileInfo(path_).absolutePath(), path_)) {
            // Left marked as changed: the next write empties the file instead.
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not remove a suite's file"))
                .kv(QStringLiteral("file"), path_);
            return false;
        }
        savedChanges_ = changes;
        lastLook_.reset();
        loaded_ = true;
        return true;
    }

    // After this, changes are written only by `synchronize` and the destructor.
    void detachSaveQueue()
    {
        std::lock_guard lock(scheduleMutex_);
        pendingSave_.cancel();
        pendingRetry_.cancel();
        saveQueue_ = nullptr;
        saveScheduled_ = false;
        retryScheduled_ = false;
    }

private:
    void didChange() override
    {
        std::lock_guard lock(scheduleMutex_);
        if (!saveQueue_ || saveScheduled_)
            return;
        saveScheduled_ = true;
        pendingSave_ = WorkItem([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->saveScheduledChanges();
        });
        saveQueue_->asyncAfter(kSaveDelay, pendingSave_);
    }

    void saveScheduledChanges()
    {
        {
            std::lock_guard lock(scheduleMutex_);
            saveScheduled_ = false;
        }
        synchronize();
    }

    // A failed save is tried again on its own, so changes made while the disk refused them reach
    // the file once it takes them, even if nothing changes after.
    void scheduleRetry()
    {
        std::lock_guard lock(scheduleMutex_);
        if (!saveQueue_ || retryScheduled_)
            return;
        retryScheduled_ = true;
        pendingRetry_ = WorkItem([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->retry();
        });
        saveQueue_->asyncAfter(retryDelay_, pendingRetry_);
        retryDelay_ = std::min<std::chrono::milliseconds>(retryDelay_ * 2, kDefaultsLongestRetryDelay);
    }

    void retry()
    {
        {
            std::lock_guard lock(scheduleMutex_);
            retryScheduled_ = false;
        }
        synchronize();
    }

    void stopRetrying()
    {
        std::lock_guard lock(scheduleMutex_);
        pendingRetry_.cancel();
        retryScheduled_ = false;
        retryDelay_ = kDefaultsFirstRetryDelay;
    }

    void load()
    {
        std::lock_guard lock(fileMutex_);
        // A full copy of the suite that a write cut short left would outlive what is cleared here.
        AppPaths::removeLeftoverWrites(path_);
        using State = DefaultsFileContents::State;
        DefaultsFileContents contents = readDefaultsFile(path_, openFile_);
        switch (contents.state) {
        case State::Absent:
            loaded_ = true;
            break;
        case State::Read:
            loadValues(std::move(contents.values));
            lastLook_ = contents.identity;
            loaded_ = true;
            // Kept before anything can write the file without them; a failure leaves them for
            // the first write to keep, which waits for that.
            unkeptEntries_ = std::move(contents.unreadableEntries);
            keepUnreadableEntries();
            break;
        case State::Unreadable:
            // Nothing is ever written over a file that could not be moved away.
            if (const auto aside = setAside(contents.problem)) {
                logSetAside(*aside, contents.problem, QStringLiteral("Set aside an unreadable defaults file and started empty"));
                loaded_ = true;
            }
            break;
        case State::Unavailable:
            LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Could not read the defaults file now; started empty, and it is read again before anything is written"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("error"), contents.problem);
            break;
        }
    }

    // Writes the values changed since the last save; false (logged once for a run of failures)
    // when they could not be written, in which case they stay pending.
    bool saveChanges()
    {
        std::lock_guard lock(fileMutex_);
        auto [values, changes] = snapshot();
        if (changes == savedChanges_)
            return true;
        const std::optional<QString> problem = write(values);
        if (problem) {
            if (failedWrites_ == 0 || *problem != lastProblem_)
                LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                    .text(QStringLiteral("Could not write defaults; the values are kept and written again later"))
                    .kv(QStringLiteral("file"), path_)
                    .kv(QStringLiteral("error"), *problem);
            lastProblem_ = *problem;
            ++failedWrites_;
            return false;
        }
        if (failedWrites_ > 0)
            LogLine("[UserDefaults]", QStringLiteral("✅"))
                .text(QStringLiteral("Wrote defaults after failed attempts"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("attempts"), QString::number(failedWrites_));
        failedWrites_ = 0;
        lastProblem_.clear();
        savedChanges_ = changes;
        return true;
    }

    // Replaces the file with `values`; the reason when it could not. A failure leaves the disk as
    // it was: the file there stays in place, whatever it holds.
    std::optional<QString> write(QVariantMap values)
    {
        if (!AppPaths::ensurePrivateFolder(folder_))
            return QStringLiteral("folder unavailable");

        // What is there now, unless it is still the file this object last read or wrote. Something
        // else put there (a spoiled file, a FIFO) is set aside before it is replaced.
        std::optional<QString> unreadable;
        if (!lastLook_ || identityOf(path_) != lastLook_) {
            using State = DefaultsFileContents::State;
            const DefaultsFileContents contents = readDefaultsFile(path_, openFile_);
            switch (contents.state) {
            case State::Absent:
                break;
            case State::Read:
                unkeptEntries_ += contents.unreadableEntries;
                if (!loaded_) {
                    // Read at last: what it holds goes under the values set since.
                    loadMissingValues(contents.values);
                    for (auto it = contents.values.begin(); it != contents.values.end(); ++it) {
                        if (!values.contains(it.key()))
                            values.insert(it.key(), it.value());
                    }
                    loaded_ = true;
                }
                break;
            case State::Unreadable:
                unreadable = contents.problem;
                break;
            case State::Unavailable:
                return QStringLiteral("could not read the file there: ") + contents.problem;
            }
        }

        if (!keepUnreadableEntries())
            return QStringLiteral("its unreadable entries could not be kept aside");
        const std::optional<QByteArray> bytes = encodeDefaults(values);
        if (!bytes)
            return QStringLiteral("a value that cannot be stored");
        std::optional<QString> aside;
        if (unreadable) {
            aside = setAside(*unreadable);
            if (!aside)
                return QStringLiteral("an unreadable file there could not be set aside (%1)").arg(*unreadable);
        }
        const Result<void, QString> written = writeFile_(path_, *bytes);
        if (!written) {
            // Put back, so that a failed save never leaves the path empty.
            if (aside && !renameWithoutReplacing(*aside, path_))
                LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                    .text(QStringLiteral("Could not put a set-aside defaults file back"))
                    .kv(QStringLiteral("file"), path_)
                    .kv(QStringLiteral("keptAs"), *aside)
                    .kv(QStringLiteral("error"), describeErrno(errno));
            return written.error();
        }
        if (aside)
            logSetAside(*aside, *unreadable, QStringLiteral("Set aside an unreadable defaults file and wrote the current values in its place"));
        lastLook_ = identityOf(path_);
        loaded_ = true;
        return std::nullopt;
    }

    // The rescue files whose values are now in the file.
    void removeRestoredRescueFiles()
    {
        std::lock_guard lock(fileMutex_);
        for (const QString& rescue : std::exchange(restoredRescues_, {})) {
            const Result<void, QString> removed = FileRemoval::removeFile(QFileInfo(rescue).absolutePath(), rescue);
            if (!removed)
                LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not remove a rescue file whose values were written"))
                    .kv(QStringLiteral("file"), rescue)
                    .kv(QStringLiteral("error"), removed.error());
        }
    }

    // Writes the entries of the file that could not be read to "<file>.unreadable-<UTC time>";
    // true when there are none left to keep.
    bool keepUnreadableEntries()
    {
        if (unkeptEntries_.isEmpty())
            return true;
        const QString stamp = fileStamp();
        const QString base = path_ + QStringLiteral(".unreadable-") + stamp;
        QString aside = base;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = base + QLatin1Char('-') + QString::number(n);
        const Result<void, QString> written = writeFile_(aside, unreadableEntriesFile(unkeptEntries_));
        if (!written) {
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not keep the unreadable entries of a defaults file aside; the file is not written until they are"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("error"), written.error());
            return false;
        }
        LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Kept unreadable entries of a defaults file aside; every other value was read"))
            .kv(QStringLiteral("file"), path_)
            .kv(QStringLiteral("keptAs"), aside)
            .kv(QStringLiteral("entries"), QString::number(unkeptEntries_.size()));
        unkeptEntries_.clear();
        return true;
    }

    // Renames what is at the path to "<file>.corrupt-<UTC time>"; the new name, or nothing
    // (logged) when it cannot be moved.
    std::optional<QString> setAside(const QString& problem)
    {
        const QString stamp = fileStamp();
        const QString base = path_ + QStringLiteral(".corrupt-") + stamp;
        QString aside = base;
        for (int n = 2; !renameWithoutReplacing(path_, aside); ++n) {
            if (errno != EEXIST) {
                LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                    .text(QStringLiteral("Could not set aside an unreadable defaults file; it is left untouched and nothing is written"))
                    .kv(QStringLiteral("file"), path_)
                    .kv(QStringLiteral("error"), problem)
                    .kv(QStringLiteral("renameError"), describeErrno(errno));
                return std::nullopt;
            }
            aside = base + QLatin1Char('-') + QString::number(n);
        }
        lastLook_.reset();
        return aside;
    }

    void logSetAside(const QString& aside, const QString& problem, const QString& text)
    {
        LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(text)
            .kv(QStringLiteral("file"), path_)
            .kv(QStringLiteral("keptAs"), aside)
            .kv(QStringLiteral("error"), problem);
    }

    const QString folder_;
    const QString path_;
    const std::shared_ptr<OpenGate> gate_;
    const FileDefaultsDomain::FileWriter writeFile_;
    const FileDefaultsDomain::FileOpener openFile_;
    const QStringList rescueFolders_;

    std::mutex fileMutex_;  // one load or write at a time; guards what follows
    quint64 savedChanges_ = 0;
    quint64 rescuedChanges_ = 0;  // the changes last written to a rescue file
    bool loaded_ = false;  // the file was read, found absent or set aside
    std::optional<FileIdentity> lastLook_;
    int failedWrites_ = 0;
    QString lastProblem_;
    QByteArrayList unkeptEntries_;  // unreadable entries read but not yet kept aside
    QStringList restoredRescues_;  // rescue files read back, removed once the file is written

    std::mutex scheduleMutex_;  // guards what follows
    SerialQueue* saveQueue_;
    WorkItem pendingSave_;
    bool saveScheduled_ = false;
    WorkItem pendingRetry_;
    bool retryScheduled_ = false;
    std::chrono::milliseconds retryDelay_ = kDefaultsFirstRetryDelay;
};

}  // namespace

// FileDefaultsDomain -------------------------------------------------------------------------

struct FileDefaultsDomain::Impl {
    QString folder;
    std::unique_ptr<ThreadSerialQueue> ownQueue;  // declared first: destroyed after the objects let go
    SerialQueue* saveQueue = nullptr;
    FileWriter writeFile;
    FileOpener openFile = openForReading;
    QStringList rescueFolders;

    std::mutex mutex;
    struct Entry {
        std::weak_ptr<FileUserDefaults> object;
        std::shared_ptr<OpenGate> gate = std::make_shared<OpenGate>();
    };
    std::map<QString, Entry> entries;  // by suite name, "" for the standard domain

    FileDefaultsDomain* owner = nullptr;

    std::shared_ptr<FileUserDefaults> open(const QString& suiteName)
    {
        std::shared_ptr<FileUserDefaults> object;
        std::optional<RestoredValues> restored;
        {
            std::lock_guard lock(mutex);
            Entry& entry = entries[suiteName];
            if (auto existing = entry.object.lock())
                return existing;
            entry.gate->enter();
            object = std::make_shared<FileUserDefaults>(suiteName, folder, saveQueue, entry.gate, writeFile, openFile, rescueFolders);
            entry.object = object;
            restored = object->restoreRescuedValues();
        }
        // Outside the lock: the handler may open other domains.
        if (restored)
            owner->reportRestoredValues(*restored);
        return object;
    }
};

FileDefaultsDomain::FileDefaultsDomain(QString folder)
    : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    impl_->ownQueue = std::make_unique<ThreadSerialQueue>(QStringLiteral("UserDefaults.save"));
    impl_->saveQueue = impl_->ownQueue.get();
    impl_->writeFile = liveFileWriter();
    impl_->folder = folder.isEmpty() ? AppPaths::config() : QDir::cleanPath(folder);
    impl_->rescueFolders = defaultRescueFolders();
    AppPaths::ensurePrivateFolder(impl_->folder);
}

FileDefaultsDomain::FileDefaultsDomain(QString folder, SerialQueue& saveQueue, FileWriter writeFile, FileOpener openFile)
    : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    impl_->saveQueue = &saveQueue;
    impl_->writeFile = writeFile ? std::move(writeFile) : liveFileWriter();
    if (openFile)
        impl_->openFile = std::move(openFile);
    impl_->folder = folder.isEmpty() ? AppPaths::config() : QDir::cleanPath(folder);
    impl_->rescueFolders = defaultRescueFolders();
    AppPaths::ensurePrivateFolder(impl_->folder);
}

void FileDefaultsDomain::setRescueFolders(QStringList folders)
{
    std::lock_guard lock(impl_->mutex);
    impl_->rescueFolders = std::move(folders);
}

QStringList FileDefaultsDomain::defaultRescueFolders()
{
    const QString name = QStringLiteral("/Unsaved settings");
    return {AppPaths::applicationSupport() + name, AppPaths::runtime() + name};
}

FileDefaultsDomain::~FileDefaultsDomain()
{
    // Objects still held elsewhere outlive the queue: write what they have and let them write on
    // their own from now on.
    std::lock_guard lock(impl_->mutex);
    for (auto& [name, entry] : impl_->entries) {
        if (auto object = entry.object.lock()) {
            object->detachSaveQueue();
            object->finalSave();
        }
    }
}

std::shared_ptr<UserDefaults> FileDefaultsDomain::standard()
{
    return impl_->open(QString());
}

std::shared_ptr<UserDefaults> FileDefaultsDomain::suite(const QString& name)
{
    if (!isValidSuiteName(name)) {
        logRefusedSuiteName(name);
        return nullptr;
    }
    return impl_->open(name);
}

bool FileDefaultsDomain::removeSuite(const QString& name)
{
    if (!isValidSuiteName(name)) {
        logRefusedSuiteName(name);
        return false;
    }
    return impl_->open(name)->removeAllAndFile();
}

FileDefaultsDomain::FileWriter FileDefaultsDomain::liveFileWriter()
{
    return [](const QString& path, const QByteArray& content) { return AppPaths::writeFileAtomically(path, content); };
}

QString FileDefaultsDomain::folder() const
{
    return impl_->folder;
}

QString FileDefaultsDomain::filePath(const QString& suiteName) const
{
    if (!suiteName.isEmpty() && !isValidSuiteName(suiteName))
        return {};
    return impl_->folder + QLatin1Char('/') + fileNameFor(suiteName);
}

}  // namespace ploxen
