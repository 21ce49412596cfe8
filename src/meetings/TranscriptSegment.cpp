/*
 * Builds the timed segments of a meeting transcript and converts them to and from JSON, singly or
 * as lists. Reading gathers the fields through one reader and judges them together at the end, so
 * a segment comes back whole or not at all. The list functions hand each element to the
 * single-segment ones, which keeps the two forms alike.
 */
#include "meetings/TranscriptSegment.h"

#include "records/JsonCoding.h"

namespace ploxen {

TranscriptSegment TranscriptSegment::make(QString text, double relativeTime, Date absoluteTime, qint64 chunkIndex,
                                          const std::optional<QString>& speakerLabel, QList<TranscriptionWordTiming> wordTimings)
{
    // The id comes from the struct's default initialiser, so two calls with equal arguments still
    // give segments with different ids.
    TranscriptSegment segment;
    segment.text = std::move(text);
    segment.relativeTime = relativeTime;
    segment.absoluteTime = absoluteTime;
    segment.chunkIndex = chunkIndex;
    // A label of " Ana " is stored as "Ana"; one of blanks alone leaves the field unset, so "no
    // speaker" has a single form.
    if (speakerLabel) {
        const QString label = speakerLabel->trimmed();
        if (!label.isEmpty())
            segment.speakerLabel = label;
    }
    segment.wordTimings = std::move(wordTimings);
    return segment;
}

QJsonObject TranscriptSegment::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("text"), text);
    json::putFiniteNumber(object, QStringLiteral("relativeTime"), relativeTime, 0);
    json::putFiniteDate(object, QStringLiteral("absoluteTime"), absoluteTime, Date());
    object.insert(QStringLiteral("chunkIndex"), chunkIndex);
    json::putOptional(object, QStringLiteral("speakerLabel"), speakerLabel);
    QJsonArray words;
    for (const TranscriptionWordTiming& word : wordTimings)
        words.append(word.toJson());
    object.insert(QStringLiteral("wordTimings"), words);
    return object;
}

std::optional<TranscriptSegment> TranscriptSegment::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    // The id created here is replaced by the stored one on the next line, so a segment keeps its
    // identity when it is saved and loaded.
    TranscriptSegment segment;
    segment.id = reader.requiredUuid(QStringLiteral("id"));
    segment.text = reader.requiredString(QStringLiteral("text"));
    segment.relativeTime = reader.requiredDouble(QStringLiteral("relativeTime"));
    segment.absoluteTime = reader.requiredDate(QStringLiteral("absoluteTime"));
    segment.chunkIndex = reader.requiredInt(QStringLiteral("chunkIndex"));
    segment.speakerLabel = reader.optionalString(QStringLiteral("speakerLabel"));
    // A list entry that is not an object is turned into an absent value here, because the word's
    // own reader takes an object.
    const auto words = reader.requiredRecord<QList<TranscriptionWordTiming>>(QStringLiteral("wordTimings"), [](const QJsonValue& list) {
        return json::decodeList<TranscriptionWordTiming>(list, [](const QJsonValue& word) {
            return word.isObject() ? TranscriptionWordTiming::fromJson(word.toObject()) : std::nullopt;
        });
    });
    // `words` is tested as well as the reader because it is dereferenced below.
    if (!reader.ok() || !words)
        return std::nullopt;
    segment.wordTimings = *words;
    return segment;
}

QJsonArray TranscriptSegment::toJsonList(const QList<TranscriptSegment>& segments)
{
    return json::encodeList<TranscriptSegment>(segments, [](const TranscriptSegment& s) { return QJsonValue(s.toJson()); });
}

std::optional<QList<TranscriptSegment>> TranscriptSegment::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<TranscriptSegment>(value, &TranscriptSegment::fromJson);
}

}  // namespace ploxen
