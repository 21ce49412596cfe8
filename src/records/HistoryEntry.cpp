#include "records/HistoryEntry.h"

#include "records/JsonCoding.h"

#include <cmath>

namespace ploxen {

namespace {

// Texts compare as the user sees them: canonically equivalent spellings are the same text.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Stored integers are read across the whole 64-bit range, as they were written.
qint64 requiredInteger(json::ObjectReader& reader, const QString& key)
{
    const auto value = json::exactInteger(reader.object().value(key));
    if (!value)
        reader.fail(key);
    return value.value_or(0);
}

void readProcessingRecord(json::ObjectReader& reader, HistoryEntry& entry)
{
    const QString key = QStringLiteral("processingRecord");
    if (!reader.has(key))
        return;
    const QJsonValue value = reader.object().value(key);
    if (!value.isObject()) {
        reader.fail(key);
        return;
    }
    auto record = DictationProcessingRecord::decode(value);
    if (record) {
        entry.processingRecord = std::move(record).value();
        return;
    }
    LogLine(QStringLiteral("[SettingsStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Processing record not readable; kept as stored"))
        .kv(QStringLiteral("entry"), json::uuidString(entry.id))
        .kv(QStringLiteral("key"), record.error());
    entry.unreadableProcessingRecord = value.toObject();
}

}  // namespace

HistoryEntry HistoryEntry::make(Init init)
{
    if (!std::isfinite(init.recordingDurationSeconds)) {
        records::warnNonFiniteNumber("HistoryEntry", QStringLiteral("recordingDurationSeconds"));
        init.recordingDurationSeconds = 0;
    }
    if (!init.timestamp.isFinite()) {
        records::warnNonFiniteNumber("HistoryEntry", QStringLiteral("timestamp"));
        init.timestamp = records::now();
    }
    HistoryEntry entry;
    entry.id = init.id;
    entry.text = std::move(init.text);
    entry.rawText = std::move(init.rawText);
    entry.timestamp = init.timestamp;
    entry.latencyMs = init.latencyMs;
    entry.wordCount = countWords(entry.text);
    entry.isLocal = init.isLocal;
    entry.recordingDurationSeconds = init.recordingDurationSeconds;
    entry.audioFileId = init.audioFileId;
    entry.processingRecord = std::move(init.processingRecord);
    return entry;
}

qint64 HistoryEntry::countWords(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

QString HistoryEntry::originalTranscription() const
{
    const QString source = rawText.value_or(text);
    const QString trimmed = source.trimmed();
    return trimmed.isEmpty() ? text : trimmed;
}

bool HistoryEntry::wasProcessed() const
{
    if (!rawText)
        return false;
    return !sameText(rawText->trimmed(), text.trimmed());
}

QString HistoryEntry::failurePlaceholderText(const QString& reason)
{
    static const QString kRepeated = QStringLiteral("Transcription failed:");
    QString detail = reason.trimmed();
    if (detail.startsWith(kRepeated))
        detail = detail.mid(kRepeated.size()).trimmed();
    return failurePrefix() + QLatin1Char(' ') + detail;
}

bool HistoryEntry::isFailurePlaceholder() const
{
    return text.startsWith(failurePrefix());
}

qint64 HistoryEntry::originalWordCount() const
{
    if (isFailurePlaceholder())
        return 0;
    const QString original = originalTranscription();
    if (original.trimmed().isEmpty())
        return 0;
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : original) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

bool HistoryEntry::countsTowardDictationMetrics() const
{
    return !isFailurePlaceholder() && !originalTranscription().trimmed().isEmpty();
}

HistoryEntry HistoryEntry::updatingVisibleText(const QString& newText) const
{
    HistoryEntry updated = *this;
    updated.text = newText;
    updated.wordCount = countWords(newText);
    // Keep the earliest transcript: an existing raw text wins, else the text being replaced.
    if (rawText && !rawText->trimmed().isEmpty()) {
        updated.rawText = rawText->trimmed();
    } else {
        const QString oldVisible = text.trimmed();
        if (oldVisible.isEmpty() || sameText(oldVisible, newText.trimmed()))
            updated.rawText = std::nullopt;
        else
            updated.rawText = oldVisible;
    }
    return updated;
}

HistoryEntry HistoryEntry::updatingProcessingRecord(const DictationProcessingRecord& record) const
{
    return make({
        .id = id,
        .text = text,
        .rawText = rawText,
        .timestamp = timestamp,
        .latencyMs = latencyMs,
        .isLocal = isLocal,
        .recordingDurationSeconds = recordingDurationSeconds,
        .audioFileId = audioFileId,
        .processingRecord = record,
    });
}

QJsonObject HistoryEntry::toJson(HistoryDateForm dateForm) const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("text"), text);
    json::putOptional(object, QStringLiteral("rawText"), rawText);
    const Date writtenTimestamp = timestamp.isFinite() ? timestamp : Date();
    if (!timestamp.isFinite())
        records::warnNonFiniteNumber("HistoryEntry", QStringLiteral("timestamp"));
    if (dateForm == HistoryDateForm::iso8601)
        object.insert(QStringLiteral("timestamp"), writtenTimestamp.toDateTime().toString(Qt::ISODate));
    else
        json::putDate(object, QStringLiteral("timestamp"), writtenTimestamp);
    object.insert(QStringLiteral("latencyMs"), latencyMs);
    object.insert(QStringLiteral("wordCount"), wordCount);
    object.insert(QStringLiteral("isLocal"), isLocal);
    if (!json::putFiniteNumber(object, QStringLiteral("recordingDurationSeconds"), recordingDurationSeconds, 0))
        records::warnNonFiniteNumber("HistoryEntry", QStringLiteral("recordingDurationSeconds"));
    json::putOptional(object, QStringLiteral("audioFileId"), audioFileId);
    if (processingRecord)
        object.insert(QStringLiteral("processingRecord"), processingRecord->toJson());
    else if (unreadableProcessingRecord)
        object.insert(QStringLiteral("processingRecord"), *unreadableProcessingRecord);
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    HistoryEntry entry;
    entry.id = reader.requiredUuid(QStringLiteral("id"));
    entry.text = reader.requiredString(QStringLiteral("text"));
    entry.rawText = reader.optionalString(QStringLiteral("rawText"));
    entry.timestamp = reader.requiredDate(QStringLiteral("timestamp"));
    entry.latencyMs = requiredInteger(reader, QStringLiteral("latencyMs"));
    entry.wordCount = requiredInteger(reader, QStringLiteral("wordCount"));
    entry.isLocal = reader.requiredBool(QStringLiteral("isLocal"));
    entry.recordingDurationSeconds = reader.requiredDouble(QStringLiteral("recordingDurationSeconds"));
    entry.audioFileId = reader.optionalUuid(QStringLiteral("audioFileId"));
    readProcessingRecord(reader, entry);
    if (!reader.ok())
        return std::nullopt;
    return entry;
}

QJsonArray HistoryEntry::toJsonList(const QList<HistoryEntry>& entries, HistoryDateForm dateForm)
{
    QJsonArray array;
    for (const HistoryEntry& entry : entries)
        array.append(entry.toJson(dateForm));
    return array;
}

std::optional<QList<HistoryEntry>> HistoryEntry::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<HistoryEntry>(value, &HistoryEntry::fromJson);
}

}  // namespace ploxen
