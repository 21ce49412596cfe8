// The file form of UserDefaults: QSettings files in a typed JSON format of our own.
#include "platform/AppPaths.h"
#include "platform/DefaultsMap.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace ploxen {

namespace {

// Long enough to gather a burst of changes into one write, short enough that little is at risk.
constexpr auto kSaveDelay = std::chrono::milliseconds(500);

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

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
    if (type == QLatin1String("double") && value.isDouble())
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

// All or nothing: a file with one entry we cannot read is treated as unreadable as a whole, so it
// is kept aside intact instead of being rewritten without that entry.
bool readDefaultsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    QSettings::SettingsMap values;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant value = decodeEntry(it.value());
        if (!value.isValid() || !DefaultsMap::isStorableKey(it.key()))
            return false;
        values.insert(it.key(), value);
    }
    map.insert(values);
    return true;
}

bool writeDefaultsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject root;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue encoded = encodeEntry(it.value());
        if (encoded.isUndefined())
            return false;
        root.insert(it.key(), encoded);
    }
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format defaultsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readDefaultsFile, writeDefaultsFile, Qt::CaseSensitive);
    return format;
}

QString fileNameFor(const QString& suiteName)
{
    if (suiteName.isEmpty())
        return QStringLiteral("defaults.json");
    return QStringLiteral("defaults.") + suiteName + QStringLiteral(".json");
}

QString describe(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("none");
    case QSettings::AccessError:
        return QStringLiteral("access");
    case QSettings::FormatError:
        return QStringLiteral("format");
    }
    return QStringLiteral("unknown");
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
    FileUserDefaults(QString suiteName, QString folder, SerialQueue* saveQueue, std::shared_ptr<OpenGate> gate)
        : DefaultsMap(std::move(suiteName))
        , folder_(std::move(folder))
        , path_(folder_ + QLatin1Char('/') + fileNameFor(this->suiteName()))
        , gate_(std::move(gate))
        , saveQueue_(saveQueue)
    {
        load();
    }

    ~FileUserDefaults() override
    {
        detachSaveQueue();
        synchronize();
        gate_->leave();
    }

    bool synchronize() override
    {
        std::lock_guard lock(fileMutex_);
        auto [values, changes] = snapshot();
        if (changes == savedChanges_)
            return true;
        if (!write(values))
            return false;
        savedChanges_ = changes;
        return true;
    }

    bool removeAllAndFile()
    {
        std::lock_guard lock(fileMutex_);
        clearValues();
        const quint64 changes = snapshot().second;
        if (QFileInfo::exists(path_) && !QFile::remove(path_)) {
            // Left marked as changed: the next write empties the file instead.
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not remove a suite's file"))
                .kv(QStringLiteral("file"), path_);
            return false;
        }
        savedChanges_ = changes;
        return true;
    }

    // After this, changes are written only by `synchronize` and the destructor.
    void detachSaveQueue()
    {
        std::lock_guard lock(scheduleMutex_);
        pendingSave_.cancel();
        saveQueue_ = nullptr;
        saveScheduled_ = false;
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

    void load()
    {
        std::lock_guard lock(fileMutex_);
        const auto settings = openSettings();
        if (!settings)
            return;
        QVariantMap values;
        for (const QString& key : settings->allKeys())
            values.insert(key, settings->value(key));
        loadValues(std::move(values));
    }

    // A settings object over the file, which a file it cannot read has first been moved away from;
    // null (logged) when such a file cannot be moved, so nothing is ever written over it.
    // A new object each time: QSettings posts itself update events that must not be delivered on
    // some other thread, and the file's parsed contents stay cached by Qt between objects.
    std::unique_ptr<QSettings> openSettings()
    {
        auto settings = std::make_unique<QSettings>(path_, defaultsFormat());
        settings->setAtomicSyncRequired(true);
        const QSettings::Status status = settings->status();
        if (status == QSettings::NoError)
            return settings;
        settings.reset();
        if (!setAside(status))
            return nullptr;
        settings = std::make_unique<QSettings>(path_, defaultsFormat());
        settings->setAtomicSyncRequired(true);
        if (settings->status() != QSettings::NoError) {
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not open defaults file"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("error"), describe(settings->status()));
            return nullptr;
        }
        return settings;
    }

    bool setAside(QSettings::Status status)
    {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QString aside = path_ + QStringLiteral(".corrupt-") + stamp;
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = path_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
        // A rename keeps every byte (and works where the file cannot even be read).
        if (!QFile::rename(path_, aside)) {
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not set aside an unreadable defaults file; it is left untouched and nothing is written"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("error"), describe(status));
            return false;
        }
        LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Set aside an unreadable defaults file and started empty"))
            .kv(QStringLiteral("file"), path_)
            .kv(QStringLiteral("keptAs"), aside)
            .kv(QStringLiteral("error"), describe(status));
        return true;
    }

    bool write(const QVariantMap& values)
    {
        const auto fail = [this](const QString& reason) {
            LogLine("[UserDefaults]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Could not write defaults"))
                .kv(QStringLiteral("file"), path_)
                .kv(QStringLiteral("error"), reason);
            return false;
        };
        if (!AppPaths::ensurePrivateFolder(folder_))
            return fail(QStringLiteral("folder unavailable"));
        const auto settings = openSettings();
        if (!settings)
            return fail(QStringLiteral("file unreadable"));
        settings->clear();
        for (auto it = values.begin(); it != values.end(); ++it)
            settings->setValue(it.key(), it.value());
        settings->sync();
        if (settings->status() != QSettings::NoError)
            return fail(describe(settings->status()));
        // QSettings creates a new file with the usual 0644; the folder is private, but the file
        // should not rely on that.
        if (QFile::permissions(path_) & kGroupOrOther)
            QFile::setPermissions(path_, kOwnerOnlyFile);
        return true;
    }

    const QString folder_;
    const QString path_;
    const std::shared_ptr<OpenGate> gate_;

    std::mutex fileMutex_;  // one load or write at a time
    quint64 savedChanges_ = 0;

    std::mutex scheduleMutex_;
    SerialQueue* saveQueue_;
    WorkItem pendingSave_;
    bool saveScheduled_ = false;
};

}  // namespace

// FileDefaultsDomain -------------------------------------------------------------------------

struct FileDefaultsDomain::Impl {
    QString folder;
    std::unique_ptr<ThreadSerialQueue> ownQueue;  // declared first: destroyed after the objects let go
    SerialQueue* saveQueue = nullptr;

    std::mutex mutex;
    struct Entry {
        std::weak_ptr<FileUserDefaults> object;
        std::shared_ptr<OpenGate> gate = std::make_shared<OpenGate>();
    };
    std::map<QString, Entry> entries;  // by suite name, "" for the standard domain

    std::shared_ptr<FileUserDefaults> open(const QString& suiteName)
    {
        std::lock_guard lock(mutex);
        Entry& entry = entries[suiteName];
        if (auto existing = entry.object.lock())
            return existing;
        entry.gate->enter();
        auto object = std::make_shared<FileUserDefaults>(suiteName, folder, saveQueue, entry.gate);
        entry.object = object;
        return object;
    }
};

FileDefaultsDomain::FileDefaultsDomain(QString folder)
    : impl_(std::make_unique<Impl>())
{
    impl_->ownQueue = std::make_unique<ThreadSerialQueue>(QStringLiteral("UserDefaults.save"));
    impl_->saveQueue = impl_->ownQueue.get();
    impl_->folder = folder.isEmpty() ? AppPaths::config() : QDir::cleanPath(folder);
    AppPaths::ensurePrivateFolder(impl_->folder);
}

FileDefaultsDomain::FileDefaultsDomain(QString folder, SerialQueue& saveQueue)
    : impl_(std::make_unique<Impl>())
{
    impl_->saveQueue = &saveQueue;
    impl_->folder = folder.isEmpty() ? AppPaths::config() : QDir::cleanPath(folder);
    AppPaths::ensurePrivateFolder(impl_->folder);
}

FileDefaultsDomain::~FileDefaultsDomain()
{
    // Objects still held elsewhere outlive the queue: write what they have and let them write on
    // their own from now on.
    std::lock_guard lock(impl_->mutex);
    for (auto& [name, entry] : impl_->entries) {
        if (auto object = entry.object.lock()) {
            object->detachSaveQueue();
            object->synchronize();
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
