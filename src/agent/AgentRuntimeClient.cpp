/*
 * Talks to the agent runtime over HTTP and turns its replies into typed values or typed errors.
 * Each call builds its request through prepared, which asks for the address and token afresh; the
 * two that run an agent then pass it through preparedPost. Health and tool queries fold failures
 * into an empty status, while execute and stream report which kind of failure occurred. execute
 * parses one whole body with AgentResultAssembly, whereas stream feeds chunks to a step reader as
 * they arrive and shares its progress with the HTTP callbacks through one reference-counted
 * record.
 */
#include "agent/AgentRuntimeClient.h"

#include "agent/AgentEventStream.h"
#include "agent/AgentRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <memory>

namespace ploxen {

namespace {

std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool boolMember(const QJsonObject& object, const char* key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

// Text that does not parse gives a null document, so broken JSON and a root that is not an object
// both come back as absent. execute needs to tell these apart and parses for itself.
std::optional<QJsonObject> objectOf(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

AgentClientError transportFailure(HttpError error)
{
    AgentClientError out;
    out.kind = AgentClientError::Kind::transport;
    out.transportError = std::move(error);
    return out;
}

AgentClientError httpFailure(int status, std::optional<QString> message)
{
    AgentClientError out;
    out.kind = AgentClientError::Kind::httpError;
    out.status = status;
    out.message = std::move(message);
    return out;
}

// For kinds without a status or transport error of their own; execute adds the parser's text for
// invalidJSON afterwards.
AgentClientError plainFailure(AgentClientError::Kind kind)
{
    AgentClientError out;
    out.kind = kind;
    return out;
}

}  // namespace

// The status field keeps its default of 0 for other kinds of failure, so it is exposed only when
// an HTTP answer set it.
std::optional<int> AgentClientError::statusCode() const
{
    return kind == Kind::httpError ? std::optional<int>(status) : std::nullopt;
}

std::optional<QString> AgentClientError::backendMessage() const
{
    return kind == Kind::httpError ? message : std::nullopt;
}

// The runtime's message is added only when it is not empty: status 500 with "busy" gives "Agent
// backend returned HTTP 500: busy". The return after the switch covers a value outside the
// enumerators.
QString AgentClientError::errorDescription() const
{
    switch (kind) {
    case Kind::httpError: {
        QString text = QStringLiteral("Agent backend returned HTTP %1").arg(status);
        if (message && !message->isEmpty())
            text += QStringLiteral(": ") + *message;
        return text;
    }
    case Kind::invalidURL: return QStringLiteral("Invalid agent backend URL");
    case Kind::invalidResponse: return QStringLiteral("Invalid response from agent backend");
    case Kind::invalidJSON: return QStringLiteral("The agent backend's answer is not JSON (%1).").arg(parseError);
    case Kind::transport: return transportError.description();
    }
    return QStringLiteral("Invalid response from agent backend");
}

// These strings become part of the request path in execute and stream, so they must match the
// routes the runtime serves.
QString LocalAgentClient::rawValue(AgentProfile profile)
{
    switch (profile) {
    case AgentProfile::general: return QStringLiteral("tuskel-pro");
    case AgentProfile::filesystem: return QStringLiteral("tuskel-files");
    case AgentProfile::generalCanary: return QStringLiteral("tuskel-pro-canary");
    }
    return QStringLiteral("tuskel-pro");
}

// Inverts rawValue by trying each profile, which keeps the strings in one place. A new profile
// must also be added to this list or its string will not be recognised. The comparison is exact,
// including case.
std::optional<LocalAgentClient::AgentProfile> LocalAgentClient::profileFromRawValue(const QString& raw)
{
    for (AgentProfile profile : {AgentProfile::general, AgentProfile::filesystem, AgentProfile::generalCanary}) {
        if (rawValue(profile) == raw)
            return profile;
    }
    return std::nullopt;
}

bool LocalAgentClient::HealthStatus::isOpenDozuveRuntime() const
{
    if (!runtime)
        return false;
    const QString name = runtime->toLower();
    return name == QLatin1String("open-dozuve") || name == QLatin1String("open-dozuve-upstream-headless")
        || name == QLatin1String("openwork-orchestrator-headless");
}

// The HTTP client and the clock are held by reference and must outlive this object.
LocalAgentClient::LocalAgentClient(HttpClient& http, const Clock& clock, Configuration configuration)
    : http_(http)
    , clock_(clock)
    , configuration_(std::move(configuration))
{
}

// Anything but a 200 carrying a JSON object with a string "status" gives the default value, with
// both flags false. A runtime that omits "ready" is taken to be as ready as it is healthy:
// {"status": "ok"} sets both flags, while adding "ready": false leaves it healthy but not ready.
LocalAgentClient::HealthStatus LocalAgentClient::healthStatusFrom(int status, const QByteArray& body)
{
    const auto object = status == 200 ? objectOf(body) : std::nullopt;
    if (!object || !object->value(QLatin1String("status")).isString())
        return {};
    HealthStatus health;
    health.isHealthy = object->value(QLatin1String("status")).toString() == QLatin1String("ok");
    health.isReady = boolMember(*object, "ready", health.isHealthy);
    health.runtime = stringMember(*object, "runtime");
    health.agent = stringMember(*object, "agent");
    health.runtimeRoot = stringMember(*object, "runtimeRoot");
    health.upstreamCommit = stringMember(*object, "upstreamCommit");
    health.adapterMode = stringMember(*object, "adapterMode");
    health.unavailableReason = stringMember(*object, "unavailableReason");
    return health;
}

// Only a status other than 200 or a body that is not a JSON object gives nothing. Inside the
// object, missing or mistyped members fall back to defaults, so a partial answer is still
// reported.
std::optional<LocalAgentClient::MCPStatus> LocalAgentClient::mcpStatusFrom(int status, const QByteArray& body)
{
    const auto object = status == 200 ? objectOf(body) : std::nullopt;
    if (!object)
        return std::nullopt;
    MCPStatus out;
    const QJsonValue servers = object->value(QLatin1String("servers"));
    if (servers.isArray()) {
        for (const QJsonValue& name : servers.toArray()) {
            if (name.isString())
                out.serverNames.append(name.toString());
        }
    }
    const QJsonValue total = object->value(QLatin1String("totalTools"));
    // Accepts whole numbers only. For 3.5, toInteger() returns its default of 0, the comparison
    // fails and the total stays 0; 12 passes.
    if (total.isDouble() && total.toDouble() == static_cast<double>(total.toInteger()))
        out.totalTools = static_cast<int>(total.toInteger());
    for (const QJsonValue& element : object->value(QLatin1String("tools")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject tool = element.toObject();
        MCPStatus::Tool entry;
        entry.name = stringMember(tool, "name").value_or(QString());
        entry.description = stringMember(tool, "description").value_or(QString());
        // A tool that does not mention "available" counts as available, whereas "readOnly" and
        // "requiresConfirmation" must be stated to be true.
        entry.available = boolMember(tool, "available", true);
        if (const auto reason = stringMember(tool, "unavailableReason"); reason && !reason->trimmed().isEmpty())
            entry.unavailableReason = reason->trimmed();
        entry.readOnly = boolMember(tool, "readOnly", false);
        entry.executionLane = stringMember(tool, "executionLane");
        entry.requiresConfirmation = boolMember(tool, "requiresConfirmation", false);
        out.tools.append(entry);
    }
    // Takes "error", then "message", then the first entry of "errors" if that is a string. An
    // empty "error" string is still present and ends the search.
    out.errorMessage = stringMember(*object, "error");
    if (!out.errorMessage)
        out.errorMessage = stringMember(*object, "message");
    if (!out.errorMessage) {
        const QJsonArray errors = object->value(QLatin1String("errors")).toArray();
        if (!errors.isEmpty() && errors.first().isString())
            out.errorMessage = errors.first().toString();
    }
    return out;
}

// Blank members are passed over, and when no member supplies text the whole body is used.
// {"error": {"code": 1}} therefore comes back as that JSON text. A member's text is returned
// untrimmed, the plain body trimmed.
std::optional<QString> LocalAgentClient::backendErrorMessage(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    if (const auto object = objectOf(body)) {
        for (const char* key : {"error", "message"}) {
            const auto text = stringMember(*object, key);
            if (text && !text->trimmed().isEmpty())
                return text;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and storing it in a QString is what runs the conversion.
    // hasError() is meaningful only after that, so the variable must keep its explicit type.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Calls baseURL and, once the address is accepted, agentToken; both must be set in the
// configuration, since calling an empty std::function throws. Nothing is returned when the address
// is unusable, and no request is sent then.
std::optional<HttpRequest> LocalAgentClient::prepared(const QString& path, std::chrono::milliseconds idle) const
{
    // The path is appended as text: a base with a trailing slash gives a double slash.
    const QUrl url(configuration_.baseURL() + path, QUrl::StrictMode);
    // The host check catches addresses without a scheme: "localhost:8080" parses with "localhost"
    // as the scheme, so it is neither invalid nor relative, but it has no host.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    HttpRequest request;
    request.url = url;
    request.idleTimeout = idle;
    request.timeout = idle;
    AgentRequest::applyLocalAuthorization(request, configuration_.agentToken());
    return request;
}

// Replaces the overall limit that prepared set equal to the idle limit, and leaves the idle limit
// alone. A run may then last up to 15 minutes as long as its pauses stay short enough.
HttpRequest LocalAgentClient::preparedPost(HttpRequest request, const Request& agentRequest) const
{
    request.method = "POST";
    request.timeout = longestRun;
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(AgentRequest::makeTextRequestBody(agentRequest.message, agentRequest.conversationId,
                                                                   agentRequest.voicePlan, agentRequest.executionLane,
                                                                   agentRequest.confirmedActionId, configuration_.home,
                                                                   agentRequest.confirmedChange))
                       .toJson(QJsonDocument::Compact);
    return request;
}

QCoro::Task<LocalAgentClient::HealthStatus> LocalAgentClient::healthStatus()
{
    const auto request = prepared(QStringLiteral("/health"), healthTimeout);
    if (!request)
        co_return HealthStatus{};
    const auto response = co_await http_.send(*request);
    if (!response)
        co_return HealthStatus{};
    co_return healthStatusFrom(response.value().status, response.value().body);
}

// All three conditions are needed: another server answering "ok" on the same address is turned
// down because of its runtime name.
QCoro::Task<bool> LocalAgentClient::healthCheck()
{
    const HealthStatus health = co_await healthStatus();
    co_return health.isHealthy && health.isReady && health.isOpenDozuveRuntime();
}

QCoro::Task<std::optional<LocalAgentClient::MCPStatus>> LocalAgentClient::mcpStatus()
{
    const auto request = prepared(QStringLiteral("/mcp/status"), mcpStatusTimeout);
    if (!request)
        co_return std::nullopt;
    const auto response = co_await http_.send(*request);
    if (!response)
        co_return std::nullopt;
    co_return mcpStatusFrom(response.value().status, response.value().body);
}

// The request and token are taken by value because the coroutine can be suspended long after the
// caller's arguments are gone. The clock is read after the await, so the client itself must
// outlive the task.
QCoro::Task<Result<AgentResult, AgentClientError>> LocalAgentClient::execute(Request agentRequest, CancellationToken token)
{
    using R = Result<AgentResult, AgentClientError>;
    const auto request = prepared(QStringLiteral("/agents/") + rawValue(agentRequest.agentProfile) + QStringLiteral("/text"),
                                  textExecutionTimeout);
    if (!request)
        co_return R(failure(plainFailure(AgentClientError::Kind::invalidURL)));
    auto exchange = http_.send(preparedPost(*request, agentRequest), token);
    const auto response = co_await std::move(exchange);
    if (!response)
        co_return R(failure(transportFailure(response.error())));
    const int status = response.value().status;
    // Checked before parsing, so an error page that is not JSON is reported with its HTTP status
    // and not as invalidJSON.
    if (status < 200 || status > 299)
        co_return R(failure(httpFailure(status, backendErrorMessage(response.value().body))));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.value().body, &parseError);
    // Separates a body that fails to parse from one that parses to something else than an object:
    // "[1]" passes this test and ends as invalidResponse below.
    if (parseError.error != QJsonParseError::NoError) {
        AgentClientError error = plainFailure(AgentClientError::Kind::invalidJSON);
        error.parseError = parseError.errorString();
        co_return R(failure(std::move(error)));
    }
    if (!document.isObject())
        co_return R(failure(plainFailure(AgentClientError::Kind::invalidResponse)));
    co_return R(AgentResultAssembly::agentResult(document.object(), clock_));
}

QCoro::Task<Result<void, AgentClientError>> LocalAgentClient::stream(Request agentRequest, StepHandler onStep,
                                                                    CancellationToken token)
{
    using R = Result<void, AgentClientError>;
    auto request = prepared(QStringLiteral("/agents/") + rawValue(agentRequest.agentProfile) + QStringLiteral("/stream"),
                            configuration_.streamIdleTimeout);
    if (!request)
        co_return R(failure(plainFailure(AgentClientError::Kind::invalidURL)));
    HttpRequest post = preparedPost(*request, agentRequest);
    post.setHeader("Accept", "text/event-stream");

    // Shared with the callbacks, which may outlive this frame by a queued event.
    struct Reading {
        explicit Reading(const Clock& clock) : steps(clock) {}
        AgentEventStream::StepReader steps;
        int status = 0;
        QByteArray errorBody;
        bool delivered = false;
        // Set once a final answer has been handed on; it decides whether a lost connection still
        // counts as success.
        bool answered = false;
        // Closes the gate for deliver. Chunks that reach the callbacks after the task has finished
        // produce no more steps.
        bool ended = false;
    };
    auto reading = std::make_shared<Reading>(clock_);
    // Both conditions are tested before every step, not once per batch, because onStep may cancel
    // the token while steps of the same chunk are still waiting. Everything is captured by value,
    // so a late callback does not touch the coroutine's frame.
    const auto deliver = [reading, onStep, token](const QList<AgentStep>& steps) {
        for (const AgentStep& step : steps) {
            if (reading->ended || token.isCancelled())
                return;
            reading->delivered = true;
            reading->answered = reading->answered || step.kind == AgentStepKind::finalAnswer;
            if (onStep)
                onStep(step);
        }
    };
    // Named before the await: GCC 12 mishandles lambda temporaries inside a co_await expression.
    std::function<void(int)> onHead = [reading](int status) { reading->status = status; };
    std::function<void(const QByteArray&)> onData = [reading, deliver](const QByteArray& chunk) {
        // The status stays 0 until onHead has run, which is outside the success range, so only
        // bytes that follow a successful head reach the step reader.
        if (reading->status < 200 || reading->status > 299) {
            // The size is tested before appending, so the last chunk is kept whole: with 65000
            // bytes stored, a chunk of 4000 brings the total to 69000, and later ones are dropped.
            if (reading->errorBody.size() < 65536)
                reading->errorBody += chunk;
            return;
        }
        deliver(reading->steps.feed(chunk));
    };
    auto exchange = http_.stream(std::move(post), std::move(onHead), std::move(onData), token);
    const auto response = co_await std::move(exchange);
    // A transport failure after the final answer is forgiven only if isRecoverableStreamClose
    // accepts it. A timeout or cancellation is still reported, even with the answer delivered. The
    // step reader is not finished on this path, so no further steps come out of it.
    if (!response) {
        reading->ended = true;
        AgentClientError error = transportFailure(response.error());
        // A connection lost once the answer arrived changes nothing of it.
        if (reading->answered && isRecoverableStreamClose(error))
            co_return R();
        co_return R(failure(std::move(error)));
    }
    const int status = response.value().status;
    if (status < 200 || status > 299) {
        reading->ended = true;
        // The message comes from the body gathered by onData, since the chunks of a streamed
        // answer were handed to that callback.
        co_return R(failure(httpFailure(status, backendErrorMessage(reading->errorBody))));
    }
    // Must run before ended is set, because deliver drops every step once it is. A stream that
    // closes normally counts as a success even if no final answer was among its steps.
    deliver(reading->steps.finish());
    reading->ended = true;
    co_return R();
}

// Both layers must say transport, and the detail must be exactly the name of Qt's network error
// for a connection closed by the remote host. If the HTTP client changes how it fills that text, a
// close after the final answer becomes a failure in stream.
bool LocalAgentClient::isRecoverableStreamClose(const AgentClientError& error)
{
    return error.kind == AgentClientError::Kind::transport && error.transportError.kind == HttpError::Kind::transport
        && error.transportError.detail == QLatin1String("RemoteHostClosedError");
}

}  // namespace ploxen
