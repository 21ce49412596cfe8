#include "llm/ProxyClientRecords.h"

#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

namespace ploxen {

namespace {

using json::ObjectReader;

std::optional<QJsonObject> proxyRecordObject(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isDigitAt(const QString& s, qsizetype i)
{
    return i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9');
}

// "YYYY-MM-DDTHH:MM:SS[.fff...](Z|±HH:MM)", nothing else.
std::optional<QDateTime> strictInternetDateTime(const QString& s)
{
    const auto digits = [&s](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i) {
            if (!isDigitAt(s, i))
                return false;
        }
        return true;
    };
    if (s.size() < 20 || !digits(0, 4) || s.at(4) != QLatin1Char('-') || !digits(5, 2) || s.at(7) != QLatin1Char('-')
        || !digits(8, 2) || (s.at(10) != QLatin1Char('T') && s.at(10) != QLatin1Char('t')) || !digits(11, 2)
        || s.at(13) != QLatin1Char(':') || !digits(14, 2) || s.at(16) != QLatin1Char(':') || !digits(17, 2))
        return std::nullopt;
    qsizetype i = 19;
    qint64 millis = 0;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        const qsizetype start = i;
        while (isDigitAt(s, i))
            ++i;
        if (i == start)
            return std::nullopt;
        millis = QStringView(s).mid(start, std::min<qsizetype>(3, i - start)).toString().leftJustified(3, QLatin1Char('0')).toLongLong();
    }
    int offsetSeconds = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('Z') || s.at(i) == QLatin1Char('z'))) {
        ++i;
    } else if (i + 6 == s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')) && digits(i + 1, 2)
               && s.at(i + 3) == QLatin1Char(':') && digits(i + 4, 2)) {
        const int sign = s.at(i) == QLatin1Char('-') ? -1 : 1;
        offsetSeconds = sign * (s.mid(i + 1, 2).toInt() * 3600 + s.mid(i + 4, 2).toInt() * 60);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    const QDate date(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    const QTime time(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt(), static_cast<int>(millis));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

// A failure quotes at most this much of a bad date, so an answer's junk does not fill the log.
constexpr qsizetype kQuotedDateLimit = 64;

std::optional<QDateTime> optionalProxyDate(ObjectReader& reader, const QString& key)
{
    if (!reader.has(key))
        return std::nullopt;
    const auto text = reader.optionalString(key);
    if (!text)
        return std::nullopt;  // not a string: the reader has failed already
    auto date = ProxyJsonDates::decode(*text);
    if (!date)
        reader.fail(key, QStringLiteral("Invalid date: ") + text->left(kQuotedDateLimit));
    return date;
}

// What a failed reader says, for the caller's error.
std::nullopt_t failedWith(const ObjectReader& reader, QString* failure)
{
    if (failure)
        *failure = reader.failedPath() + QStringLiteral(": ") + reader.failureReason();
    return std::nullopt;
}

}  // namespace

std::optional<QDateTime> ProxyJsonDates::decode(const QString& text)
{
    if (auto date = strictInternetDateTime(text))
        return date;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // toDouble accepts surrounding spaces; a count of seconds is a bare decimal number.
    if (!ok || text.trimmed() != text || text.isEmpty() || !json::isFiniteNumber(seconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
}

std::optional<ManagedTranscriptionPayload> ManagedTranscriptionPayload::fromResponse(const QByteArray& body, qint64 endToEndRttMs)
{
    const auto object = proxyRecordObject(body);
    if (!object)
        return std::nullopt;
    ObjectReader reader(*object);
    ManagedTranscriptionPayload result;
    result.text = reader.requiredString(QStringLiteral("text"));
    result.endToEndRttMs = endToEndRttMs;
    if (const auto words = reader.optionalArray(QStringLiteral("words"))) {
        QList<ManagedWordTiming> timings;
        for (const QJsonValue& value : *words) {
            if (!value.isObject())
                return std::nullopt;
            ObjectReader word(value.toObject());
            ManagedWordTiming timing;
            timing.word = word.requiredString(QStringLiteral("word"));
            timing.startTime = word.requiredDouble(QStringLiteral("start"));
            timing.endTime = word.requiredDouble(QStringLiteral("end"));
            timing.confidence = word.optionalDouble(QStringLiteral("confidence"));
            if (!word.ok())
                return std::nullopt;
            timings.append(timing);
        }
        result.wordTimings = timings;
    }
    if (const auto languages = reader.optionalArray(QStringLiteral("languages"))) {
        for (const QJsonValue& value : *languages) {
            if (!value.isObject())
                return std::nullopt;
            ObjectReader language(value.toObject());
            const QString code = language.requiredString(QStringLiteral("code"));
            if (!language.ok())
                return std::nullopt;
            result.detectedLanguages.append(code);
        }
    }
    if (const auto meta = reader.optionalObject(QStringLiteral("_meta"))) {
        ObjectReader m(*meta);
        result.provider = m.optionalString(QStringLiteral("provider"));
        result.model = m.optionalString(QStringLiteral("model"));
        const auto processing = m.optionalInt(QStringLiteral("processing_ms"));
        result.fallbackUsed = m.optionalBool(QStringLiteral("fallback_used")).value_or(false);
        result.attemptCount = m.optionalInt(QStringLiteral("attempt_count")).value_or(1);
        const auto timings = m.optionalObject(QStringLiteral("timings"));
        if (!m.ok())
            return std::nullopt;
        if (!timings) {
            result.processingMs = processing;
            if (processing)
                result.edgePostOverheadMs = std::max<qint64>(0, endToEndRttMs - *processing);
        } else {
            ObjectReader t(*timings);
            (void)t.optionalInt(QStringLiteral("total_ms"));
            const auto auth = t.optionalInt(QStringLiteral("auth_validation_ms"));
            const auto form = t.optionalInt(QStringLiteral("form_data_parse_ms"));
            const auto access = t.optionalInt(QStringLiteral("access_checks_ms"));
            const auto upstream = t.optionalInt(QStringLiteral("upstream_request_ms"));
            const auto providerWriteback = t.optionalInt(QStringLiteral("post_provider_writeback_ms"));
            const auto groqWriteback = t.optionalInt(QStringLiteral("post_groq_writeback_ms"));
            if (!t.ok())
                return std::nullopt;
            result.processingMs = upstream ? upstream : processing;
            const qint64 writeback = providerWriteback.value_or(groqWriteback.value_or(0));
            result.edgePostOverheadMs = auth.value_or(0) + form.value_or(0) + access.value_or(0) + writeback;
            result.authValidationMs = auth;
            result.formDataParseMs = form;
            result.accessChecksMs = access;
            result.upstreamRequestMs = upstream;
            result.postGroqWritebackMs = groqWriteback;
        }
    }
    if (!reader.ok())
        return std::nullopt;
    return result;
}

std::optional<ManagedWebSearchResponse> ManagedWebSearchResponse::fromJson(const QByteArray& body)
{
    const auto object = proxyRecordObject(body);
    if (!object)
        return std::nullopt;
    ObjectReader reader(*object);
    ManagedWebSearchResponse response;
    if (!reader.has(QStringLiteral("results")) || !object->value(QStringLiteral("results")).isArray())
        return std::nullopt;
    for (const QJsonValue& value : object->value(QStringLiteral("results")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        ObjectReader item(value.toObject());
        ManagedWebSearchResult result{item.requiredString(QStringLiteral("title")), item.requiredString(QStringLiteral("url")),
                                      item.requiredString(QStringLiteral("snippet"))};
        if (!item.ok())
            return std::nullopt;
        response.results.append(result);
    }
    response.total = reader.optionalInt(QStringLiteral("total"));
    if (!reader.ok())
        return std::nullopt;
    return response;
}

QJsonObject DeepScreenAnalysisRequestPayload::toJson() const
{
    QJsonObject object{
        {QStringLiteral("text"), text},
        {QStringLiteral("capture_path"), capturePath},
        {QStringLiteral("capture_method"), captureMethod},
        {QStringLiteral("capture_completeness"), captureCompleteness},
        {QStringLiteral("capture_quality"), captureQuality},
        {QStringLiteral("capture_warnings"), QJsonArray::fromStringList(captureWarnings)},
        {QStringLiteral("command_mode"), commandMode},
        {QStringLiteral("summary_structure"), summaryStructure},
        {QStringLiteral("summary_detail_level"), summaryDetailLevel},
    };
    if (languageHint)
        object.insert(QStringLiteral("language_hint"), *languageHint);
    if (appName)
        object.insert(QStringLiteral("app_name"), *appName);
    if (captureContext)
        object.insert(QStringLiteral("capture_context"), *captureContext);
    return object;
}

std::optional<DeepScreenAnalysisResponsePayload> DeepScreenAnalysisResponsePayload::fromJson(const QByteArray& body)
{
    const auto object = proxyRecordObject(body);
    if (!object)
        return std::nullopt;
    ObjectReader reader(*object);
    DeepScreenAnalysisResponsePayload payload;
    payload.conciseSummary = reader.requiredString(QStringLiteral("concise_summary"));
    payload.recognizedContent = reader.requiredStringList(QStringLiteral("recognized_content"));
    payload.contextualInterpretation = reader.requiredStringList(QStringLiteral("contextual_interpretation"));
    payload.technicalCaptureNotes = reader.requiredStringList(QStringLiteral("technical_capture_notes"));
    payload.finalMarkdown = reader.optionalString(QStringLiteral("final_markdown"));
    if (!reader.has(QStringLiteral("action_points")) || !object->value(QStringLiteral("action_points")).isArray())
        return std::nullopt;
    for (const QJsonValue& value : object->value(QStringLiteral("action_points")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        ObjectReader point(value.toObject());
        DeepScreenAnalysisActionPoint item{point.requiredString(QStringLiteral("priority")),
                                           point.requiredString(QStringLiteral("action")),
                                           point.requiredString(QStringLiteral("reason"))};
        if (!point.ok())
            return std::nullopt;
        payload.actionPoints.append(item);
    }
    if (!reader.ok())
        return std::nullopt;
    return payload;
}

QJsonObject DeepScreenAnalysisResponsePayload::toJson() const
{
    QJsonArray points;
    for (const auto& point : actionPoints)
        points.append(QJsonObject{{QStringLiteral("priority"), point.priority},
                                  {QStringLiteral("action"), point.action},
                                  {QStringLiteral("reason"), point.reason}});
    QJsonObject object{
        {QStringLiteral("concise_summary"), conciseSummary},
        {QStringLiteral("recognized_content"), QJsonArray::fromStringList(recognizedContent)},
        {QStringLiteral("contextual_interpretation"), QJsonArray::fromStringList(contextualInterpretation)},
        {QStringLiteral("action_points"), points},
        {QStringLiteral("technical_capture_notes"), QJsonArray::fromStringList(technicalCaptureNotes)},
    };
    if (finalMarkdown)
        object.insert(QStringLiteral("final_markdown"), *finalMarkdown);
    return object;
}

std::optional<ConnectorStatusResponse> ConnectorStatusResponse::fromJson(const QByteArray& body, QString* failure)
{
    const auto object = proxyRecordObject(body);
    if (!object || !object->value(QStringLiteral("connectors")).isArray())
        return std::nullopt;
    ConnectorStatusResponse response;
    for (const QJsonValue& value : object->value(QStringLiteral("connectors")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        ObjectReader reader(value.toObject());
        ConnectorCloudState state;
        state.provider = reader.requiredString(QStringLiteral("provider"));
        state.displayName = reader.requiredString(QStringLiteral("displayName"));
        state.connected = reader.requiredBool(QStringLiteral("connected"));
        state.status = reader.requiredString(QStringLiteral("status"));
        state.detail = reader.requiredString(QStringLiteral("detail"));
        state.capabilities = reader.requiredStringList(QStringLiteral("capabilities"));
        state.providerAccountLabel = reader.optionalString(QStringLiteral("providerAccountLabel"));
        state.connectedAt = optionalProxyDate(reader, QStringLiteral("connectedAt"));
        state.lastCheckedAt = optionalProxyDate(reader, QStringLiteral("lastCheckedAt"));
        state.lastError = reader.optionalString(QStringLiteral("lastError"));
        if (!reader.ok())
            return failedWith(reader, failure);
        response.connectors.append(state);
    }
    return response;
}

std::optional<ConnectorSessionResponse> ConnectorSessionResponse::fromJson(const QByteArray& body, QString* failure)
{
    const auto object = proxyRecordObject(body);
    if (!object)
        return std::nullopt;
    ObjectReader reader(*object);
    ConnectorSessionResponse response;
    response.provider = reader.requiredString(QStringLiteral("provider"));
    response.displayName = reader.requiredString(QStringLiteral("displayName"));
    response.connectLink = reader.optionalString(QStringLiteral("connectLink"));
    response.expiresAt = optionalProxyDate(reader, QStringLiteral("expiresAt"));
    if (!reader.ok())
        return failedWith(reader, failure);
    return response;
}

std::optional<QUrl> ConnectorSessionResponse::safeConnectLink() const
{
    if (!connectLink)
        return std::nullopt;
    const QUrl url(connectLink->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace ploxen
