/*
 * Sends chat requests to a model, either directly to a chat completions endpoint with an API key
 * or through the managed cloud proxy, and brings both kinds of answer into one RouteReply or
 * Error. runOnce chooses the route for operations that want the whole answer; completeStreamed
 * chooses for itself because it also hands text on piece by piece. The direct path builds its own
 * HTTP request, while the managed path first secures credentials and then calls the proxy with one
 * retry helper around it. The public operations add continuation after a length stop, source
 * extraction and checks for empty text.
 */
#include "llm/GroqChatClient.h"

#include "llm/ManagedCloudAccount.h"
#include "llm/ProxyClient.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/ServerSentEventReader.h"
#include "settings/KeychainManager.h"
#include "settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace ploxen {

const QString GroqChatClient::kDefaultEndpoint = QStringLiteral("https://api.groq.com/openai/v1/chat/completions");
const QString GroqChatClient::kErrorDomain = QStringLiteral("GroqChatClient");

namespace {

using ChatError = GroqChatClient::Error;
using Reason = GroqChatClient::ManagedCloudReadinessReason;

// The code is either the HTTP status of a refused request or a negative number of this client's
// own: -2 for an unusable endpoint address, -3 for a key that cannot go into a header, -4 for a
// keyring left locked, and -1 for the rest.
ChatError groqClientError(int code, QString description)
{
    ChatError e;
    e.kind = ChatError::Kind::client;
    e.code = code;
    e.description = std::move(description);
    return e;
}

// Transport, decoding and cancellation keep their kind, so a caller can treat them alike on both
// routes. The others become client errors with a readable text: a proxy error of notAuthenticated
// passes through readinessReason as proxyAuthExpired and ends as the "authentication expired"
// sentence.
ChatError groqErrorFromManaged(const ManagedCallError& error)
{
    ChatError e;
    switch (error.kind) {
    case ManagedCallError::Kind::transport:
        e.kind = ChatError::Kind::transport;
        e.transport = error.transport;
        e.description = error.description();
        return e;
    case ManagedCallError::Kind::decoding:
        e.kind = ChatError::Kind::decoding;
        e.description = error.description();
        return e;
    case ManagedCallError::Kind::cancelled:
        e.kind = ChatError::Kind::cancelled;
        e.description = error.description();
        return e;
    case ManagedCallError::Kind::proxy:
        return groqClientError(-1, GroqChatClient::description(GroqChatClient::readinessReason(error.proxy)));
    case ManagedCallError::Kind::encoding:
    case ManagedCallError::Kind::providersExhausted:
        return groqClientError(-1, GroqChatClient::description(Reason::managedCloudUnavailable));
    }
    // Reached only by a kind the switch does not list.
    return groqClientError(-1, error.description());
}

ChatError groqErrorFromTransport(const HttpError& error)
{
    ChatError e;
    // Cancellation keeps a kind of its own, so a request the caller stopped is not reported as a
    // network failure. The original HttpError is attached in both cases.
    e.kind = error.kind == HttpError::Kind::cancelled ? ChatError::Kind::cancelled : ChatError::Kind::transport;
    e.transport = error;
    e.description = error.description();
    return e;
}

ChatError groqDecodingError()
{
    ChatError e;
    e.kind = ChatError::Kind::decoding;
    e.description = QStringLiteral("The model's answer could not be read.");
    return e;
}

// The connection closed before the streamed answer's end.
ChatError groqStreamCutOff()
{
    ChatError e;
    e.kind = ChatError::Kind::transport;
    e.transport = HttpError{HttpError::Kind::transport, QStringLiteral("stream ended early")};
    e.description = QStringLiteral("The model's answer was cut off before its end.");
    return e;
}

ChatError groqNoContent()
{
    return groqClientError(-1, QStringLiteral("No response content"));
}

qint64 groqElapsedMs(const Clock& clock, SteadyTime since)
{
    // Milliseconds are cut, not rounded: 1.9 ms counts as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
}

// A short machine code from an error body ("rate_limit_exceeded"), never free text.
QString groqErrorCode(const QByteArray& body)
{
    // A body that is not JSON, or whose top level is not an object, parses to an empty object
    // here; the code then stays empty and the result is "none".
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    QString code;
    if (error.isObject()) {
        const QJsonObject inner = error.toObject();
        // A string "code" is preferred and "type" steps in otherwise. With a numeric code of 404
        // and a type of "invalid_request", the result is "invalid_request".
        code = inner.value(QStringLiteral("code")).isString() ? inner.value(QStringLiteral("code")).toString()
                                                              : inner.value(QStringLiteral("type")).toString();
    }
    // This test is what keeps free text out of the log: a sentence fails on its first space, and
    // anything over 48 characters is refused whole rather than shortened.
    const bool identifier = !code.isEmpty() && code.size() <= 48
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'); });
    return identifier ? code : QStringLiteral("none");
}

QString groqTrimmed(const QString& text)
{
    return text.trimmed();
}

}  // namespace

GroqChatClient::GroqChatClient(Dependencies d)
    : settings_(d.settings)
    , keychain_(d.keychain)
    , proxy_(d.proxy)
    , http_(d.http)
    , clock_(d.clock)
    , account_(std::move(d.account))
    , defaultEndpoint_(std::move(d.defaultEndpoint))
{
}

GroqChatClient& GroqChatClient::shared()
{
    // Built once, on first use, and shared from then on. The account is passed as a function, so
    // it is looked up when a request needs it and not fixed at the moment this client is built.
    static GroqChatClient client(Dependencies{SettingsStore::shared(), KeychainManager::shared(), ProxyClient::shared(),
                                              HttpClient::shared(), Clock::system(),
                                              [] { return ProxyClient::shared().account(); }});
    return client;
}

// --- Readiness --------------------------------------------------------------------------------

QString GroqChatClient::rawValue(ManagedCloudReadinessReason reason)
{
    // These strings are read back by readinessReasonFromRawValue and also appear in the log, so
    // changing one breaks the reading of values written earlier.
    switch (reason) {
    case Reason::ok: return QStringLiteral("ok");
    case Reason::missingByokAndProxy: return QStringLiteral("missing_byok_and_proxy");
    case Reason::proxyAuthExpired: return QStringLiteral("proxy_auth_expired");
    case Reason::managedCloudUnavailable: return QStringLiteral("managed_cloud_unavailable");
    case Reason::signInRequired: return QStringLiteral("sign_in_required");
    case Reason::managedCloudNotConfigured: return QStringLiteral("managed_cloud_not_configured");
    }
    return {};
}

std::optional<GroqChatClient::ManagedCloudReadinessReason> GroqChatClient::readinessReasonFromRawValue(const QString& text)
{
    // A new reason has to be added to this list by hand; without it rawValue would write a text
    // that this method answers with nullopt. The comparison is exact, including case.
    for (Reason reason : {Reason::ok, Reason::missingByokAndProxy, Reason::proxyAuthExpired, Reason::managedCloudUnavailable,
                          Reason::signInRequired, Reason::managedCloudNotConfigured}) {
        if (rawValue(reason) == text)
            return reason;
    }
    return std::nullopt;
}

QString GroqChatClient::description(ManagedCloudReadinessReason reason)
{
    // These texts become the description of the error a caller receives from
    // completeViaManagedCloud. Two of them are taken from the account and proxy code, so the
    // wording stays the same there and here.
    switch (reason) {
    case Reason::ok: return QStringLiteral("Managed cloud ready");
    case Reason::missingByokAndProxy: return QStringLiteral("No Groq API key configured");
    case Reason::proxyAuthExpired: return QStringLiteral("Managed cloud authentication expired. Please try again.");
    case Reason::managedCloudUnavailable: return QStringLiteral("Managed cloud is unavailable right now.");
    case Reason::signInRequired: return managedCloudSignInRequiredText();
    case Reason::managedCloudNotConfigured: return ProxyError::notConfigured().errorDescription();
    }
    return {};
}

GroqChatClient::ManagedCloudReadinessReason GroqChatClient::readinessReason(const ProxyError& error)
{
    // Only two proxy errors point to a cause of their own; any other one, including a kind added
    // later, is reported as the service being unavailable.
    switch (error.kind) {
    case ProxyError::Case::notAuthenticated: return Reason::proxyAuthExpired;
    case ProxyError::Case::notConfigured: return Reason::managedCloudNotConfigured;
    default: return Reason::managedCloudUnavailable;
    }
}

bool GroqChatClient::hasConfiguredBYOK() const
{
    // Asked before a request: a key the locked keyring keeps counts and is not read.
    if (settings_.holdsKey(settings_.byokApiKey) || keychain_.holdsValue(settings_.byokApiKey.name()))
        return true;
    // With OpenAI as the chosen provider its key counts as well, so a true result does not promise
    // a key that resolvedApiKey could return.
    if (settings_.normalizedByokProvider() == QLatin1String("openai"))
        return settings_.holdsKey(settings_.openaiApiKey) || keychain_.holdsValue(settings_.openaiApiKey.name());
    return false;
}

// Decides whether a request may go through the proxy, and if not, why. The checks run from local
// to remote: own key, configuration, stored credentials, sign-in, and only then a request for a
// device token. forceRefresh skips the shortcut for stored credentials, so a new token is asked
// for even when one is held.
QCoro::Task<GroqChatClient::ManagedCloudReadiness> GroqChatClient::ensureManagedCloudReadyIfNeeded(bool forceRefresh)
{
    settings_.hydrateApiKeysFromKeychainIfNeeded(false, ApiKeyPreferences::KeyHydrationEffect::readOnly);
    const bool configured = hasConfiguredBYOK();
    // A user who switched to an own key and has one is not sent through the managed cloud.
    // Example: the switch is on, only an OpenAI key is saved and no Groq key exists; runOnce finds
    // no direct key, arrives here, and the caller gets "No Groq API key configured".
    if (settings_.useOwnApiKey() && configured)
        co_return ManagedCloudReadiness{false, Reason::missingByokAndProxy};
    if (settings_.useOwnApiKey())
        LogLine("[GroqChatClient]", QStringLiteral("↩️")).text(QStringLiteral("BYOK toggle enabled without key - trying managed cloud fallback"));
    // Without a backend project nothing below can succeed, and "sign in" would be the wrong advice.
    if (!proxy_.isConfigured() || !proxy_.hasAnonKey())
        co_return ManagedCloudReadiness{false, Reason::managedCloudNotConfigured};
    // The restore has to precede the check below; otherwise credentials that are only in the
    // keychain would look missing and a new token would be requested.
    proxy_.restoreCredentialsFromKeychainIfNeeded();
    if (!forceRefresh && proxy_.hasManagedProxyCredentials())
        co_return ManagedCloudReadiness{true, Reason::ok};
    ManagedCloudAccount* signedIn = account();
    // There may be no account object at all; that is treated like an account that is signed out.
    if (!signedIn || !signedIn->isSignedIn())
        co_return ManagedCloudReadiness{false, Reason::signInRequired};
    const std::optional<QString> token = co_await signedIn->ensureAccessToken();
    // Signed in but without a usable access token means the session has to be renewed, which is a
    // different advice from signing in for the first time.
    if (!token || token->isEmpty())
        co_return ManagedCloudReadiness{false, Reason::proxyAuthExpired};
    const ManagedResult<QString> issued = co_await proxy_.issueDeviceToken(*token, std::nullopt, forceRefresh);
    if (issued.ok()) {
        // A successful answer is not enough: later requests rely on the credentials the proxy
        // client holds, so it is asked whether it has them now.
        if (proxy_.hasManagedProxyCredentials())
            co_return ManagedCloudReadiness{true, Reason::ok};
        co_return ManagedCloudReadiness{false, Reason::managedCloudUnavailable};
    }
    // Only an error from the proxy itself says something about the reason; failures of other kinds
    // are logged and reported as unavailable.
    if (issued.error().kind == ManagedCallError::Kind::proxy)
        co_return ManagedCloudReadiness{false, readinessReason(issued.error().proxy)};
    LogLine("[GroqChatClient]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Managed-cloud bootstrap failed: ") + issued.error().description());
    co_return ManagedCloudReadiness{false, Reason::managedCloudUnavailable};
}

// --- Routes ------------------------------------------------------------------------------------

QString GroqChatClient::resolvedApiKey(const std::optional<QString>& override) const
{
    // The first candidate that is not blank wins, so the order of the appends is the priority: the
    // override, the user's own key when its switch is on, the Groq key, then the own key
    // regardless of the switch. The own key takes part only when its provider is Groq, which keeps
    // another provider's key from going to Groq.
    const bool groqOwnKey = settings_.normalizedByokProvider() == QLatin1String("groq");
    QStringList candidates;
    if (override)
        candidates << *override;
    if (settings_.useOwnApiKey() && groqOwnKey)
        candidates << settings_.byokApiKey();
    candidates << settings_.groqApiKey();
    if (groqOwnKey)
        candidates << settings_.byokApiKey();
    for (const QString& candidate : candidates) {
        // Keys are returned trimmed. With no override, the switch off, the Groq key blank and an
        // own Groq key of " abc ", the result is "abc"; an empty string means that no key was
        // found.
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    }
    return {};
}

std::optional<QUrl> GroqChatClient::directEndpoint(const std::optional<QString>& baseURL) const
{
    // No base address means the default endpoint. A base that was given but is refused yields
    // nullopt and not the default, and completeViaDirect stops on it.
    if (!baseURL)
        return QUrl(defaultEndpoint_, QUrl::StrictMode);
    const auto valid = ApiKeyPreferences::validatedHTTPSBaseURL(baseURL);
    if (!valid)
        return std::nullopt;
    // Both forms of base are accepted: one ending in /v1 becomes /v1/chat/completions, and one
    // that already ends in /chat/completions is left as it is.
    const QString endpoint = valid->endsWith(QLatin1String("/chat/completions")) ? *valid : *valid + QStringLiteral("/chat/completions");
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Makes one request on the route asked for. The two fixed routes go to their path and stay there;
// automatic prefers a direct call with whatever key resolvedApiKey finds and turns to the managed
// cloud only without one. A direct call that fails is not repeated through the managed cloud.
// Parameters are taken by value because a coroutine keeps its own copies while suspended, whereas
// a reference could outlive the caller's object.
QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::RouteReply>> GroqChatClient::runOnce(
    QString modelName, QList<Message> messages, double temperature, int maxTokens, bool jsonMode,
    std::optional<QString> apiKey, int timeoutMs, CompletionRoute route)
{
    switch (route.kind) {
    case CompletionRoute::Kind::direct: {
        auto reply = co_await completeViaDirect(modelName, messages, temperature, maxTokens, jsonMode, route.apiKey,
                                                route.baseURL, route.tokenSource, timeoutMs);
        co_return reply;
    }
    case CompletionRoute::Kind::managedCloudOnly: {
        auto reply = co_await completeViaManagedCloud(modelName, messages, temperature, maxTokens, jsonMode, timeoutMs);
        co_return reply;
    }
    case CompletionRoute::Kind::automatic:
        break;
    }
    // The saved Groq key this request would use, when the locked keyring keeps it: read now.
    UserOpening opening = UserOpening::open;
    if (!apiKey) {
        // Only the keys that resolvedApiKey could pick are opened, so the user is not asked about
        // a key this request has no use for. With an override nothing is opened, and opening keeps
        // its initial value, which also keeps the keyring message below out of play.
        QStringList items{settings_.groqApiKey.name()};
        if (settings_.normalizedByokProvider() == QLatin1String("groq"))
            items << settings_.byokApiKey.name();
        opening = co_await settings_.openWaitingKeys(items);
    }
    // Must follow the opening above, since resolvedApiKey reads the settings as they are at this
    // moment.
    const QString key = resolvedApiKey(apiKey);
    if (!key.isEmpty()) {
        const QString source = apiKey ? QStringLiteral("explicit_override") : QStringLiteral("resolved_direct");
        auto reply = co_await completeViaDirect(modelName, messages, temperature, maxTokens, jsonMode, key, std::nullopt, source,
                                                timeoutMs);
        co_return reply;
    }
    auto reply = co_await completeViaManagedCloud(modelName, messages, temperature, maxTokens, jsonMode, timeoutMs);
    // The key is saved but the user left the keyring locked: that is what stopped the chat.
    if (!reply && opening != UserOpening::open)
        co_return ChatResult<RouteReply>(failure(groqClientError(-4, ApiKeyPreferences::kKeyringLeftLockedMessage)));
    co_return reply;
}

QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::RouteReply>> GroqChatClient::completeViaDirect(
    QString modelName, QList<Message> messages, double temperature, int maxTokens, bool jsonMode, QString apiKey,
    std::optional<QString> baseURL, QString tokenSource, int timeoutMs, std::function<void(const QString&)> onDelta,
    CancellationToken cancel)
{
    using R = ChatResult<RouteReply>;
    // A given base that is not a valid https address ends here: the key never goes to another
    // provider's endpoint instead.
    const auto endpoint = directEndpoint(baseURL);
    if (!endpoint)
        co_return R(failure(groqClientError(-2, QStringLiteral("Invalid cloud API URL"))));
    // Tested before the key is put into the Authorization header below, where a line break would
    // end the header early.
    if (!HttpClient::isSafeHeaderValue(apiKey))
        co_return R(failure(groqClientError(-3, QStringLiteral("The API key contains characters that cannot be sent. "
                                                               "Enter the key again without spaces or line breaks."))));
    Request body(modelName, messages, temperature, maxTokens, jsonMode);
    QJsonObject json = body.toJson();
    // "stream" is added only when someone listens for pieces; without it the server sends one JSON
    // body, which is what the other branch decodes.
    if (onDelta)
        json.insert(QStringLiteral("stream"), true);
    HttpRequest request;
    request.method = "POST";
    request.url = *endpoint;
    // A timeout of zero or less becomes 1 ms, so it acts as an immediate timeout and not as
    // whatever a zero would mean to the HTTP client.
    request.timeout = std::chrono::milliseconds(std::max(timeoutMs, 1));
    request.setHeader("Authorization", "Bearer " + apiKey.toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(json).toJson(QJsonDocument::Compact);

    // A streamed reply: the pieces of text as they arrive, the finish reason of the last one, and
    // whether its end arrived (a finish reason or "[DONE]").
    auto streamed = std::make_shared<QString>();
    // The handler below holds these shared pointers by value, so it and this coroutine see the
    // same objects, and they stay alive as long as either still holds them.
    auto streamedFinish = std::make_shared<std::optional<QString>>();
    auto streamEnded = std::make_shared<bool>(false);
    auto streamError = std::make_shared<QByteArray>();
    auto reader = std::make_shared<ServerSentEventReader>();
    std::function<void(const QByteArray&)> onData;
    if (onDelta) {
        onData = [reader, streamed, streamedFinish, streamEnded, streamError, onDelta](const QByteArray& piece) {
            // The boundaries of network pieces and events do not coincide: one piece may complete
            // no event or several. The reader is therefore kept across calls and not made anew for
            // each piece.
            for (const ServerSentEvent& event : reader->feed(piece)) {
                if (event.data == QLatin1String("[DONE]")) {
                    *streamEnded = true;
                    // The marker is not JSON, so it must not reach the parser. Events after it in
                    // the same piece are still looked at.
                    continue;
                }
                const QJsonObject chunk = QJsonDocument::fromJson(event.data.toUtf8()).object();
                const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
                // Covers a chunk that carries no choices and one that does not parse, since both
                // give an empty array here.
                if (choices.isEmpty())
                    continue;
                const QJsonObject choice = choices.first().toObject();
                const QJsonValue content = choice.value(QStringLiteral("delta")).toObject().value(QStringLiteral("content"));
                // A chunk may carry only a role or a finish reason. The missing "content" then
                // reads as undefined, isString is false, and onDelta is not called for it.
                if (content.isString() && !content.toString().isEmpty()) {
                    streamed->append(content.toString());
                    onDelta(content.toString());
                }
                // The field is null in chunks before the last one, so only a string marks the end.
                if (choice.value(QStringLiteral("finish_reason")).isString()) {
                    *streamedFinish = choice.value(QStringLiteral("finish_reason")).toString();
                    *streamEnded = true;
                }
            }
            // Kept for an error status, whose body is not events; capped, never logged.
            if (streamError->size() < 4096)
                streamError->append(piece.left(4096));
        };
    }
    // The initial failure is a placeholder, because a Result has to hold something; one of the two
    // branches replaces it.
    Result<HttpResponse, HttpError> sent{failure(HttpError{})};
    if (onDelta)
        sent = co_await http_.stream(request, onData, cancel);
    else
        sent = co_await http_.send(request, cancel);
    if (!sent.ok())
        co_return R(failure(groqErrorFromTransport(sent.error())));
    const HttpResponse& response = sent.value();
    if (response.status != 200) {
        // A streamed request has its body only in what the handler collected. The size is checked
        // before each append of at most 4096 bytes, so the buffer ends below 8192 bytes, and the
        // logged size of a long streamed error body can be smaller than the real one.
        const QByteArray errorBody = onDelta ? *streamError : response.body;
        LogLine("[GroqChatClient]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("API error (%1)").arg(response.status))
            .kv(QStringLiteral("code"), groqErrorCode(errorBody))
            .kv(QStringLiteral("bodyBytes"), static_cast<qint64>(errorBody.size()));
        // The HTTP status becomes the error code, so a 429 reaches the caller as code 429 with
        // "API request failed (429)". Any status but 200 counts as a failure.
        co_return R(failure(groqClientError(response.status, QStringLiteral("API request failed (%1)").arg(response.status))));
    }
    RouteReply reply;
    if (onDelta) {
        // A connection that closed before the answer's end cut it off somewhere, perhaps inside an
        // event: what arrived is not the whole answer.
        if (!*streamEnded)
            co_return R(failure(groqStreamCutOff()));
        // The collected text is put into a choice like the one a whole reply has, so the steps
        // after this branch serve both forms.
        GroqChat::Choice choice;
        choice.message.content = *streamed;
        choice.finish_reason = *streamedFinish;
        reply.response.choices.append(choice);
    } else {
        const auto decoded = Response::decode(response.body);
        if (!decoded)
            co_return R(failure(groqDecodingError()));
        reply.response = *decoded;
    }
    if (reply.response.choices.isEmpty())
        co_return R(failure(groqNoContent()));
    const GroqChat::Choice& first = reply.response.choices.first();
    // Empty text is not an error at this level; the public operations that need text check for it
    // themselves.
    reply.text = groqTrimmed(first.message.content);
    // The cut-off mark of the choice travels in the metadata, where completeDetailed uses it to
    // decide on a continuation.
    reply.metadata = CompletionMetadata{modelName, tokenSource, 200, first.finish_reason, first.isCutOff()};
    co_return R(std::move(reply));
}

QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::RouteReply>> GroqChatClient::completeViaManagedCloud(
    QString modelName, QList<Message> messages, double temperature, int maxTokens, bool jsonMode, int timeoutMs)
{
    using R = ChatResult<RouteReply>;
    const SteadyTime start = clock_.now();
    // False means that credentials already held are good enough. If the proxy rejects them, the
    // refresh passed to withManagedAuthRetry below is there to replace them.
    const ManagedCloudReadiness readiness = co_await ensureManagedCloudReadyIfNeeded(false);
    const qint64 readinessMs = groqElapsedMs(clock_, start);
    if (!readiness.canUseProxy) {
        LogLine("[GroqChatClient]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(rawValue(readiness.reason))
            .kv(QStringLiteral("model"), modelName)
            .kv(QStringLiteral("readinessMs"), readinessMs);
        // The readiness reason becomes the error text, so the user reads "sign in" or "not
        // configured" and not a general failure.
        co_return R(failure(groqClientError(-1, description(readiness.reason))));
    }
    QList<QMap<QString, QString>> maps;
    for (const Message& message : messages)
        maps.append(QMap<QString, QString>{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});

    const SteadyTime requestStart = clock_.now();
    ProxyClient* proxy = &proxy_;
    // Wrapped in a function because the retry helper may have to send the request a second time.
    // Everything the request needs is captured by value, so a repeat sends the same content.
    std::function<QCoro::Task<ManagedResult<QByteArray>>()> operation = [proxy, modelName, maps, temperature, maxTokens,
                                                                          jsonMode, timeoutMs]() {
        return proxy->chatCompletion(modelName, maps, temperature, maxTokens, jsonMode, timeoutMs);
    };
    // The refresh of the client this request went through (the shared one in the application).
    std::function<QCoro::Task<ManagedResult<bool>>()> refresh = [proxy]() -> QCoro::Task<ManagedResult<bool>> {
        // The inner lambda is a coroutine and receives the client as a parameter on purpose. A
        // parameter is copied into the coroutine's frame, while a capture lives in the lambda
        // object, and this temporary one is gone before a suspended coroutine resumes.
        return [](ProxyClient* client) -> QCoro::Task<ManagedResult<bool>> {
            const ManagedResult<QString> issued = co_await client->refreshManagedCredentialsForRetry();
            if (!issued.ok())
                co_return ManagedResult<bool>(failure(issued.error()));
            // The new token itself is dropped: the retry helper needs only success or failure, and
            // the operation goes through the same proxy client again.
            co_return ManagedResult<bool>(true);
        }(proxy);
    };
    const ManagedResult<std::pair<QByteArray, bool>> outcome =
        co_await ProxyClient::withManagedAuthRetry<QByteArray>(refresh, operation);
    if (!outcome.ok()) {
        // The log line is limited to proxy errors; failures of other kinds reach the caller
        // through the return below without a line from here.
        if (outcome.error().kind == ManagedCallError::Kind::proxy)
            LogLine("[GroqChatClient]")
                .text(QStringLiteral("managed_completion_failed"))
                .kv(QStringLiteral("model"), modelName)
                .kv(QStringLiteral("readinessMs"), readinessMs)
                .kv(QStringLiteral("requestMs"), groqElapsedMs(clock_, requestStart))
                .kv(QStringLiteral("errorType"), outcome.error().typeName());
        co_return R(failure(groqErrorFromManaged(outcome.error())));
    }
    // The second value tells whether the request was repeated; it goes into the log and into the
    // token source of the metadata.
    const auto& [body, retried] = outcome.value();
    const auto decoded = Response::decode(body);
    if (!decoded)
        co_return R(failure(groqDecodingError()));
    // Tested before the log line and the use of first() below, which requires at least one choice.
    if (decoded->choices.isEmpty())
        co_return R(failure(groqNoContent()));
    const qint64 requestAndDecodeMs = groqElapsedMs(clock_, requestStart);
    // In the log -1 stands for a number the reply did not give, which keeps it apart from a real
    // 0.
    const auto optionalOr = [](const std::optional<qint64>& value) { return value.value_or(-1); };
    LogLine("[GroqChatClient]")
        .text(QStringLiteral("managed_completion"))
        .kv(QStringLiteral("model"), modelName)
        .kv(QStringLiteral("readinessMs"), readinessMs)
        .kv(QStringLiteral("requestAndDecodeMs"), requestAndDecodeMs)
        .kv(QStringLiteral("upstreamGroqMs"), decoded->_meta ? optionalOr(decoded->_meta->processing_ms) : qint64(-1))
        .kv(QStringLiteral("totalMs"), groqElapsedMs(clock_, start))
        .kv(QStringLiteral("promptTokens"), decoded->usage ? optionalOr(decoded->usage->prompt_tokens) : qint64(-1))
        .kv(QStringLiteral("completionTokens"), decoded->usage ? optionalOr(decoded->usage->completion_tokens) : qint64(-1))
        .kv(QStringLiteral("responseBytes"), static_cast<qint64>(body.size()))
        .kv(QStringLiteral("retried"), retried ? 1 : 0);
    RouteReply reply;
    reply.response = *decoded;
    const GroqChat::Choice& first = decoded->choices.first();
    reply.text = groqTrimmed(first.message.content);
    // The source distinguishes a reply that needed a retry, so a caller can see from the metadata
    // that the first attempt was not enough.
    reply.metadata = CompletionMetadata{modelName, retried ? QStringLiteral("managed_proxy_retry") : QStringLiteral("managed_proxy"),
                                        200, first.finish_reason, first.isCutOff()};
    co_return R(std::move(reply));
}

// --- Operations --------------------------------------------------------------------------------

QCoro::Task<GroqChatClient::ChatResult<QString>> GroqChatClient::complete(Model model, QList<Message> messages, double temperature,
                                                                          int maxTokens, bool jsonMode,
                                                                          std::optional<QString> apiKey, int timeoutMs)
{
    // Turns the model into its name and leaves the rest to completeRawModel, including the refusal
    // of an empty answer.
    auto result = co_await completeRawModel(GroqChat::rawValue(model), std::move(messages), temperature, maxTokens, jsonMode,
                                            std::move(apiKey), timeoutMs);
    co_return result;
}

QCoro::Task<GroqChatClient::ChatResult<QString>> GroqChatClient::completeRawModel(QString modelName, QList<Message> messages,
                                                                                  double temperature, int maxTokens,
                                                                                  bool jsonMode, std::optional<QString> apiKey,
                                                                                  int timeoutMs)
{
    using R = ChatResult<QString>;
    const CompletionRoute route = CompletionRoute::automatic();
    const ChatResult<RouteReply> reply =
        co_await runOnce(modelName, messages, temperature, maxTokens, jsonMode, apiKey, timeoutMs, route);
    if (!reply.ok())
        co_return R(failure(reply.error()));
    const QString text = reply.value().text.trimmed();
    // An answer of nothing but white space counts as a failure, so a successful result holds at
    // least one visible character.
    if (text.isEmpty())
        co_return R(failure(groqNoContent()));
    co_return R(text);
}

QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>> GroqChatClient::completeDetailed(
    QString modelName, QList<Message> messages, double temperature, int maxTokens, bool jsonMode,
    std::optional<QString> apiKey, int timeoutMs, CompletionRoute route, int continueOnLengthStops)
{
    using R = ChatResult<CompletionPayload>;
    // A negative count is treated as zero, which the comparison with used relies on: used starts
    // at 0 and would not meet a negative limit.
    const int limit = std::max(continueOnLengthStops, 0);
    QStringList pieces;
    // The caller's messages are copied, and the continuation turns are added to the copy, so each
    // round sends the full exchange so far.
    QList<Message> conversation = messages;
    int used = 0;
    CompletionMetadata last;
    for (;;) {
        const ChatResult<RouteReply> reply = co_await runOnce(modelName, conversation, temperature, maxTokens, jsonMode,
                                                              apiKey, timeoutMs, route);
        // A failure in a later round fails the whole call; pieces already received are dropped and
        // not returned as a partial answer.
        if (!reply.ok())
            co_return R(failure(reply.error()));
        const QString piece = reply.value().text.trimmed();
        if (!piece.isEmpty())
            pieces.append(piece);
        // Overwritten in every round, so the metadata describes the last reply. If the final
        // permitted round is also cut off, the result is still a success with isPartial set, and
        // the caller has to look at it.
        last = reply.value().metadata;
        // With a limit of 2, up to three requests are made: used goes 0, 1, 2, and the third reply
        // ends the loop whether it is complete or not. The timeout applies to each request, so the
        // call can take about three times as long.
        if (last.isPartial && used != limit) {
            // The model keeps no memory between requests, so it gets its own partial answer back
            // before it is told to go on.
            conversation.append(Message(Role::assistant, piece));
            conversation.append(Message(Role::user, QStringLiteral("Continue exactly where you left off. Output only the remaining text.")));
            ++used;
            continue;
        }
        break;
    }
    // Pieces are joined with a line break when continuations were allowed. Without them there is
    // at most one piece, and the separator has no effect.
    const QString text = pieces.join(continueOnLengthStops >= 1 ? QStringLiteral("\n") : QString()).trimmed();
    if (text.isEmpty())
        co_return R(failure(groqNoContent()));
    co_return R(CompletionPayload{text, last});
}

QCoro::Task<GroqChatClient::ChatResult<QString>> GroqChatClient::answer(QString question, QString systemPrompt, Model model,
                                                                        double temperature, int maxTokens,
                                                                        std::optional<QString> apiKey, int timeoutMs)
{
    const QList<Message> messages{Message(Role::system, systemPrompt), Message(Role::user, question)};
    auto result = co_await complete(model, messages, temperature, maxTokens, false, std::move(apiKey), timeoutMs);
    co_return result;
}

// Hands the answer on as it arrives and returns the whole text at the end. Pieces may have reached
// onDelta before a failure, for example when the connection closes early, so only a successful
// result marks them as complete. The pieces are passed on untrimmed, while the returned text is
// trimmed.
QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>> GroqChatClient::completeStreamed(
    QString modelName, QList<Message> messages, std::function<void(const QString&)> onDelta, double temperature,
    int maxTokens, std::optional<QString> apiKey, int timeoutMs, CompletionRoute route, CancellationToken cancel)
{
    using R = ChatResult<CompletionPayload>;
    ChatResult<RouteReply> reply{failure(groqNoContent())};
    const QString key = route.kind == CompletionRoute::Kind::direct ? route.apiKey : resolvedApiKey(apiKey);
    // A direct route is used even when its key is empty; automatic goes direct only with a key and
    // otherwise joins the managed route in the branch below.
    if (route.kind == CompletionRoute::Kind::direct || (route.kind == CompletionRoute::Kind::automatic && !key.isEmpty())) {
        const QString source = route.kind == CompletionRoute::Kind::direct
            ? route.tokenSource
            : (apiKey ? QStringLiteral("explicit_override") : QStringLiteral("resolved_direct"));
        // Only a direct route carries its own base address; automatic passes none and so uses the
        // default endpoint with the resolved key.
        const auto baseURL = route.kind == CompletionRoute::Kind::direct ? route.baseURL : std::nullopt;
        reply = co_await completeViaDirect(modelName, messages, temperature, maxTokens, false, key, baseURL, source,
                                           timeoutMs, onDelta, cancel);
    } else {
        reply = co_await completeViaManagedCloud(modelName, messages, temperature, maxTokens, false, timeoutMs);
        // The managed path returns its answer whole, so onDelta is called once with all of it. A
        // caller that builds its display from the pieces works the same on both routes.
        if (reply.ok() && onDelta)
            onDelta(reply.value().text);
    }
    if (!reply.ok())
        co_return R(failure(reply.error()));
    if (reply.value().text.isEmpty())
        co_return R(failure(groqNoContent()));
    co_return R(CompletionPayload{reply.value().text, reply.value().metadata});
}

QCoro::Task<GroqChatClient::ChatResult<std::pair<QString, QList<GroqChatClient::WebSearchResult>>>>
GroqChatClient::answerWithWebSearchAndSources(QString question, QString systemPrompt, Model model, double temperature,
                                              int maxTokens, std::optional<QString> apiKey, int timeoutMs)
{
    using R = ChatResult<std::pair<QString, QList<WebSearchResult>>>;
    // Only the length of the question is logged, not its text.
    LogLine("[GroqChatClient]", QStringLiteral("🌐"))
        .text(QStringLiteral("Using Groq Compound for web search"))
        .kv(QStringLiteral("questionChars"), static_cast<qint64>(question.size()));
    const QList<Message> messages{Message(Role::system, systemPrompt), Message(Role::user, question)};
    const CompletionRoute route = CompletionRoute::automatic();
    const ChatResult<RouteReply> reply =
        co_await runOnce(GroqChat::rawValue(model), messages, temperature, maxTokens, false, apiKey, timeoutMs, route);
    if (!reply.ok())
        co_return R(failure(reply.error()));
    const Response& response = reply.value().response;
    // first() below requires a choice, so this guard stays next to it even though both completion
    // paths refuse an empty list already.
    if (response.choices.isEmpty())
        co_return R(failure(groqNoContent()));
    const GroqChat::Choice& choice = response.choices.first();
    const auto truth = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    LogLine("[GroqChatClient]", QStringLiteral("🔍")).text(QStringLiteral("Checking for citations..."));
    LogLine("[GroqChatClient]", QStringLiteral("🔍")).text(QStringLiteral("decoded.citations is nil: ") + truth(!response.citations));
    LogLine("[GroqChatClient]", QStringLiteral("🔍"))
        .text(QStringLiteral("choice.message.tool_calls is nil: ") + truth(!choice.message.tool_calls));
    QList<WebSearchResult> sources;
    if (response.citations) {
        LogLine("[GroqChatClient]", QStringLiteral("🔍"))
            .text(QStringLiteral("Found %1 citations in response").arg(response.citations->size()));
        // A citation without a title is listed as "Source", so each entry has something to show.
        for (const GroqChat::Citation& citation : *response.citations)
            sources.append(WebSearchResult{citation.url, citation.title.value_or(QStringLiteral("Source")), citation.snippet});
    } else {
        LogLine("[GroqChatClient]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("No top-level citations found"));
    }
    // The second place to look is used only when the first gave nothing, either because citations
    // are absent or because the list is empty. The two are not mixed, so the same page is not
    // listed from both.
    if (sources.isEmpty() && choice.message.tool_calls) {
        LogLine("[GroqChatClient]", QStringLiteral("🔍"))
            .text(QStringLiteral("No citations found, checking %1 tool_calls...").arg(choice.message.tool_calls->size()));
        for (const GroqChat::ToolCall& call : *choice.message.tool_calls) {
            if (call.function.name != QLatin1String("web_search"))
                continue;
            // The arguments are JSON inside a JSON string, so they need a parse of their own. Text
            // that does not parse gives no object, and the call is skipped below without failing
            // the answer.
            const QJsonDocument arguments = QJsonDocument::fromJson(call.function.arguments.toUtf8());
            const QJsonValue results = arguments.object().value(QStringLiteral("results"));
            if (!arguments.isObject() || !results.isArray())
                continue;
            for (const QJsonValue& item : results.toArray()) {
                const QJsonObject object = item.toObject();
                // An address and a title are both required here; an entry lacking either is left
                // out while the others are kept. The snippet is optional.
                if (!object.value(QStringLiteral("url")).isString() || !object.value(QStringLiteral("title")).isString())
                    continue;
                WebSearchResult source{object.value(QStringLiteral("url")).toString(), object.value(QStringLiteral("title")).toString(), {}};
                if (object.value(QStringLiteral("snippet")).isString())
                    source.snippet = object.value(QStringLiteral("snippet")).toString();
                sources.append(source);
            }
        }
    }
    if (sources.isEmpty() && !choice.message.tool_calls)
        LogLine("[GroqChatClient]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("No tool_calls found either"));
    LogLine("[GroqChatClient]", QStringLiteral("✅")).text(QStringLiteral("Got answer with %1 sources").arg(sources.size()));
    // An empty list of sources is still a success, and the text is not tested for being empty, so
    // callers have to allow for both.
    co_return R(std::pair<QString, QList<WebSearchResult>>(choice.message.content.trimmed(), sources));
}

QCoro::Task<GroqChatClient::ChatResult<QString>> GroqChatClient::answerWithWebSearch(QString question, QString systemPrompt,
                                                                                     Model model, double temperature,
                                                                                     int maxTokens,
                                                                                     std::optional<QString> apiKey,
                                                                                     int timeoutMs)
{
    using R = ChatResult<QString>;
    // Runs the same search and drops the sources. The arguments are moved because this coroutine
    // has no further use for them.
    const auto both = co_await answerWithWebSearchAndSources(std::move(question), std::move(systemPrompt), model, temperature,
                                                             maxTokens, std::move(apiKey), timeoutMs);
    if (!both.ok())
        co_return R(failure(both.error()));
    co_return R(both.value().first);
}

}  // namespace ploxen
