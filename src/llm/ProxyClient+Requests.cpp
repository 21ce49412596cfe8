// The JSON functions: managed chat, web search, screen analysis, feedback and the connectors.

#include "llm/ProxyClient.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace ploxen {

namespace {

constexpr std::chrono::seconds kScreenAnalysisTimeout{45};
constexpr std::chrono::seconds kFeedbackTimeout{60};
constexpr std::chrono::seconds kConnectorTimeout{60};

// Whole milliseconds, cut off and not rounded: 1.9 ms gives 1.
qint64 elapsedMs(const Clock& clock, SteadyTime since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
}

// Both 0 and -20 become 1 ms, so a caller whose time budget is used up gets a request that times
// out almost at once, not one with a zero or negative timeout.
std::chrono::milliseconds requestTimeout(int timeoutMs)
{
    // Never less than a millisecond.
    return std::chrono::milliseconds(std::max(timeoutMs, 1));
}

QByteArray compactBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// Common path of the managed chat and search functions: device credential headers, one POST, one
// mapping of the outcome. The body comes back undecoded and only for status 200; a 401 goes
// through the credential handler, and another status becomes an HTTP failure with its number.
// Nothing is retried in this method. `logName` serves the log lines and the 401 handler and does
// not affect the request.
QCoro::Task<ManagedResult<QByteArray>> ProxyClient::managedCloudJSONRequest(QStringList pathComponents, QJsonObject payload,
                                                                            int timeoutMs, QString logName,
                                                                            CancellationToken cancel)
{
    using R = ManagedResult<QByteArray>;
    // Taken before the await, so that the answer can be checked against the account that asked.
    const AccountDataLease lease = scope_.current();
    // Missing credentials end the call before anything is sent; no token is issued from here.
    const auto headers = deviceCredentialHeaders();
    if (!headers)
        co_return R(failure(ManagedCallError::fromProxy(
            ProxyError::notAuthenticated(ProxyAuthCode::deviceTokenMissing, QStringLiteral("Missing device token")))));
    const auto url = functionURL(pathComponents);
    if (!url)
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));

    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = requestTimeout(timeoutMs);
    // Replaces the whole header set, so it has to come before the content type is added.
    request.headers = *headers;
    request.setHeader("Content-Type", "application/json");
    request.body = compactBody(payload);

    const SteadyTime start = clock_.now();
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request, cancel);
    if (!sent.ok()) {
        const ManagedCallError error = ManagedCallError::fromTransport(sent.error());
        // Only the error's type name goes into the log, with the function's name and the duration;
        // the payload stays out.
        LogLine("[ProxyClient]")
            .text(QStringLiteral("%1 network_failed").arg(logName))
            .kv(QStringLiteral("elapsedMs"), elapsedMs(clock_, start))
            .kv(QStringLiteral("errorType"), error.typeName());
        co_return R(failure(error));
    }
    const HttpResponse& response = sent.value();
    // Logged before status and account are looked at, so an answer that is dropped next still
    // shows up with its timing and size.
    LogLine("[ProxyClient]")
        .text(QStringLiteral("%1 network_completed").arg(logName))
        .kv(QStringLiteral("elapsedMs"), elapsedMs(clock_, start))
        .kv(QStringLiteral("responseBytes"), static_cast<qint64>(response.body.size()));
    // An answer for an account that is no longer current is dropped unread.
    if (cancel.isCancelled() || !scope_.isCurrent(lease))
        co_return R(failure(ManagedCallError::cancelledError()));
    // Exactly 200 counts as success; a 204, for example, ends as an HTTP failure below. The auth
    // state is emptied first, since the server has accepted the credentials.
    if (response.status == 200) {
        setAuthState(std::nullopt, std::nullopt);
        co_return R(response.body);
    }
    if (response.status == 401) {
        // The round trip is a UTF-8 test: fromUtf8 replaces invalid bytes, so a lone byte FF comes
        // back as EF BF BD and no longer matches. Only a body that survives is turned into a
        // readable message; another one gets the fixed text.
        const QString fallback = QString::fromUtf8(response.body).toUtf8() == response.body
            ? readableServerMessage(response.body)
            : QStringLiteral("unknown auth error");
        co_return R(failure(ManagedCallError::fromProxy(handleDeviceCredentialUnauthorized(response.body, fallback, logName))));
    }
    co_return R(failure(ManagedCallError::fromProxy(ProxyError::httpFailure(response.status))));
}

// Rebuilds the messages as JSON objects with string values and sends them to `research-chat`. The
// raw body is returned, so reading the choices is left to the caller.
QCoro::Task<ManagedResult<QByteArray>> ProxyClient::chatCompletion(QString model, QList<QMap<QString, QString>> messages,
                                                                   double temperature, int maxTokens, bool jsonMode,
                                                                   int timeoutMs, CancellationToken cancel)
{
    QJsonArray list;
    for (const auto& message : messages) {
        QJsonObject object;
        for (auto it = message.begin(); it != message.end(); ++it)
            object.insert(it.key(), it.value());
        list.append(object);
    }
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), list},
                     {QStringLiteral("temperature"), temperature},
                     {QStringLiteral("max_tokens"), maxTokens}};
    // With JSON mode off the key is absent altogether, which leaves the format to the server's
    // default.
    if (jsonMode)
        body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    const QStringList path{QStringLiteral("research-chat")};
    ManagedResult<QByteArray> result = co_await managedCloudJSONRequest(path, body, timeoutMs, QStringLiteral("research-chat"), cancel);
    co_return result;
}

// Differs from chatCompletion() in taking ready JSON objects, so a message can hold nested values
// and not just strings, and in its four-part path. Reasoning effort and storage are fixed in the
// body; no argument changes them.
QCoro::Task<ManagedResult<QByteArray>> ProxyClient::openAIChatCompletion(QString model, QList<QJsonObject> messages,
                                                                         double temperature, int maxTokens, bool jsonMode,
                                                                         int timeoutMs, CancellationToken cancel)
{
    QJsonArray list;
    for (const QJsonObject& message : messages)
        list.append(message);
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), list},
                     {QStringLiteral("temperature"), temperature},
                     {QStringLiteral("max_tokens"), maxTokens},
                     {QStringLiteral("reasoning_effort"), QStringLiteral("none")},
                     {QStringLiteral("store"), false}};
    if (jsonMode)
        body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    const QStringList path{QStringLiteral("agent-openai"), QStringLiteral("v1"), QStringLiteral("chat"), QStringLiteral("completions")};
    ManagedResult<QByteArray> result = co_await managedCloudJSONRequest(path, body, timeoutMs, QStringLiteral("agent-openai"), cancel);
    co_return result;
}

// Searches through the managed function and decodes the list of results. A blank query succeeds
// with an empty list before the credentials are looked at, so it sends no request and does not
// fail when there is no device token.
QCoro::Task<ManagedResult<QList<ManagedWebSearchResult>>> ProxyClient::webSearch(QString query, int maxResults, int timeoutMs,
                                                                                 CancellationToken cancel)
{
    using R = ManagedResult<QList<ManagedWebSearchResult>>;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return R(QList<ManagedWebSearchResult>());
    const SteadyTime start = clock_.now();
    // Keeps the request within 1 to 12 results: 0 asks for 1, and 50 asks for 12.
    const int clamped = std::clamp(maxResults, 1, 12);
    // The length of the query is logged, not its words.
    LogLine("[ProxyClient]", QStringLiteral("🌐"))
        .text(QStringLiteral("web-search request:"))
        .kv(QStringLiteral("chars"), static_cast<qint64>(trimmed.size()))
        .kv(QStringLiteral("maxResults"), clamped)
        .kv(QStringLiteral("timeoutMs"), timeoutMs);
    const QStringList path{QStringLiteral("web-search")};
    const QJsonObject payload{{QStringLiteral("query"), trimmed}, {QStringLiteral("max_results"), clamped}};
    const ManagedResult<QByteArray> body = co_await managedCloudJSONRequest(path, payload, timeoutMs, QStringLiteral("web-search"), cancel);
    if (!body.ok())
        co_return R(failure(body.error()));
    const auto decoded = ManagedWebSearchResponse::fromJson(body.value());
    if (!decoded)
        co_return R(failure(ManagedCallError::decodingError(QStringLiteral("web-search answer"))));
    // When the server gives no total, the number of decoded results stands in. The time runs from
    // before the request until after decoding.
    LogLine("[ProxyClient]", QStringLiteral("🌐"))
        .text(QStringLiteral("web-search response:"))
        .kv(QStringLiteral("results"), static_cast<qint64>(decoded->results.size()))
        .kv(QStringLiteral("total"), decoded->total.value_or(decoded->results.size()))
        .kv(QStringLiteral("rttMs"), elapsedMs(clock_, start));
    co_return R(decoded->results);
}

// Follows the same steps as managedCloudJSONRequest(), but with a fixed timeout, no log lines of
// its own and failures that carry the server's readable message. It does not call that method, so
// a change to the lease, cancel or 401 handling there has to be made here too.
QCoro::Task<ManagedResult<DeepScreenAnalysisResponsePayload>> ProxyClient::deepScreenAnalysis(DeepScreenAnalysisRequestPayload payload,
                                                                                              CancellationToken cancel)
{
    using R = ManagedResult<DeepScreenAnalysisResponsePayload>;
    const AccountDataLease lease = scope_.current();
    const auto headers = deviceCredentialHeaders();
    if (!headers)
        co_return R(failure(ManagedCallError::fromProxy(
            ProxyError::notAuthenticated(ProxyAuthCode::deviceTokenMissing, QStringLiteral("Missing device token")))));
    const auto url = functionURL({QStringLiteral("screen-analysis")});
    if (!url)
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kScreenAnalysisTimeout;
    request.headers = *headers;
    request.setHeader("Content-Type", "application/json");
    request.body = compactBody(payload.toJson());
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request, cancel);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    // Comes before the status is read, so a 401 meant for a former account does not reach the
    // credential handler and touch the current one.
    if (cancel.isCancelled() || !scope_.isCurrent(lease))
        co_return R(failure(ManagedCallError::cancelledError()));
    const HttpResponse& response = sent.value();
    if (response.status == 401) {
        const QString fallback = QString::fromUtf8(response.body).toUtf8() == response.body
            ? readableServerMessage(response.body)
            : QStringLiteral("unknown auth error");
        co_return R(failure(ManagedCallError::fromProxy(handleDeviceCredentialUnauthorized(response.body, fallback, std::nullopt))));
    }
    if (response.status == 200) {
        // Done before decoding: a 200 means the credentials were accepted, even if the payload
        // then turns out to be unreadable.
        setAuthState(std::nullopt, std::nullopt);
        const auto decoded = DeepScreenAnalysisResponsePayload::fromJson(response.body);
        if (!decoded)
            co_return R(failure(ManagedCallError::decodingError(QStringLiteral("screen-analysis answer"))));
        co_return R(*decoded);
    }
    // The server's text is preferred; without one, a status of 500 gives "HTTP 500", so the
    // failure does not carry an empty message.
    const QString readable = readableServerMessage(response.body);
    co_return R(failure(ManagedCallError::fromProxy(
        ProxyError::screenAnalysisFailed(readable.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : readable))));
}

// Posts a feedback entry with the anon key alone, as bearer and as `apikey`, so it needs neither a
// user token nor a device token and takes no account lease. The answer's body is not read: 200 is
// success, and other statuses share one general failure.
QCoro::Task<ManagedResult<bool>> ProxyClient::submitFeedback(FeedbackEntry entry)
{
    using R = ManagedResult<bool>;
    refreshRegistered();
    const auto url = functionURL({QStringLiteral("feedback")});
    // Has to come before the headers are set, where anonKey_ is dereferenced.
    if (!url || !hasAnonKey())
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));
    // Absent values are sent as JSON null and not left out, so the body has the same ten keys for
    // each entry.
    const auto orNull = [](const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); };
    const QJsonObject body{
        {QStringLiteral("feedback_text"), entry.comment},
        {QStringLiteral("transcript_text"), orNull(entry.transcriptText)},
        {QStringLiteral("feedback_type"), entry.feedbackType},
        {QStringLiteral("rating"), entry.rating},
        {QStringLiteral("app_version"), entry.appVersion},
        {QStringLiteral("os_version"), entry.osVersion},
        {QStringLiteral("install_id"), installID()},
        {QStringLiteral("diagnostics_payload"), orNull(entry.diagnosticsPayload)},
        {QStringLiteral("diagnostics_version"), orNull(entry.diagnosticsVersion)},
        {QStringLiteral("diagnostics_scope"), orNull(entry.diagnosticsScope)},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kFeedbackTimeout;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + anonKey_->toUtf8());
    request.setHeader("apikey", anonKey_->toUtf8());
    request.body = compactBody(body);
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    if (sent.value().status != 200)
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::feedbackFailed())));
    co_return R(true);
}

// Carries the connector calls, which identify themselves with the user's access token and not with
// the device credentials. A status that ensureStatus() objects to is already a failure here, so
// callers see a response only when its status was accepted and have just the body left to judge.
QCoro::Task<ManagedResult<HttpResponse>> ProxyClient::sendUserTokenRequest(QByteArray method, QString path, QString accessToken,
                                                                           std::optional<QJsonObject> body)
{
    using R = ManagedResult<HttpResponse>;
    const auto url = functionURL({path});
    if (!url || !hasAnonKey())
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));
    HttpRequest request;
    request.method = method;
    request.url = *url;
    request.timeout = kConnectorTimeout;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("apikey", anonKey_->toUtf8());
    // A call without a body, such as the GET for the status, also sends no content type.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = compactBody(*body);
    }
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    if (const auto error = ensureStatus(sent.value()))
        co_return R(failure(ManagedCallError::fromProxy(*error)));
    co_return R(sent.value());
}

QCoro::Task<ManagedResult<ConnectorStatusResponse>> ProxyClient::fetchConnectorStatus(QString accessToken)
{
    using R = ManagedResult<ConnectorStatusResponse>;
    const std::optional<QJsonObject> none;
    const ManagedResult<HttpResponse> answer = co_await sendUserTokenRequest("GET", QStringLiteral("connectors/status"), accessToken, none);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    // If the decoder leaves a text in `unread`, it is added to the error after a colon; otherwise
    // the error ends at "answer".
    QString unread;
    const auto decoded = ConnectorStatusResponse::fromJson(answer.value().body, &unread);
    if (!decoded)
        co_return R(failure(ManagedCallError::decodingError(QStringLiteral("connectors/status answer") + (unread.isEmpty() ? QString() : QStringLiteral(": ") + unread))));
    co_return R(*decoded);
}

// Names the provider in the body and returns the decoded session. A failed request keeps its own
// error, while an answer that arrived but does not decode becomes a decoding error.
QCoro::Task<ManagedResult<ConnectorSessionResponse>> ProxyClient::createConnectorSession(QString provider, QString accessToken)
{
    using R = ManagedResult<ConnectorSessionResponse>;
    const std::optional<QJsonObject> body = QJsonObject{{QStringLiteral("provider"), provider}};
    const ManagedResult<HttpResponse> answer = co_await sendUserTokenRequest("POST", QStringLiteral("connectors/session"), accessToken, body);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    QString unread;
    const auto decoded = ConnectorSessionResponse::fromJson(answer.value().body, &unread);
    if (!decoded)
        co_return R(failure(ManagedCallError::decodingError(QStringLiteral("connectors/session answer") + (unread.isEmpty() ? QString() : QStringLiteral(": ") + unread))));
    co_return R(*decoded);
}

QCoro::Task<ManagedResult<bool>> ProxyClient::disconnectConnector(QString provider, QString accessToken)
{
    using R = ManagedResult<bool>;
    const std::optional<QJsonObject> body = QJsonObject{{QStringLiteral("provider"), provider}};
    const ManagedResult<HttpResponse> answer = co_await sendUserTokenRequest("POST", QStringLiteral("connectors/disconnect"), accessToken, body);
    // The status alone decides; the answer's body is not looked at, so an empty one is accepted.
    if (!answer.ok())
        co_return R(failure(answer.error()));
    co_return R(true);
}

// Runs one action of a connector and returns the server's JSON object as it is, leaving its fields
// to the caller. The two optional fields are added only when they say something.
QCoro::Task<ManagedResult<QJsonObject>> ProxyClient::runConnectorAction(QString provider, QString action, QJsonObject input,
                                                                        std::optional<QString> idempotencyKey, bool confirmed,
                                                                        QString accessToken)
{
    using R = ManagedResult<QJsonObject>;
    QJsonObject body{{QStringLiteral("provider"), provider}, {QStringLiteral("action"), action}, {QStringLiteral("input"), input}};
    // An empty key is treated as none; sent as it is, it would give unrelated actions the same
    // key.
    if (idempotencyKey && !idempotencyKey->isEmpty())
        body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    // Sent only when true: for an unconfirmed action the server sees a missing field, not false.
    if (confirmed)
        body.insert(QStringLiteral("confirmed"), true);
    const std::optional<QJsonObject> payload = body;
    const ManagedResult<HttpResponse> answer = co_await sendUserTokenRequest("POST", QStringLiteral("connectors/action"), accessToken, payload);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.value().body, &error);
    // Two failures are kept apart: broken or empty JSON is a decoding error, while valid JSON of
    // another shape, such as `[]`, is an invalid response.
    if (error.error != QJsonParseError::NoError)
        co_return R(failure(ManagedCallError::decodingError(QStringLiteral("connectors/action answer"))));
    if (!document.isObject())
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::invalidResponse())));
    co_return R(document.object());
}

}  // namespace ploxen
