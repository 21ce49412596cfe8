#include "diagnostics/SessionLogger.h"

#include "platform/AppPaths.h"
#include "platform/SerialQueue.h"
#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

QList<TranscriptionSessionLog> decodeSessionLogs(const QJsonArray& array)
{
    QList<TranscriptionSessionLog> out;
    for (const QJsonValue& value : array) {
        if (auto record = TranscriptionSessionLog::fromJson(value.toObject()))
            out << *record;
    }
    return out;
}

}  // namespace

QJsonObject TranscriptionSessionLog::toJson() const
{
    QJsonObject object{
        {QStringLiteral("model"), model},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("version"), version},
        {QStringLiteral("runtime"), runtime},
        {QStringLiteral("latencyMs"), latencyMs},
        {QStringLiteral("wordCount"), wordCount},
        {QStringLiteral("isLocal"), isLocal},
        {QStringLiteral("deviceInfo"), deviceInfo.toJson()},
        {QStringLiteral("success"), success},
    };
    json::putUuid(object, QStringLiteral("id"), id);
    json::putDate(object, QStringLiteral("timestamp"), timestamp);
    json::putOptional(object, QStringLiteral("language"), language);
    json::putOptional(object, QStringLiteral("audioLengthMs"), audioLengthMs);
    json::putOptional(object, QStringLiteral("errorMessage"), errorMessage);
    return object;
}

std::optional<TranscriptionSessionLog> TranscriptionSessionLog::fromJson(const QJsonObject& object)
{
    json::ObjectReader r(object);
    TranscriptionSessionLog log;
    log.id = r.requiredUuid(QStringLiteral("id"));
    log.timestamp = r.requiredDate(QStringLiteral("timestamp"));
    log.model = r.requiredString(QStringLiteral("model"));
    log.provider = r.requiredString(QStringLiteral("provider"));
    log.version = r.requiredString(QStringLiteral("version"));
    log.runtime = r.requiredString(QStringLiteral("runtime"));
    log.language = r.optionalString(QStringLiteral("language"));
    log.latencyMs = r.requiredInt(QStringLiteral("latencyMs"));
    log.audioLengthMs = r.optionalInt(QStringLiteral("audioLengthMs"));
    log.wordCount = r.requiredInt(QStringLiteral("wordCount"));
    log.isLocal = r.requiredBool(QStringLiteral("isLocal"));
    const auto device = r.requiredRecord<DeviceInfo>(QStringLiteral("deviceInfo"), [](const QJsonValue& value) {
        return value.isObject() ? DeviceInfo::fromJson(value.toObject()) : std::nullopt;
    });
    log.success = r.requiredBool(QStringLiteral("success"));
    log.errorMessage = r.optionalString(QStringLiteral("errorMessage"));
    if (!r.ok() || !device)
        return std::nullopt;
    log.deviceInfo = *device;
    return log;
}

SessionLogger::SessionLogger(Dependencies dependencies)
    : d_(std::move(dependencies))
    , file_(fileFormat(d_.path), d_.queue)
    , sessionLogs_(std::make_shared<QList<TranscriptionSessionLog>>())
{
    *sessionLogs_ = decodeSessionLogs(file_.readNow());
}

SessionLogger::~SessionLogger()
{
    file_.flush();
}

SessionLogger& SessionLogger::shared()
{
    static ThreadSerialQueue queue(QStringLiteral("app.ploxen.session-logger"));
    static SessionLogger logger(Dependencies{defaultPath(), queue});
    return logger;
}

QString SessionLogger::defaultPath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/logs/sessions.json");
}

SharedJsonRecordFile::Format SessionLogger::fileFormat(const QString& path)
{
    SharedJsonRecordFile::Format format;
    format.path = path;
    format.isValidRecord = [](const QJsonObject& object) { return TranscriptionSessionLog::fromJson(object).has_value(); };
    format.bound = [](QJsonArray& records) {
        while (records.size() > maxLogEntries)
            records.removeFirst();
    };
    return format;
}

qint64 SessionLogger::wordCount(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

qint64 SessionLogger::audioLengthMs(qint64 bytes)
{
    return bytes <= 0 ? 0 : bytes * 1000 / 32000;
}

void SessionLogger::logTranscription(const TranscriptionSessionFacts& result, std::optional<qint64> audioLength)
{
    TranscriptionSessionLog record;
    record.id = QUuid::createUuid();
    record.timestamp = d_.now();
    record.model = result.model;
    record.provider = result.provider;
    record.version = result.version;
    record.runtime = result.runtime;
    record.isLocal = result.isLocal;
    record.language = result.language;
    record.latencyMs = result.latencyMs;
    record.audioLengthMs = audioLength;
    record.wordCount = wordCount(result.text);
    record.deviceInfo = d_.deviceInfo();
    store(record);
}

void SessionLogger::logError(const QString& provider, const QString& model, bool isLocal, const QString& errorDescription,
                             std::optional<qint64> audioLength)
{
    TranscriptionSessionLog record;
    record.id = QUuid::createUuid();
    record.timestamp = d_.now();
    record.model = model;
    record.provider = provider;
    record.version = QStringLiteral("unknown");
    record.runtime = QStringLiteral("unknown");
    record.isLocal = isLocal;
    record.audioLengthMs = audioLength;
    record.deviceInfo = d_.deviceInfo();
    record.success = false;
    record.errorMessage = errorDescription;
    store(record);
}

void SessionLogger::store(const TranscriptionSessionLog& record)
{
    auto logs = sessionLogs_;
    d_.queue.async([logs, record] {
        logs->append(record);
        while (logs->size() > maxLogEntries)
            logs->removeFirst();
    });
    // The file's own list, with other running copies' records, replaces the in-memory one once
    // written; a failed write leaves the record in memory and in the file's queue for the next.
    file_.append(record.toJson(), [logs](const QJsonArray& written) { *logs = decodeSessionLogs(written); });
}

QList<TranscriptionSessionLog> SessionLogger::getRecentLogs(int count)
{
    QList<TranscriptionSessionLog> recent;
    d_.queue.sync([&] {
        const qsizetype from = std::max<qsizetype>(0, sessionLogs_->size() - std::max(0, count));
        recent = sessionLogs_->mid(from);
    });
    return recent;
}

QByteArray SessionLogger::exportLogs()
{
    QJsonArray array;
    d_.queue.sync([&] {
        for (const TranscriptionSessionLog& log : *sessionLogs_)
            array.append(log.toJson());
    });
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace ploxen
