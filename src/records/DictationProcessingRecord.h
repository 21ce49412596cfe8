#pragma once

// How one dictation was processed, stored with its history entry under "processingRecord": the
// route, the transcription backend, milliseconds per stage, the fallbacks taken, the transcript
// sanity verdict, the delivery target and result, the intermediate texts where they differ from
// the stage before, and an optional trace of the settings and stages in force. Facts learnt after
// the entry was stored arrive as record-to-record transforms; every operation returns a new value.
//
// Keys this version does not know are kept and written back unchanged, so a record written by a
// newer version survives being loaded and saved by this one.

#include "records/DeliveryResults.h"
#include "records/DictationProcessingRoute.h"
#include "records/TextModelRun.h"
#include "records/TranscriptDraft.h"
#include "records/TranscriptSanityDecision.h"
#include "platform/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct DictationProcessingRequest;

// What was in force and what ran. The two model fields name a language model only where its
// answer became the text (a clean-up, a summary, an answer): a model that was merely selected, or
// whose answer a guard refused, is not named. The speech provider and model say what transcribed
// the recording; `textSource` says what wrote a text no language model wrote. A trace that names
// neither a model nor a text source does not say what wrote the text.
struct DictationProcessingTrace {
    // `textSource` values.
    static inline const QString kWrittenByRules = QStringLiteral("rules");            // fixed rules, no language model: the clean-up rules, a timer
    static inline const QString kAnsweredOnDevice = QStringLiteral("device");          // an answer worked out here: the clock, a sum, a fixed text
    static inline const QString kAnsweredByWebService = QStringLiteral("web_service");  // an answer read from a public service: a quote, the weather

    std::optional<QString> transcriptionLanguage;
    std::optional<QString> selectedLocalModelID;  // the on-device model that wrote the text
    std::optional<QString> cloudModelID;          // the cloud model that wrote the text
    QString postProcessingMode;  // "fast", "balanced" or "quality"
    QString polishLevel;         // "off", "light", "medium" or "heavy"
    QString dictionaryMode;      // "preserveExactOnly" or "preserveAndNearMiss"
    std::optional<QString> savedAudioFileName;
    QStringList executedStages;  // ascending text order
    std::optional<QString> transcriptionProvider;  // the speech provider that transcribed ("groq", "sonvale-parakeet")
    std::optional<QString> transcriptionModelID;   // the speech model it named
    std::optional<QString> textSource;             // one of the three values above
    QJsonObject unknownKeys;     // stored keys this version does not read

    // From the request's language, speech provider and model, modes and level, naming no language
    // model (none has run yet); the stages are sorted, neither trimmed nor de-duplicated.
    static DictationProcessingTrace make(const DictationProcessingRequest& request,
                                         const std::optional<QString>& savedAudioFileName,
                                         QStringList executedStages);

    // Trims the name; an empty or already listed name changes nothing, any other is added in order.
    DictationProcessingTrace recordingStage(const QString& name) const;

    // Ordering of text by Unicode scalar values (for ASCII names, byte order).
    static bool textOrderLess(const QString& a, const QString& b);

    QJsonObject toJson() const;
    // The failing key on error.
    static Result<DictationProcessingTrace, QString> decode(const QJsonValue& value);

    friend bool operator==(const DictationProcessingTrace&, const DictationProcessingTrace&) = default;
};

struct DictationProcessingRecord {
    static constexpr qint64 currentVersion = 2;

    // The arguments a record is made from; `draft` becomes the two intermediate texts.
    struct Init {
        qint64 version = currentVersion;
        DictationProcessingRoute route = DictationProcessingRoute::other;
        QString backend {};  // "local", "cloud" or "blocked_before_delivery"
        QMap<QString, qint64> stageDurationsMs {};
        QStringList fallbackReasons {};
        std::optional<TranscriptSanityDecision> audioSanityDecision {};
        std::optional<QString> deliveryTargetBundleIdentifier {};
        std::optional<TextDeliveryResult> deliveryResult {};
        std::optional<TranscriptDraft> draft {};
        std::optional<DictationProcessingTrace> trace {};
    };

    qint64 version = currentVersion;
    DictationProcessingRoute route = DictationProcessingRoute::other;
    QString backend;
    QMap<QString, qint64> stageDurationsMs;
    QStringList fallbackReasons;
    std::optional<TranscriptSanityDecision> audioSanityDecision;
    std::optional<QString> deliveryTargetBundleIdentifier;
    std::optional<TextDeliveryResult> deliveryResult;
    std::optional<QString> deterministicText;        // only where it differs from the raw transcript
    std::optional<QString> dictionaryCorrectedText;  // only where it differs from the deterministic text
    std::optional<DictationProcessingTrace> trace;
    QJsonObject unknownKeys;  // stored keys this version does not read

    static inline const QString kBlockedBeforeDeliveryBackend = QStringLiteral("blocked_before_delivery");

    static DictationProcessingRecord make(Init init);

    DictationProcessingRecord recordingDelivery(TextDeliveryResult result) const;
    DictationProcessingRecord recordingDraft(const TranscriptDraft& draft) const;
    // A negative duration is stored as 0; the name is kept exactly as given. With a trace the
    // stage also enters the trace (trimmed, in order).
    DictationProcessingRecord recordingStageDuration(const QString& name, qint64 milliseconds) const;
    // Same rule as the processing result: trimmed, non-empty, unique, appended.
    DictationProcessingRecord recordingFallback(const QString& reason) const;
    // The text was written by fixed rules (the clean-up rules, a timer, a countdown, a reminder):
    // the trace names no local or cloud text model, since none ran, and says so.
    DictationProcessingRecord recordingNoTextModel() const;
    // The text the entry keeps was written by `model`: the trace names it (as the on-device or the
    // cloud model) and no other model, nor a text source.
    DictationProcessingRecord recordingTextModel(const TextModelRun& model) const;
    // A text no model wrote, from `source` (one of the trace's text sources): the trace names no
    // model and says where the text came from.
    DictationProcessingRecord recordingTextSource(const QString& source) const;
    // The author's model where it names one, else its source; an author naming neither (or a
    // blank model) changes nothing.
    DictationProcessingRecord recordingAuthor(const TextAuthor& author) const;

    // The human-readable account of the record that the history page copies.
    QString traceReport(const QString& rawTranscript, const QString& finalText) const;

    QJsonObject toJson() const;
    // Required: version, route, backend, stageDurationsMs, fallbackReasons. The failing key on error.
    static Result<DictationProcessingRecord, QString> decode(const QJsonValue& value);
    static std::optional<DictationProcessingRecord> fromJson(const QJsonValue& value);

    friend bool operator==(const DictationProcessingRecord&, const DictationProcessingRecord&) = default;
};

namespace DictationProcessingFallbacks {
// The fallback-reason rule the result and the stored record share.
QStringList adding(const QStringList& reasons, const QString& reason);
}  // namespace DictationProcessingFallbacks

}  // namespace ploxen
