#pragma once

// One dictation in the signed-in account's history: the delivered text, the transcript it came
// from, when and how it was made, and the values the history page, home page and assistant derive
// from it.

#include "records/DictationProcessingRecord.h"
#include "records/RecordSupport.h"
#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// How the timestamp is written: seconds since 2001 in the stored list, ISO 8601 text ("Z") in the
// history export.
enum class HistoryDateForm { referenceSeconds, iso8601 };

struct HistoryEntry {
    // The arguments an entry is made from. There is deliberately no word count: it is always
    // counted from `text`.
    //   HistoryEntry::make({.text = text, .rawText = transcript, .latencyMs = 840, .isLocal = true})
    struct Init {
        QUuid id = QUuid::createUuid();
        QString text {};
        std::optional<QString> rawText {};
        Date timestamp = records::now();
        qint64 latencyMs = 0;
        bool isLocal = false;
        double recordingDurationSeconds = 0;  // 0 when not measured
        std::optional<QUuid> audioFileId {};
        std::optional<DictationProcessingRecord> processingRecord {};
    };

    QUuid id;
    QString text;
    std::optional<QString> rawText;
    Date timestamp;
    qint64 latencyMs = 0;
    qint64 wordCount = 0;
    bool isLocal = false;
    double recordingDurationSeconds = 0;
    std::optional<QUuid> audioFileId;
    std::optional<DictationProcessingRecord> processingRecord;
    // A stored processing record this version cannot read, kept as it was and written back
    // unchanged, so that one odd record neither hides the entry nor is lost. Absent whenever
    // `processingRecord` is present.
    std::optional<QJsonObject> unreadableProcessingRecord;

    // Counts `wordCount` from the text. A duration or timestamp that is not a finite number has no
    // JSON form and would make the whole history unsaveable, so it is refused here: the duration
    // becomes 0 ("not measured") and the timestamp the current time, with a warning.
    static HistoryEntry make(Init init);

    // The text that marks an entry standing for a failed transcription.
    static QString failurePrefix() { return QStringLiteral("⚠️ Transcription failed:"); }
    // The text of the entry standing for a failed transcription: the prefix, a space and the
    // reason, which says "Transcription failed:" only once even when the reason begins with it.
    static QString failurePlaceholderText(const QString& reason);
    // Pieces between U+0020 spaces only, empty pieces dropped: tabs and line breaks join words.
    static qint64 countWords(const QString& text);

    // The transcript the entry came from: trimmed raw text, else trimmed text, else the text itself.
    QString originalTranscription() const;
    // The visible text differs from the kept transcript (both trimmed).
    bool wasProcessed() const;
    bool isFailurePlaceholder() const;
    // Words of `originalTranscription`, split at any white space; 0 for a failure placeholder.
    qint64 originalWordCount() const;
    bool countsTowardDictationMetrics() const;

    // A copy with new visible text that keeps the earliest transcript as `rawText`.
    HistoryEntry updatingVisibleText(const QString& newText) const;
    // A copy holding `record`, rebuilt through `make`, so the word count is counted again.
    HistoryEntry updatingProcessingRecord(const DictationProcessingRecord& record) const;

    // Never writes a value that fails when read back: a non-finite duration is written as 0 and a
    // non-finite timestamp as the reference date, each with a warning.
    QJsonObject toJson(HistoryDateForm dateForm = HistoryDateForm::referenceSeconds) const;
    // Reads the stored (seconds) form. Every key but rawText, audioFileId and processingRecord is
    // required; the stored word count is taken as it is. A processingRecord that is not an object
    // fails the entry; an object that does not read as a record is kept aside in
    // `unreadableProcessingRecord`.
    static std::optional<HistoryEntry> fromJson(const QJsonValue& value);

    static QJsonArray toJsonList(const QList<HistoryEntry>& entries,
                                 HistoryDateForm dateForm = HistoryDateForm::referenceSeconds);
    // One entry that fails fails the whole list.
    static std::optional<QList<HistoryEntry>> fromJsonList(const QJsonValue& value);

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

}  // namespace ploxen
