#pragma once

// The records of the speech-provider benchmark. No transcript is kept: a result holds the
// provider, timing, memory change, word count and, against a reference, the word error rate.

#include "diagnostics/DeviceInfo.h"
#include "platform/Date.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct BenchmarkResult {
    QUuid id;
    QString provider;  // display name of the provider type
    QString model;     // "unknown" when the run failed
    QString runtime;   // "unknown" when the run failed
    bool isLocal = false;
    qint64 latencyMs = 0;
    qint64 wordCount = 0;
    qint64 audioLengthMs = 0;
    std::optional<double> memoryMB;
    std::optional<double> wordErrorRate;
    Date timestamp;
    bool success = false;
    std::optional<QString> errorMessage;

    // Keys are the field names; dates as seconds since 2001 or, for the export, ISO 8601 text.
    QJsonObject toJson(bool isoDates = false) const;
    static std::optional<BenchmarkResult> fromJson(const QJsonObject& object);

    bool operator==(const BenchmarkResult&) const = default;
};

struct BenchmarkSummary {
    QUuid id;
    Date timestamp;
    DeviceInfo deviceInfo;
    QString audioFile;
    qint64 audioLengthMs = 0;
    std::optional<QString> groundTruth;
    QList<BenchmarkResult> results;

    // The fastest successful provider (the earlier on equal latency).
    std::optional<QString> fastestProvider() const;
    // With a reference: the successful provider with the lowest word error rate (an absent rate
    // counts as 1.0; the earlier on equal rates).
    std::optional<QString> mostAccurateProvider() const;

    QJsonObject toJson(bool isoDates = false) const;
    static std::optional<BenchmarkSummary> fromJson(const QJsonObject& object);

    bool operator==(const BenchmarkSummary&) const = default;
};

namespace BenchmarkMetrics {

// Word-level edit distance over lower-cased runs of letters and numbers, divided by the number of
// reference words; 0 for two texts without words, 1 when only one of them has none.
double wordErrorRate(const QString& reference, const QString& hypothesis);
// Non-empty pieces of `text` split at the space character.
qint64 wordCount(const QString& text);
// Length of a 16 kHz, 16-bit mono clip of `bytes` bytes (header included), truncated.
qint64 audioLengthMs(qint64 bytes);

// The CSV export: a header line and one line per result, newest summary first. Text fields are
// quoted when they hold a comma, quote or line break, and a text that a spreadsheet would read as
// a formula (leading "=", "+", "-" or "@") is prefixed with an apostrophe.
QByteArray csv(const QList<BenchmarkSummary>& summaries);
QString csvField(const QString& text);

}  // namespace BenchmarkMetrics
}  // namespace ploxen
