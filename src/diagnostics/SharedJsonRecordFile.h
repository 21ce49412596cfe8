#pragma once

#include "platform/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ploxen {

class SerialQueue;

// A JSON array of records in one file that several running copies of the application share
// (sessions, benchmarks, local feedback). Every change is a read-modify-write under an exclusive
// lock on a companion ".lock" file, so records another process added in between are kept, and the
// file is replaced atomically, owner-only. The list stays within the bound the owner gives.
//
// A file that does not read as an array of valid records is moved aside under a name of its own
// (logged) before the next write, never silently replaced. A failed write keeps the records it
// carried; they are written with the next change. All file work runs on the owner's serial queue,
// never on the caller's thread.
class SharedJsonRecordFile {
public:
    enum class Order { oldestFirst, newestFirst };

    struct Format {
        QString path;
        Order order = Order::oldestFirst;
        bool indented = false;
        // Whether one element is a record of this file.
        std::function<bool(const QJsonObject&)> isValidRecord = [](const QJsonObject&) { return true; };
        // Cuts a list (in file order) down to what the file may hold.
        std::function<void(QJsonArray&)> bound = [](QJsonArray&) {};
    };

    SharedJsonRecordFile(Format format, SerialQueue& queue);
    ~SharedJsonRecordFile();
    SharedJsonRecordFile(const SharedJsonRecordFile&) = delete;
    SharedJsonRecordFile& operator=(const SharedJsonRecordFile&) = delete;

    const Format& format() const { return *format_; }

    // Queues `record`; once written, `written` (if given) receives the file's new list, on the queue.
    void append(const QJsonObject& record, std::function<void(const QJsonArray&)> written = {});
    // Queues the removal of every record (the file and its records are deleted).
    void clear();
    // Reads the current list on the queue and waits for it. An unreadable file gives an empty list
    // (and is moved aside).
    QJsonArray readNow();
    // Waits until every queued change has been tried.
    void flush();

    // The synchronous core, for the queue and for tests that write from several processes: adds
    // `records` under the lock and returns the list written, or why nothing was written.
    static Result<QJsonArray, QString> appendNow(const Format& format, const QList<QJsonObject>& records);
    static Result<QJsonArray, QString> readLocked(const Format& format);
    static Result<void, QString> clearNow(const Format& format);
    // The name an unreadable file was moved to: "<path>.unreadable-<UTC yyyyMMdd-HHmmss>[-n]".
    static QString asideName(const QString& path);

private:
    std::shared_ptr<const Format> format_;
    SerialQueue& queue_;
    // Records whose write failed, kept for the next try (touched on the queue only).
    std::shared_ptr<QList<QJsonObject>> pending_;
};

}  // namespace ploxen
