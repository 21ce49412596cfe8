/*
 * Benchmark runs are turned into JSON and back here, ranked by provider, and exported as CSV. A
 * summary's toJson and fromJson nest those of its results and of the device record, and both
 * directions use the same key names, so a renamed key must change on both sides. The metrics at
 * the end are plain functions without shared state. The word error rate compares normalised words,
 * while the word count merely splits at spaces, so the two can disagree on what a word is.
 */
#include "diagnostics/BenchmarkSummary.h"

#include "records/JsonCoding.h"

#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <vector>

namespace ploxen {

namespace {

void putBenchmarkDate(QJsonObject& object, const QString& key, Date date, bool iso)
{
    if (iso)
        object.insert(key, date.toDateTime().toString(Qt::ISODate));
    else
        json::putDate(object, key, date);
}

// Maximal runs of letters and numbers, lower-cased and composed, so canonically equal words
// compare equal. Combining marks stay with their letter; code points, not UTF-16 units, are
// classified, so letters outside the basic plane are letters too.
QStringList benchmarkWords(const QString& text)
{
    QStringList words;
    // Collects the word being read. Anything that is not a letter, number or mark ends it,
    // apostrophes included: "Don't stop!" gives "don", "t", "stop".
    QString current;
    for (const char32_t c : text.toLower().normalized(QString::NormalizationForm_C).toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            // Reached only with a non-empty word, so a run of separators such as ", " adds no
            // empty entry.
            words << current;
            current.clear();
        }
    }
    // A text that ends in a letter or number has no separator after it to flush the last word.
    if (!current.isEmpty())
        words << current;
    return words;
}

// printf's "%.*f" in the C locale: a point as separator whatever the user's locale, and ties of
// the exact binary value to even (-1.25 gives -1.2), where QString::number rounds them away
// from zero.
QString benchmarkFixed(double value, int decimals)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the length comes from `end`. A value whose digits do
    // not fit the buffer yields an empty string, which leaves the CSV cell blank.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

}  // namespace

QJsonObject BenchmarkResult::toJson(bool isoDates) const
{
    QJsonObject object{
        {QStringLiteral("provider"), provider},     {QStringLiteral("model"), model},
        {QStringLiteral("runtime"), runtime},       {QStringLiteral("isLocal"), isLocal},
        {QStringLiteral("latencyMs"), latencyMs},   {QStringLiteral("wordCount"), wordCount},
        {QStringLiteral("audioLengthMs"), audioLengthMs}, {QStringLiteral("success"), success},
    };
    json::putUuid(object, QStringLiteral("id"), id);
    putBenchmarkDate(object, QStringLiteral("timestamp"), timestamp, isoDates);
    json::putOptional(object, QStringLiteral("memoryMB"), memoryMB);
    json::putOptional(object, QStringLiteral("wordErrorRate"), wordErrorRate);
    json::putOptional(object, QStringLiteral("errorMessage"), errorMessage);
    return object;
}

// Reads every field first and asks the reader once at the end, so the half-filled result never
// leaves this function when a read has failed.
std::optional<BenchmarkResult> BenchmarkResult::fromJson(const QJsonObject& object)
{
    json::ObjectReader r(object);
    BenchmarkResult result;
    result.id = r.requiredUuid(QStringLiteral("id"));
    result.provider = r.requiredString(QStringLiteral("provider"));
    result.model = r.requiredString(QStringLiteral("model"));
    result.runtime = r.requiredString(QStringLiteral("runtime"));
    result.isLocal = r.requiredBool(QStringLiteral("isLocal"));
    result.latencyMs = r.requiredInt(QStringLiteral("latencyMs"));
    result.wordCount = r.requiredInt(QStringLiteral("wordCount"));
    result.audioLengthMs = r.requiredInt(QStringLiteral("audioLengthMs"));
    result.memoryMB = r.optionalDouble(QStringLiteral("memoryMB"));
    result.wordErrorRate = r.optionalDouble(QStringLiteral("wordErrorRate"));
    result.timestamp = r.requiredDate(QStringLiteral("timestamp"));
    result.success = r.requiredBool(QStringLiteral("success"));
    result.errorMessage = r.optionalString(QStringLiteral("errorMessage"));
    if (!r.ok())
        return std::nullopt;
    return result;
}

std::optional<QString> BenchmarkSummary::fastestProvider() const
{
    const BenchmarkResult* best = nullptr;
    for (const BenchmarkResult& result : results) {
        // The strict comparison keeps the earlier result on a tie: latencies 300, 250, 250 select
        // the second. Failed runs are skipped whatever their latency, and with no successful run
        // the answer is nullopt.
        if (result.success && (!best || result.latencyMs < best->latencyMs))
            best = &result;
    }
    return best ? std::optional(best->provider) : std::nullopt;
}

std::optional<QString> BenchmarkSummary::mostAccurateProvider() const
{
    if (!groundTruth)
        return std::nullopt;
    const BenchmarkResult* best = nullptr;
    for (const BenchmarkResult& result : results) {
        // Since a missing rate counts as 1.0, it beats a measured rate above that: 1.5 loses to no
        // rate at all. If no successful result has a rate, the first successful one wins.
        if (result.success && (!best || result.wordErrorRate.value_or(1.0) < best->wordErrorRate.value_or(1.0)))
            best = &result;
    }
    return best ? std::optional(best->provider) : std::nullopt;
}

QJsonObject BenchmarkSummary::toJson(bool isoDates) const
{
    QJsonArray array;
    for (const BenchmarkResult& result : results)
        array.append(result.toJson(isoDates));
    QJsonObject object{
        {QStringLiteral("deviceInfo"), deviceInfo.toJson()},
        {QStringLiteral("audioFile"), audioFile},
        {QStringLiteral("audioLengthMs"), audioLengthMs},
        {QStringLiteral("results"), array},
    };
    json::putUuid(object, QStringLiteral("id"), id);
    putBenchmarkDate(object, QStringLiteral("timestamp"), timestamp, isoDates);
    json::putOptional(object, QStringLiteral("groundTruth"), groundTruth);
    return object;
}

std::optional<BenchmarkSummary> BenchmarkSummary::fromJson(const QJsonObject& object)
{
    json::ObjectReader r(object);
    BenchmarkSummary summary;
    summary.id = r.requiredUuid(QStringLiteral("id"));
    summary.timestamp = r.requiredDate(QStringLiteral("timestamp"));
    // The type check comes before toObject(), which would turn a value of another type into an
    // empty object. A value of the wrong type is thus reported the same way as an object that
    // fails to decode.
    const auto device = r.requiredRecord<DeviceInfo>(QStringLiteral("deviceInfo"), [](const QJsonValue& value) {
        return value.isObject() ? DeviceInfo::fromJson(value.toObject()) : std::nullopt;
    });
    summary.audioFile = r.requiredString(QStringLiteral("audioFile"));
    summary.audioLengthMs = r.requiredInt(QStringLiteral("audioLengthMs"));
    summary.groundTruth = r.optionalString(QStringLiteral("groundTruth"));
    const auto results = r.requiredRecord<QList<BenchmarkResult>>(QStringLiteral("results"), [](const QJsonValue& value) {
        return json::decodeList<BenchmarkResult>(value, [](const QJsonValue& element) {
            return element.isObject() ? BenchmarkResult::fromJson(element.toObject()) : std::nullopt;
        });
    });
    // Both optionals are tested here as well as the reader, because they are dereferenced just
    // below.
    if (!r.ok() || !device || !results)
        return std::nullopt;
    summary.deviceInfo = *device;
    summary.results = *results;
    return summary;
}

namespace BenchmarkMetrics {

double wordErrorRate(const QString& reference, const QString& hypothesis)
{
    const QStringList ref = benchmarkWords(reference);
    const QStringList hyp = benchmarkWords(hypothesis);
    // Handled apart because the division at the end needs at least one reference word.
    if (ref.isEmpty())
        return hyp.isEmpty() ? 0.0 : 1.0;
    if (hyp.isEmpty())
        return 1.0;
    // Two rows of the edit-distance table are enough, as each cell depends only on its own row and
    // the one above. `previous[j]` is the cost of turning the reference words handled so far into
    // the first j hypothesis words; before any reference word that takes j insertions.
    std::vector<qsizetype> previous(hyp.size() + 1), current(hyp.size() + 1);
    for (qsizetype j = 0; j <= hyp.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= ref.size(); ++i) {
        // Matching i reference words against an empty hypothesis takes i deletions.
        current[0] = i;
        for (qsizetype j = 1; j <= hyp.size(); ++j) {
            const qsizetype cost = ref[i - 1] == hyp[j - 1] ? 0 : 1;
            // The three candidates are a deletion, an insertion, and a match or substitution.
            // `current[j - 1]` must already be filled in, so j has to run upwards.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        }
        std::swap(previous, current);
    }
    // After the last swap the finished row is in `previous`. The rate is not capped at 1: "hi"
    // against "oh hi there" needs two insertions for one reference word and gives 2.0.
    return double(previous[hyp.size()]) / double(ref.size());
}

qint64 wordCount(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

qint64 audioLengthMs(qint64 bytes)
{
    // At 32000 bytes per second, 48000 bytes give 1500 ms.
    return bytes <= 0 ? 0 : qint64(double(bytes) / 32000.0 * 1000.0);
}

QString csvField(const QString& text)
{
    QString field = text;
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (!field.isEmpty() && (field.front() == u'=' || field.front() == u'+' || field.front() == u'-' || field.front() == u'@'))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would
        // be doubled too. The text say "hi" becomes "say ""hi""".
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QByteArray csv(const QList<BenchmarkSummary>& summaries)
{
    // These twelve columns must stay in step with the order of `fields` below. Rows follow the
    // order of `summaries` and of their results; nothing is sorted here.
    QString out = QStringLiteral("Timestamp,Provider,Model,Runtime,Local,Latency(ms),Words,AudioLength(ms),Memory(MB),WER,Success,Error\n");
    for (const BenchmarkSummary& summary : summaries) {
        for (const BenchmarkResult& r : summary.results) {
            // Numbers bypass csvField, so a negative memory value such as -1.2 stays a plain
            // number without an apostrophe. Absent optionals become empty cells, which keeps the
            // later columns in place.
            const QStringList fields = {
                r.timestamp.toDateTime().toString(Qt::ISODate),
                csvField(r.provider),
                csvField(r.model),
                csvField(r.runtime),
                r.isLocal ? QStringLiteral("Yes") : QStringLiteral("No"),
                QString::number(r.latencyMs),
                QString::number(r.wordCount),
                QString::number(r.audioLengthMs),
                r.memoryMB ? benchmarkFixed(*r.memoryMB, 1) : QString(),
                r.wordErrorRate ? benchmarkFixed(*r.wordErrorRate, 3) : QString(),
                r.success ? QStringLiteral("Yes") : QStringLiteral("No"),
                csvField(r.errorMessage.value_or(QString())),
            };
            out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

}  // namespace BenchmarkMetrics
}  // namespace ploxen
