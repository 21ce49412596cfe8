/*
 * Converts word timings, provider details and latency diagnostics to JSON objects and back.
 * Writing leaves out absent optional values instead of storing null. Reading checks the JSON type
 * of each required key first and gives up the whole object if one is missing or of another type.
 * The readers differ in how they treat a malformed optional value: word timings reject the object,
 * whereas latency diagnostics drop just that duration.
 */
#include "speech/STTTranscriptionResult.h"

#include <QJsonValue>

namespace ploxen {

namespace {

// Anything but a number, a string such as "12" included, reads as absent and does not fail the
// parse. Fractions are cut towards zero, so 12.9 becomes 12.
std::optional<int> optionalMilliseconds(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return static_cast<int>(value.toDouble());
}

// An absent value leaves no key, which `optionalMilliseconds` reads back as absent. A measured 0
// is written and so stays distinct from "not measured".
void insertMilliseconds(QJsonObject& object, const QString& key, const std::optional<int>& value)
{
    if (value)
        object.insert(key, *value);
}

}  // namespace

QJsonObject TranscriptionWordTiming::toJson() const
{
    QJsonObject object{{QStringLiteral("word"), word},
                       {QStringLiteral("startTime"), startTime},
                       {QStringLiteral("endTime"), endTime},
                       {QStringLiteral("isEstimated"), isEstimated}};
    if (confidence)
        object.insert(QStringLiteral("confidence"), *confidence);
    return object;
}

std::optional<TranscriptionWordTiming> TranscriptionWordTiming::fromJson(const QJsonObject& object)
{
    const QJsonValue word = object.value(QStringLiteral("word"));
    const QJsonValue start = object.value(QStringLiteral("startTime"));
    const QJsonValue end = object.value(QStringLiteral("endTime"));
    const QJsonValue estimated = object.value(QStringLiteral("isEstimated"));
    // A missing key yields an undefined value, which fails these tests too, so absence and a wrong
    // type need no separate checks.
    if (!word.isString() || !start.isDouble() || !end.isDouble() || !estimated.isBool())
        return std::nullopt;
    // Positional initialization: the values must follow the order in which the struct declares its
    // fields, with the empty `confidence` between the end time and the flag.
    TranscriptionWordTiming timing{word.toString(), start.toDouble(), end.toDouble(), std::nullopt, estimated.toBool()};
    const QJsonValue confidence = object.value(QStringLiteral("confidence"));
    // Three outcomes: a number is kept, a missing key or null leaves the confidence empty, and any
    // other type rejects the whole timing.
    if (confidence.isDouble())
        timing.confidence = confidence.toDouble();
    else if (!confidence.isUndefined() && !confidence.isNull())
        return std::nullopt;
    return timing;
}

QJsonObject ProviderInfo::toJson() const
{
    return {{QStringLiteral("provider"), provider},
            {QStringLiteral("model"), model},
            {QStringLiteral("version"), version},
            {QStringLiteral("runtime"), runtime},
            {QStringLiteral("isLocal"), isLocal}};
}

std::optional<ProviderInfo> ProviderInfo::fromJson(const QJsonObject& object)
{
    // The types are tested before reading because `toString()` turns a non-string into an empty
    // string, which would pass for a real value. An empty string itself is accepted, so an object
    // written with unset fields reads back.
    for (const char* key : {"provider", "model", "version", "runtime"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    if (!object.value(QStringLiteral("isLocal")).isBool())
        return std::nullopt;
    return ProviderInfo{object.value(QStringLiteral("provider")).toString(), object.value(QStringLiteral("model")).toString(),
                        object.value(QStringLiteral("version")).toString(), object.value(QStringLiteral("runtime")).toString(),
                        object.value(QStringLiteral("isLocal")).toBool()};
}

QJsonObject TranscriptionLatencyDiagnostics::toJson() const
{
    QJsonObject object{{QStringLiteral("route"), route}};
    insertMilliseconds(object, QStringLiteral("proxyRttMs"), proxyRttMs);
    insertMilliseconds(object, QStringLiteral("providerProcessingMs"), providerProcessingMs);
    insertMilliseconds(object, QStringLiteral("edgePostOverheadMs"), edgePostOverheadMs);
    insertMilliseconds(object, QStringLiteral("authValidationMs"), authValidationMs);
    insertMilliseconds(object, QStringLiteral("formDataParseMs"), formDataParseMs);
    insertMilliseconds(object, QStringLiteral("accessChecksMs"), accessChecksMs);
    insertMilliseconds(object, QStringLiteral("upstreamRequestMs"), upstreamRequestMs);
    insertMilliseconds(object, QStringLiteral("postGroqWritebackMs"), postGroqWritebackMs);
    return object;
}

std::optional<TranscriptionLatencyDiagnostics> TranscriptionLatencyDiagnostics::fromJson(const QJsonObject& object)
{
    const QJsonValue route = object.value(QStringLiteral("route"));
    if (!route.isString())
        return std::nullopt;
    // Sets only the route; the durations start empty and are filled one by one below.
    TranscriptionLatencyDiagnostics diagnostics{route.toString()};
    diagnostics.proxyRttMs = optionalMilliseconds(object, QStringLiteral("proxyRttMs"));
    diagnostics.providerProcessingMs = optionalMilliseconds(object, QStringLiteral("providerProcessingMs"));
    diagnostics.edgePostOverheadMs = optionalMilliseconds(object, QStringLiteral("edgePostOverheadMs"));
    diagnostics.authValidationMs = optionalMilliseconds(object, QStringLiteral("authValidationMs"));
    diagnostics.formDataParseMs = optionalMilliseconds(object, QStringLiteral("formDataParseMs"));
    diagnostics.accessChecksMs = optionalMilliseconds(object, QStringLiteral("accessChecksMs"));
    diagnostics.upstreamRequestMs = optionalMilliseconds(object, QStringLiteral("upstreamRequestMs"));
    diagnostics.postGroqWritebackMs = optionalMilliseconds(object, QStringLiteral("postGroqWritebackMs"));
    return diagnostics;
}

}  // namespace ploxen
