/*
 * Serializes the metrics of a recognition request, with its optional stream settings and
 * vocabulary status, and parses them back. Enum values travel as text, identifiers as uppercase
 * UUIDs, and absent optional values as missing keys. Parsing is all or nothing: required fields
 * are checked first, then the optional ones are read into a local record that is returned only if
 * none was malformed. Writer and reader share the key names, so renaming one on one side alone
 * makes required data unreadable and silently loses optional data.
 */
#include "speech/SonvaleMetrics.h"

#include <QJsonValue>

namespace ploxen {

namespace {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Writes nothing for an empty optional, which the readers take as absent. `T` must be a type that
// converts to QJsonValue, as int, double and QString do.
template <typename T>
void putOptional(QJsonObject& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

// `ok` is only ever lowered, never set to true, so one flag can collect the verdict of many reads.
// The caller must start it at true and test it after the last read. A missing key or null is a
// valid absence; a wrong type lowers the flag and returns 0, which must not be used.
std::optional<int> readOptionalInt(const QJsonObject& object, const char* key, bool* ok)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        *ok = false;
    return static_cast<int>(value.toDouble());
}

// Follows the same flag rule as `readOptionalInt`. On a wrong type the returned optional holds an
// empty string, so having a value does not prove that the read succeeded.
std::optional<QString> readOptionalString(const QJsonObject& object, const char* key, bool* ok)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        *ok = false;
    return value.toString();
}

}  // namespace

QJsonObject SonvaleStreamConfigMetrics::toJson() const
{
    return {{QStringLiteral("chunkSeconds"), chunkSeconds},
            {QStringLiteral("hypothesisChunkSeconds"), hypothesisChunkSeconds},
            {QStringLiteral("hypothesisChunkSecondsActive"), hypothesisChunkSecondsActive},
            {QStringLiteral("hypothesisChunkSecondsStatus"), hypothesisChunkSecondsStatus},
            {QStringLiteral("leftContextSeconds"), leftContextSeconds},
            {QStringLiteral("rightContextSeconds"), rightContextSeconds},
            {QStringLiteral("minContextForConfirmation"), minContextForConfirmation},
            {QStringLiteral("confirmationThreshold"), confirmationThreshold}};
}

// None of the eight fields is optional. Their types are all checked before the first is copied,
// since the conversions below would otherwise turn a missing number into 0 and a missing flag into
// false.
std::optional<SonvaleStreamConfigMetrics> SonvaleStreamConfigMetrics::fromJson(const QJsonObject& object)
{
    for (const char* key : {"chunkSeconds", "hypothesisChunkSeconds", "leftContextSeconds", "rightContextSeconds",
                             "minContextForConfirmation", "confirmationThreshold"}) {
        if (!object.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    if (!object.value(QStringLiteral("hypothesisChunkSecondsActive")).isBool()
        || !object.value(QStringLiteral("hypothesisChunkSecondsStatus")).isString())
        return std::nullopt;
    SonvaleStreamConfigMetrics out;
    out.chunkSeconds = object.value(QStringLiteral("chunkSeconds")).toDouble();
    out.hypothesisChunkSeconds = object.value(QStringLiteral("hypothesisChunkSeconds")).toDouble();
    out.hypothesisChunkSecondsActive = object.value(QStringLiteral("hypothesisChunkSecondsActive")).toBool();
    out.hypothesisChunkSecondsStatus = object.value(QStringLiteral("hypothesisChunkSecondsStatus")).toString();
    out.leftContextSeconds = object.value(QStringLiteral("leftContextSeconds")).toDouble();
    out.rightContextSeconds = object.value(QStringLiteral("rightContextSeconds")).toDouble();
    out.minContextForConfirmation = object.value(QStringLiteral("minContextForConfirmation")).toDouble();
    out.confirmationThreshold = object.value(QStringLiteral("confirmationThreshold")).toDouble();
    return out;
}

// These texts are the stored form of the status, and the parser below compares against them.
// Changing one makes records written with the old text fail to parse.
QString toString(SonvaleCTCStatus status)
{
    switch (status) {
    case SonvaleCTCStatus::noVocabularyHints: return QStringLiteral("no_vocabulary_hints");
    case SonvaleCTCStatus::notInstalled: return QStringLiteral("not_installed");
    case SonvaleCTCStatus::ready: return QStringLiteral("ready");
    case SonvaleCTCStatus::loadFailed: return QStringLiteral("load_failed");
    case SonvaleCTCStatus::unavailableAfterAttempt: return QStringLiteral("unavailable_after_attempt");
    case SonvaleCTCStatus::noEncodableTerms: return QStringLiteral("no_encodable_terms");
    }
    // Reached only for a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new enumerator lacks its text.
    return {};
}

// Finds the status by comparing with the output of `toString`, so each spelling exists once. The
// match is exact and case-sensitive: "ready" is found, "Ready" is not. A new enumerator must also
// join this list, or it could be written but not read back.
std::optional<SonvaleCTCStatus> sonvaleCTCStatusFromString(const QString& raw)
{
    for (auto status : {SonvaleCTCStatus::noVocabularyHints, SonvaleCTCStatus::notInstalled, SonvaleCTCStatus::ready,
                        SonvaleCTCStatus::loadFailed, SonvaleCTCStatus::unavailableAfterAttempt,
                        SonvaleCTCStatus::noEncodableTerms}) {
        if (toString(status) == raw)
            return status;
    }
    return std::nullopt;
}

// Processing time divided by audio length: 1500 ms spent on 6 s of audio gives 1.5 / 6 = 0.25, and
// values below 1 are faster than real time.
std::optional<double> SonvaleASRMetrics::realTimeFactorFor(int totalMs, std::optional<double> audioDurationSeconds)
{
    // The negated comparison also catches NaN, for which `<= 0` would be false. Zero is refused as
    // well, which avoids dividing by it.
    if (!audioDurationSeconds || !(*audioDurationSeconds > 0))
        return std::nullopt;
    return totalMs / 1000.0 / *audioDurationSeconds;
}

// Plain `insert` calls write the fields that `fromJson` demands; the guarded ones and
// `putOptional` write those it accepts as missing. A field moved from one group to the other has
// to move in both functions. The real-time factor is written as stored, not recomputed.
QJsonObject SonvaleASRMetrics::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("requestID"), uuidText(requestID));
    if (cycleID)
        o.insert(QStringLiteral("cycleID"), uuidText(*cycleID));
    o.insert(QStringLiteral("requestCapturedAtSystemUptime"), requestCapturedAtSystemUptime);
    o.insert(QStringLiteral("purpose"), toString(purpose));
    o.insert(QStringLiteral("selectedMode"), toString(selectedMode));
    if (completedMode)
        o.insert(QStringLiteral("completedMode"), toString(*completedMode));
    if (fallbackMode)
        o.insert(QStringLiteral("fallbackMode"), toString(*fallbackMode));
    putOptional(o, "fallbackReason", fallbackReason);
    putOptional(o, "actualLocalRoute", actualLocalRoute);
    o.insert(QStringLiteral("previewMode"), toString(previewMode));
    o.insert(QStringLiteral("audioBytes"), audioBytes);
    putOptional(o, "audioDurationSeconds", audioDurationSeconds);
    putOptional(o, "realTimeFactor", realTimeFactor);
    o.insert(QStringLiteral("vocabularyHintCount"), vocabularyHintCount);
    o.insert(QStringLiteral("providerReadyAtStart"), providerReadyAtStart);
    o.insert(QStringLiteral("baseManagerResidentAtStart"), baseManagerResidentAtStart);
    o.insert(QStringLiteral("modelsResidentAtStart"), modelsResidentAtStart);
    o.insert(QStringLiteral("ctcStatus"), toString(ctcStatus));
    if (streamConfig)
        o.insert(QStringLiteral("streamConfig"), streamConfig->toJson());
    o.insert(QStringLiteral("tempWAVMs"), tempWAVMs);
    o.insert(QStringLiteral("vocabularySetupMs"), vocabularySetupMs);
    putOptional(o, "managerSetupMs", managerSetupMs);
    putOptional(o, "decodeMs", decodeMs);
    putOptional(o, "feedMs", feedMs);
    putOptional(o, "finishMs", finishMs);
    putOptional(o, "inputBufferCount", inputBufferCount);
    putOptional(o, "streamingWindowCount", streamingWindowCount);
    putOptional(o, "streamingWindowCountSource", streamingWindowCountSource);
    putOptional(o, "windowInferenceMs", windowInferenceMs);
    o.insert(QStringLiteral("windowInferenceStatus"), windowInferenceStatus);
    o.insert(QStringLiteral("totalMs"), totalMs);
    return o;
}

std::optional<SonvaleASRMetrics> SonvaleASRMetrics::fromJson(const QJsonObject& o)
{
    bool ok = true;
    SonvaleASRMetrics m;
    const QUuid request = QUuid::fromString(o.value(QStringLiteral("requestID")).toString());
    const auto purpose = sonvaleRequestPurposeFromString(o.value(QStringLiteral("purpose")).toString());
    const auto selected = sonvaleASRModeFromString(o.value(QStringLiteral("selectedMode")).toString());
    const auto preview = sonvalePreviewModeFromString(o.value(QStringLiteral("previewMode")).toString());
    const auto ctc = sonvaleCTCStatusFromString(o.value(QStringLiteral("ctcStatus")).toString());
    // A missing or non-string requestID reads as empty text, which gives a null UUID, so this one
    // test covers absent and malformed IDs alike. An unknown name in a required enum field rejects
    // the record too, as no default stands in for it.
    if (request.isNull() || !purpose || !selected || !preview || !ctc)
        return std::nullopt;
    for (const char* key : {"requestCapturedAtSystemUptime", "audioBytes", "vocabularyHintCount", "tempWAVMs",
                             "vocabularySetupMs", "totalMs"}) {
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    for (const char* key : {"providerReadyAtStart", "baseManagerResidentAtStart", "modelsResidentAtStart"}) {
        if (!o.value(QLatin1String(key)).isBool())
            return std::nullopt;
    }
    if (!o.value(QStringLiteral("windowInferenceStatus")).isString())
        return std::nullopt;
    m.requestID = request;
    // The cycle may be absent, but if given it must be a real UUID. A value of a wrong type
    // arrives here as empty text and is refused by the null test.
    if (const auto cycle = readOptionalString(o, "cycleID", &ok)) {
        m.cycleID = QUuid::fromString(*cycle);
        if (m.cycleID->isNull())
            return std::nullopt;
    }
    m.requestCapturedAtSystemUptime = o.value(QStringLiteral("requestCapturedAtSystemUptime")).toDouble();
    m.purpose = *purpose;
    m.selectedMode = *selected;
    // Each pair binds a key to the member it fills, so both modes follow one rule: absent is fine,
    // while a name that the parser does not know rejects the record instead of passing for absent.
    for (auto [key, slot] : {std::pair{"completedMode", &m.completedMode}, std::pair{"fallbackMode", &m.fallbackMode}}) {
        if (const auto raw = readOptionalString(o, key, &ok)) {
            *slot = sonvaleASRModeFromString(*raw);
            if (!*slot)
                return std::nullopt;
        }
    }
    m.fallbackReason = readOptionalString(o, "fallbackReason", &ok);
    m.actualLocalRoute = readOptionalString(o, "actualLocalRoute", &ok);
    m.previewMode = *preview;
    m.audioBytes = static_cast<int>(o.value(QStringLiteral("audioBytes")).toDouble());
    for (auto [key, slot] : {std::pair{"audioDurationSeconds", &m.audioDurationSeconds},
                             std::pair{"realTimeFactor", &m.realTimeFactor}}) {
        const QJsonValue value = o.value(QLatin1String(key));
        if (value.isDouble())
            *slot = value.toDouble();
        else if (!value.isUndefined() && !value.isNull())
            return std::nullopt;
    }
    m.vocabularyHintCount = static_cast<int>(o.value(QStringLiteral("vocabularyHintCount")).toDouble());
    m.providerReadyAtStart = o.value(QStringLiteral("providerReadyAtStart")).toBool();
    m.baseManagerResidentAtStart = o.value(QStringLiteral("baseManagerResidentAtStart")).toBool();
    m.modelsResidentAtStart = o.value(QStringLiteral("modelsResidentAtStart")).toBool();
    m.ctcStatus = *ctc;
    const QJsonValue stream = o.value(QStringLiteral("streamConfig"));
    // A present configuration must be complete: one bad field inside it rejects the whole record,
    // while a missing key or null simply leaves it empty.
    if (stream.isObject()) {
        m.streamConfig = SonvaleStreamConfigMetrics::fromJson(stream.toObject());
        if (!m.streamConfig)
            return std::nullopt;
    } else if (!stream.isUndefined() && !stream.isNull()) {
        return std::nullopt;
    }
    m.tempWAVMs = static_cast<int>(o.value(QStringLiteral("tempWAVMs")).toDouble());
    m.vocabularySetupMs = static_cast<int>(o.value(QStringLiteral("vocabularySetupMs")).toDouble());
    m.managerSetupMs = readOptionalInt(o, "managerSetupMs", &ok);
    m.decodeMs = readOptionalInt(o, "decodeMs", &ok);
    m.feedMs = readOptionalInt(o, "feedMs", &ok);
    m.finishMs = readOptionalInt(o, "finishMs", &ok);
    m.inputBufferCount = readOptionalInt(o, "inputBufferCount", &ok);
    m.streamingWindowCount = readOptionalInt(o, "streamingWindowCount", &ok);
    m.streamingWindowCountSource = readOptionalString(o, "streamingWindowCountSource", &ok);
    m.windowInferenceMs = readOptionalInt(o, "windowInferenceMs", &ok);
    m.windowInferenceStatus = o.value(QStringLiteral("windowInferenceStatus")).toString();
    m.totalMs = static_cast<int>(o.value(QStringLiteral("totalMs")).toDouble());
    // The single test for all reads that share the flag. With "decodeMs" given as the string "12",
    // that read lowers `ok` and returns 0, the later fields are still read, and the record is
    // dropped here. A new optional read must come before this line to be covered.
    if (!ok)
        return std::nullopt;
    return m;
}

}  // namespace ploxen
