#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ploxen {

class SerialQueue;

// One defaults domain (the standard one or a named suite): keys with typed values. The supported
// types are bool, integer (qint64), double (finite), string, string list, data (QByteArray) and
// JSON (an object or array). A typed read of a value stored with another type reads as absent,
// so a corrupt or foreign value falls back to the caller's default instead of being misread; an
// integer reads as a double, and a double with an integral value reads as an integer.
// Thread-safe: the main thread reads while the save queue writes.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Empty for the standard domain.
    virtual QString suiteName() const = 0;

    // The stored value as it was stored, or an invalid QVariant.
    virtual QVariant value(const QString& key) const = 0;
    // False (and nothing stored) for an unsupported type or a non-finite double.
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;
    // Writes pending changes now (they are also written soon after a change and at exit).
    // False when the write failed; the changes stay pending and are written by a later save. The
    // first failure of a run is logged.
    virtual bool synchronize() = 0;

    bool contains(const QString& key) const { return value(key).isValid(); }

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QJsonValue> jsonValue(const QString& key) const;

    bool setBool(const QString& key, bool value) { return setValue(key, QVariant(value)); }
    bool setInteger(const QString& key, qint64 value) { return setValue(key, QVariant(value)); }
    bool setDouble(const QString& key, double value) { return setValue(key, QVariant(value)); }
    bool setString(const QString& key, const QString& value) { return setValue(key, QVariant(value)); }
    bool setStringList(const QString& key, const QStringList& value) { return setValue(key, QVariant(value)); }
    bool setData(const QString& key, const QByteArray& value) { return setValue(key, QVariant(value)); }
    bool setJson(const QString& key, const QJsonValue& value);
};

// Opens the standard domain and named suites.
class DefaultsDomain {
public:
    virtual ~DefaultsDomain() = default;

    virtual std::shared_ptr<UserDefaults> standard() = 0;
    // The same object for the same name while it is in use; null for a name that is not a valid
    // suite name (so no name can reach a path outside the defaults folder).
    virtual std::shared_ptr<UserDefaults> suite(const QString& name) = 0;
    // Removes every key of the suite and its file.
    virtual bool removeSuite(const QString& name) = 0;

    // Values a previous run could not write before it closed, brought back when their domain
    // was opened (FileDefaultsDomain's rescue files): the domain's suite name ("" for the
    // standard one) and the keys whose values came back.
    struct RestoredValues {
        QString suiteName;
        QStringList keys;
    };
    // Called once per domain that got values back, on the thread that opened it; restorations
    // made before a handler is set are handed to it when it is set.
    void setRestoredValuesHandler(std::function<void(const RestoredValues&)> handler);

    // Letters, digits, '.', '-' and '_', at most 200 characters, not starting with '.'.
    static bool isValidSuiteName(const QString& name);

protected:
    // Hands `restored` to the handler, or keeps it until one is set.
    void reportRestoredValues(const RestoredValues& restored);

private:
    std::mutex restoredMutex_;  // guards what follows
    std::function<void(const RestoredValues&)> restoredHandler_;
    std::vector<RestoredValues> unreportedRestorations_;
};

// Real form: one file per domain in the application's config folder (XDG_CONFIG_HOME/Ploxen),
// written atomically: "defaults.json" for the standard domain, "defaults.<suite>.json" for a suite.
// Changes are written on a save queue shortly after they are made, on `synchronize`, when the
// domain's object is released and when this object is destroyed. A save that fails leaves the file
// as it was and is tried again on the queue (after 2 s, then less often, at most every 2 minutes);
// the last save, when the domain lets go of a file, writes what its file refuses to a rescue file
// (`setRescueFolders`) rather than dropping it.
// A file that cannot be read (bad content, or no regular file: a FIFO, socket, device or folder,
// which is never opened) is renamed aside ("<file>.corrupt-<UTC time>") before anything is
// written in its place; a file is never set aside because a write failed. In a file that reads as
// a JSON object, an entry that cannot be read costs only itself: the others load, and its bytes
// are written to "<file>.unreadable-<UTC time>" before the file is written without it. A link is followed,
// both to read and to write. One FileDefaultsDomain per folder in a process.
class FileDefaultsDomain final : public DefaultsDomain {
public:
    // Replaces the file at `path` with `content`, atomically; the error text when it could not.
    using FileWriter = std::function<Result<void, QString>(const QString& path, const QByteArray& content)>;
    // Opens a domain's file (`path` in the file system's encoding) for reading: its descriptor, or
    // -1 with errno set.
    using FileOpener = std::function<int(const QByteArray& path)>;

    // `folder` empty: the application's config folder. Saves run on a queue of its own.
    explicit FileDefaultsDomain(QString folder = {});
    // Saves run on `saveQueue`, which must outlive this object. `writeFile` empty: the live
    // writer (tests pass one that fails the way a full disk does); `openFile` empty: open(2) (tests
    // pass one that runs the process out of descriptors for that call).
    FileDefaultsDomain(QString folder, SerialQueue& saveQueue, FileWriter writeFile = {}, FileOpener openFile = {});
    ~FileDefaultsDomain() override;

    std::shared_ptr<UserDefaults> standard() override;
    std::shared_ptr<UserDefaults> suite(const QString& name) override;
    bool removeSuite(const QString& name) override;

    QString folder() const;
    // The file of the standard domain (`suiteName` empty) or of a valid suite; empty otherwise.
    QString filePath(const QString& suiteName = {}) const;

    // AppPaths::writeFileAtomically, owner-only.
    static FileWriter liveFileWriter();

    // Where a domain's values go when its own file refuses the last save (when the domain lets go
    // of it, at quit): "<folder>/<file>.unsaved-<UTC time>" in the first folder that takes it, in
    // the file's own format. Domains opened later use them.
    //
    // When a domain is opened, the rescue files of its file come back, oldest first: a value
    // whose key the file lacks is restored; a value the file holds otherwise is restored only
    // when the file was last written before the rescue file was made (the rescue holds the later
    // value), so a newer value is never overwritten. A rescue file is removed once the file was
    // written with what it gave back; until then it stays, whatever fails.
    void setRescueFolders(QStringList folders);
    // "Unsaved settings" in the application's data folder, then in the runtime folder.
    static QStringList defaultRescueFolders();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// In-memory form for tests. Suites live as long as the domain, so a suite opened again keeps its
// values the way a file would.
class InMemoryDefaultsDomain final : public DefaultsDomain {
public:
    InMemoryDefaultsDomain();
    ~InMemoryDefaultsDomain() override;

    std::shared_ptr<UserDefaults> standard() override;
    std::shared_ptr<UserDefaults> suite(const QString& name) override;
    bool removeSuite(const QString& name) override;

    // While set, every domain's `synchronize` fails the way it does on a full disk or a read-only
    // folder; the values stay.
    void setRefusesWrites(bool refuses);
    // Nothing is ever restored here; a test reports a restoration as a file domain would.
    using DefaultsDomain::reportRestoredValues;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ploxen
