#pragma once

// The local record of transcription attempts: "sessions.json" in the "logs" folder of the support
// folder, a compact JSON array of the newest 1000 records, oldest first. No transcript is kept:
// a record holds the provider, model, timing, audio length, word count, machine and, for a
// failure, the error's description.
//
// Records are built on the caller's thread and stored on the logger's serial queue through the
// shared record file (other running copies' records are kept; an unreadable file is kept aside;
// a failed write is retried with the next record).

#include "diagnostics/DeviceInfo.h"
#include "diagnostics/SharedJsonRecordFile.h"
#include "platform/Date.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

struct TranscriptionSessionLog {
    QUuid id;
    Date timestamp;
    QString model;
    QString provider;
    QString version;
    QString runtime;
    std::optional<QString> language;
    qint64 latencyMs = 0;
    std::optional<qint64> audioLengthMs;
    qint64 wordCount = 0;
    bool isLocal = false;
    DeviceInfo deviceInfo;
    bool success = true;
    std::optional<QString> errorMessage;

    QJsonObject toJson() const;
    // Every key is required but language, audioLengthMs and errorMessage.
    static std::optional<TranscriptionSessionLog> fromJson(const QJsonObject& object);

    bool operator==(const TranscriptionSessionLog&) const = default;
};

// What a successful transcription tells the session log. The text is only counted.
struct TranscriptionSessionFacts {
    QString text;
    std::optional<QString> language;
    qint64 latencyMs = 0;
    QString provider;
    QString model;
    QString version;
    QString runtime;
    bool isLocal = false;
};

class SessionLogger {
public:
    static constexpr int maxLogEntries = 1000;

    struct Dependencies {
        QString path;
        SerialQueue& queue;
        std::function<Date()> now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
        std::function<DeviceInfo()> deviceInfo = [] { return DeviceInfo::current(); };
    };

    // Loads the file (on the queue, waiting for it) before any record can be stored.
    explicit SessionLogger(Dependencies dependencies);
    ~SessionLogger();

    static SessionLogger& shared();
    static QString defaultPath();

    void logTranscription(const TranscriptionSessionFacts& result, std::optional<qint64> audioLengthMs);
    // A failure of `provider` (its type's raw value) with `model` ("unknown" when not known);
    // `isLocal` says where it ran.
    void logError(const QString& provider, const QString& model, bool isLocal, const QString& errorDescription,
                  std::optional<qint64> audioLengthMs);

    // The newest `count` records, oldest of them first.
    QList<TranscriptionSessionLog> getRecentLogs(int count = 100);
    QByteArray exportLogs();
    DeviceInfo getDeviceInfo() const { return d_.deviceInfo(); }
    void flush() { file_.flush(); }

    // Words split at single spaces, empty pieces dropped.
    static qint64 wordCount(const QString& text);
    // Audio length of a 16 kHz, 16-bit mono recording of `bytes` bytes, in whole milliseconds.
    static qint64 audioLengthMs(qint64 bytes);
    static SharedJsonRecordFile::Format fileFormat(const QString& path);

private:
    void store(const TranscriptionSessionLog& record);

    Dependencies d_;
    SharedJsonRecordFile file_;
    // The records as last read or written (touched on the queue only).
    std::shared_ptr<QList<TranscriptionSessionLog>> sessionLogs_;
};

}  // namespace ploxen
