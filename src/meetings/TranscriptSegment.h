#pragma once

// One timed stretch of a meeting transcript: the text one transcription block produced, when it
// starts (from the meeting start and on the wall clock), its recording chunk, an optional speaker
// and its word timings (seconds from the segment's own start).

#include "speech/STTTranscriptionResult.h"
#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct TranscriptSegment {
    QUuid id = QUuid::createUuid();
    QString text;  // as produced, never trimmed here
    double relativeTime = 0;
    Date absoluteTime;
    qint64 chunkIndex = 0;
    std::optional<QString> speakerLabel;  // never blank when made through `make`
    QList<TranscriptionWordTiming> wordTimings;

    // A new id; the speaker label trimmed, and absent when nothing remains.
    static TranscriptSegment make(QString text, double relativeTime, Date absoluteTime, qint64 chunkIndex,
                                  const std::optional<QString>& speakerLabel = std::nullopt,
                                  QList<TranscriptionWordTiming> wordTimings = {});

    // Every key required except "speakerLabel" (left out when absent); "wordTimings" is always
    // written. Strings are stored as read.
    QJsonObject toJson() const;
    static std::optional<TranscriptSegment> fromJson(const QJsonValue& value);
    static QJsonArray toJsonList(const QList<TranscriptSegment>& segments);
    static std::optional<QList<TranscriptSegment>> fromJsonList(const QJsonValue& value);
};

}  // namespace ploxen
