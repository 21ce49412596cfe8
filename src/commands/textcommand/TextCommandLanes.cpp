/*
 * Builds the attempt specification of each lane: its labels, models, time limit, availability
 * check and run function. The run functions lead to one of four attempts (on-device, managed
 * cloud, own key, Anthropic), and each translates its service's errors into `TextCommandError`,
 * keeping a cancellation apart from a failure. The managed and own-key attempts share
 * `parseGroqAttemptOutput` and give it a retry that sends continuations the way the first request
 * went. For lanes that spend a user's key the availability check has to come before the run,
 * because it opens the key and sets the flag the run reads.
 */
#include "commands/textcommand/TextCommandLanes.h"

#include "commands/textcommand/TextCommandCloudOutput.h"
#include "commands/textcommand/TextCommandServices.h"
#include "commands/textcommand/TextCommandTimeLimit.h"
#include "platform/Scheduler.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/CloudTextPreferences.h"
#include "text/TextTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen::TextCommandLanes {

namespace {

using AttemptLane = TextCommandRunner::AttemptLane;
using AttemptOutput = TextCommandRunner::AttemptOutput;
using AttemptResult = TextCommandRunner::AttemptResult;
using Bytes = Result<QByteArray, TextCommandError>;

const QString kOpenAI = QStringLiteral("openai");
const QString kGroq = QStringLiteral("groq");

// A cancellation keeps its own form, so a stopped command does not look like a failed lane. Other
// errors get code 0, as there is no status to report.
TextCommandError fromLocal(const LocalLLMError& error)
{
    if (error.kind == LocalLLMError::Kind::cancelled)
        return TextCommandError::cancelled();
    return {QStringLiteral("LocalLLMProcessor"), 0, error.description()};
}

// A timeout gets a code of its own, and the remaining network errors share -1.
TextCommandError fromHttp(const HttpError& error)
{
    if (error.kind == HttpError::Kind::cancelled)
        return TextCommandError::cancelled();
    // The network's own conditions keep negative codes, so no log line reads them as a status.
    const int code = error.kind == HttpError::Kind::timedOut ? TextCommandRunner::kRequestTimedOutCode : -1;
    return {QStringLiteral("HttpClient"), code, error.description()};
}

// A transport error goes through `fromHttp`, so a cancellation or timeout nested inside a managed
// call keeps its meaning.
TextCommandError fromManaged(const ManagedCallError& error)
{
    switch (error.kind) {
    case ManagedCallError::Kind::cancelled:
        return TextCommandError::cancelled();
    case ManagedCallError::Kind::transport:
        return fromHttp(error.transport);
    case ManagedCallError::Kind::proxy: {
        // Only proxy errors that stand for an HTTP status carry one: an `httpFailure` with 503
        // gives 503, `notAuthenticated` gives 401, and the rest stay at 0.
        int code = 0;
        if (error.proxy.kind == ProxyError::Case::httpFailure)
            code = error.proxy.statusCode;
        else if (error.proxy.kind == ProxyError::Case::notAuthenticated)
            code = 401;
        return {QStringLiteral("ProxyError"), code, error.description()};
    }
    case ManagedCallError::Kind::decoding:
    case ManagedCallError::Kind::encoding:
    case ManagedCallError::Kind::providersExhausted:
        break;
    }
    return {error.typeName(), 0, error.description()};
}

QList<GroqChat::Message> firstMessages(const TextCommandRequest& request)
{
    return {GroqChat::Message(GroqChat::Role::system, request.systemPrompt),
            GroqChat::Message(GroqChat::Role::user, request.userPrompt)};
}

// Wraps a value that is known at once in a task, since availability checks are awaited.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

// Whether an own-key lane can run, asked once its provider's key is read: when the lane would
// spend it, a key the locked keyring keeps is opened first, since the lane is what needs it. A key
// the user left locked there makes the lane run only to say so (`leftLocked`), as it is set.
QCoro::Task<bool> availableWithOpenedKey(Services services, QString provider, bool wouldSpendKey, std::function<bool()> available,
                                         std::shared_ptr<bool> leftLocked)
{
    // Starts as open, so when no key would be spent, or there is nothing to open it with, the
    // result depends on `available` alone.
    UserOpening opening = UserOpening::open;
    if (wouldSpendKey && services->openWaitingKeys)
        opening = co_await services->openWaitingKeys(provider);
    // Has to follow the opening, which may be what makes the key readable. If the lane is usable
    // in spite of a refused opening, the flag stays false and the lane runs normally.
    const bool usable = available();
    *leftLocked = !usable && opening != UserOpening::open;
    co_return usable || *leftLocked;
}

// A coroutine rather than a plain result, so the run functions can return the same task type from
// both of their branches.
QCoro::Task<AttemptResult> keyringLeftLocked()
{
    co_return AttemptResult(failure(TextCommandRunner::error(-29, ApiKeyPreferences::kKeyringLeftLockedMessage)));
}

// --- On-device lanes ----------------------------------------------------------------------------

bool localModelIsWarm(const Services& services)
{
    // Without a readiness service the model counts as cold, which keeps the warm lane out.
    if (!services->localModelReadiness)
        return false;
    const TextCommandServices::LocalModelReadiness readiness = services->localModelReadiness();
    return readiness.hasSelectedModel && readiness.isReady;
}

// Serves both on-device lanes. With `prepareFirst` it prepares the model before generating, as the
// fallback lane needs; the warm lane skips that step. The flag is passed on to the generation
// inverted: true for the warm lane, false for the fallback.
QCoro::Task<Result<QString, TextCommandError>> generateOnDevice(Services services, TextCommandRequest request,
                                                                bool prepareFirst, CancellationToken token)
{
    using Generated = Result<QString, TextCommandError>;
    if (prepareFirst && services->prepareLocalModel)
        co_await services->prepareLocalModel();
    // The preparation takes no token, so a cancellation that arrived meanwhile is noticed here,
    // before a generation is started.
    if (token.isCancelled())
        co_return Generated(failure(TextCommandError::cancelled()));
    // Reported as a model that is not loaded, so the caller sees an ordinary on-device failure.
    if (!services->generateLocally)
    {
        const LocalLLMError notLoaded{LocalLLMError::Kind::modelNotLoaded, {}};
        co_return Generated(failure(fromLocal(notLoaded)));
    }
    LocalLLMPolishRequest polish;
    polish.text = request.effectiveLocalInputText();
    polish.task = request.localTask;
    polish.systemPrompt = request.systemPrompt;
    polish.preferCompactDictationPrompt = false;
    polish.reasoningMode = TextCommandRunner::localReasoningMode(request);
    polish.preferredTokenBudget = TextCommandRunner::localPreferredTokenBudget(request);
    polish.publishStreamingPreview = false;
    Result<QString, LocalLLMError> generated = co_await services->generateLocally(std::move(polish), !prepareFirst, token);
    if (!generated.ok())
        co_return Generated(failure(fromLocal(generated.error())));
    co_return Generated(generated.value());
}

// Both on-device lanes end here and differ only in `mustAlreadyBeReady`: true refuses a cold
// model, false lets the generation prepare it first.
QCoro::Task<AttemptResult> runLocalAttempt(Services services, TextCommandRequest request, int timeoutMs,
                                           bool mustAlreadyBeReady, CancellationToken token)
{
    // Asked again although the availability check asked already, because the model's state may
    // have changed between the two.
    if (mustAlreadyBeReady && !localModelIsWarm(services))
        co_return AttemptResult(failure(TextCommandRunner::error(-20, QStringLiteral("Local model not warm"))));
    // The lane's own model name is a label: the history names the model that generates, as the
    // generation starts.
    const std::optional<QString> generatingModel = services->onDeviceModelName ? services->onDeviceModelName() : std::nullopt;
    // The limit covers the preparation too: a model load never holds the command past it.
    TextCommandTimeLimit::Operation operation = [services, request, mustAlreadyBeReady](CancellationToken own) {
        // Generation watches the token supplied by the time limit, while the command's own token
        // goes to `runWithTimeout` below. The lambda is not a coroutine itself: it copies its
        // captures into the parameters of `generateOnDevice`, so the running task does not read
        // from the closure.
        return generateOnDevice(services, request, !mustAlreadyBeReady, std::move(own));
    };
    Result<QString, TextCommandError> text =
        co_await TextCommandTimeLimit::runWithTimeout(*services->scheduler, timeoutMs, std::move(operation), token);
    if (!text.ok())
        co_return AttemptResult(failure(text.error()));
    // There is no HTTP status on the device, hence the empty one; the finish reason is set to
    // "stop" and the text is reported as complete.
    AttemptOutput output{text.value(), std::nullopt, QStringLiteral("stop"), false, generatingModel};
    co_return AttemptResult(std::move(output));
}

// --- Managed cloud lanes ------------------------------------------------------------------------

QCoro::Task<Bytes> managedCall(Services services, TextCommandServices::ManagedChatCall call, CancellationToken token)
{
    // Used for continuations, and gives the same -21 code as a first request that finds no managed
    // cloud.
    if (!services->managedChat)
        co_return Bytes(failure(TextCommandRunner::error(-21, QStringLiteral("managed_cloud_unavailable"))));
    ManagedResult<QByteArray> reply = co_await services->managedChat(std::move(call), std::move(token));
    if (!reply.ok())
        co_return Bytes(failure(fromManaged(reply.error())));
    co_return Bytes(reply.value());
}

// Goes in three steps: make sure there are credentials, send the request (a second time after one
// renewal if they are rejected), then parse the answer and fetch continuations. Credentials
// already at hand skip the readiness step, so stale ones show up only as a rejected request.
QCoro::Task<AttemptResult> runManagedCloudAttempt(Services services, QString model, QString provider,
                                                  TextCommandRequest request, int timeoutMs, CancellationToken token)
{
    const auto readinessFailure = [](GroqChatClient::ManagedCloudReadinessReason reason) {
        return AttemptResult(failure(TextCommandRunner::error(-21, GroqChatClient::rawValue(reason))));
    };
    const bool hasCredentials = services->hasManagedProxyCredentials && services->hasManagedProxyCredentials();
    if (!hasCredentials) {
        // With neither credentials nor a way to obtain them the lane cannot start.
        if (!services->ensureManagedCloudReady)
            co_return readinessFailure(GroqChatClient::ManagedCloudReadinessReason::managedCloudUnavailable);
        GroqChatClient::ManagedCloudReadiness readiness = co_await services->ensureManagedCloudReady(false);
        if (!readiness.canUseProxy) {
            // A second, forced readiness check is made only for reasons a refresh can change; any
            // other reason ends the lane at once, without another wait.
            if (!GroqChatClient::shouldForceRefreshAndRetry(readiness.reason))
                co_return readinessFailure(readiness.reason);
            readiness = co_await services->ensureManagedCloudReady(true);
            if (!readiness.canUseProxy)
                co_return readinessFailure(readiness.reason);
        }
    }
    // The readiness checks take no token, so a cancellation during them is caught here, before a
    // request goes out.
    if (token.isCancelled())
        co_return AttemptResult(failure(TextCommandError::cancelled()));
    // Carries the full limit. A repeat or a continuation is sent with the same value again, not
    // with the time that is left: at 8000 a rejected request and its repeat may take up to 8 s
    // each.
    TextCommandServices::ManagedChatCall call{provider,         model,           firstMessages(request), request.temperature,
                                              request.maxTokens, request.jsonMode, timeoutMs};
    if (!services->managedChat)
        co_return readinessFailure(GroqChatClient::ManagedCloudReadinessReason::managedCloudUnavailable);
    ManagedResult<QByteArray> first = co_await services->managedChat(call, token);
    // The outcome of the renewal is not looked at: the second request decides, and if it is
    // rejected as well, that error is reported without a third try.
    if (!first.ok() && first.error().isNotAuthenticated() && services->ensureManagedCloudReady) {
        // The backend rejected the device credentials: renew them once and ask again.
        co_await services->ensureManagedCloudReady(true);
        if (token.isCancelled())
            co_return AttemptResult(failure(TextCommandError::cancelled()));
        first = co_await services->managedChat(call, token);
    }
    if (!first.ok())
        co_return AttemptResult(failure(fromManaged(first.error())));
    // Copies the first call and replaces only its messages, so a continuation keeps provider,
    // model, temperature and limit. It goes through `managedCall`, which does not renew
    // credentials.
    TextCommandCloudOutput::Retry retry = [services, call, token](QList<GroqChat::Message> messages) {
        TextCommandServices::ManagedChatCall next = call;
        next.messages = std::move(messages);
        return managedCall(services, std::move(next), token);
    };
    co_return co_await TextCommandCloudOutput::parseGroqAttemptOutput(first.value(), model, request, timeoutMs, std::move(retry));
}

// --- Own-key lanes ------------------------------------------------------------------------------

QCoro::Task<Bytes> sendDirect(Services services, HttpRequest http, QString provider, bool isRetry, CancellationToken token)
{
    // `services->http` has to be set by the time this runs; `runDirectCloudTextAttempt` checks it
    // before the first request.
    Result<HttpResponse, HttpError> response = co_await services->http->send(std::move(http), std::move(token));
    if (!response.ok())
        co_return Bytes(failure(fromHttp(response.error())));
    const int status = response.value().status;
    // Status 0 means that no HTTP status came back. The code tells the two uses apart: -23 for the
    // first request, -24 for a continuation.
    if (status == 0)
        co_return Bytes(failure(TextCommandRunner::error(isRetry ? -24 : -23,
                                                         (isRetry ? QStringLiteral("Invalid %1 retry response")
                                                                  : QStringLiteral("Invalid %1 response"))
                                                             .arg(provider))));
    // Only 200 counts as success, and any other status becomes the error code: a 429 from groq
    // gives code 429 and "groq BYOK request failed (429)".
    if (status != 200)
        co_return Bytes(failure(TextCommandRunner::error(
            status, (isRetry ? QStringLiteral("%1 BYOK retry failed (%2)") : QStringLiteral("%1 BYOK request failed (%2)"))
                        .arg(provider)
                        .arg(status))));
    co_return Bytes(response.value().body);
}

// Resolves the configuration again instead of taking it over from the availability check, so
// settings changed in between are respected. The attempt then sends one request and leaves
// decoding and continuations to `parseGroqAttemptOutput`.
QCoro::Task<AttemptResult> runDirectCloudTextAttempt(Services services, QString model, TextCommandRequest request, int timeoutMs,
                                                     QString requiredProvider, CloudTextTaskProfile profile,
                                                     CancellationToken token)
{
    const std::optional<CloudTextChatConfiguration> configuration =
        resolveCloudTextDirectConfiguration(services, requiredProvider, profile);
    if (!configuration)
        co_return AttemptResult(failure(
            TextCommandRunner::error(-22, QStringLiteral("No %1 BYOK configuration available").arg(requiredProvider))));
    // The separate base address applies to OpenAI only; other providers use the one in their
    // configuration.
    const bool ownOpenAIBase = configuration->provider == kOpenAI && services->openAIBaseURL;
    const std::optional<QUrl> url = directGroqChatURL(ownOpenAIBase ? *services->openAIBaseURL : configuration->baseURL);
    // Checked before the request is built, so the user's key is not put into a request for an
    // address that is refused here.
    if (!url || !TextCommandServices::isAllowedProviderURL(*url) || !services->http)
        co_return AttemptResult(failure(
            TextCommandRunner::error(-28, QStringLiteral("Invalid %1 BYOK endpoint").arg(configuration->provider))));
    const QString provider = configuration->provider;
    HttpRequest http = directChatRequest(*configuration, *url, model, firstMessages(request), request, timeoutMs);
    Bytes first = co_await sendDirect(services, std::move(http), provider, false, token);
    if (!first.ok())
        co_return AttemptResult(failure(first.error()));
    // Holds its own copies of configuration, address and request, so each continuation uses the
    // same key, endpoint and model as the first piece even if the settings change while the answer
    // is being fetched.
    TextCommandCloudOutput::Retry retry = [services, configuration = *configuration, url = *url, model, request, timeoutMs,
                                           provider, token](QList<GroqChat::Message> messages) {
        return sendDirect(services, directChatRequest(configuration, url, model, messages, request, timeoutMs), provider, true,
                          token);
    };
    co_return co_await TextCommandCloudOutput::parseGroqAttemptOutput(first.value(), model, request, timeoutMs, std::move(retry));
}

// --- Anthropic lane -----------------------------------------------------------------------------

QCoro::Task<AttemptResult> runClaudeAttempt(Services services, QString model, TextCommandRequest request, int timeoutMs,
                                            CancellationToken token)
{
    // The key is read when the lane runs. Unlike the chat lanes, this one sends a single request
    // and asks for no continuation; an answer cut at the token limit is returned marked as
    // partial.
    const std::optional<QString> key = services->claudeAPIKey ? services->claudeAPIKey() : std::nullopt;
    if (!key)
        co_return AttemptResult(failure(TextCommandRunner::error(-26, QStringLiteral("No Claude API key configured"))));
    const QUrl url(TextTools::trimmed(services->anthropicBaseURL) + QStringLiteral("/v1/messages"));
    // An unusable address shares code -27 and its message with a response that has status 0.
    if (!url.isValid() || !TextCommandServices::isAllowedProviderURL(url) || !services->http)
        co_return AttemptResult(failure(TextCommandRunner::error(-27, QStringLiteral("Invalid Claude response"))));
    HttpRequest http = claudeRequest(url, *key, model, request, timeoutMs);
    Result<HttpResponse, HttpError> response = co_await services->http->send(std::move(http), token);
    if (!response.ok())
        co_return AttemptResult(failure(fromHttp(response.error())));
    const int status = response.value().status;
    if (status == 0)
        co_return AttemptResult(failure(TextCommandRunner::error(-27, QStringLiteral("Invalid Claude response"))));
    if (status != 200)
        co_return AttemptResult(failure(TextCommandRunner::error(status, QStringLiteral("Claude request failed (%1)").arg(status))));
    // An answer of unexpected shape becomes the same decoding error as in the chat lanes.
    const std::optional<AttemptOutput> output = claudeOutput(response.value().body, status);
    if (!output)
        co_return AttemptResult(failure(TextCommandCloudOutput::undecodableAnswer()));
    co_return AttemptResult(*output);
}

}  // namespace

// --- Public pieces ------------------------------------------------------------------------------

std::chrono::milliseconds requestTimeLimit(int timeoutMs)
{
    // Never below 2 s: 1500 becomes 2000, 8000 stays as it is. Applies to the own-key and the
    // Anthropic requests.
    return std::chrono::milliseconds(std::max(timeoutMs, 2000));
}

// The single rule for whether a provider's own-key lane may run, and with what. The availability
// check and the attempt both ask it, so they apply the same conditions.
std::optional<CloudTextChatConfiguration> resolveCloudTextDirectConfiguration(const Services& services,
                                                                              const QString& requiredProvider,
                                                                              CloudTextTaskProfile profile)
{
    if (!services->cloudTextConfiguration)
        return std::nullopt;
    const std::optional<CloudTextChatConfiguration> configuration = services->cloudTextConfiguration(profile);
    // The configuration has to belong to the lane's provider: if the settings yield an openai
    // configuration, the groq lane gets nothing, so one provider's key is not sent to the other.
    if (!configuration || configuration->provider != requiredProvider
        || configuration->credentialMode != CloudTextCredentialMode::directBYOK)
        return std::nullopt;
    // A saved Groq key (the agent's, or one kept for speech) is the user's own key: it is spent on
    // text commands only while the user works with own keys.
    if (requiredProvider == kGroq && !(services->laneSettings && services->laneSettings().useOwnApiKey))
        return std::nullopt;
    return configuration;
}

// Accepts a base address with or without the endpoint path: a base ending in "/v1/" loses the
// slash and becomes "/v1/chat/completions", and one that already ends in "/chat/completions" is
// used as it is.
std::optional<QUrl> directGroqChatURL(const QString& baseURL)
{
    QString base = TextTools::trimmed(baseURL);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // `isValid` alone also accepts relative addresses such as "api/v1", so scheme and host are
    // required separately.
    const auto valid = [](const QUrl& url) { return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty(); };
    if (base.endsWith(QLatin1String("/chat/completions"))) {
        const QUrl url(base, QUrl::StrictMode);
        if (valid(url))
            return url;
    }
    // Strict parsing rejects a malformed address, where Qt's default mode would try to repair it.
    const QUrl url(base + QStringLiteral("/chat/completions"), QUrl::StrictMode);
    if (!valid(url))
        return std::nullopt;
    return url;
}

// Builds first requests and continuations alike; only `messages` differs between them. Address and
// headers are common to both providers, and the provider then decides the shape of the body.
HttpRequest directChatRequest(const CloudTextChatConfiguration& configuration, const QUrl& url, const QString& model,
                              const QList<GroqChat::Message>& messages, const TextCommandRequest& request, int timeoutMs)
{
    HttpRequest http;
    http.method = "POST";
    http.url = url;
    http.timeout = requestTimeLimit(timeoutMs);
    http.setHeader("Authorization", "Bearer " + configuration.apiKey.toUtf8());
    http.setHeader("Content-Type", "application/json");
    // The OpenAI body is put together here, with `reasoning_effort` and `store` set explicitly;
    // the other branch leaves the encoding to `GroqChat::Request`.
    if (configuration.provider == kOpenAI) {
        QJsonArray list;
        // A message without a role is sent as the user's; any other role text passes through
        // unchanged.
        for (const GroqChat::Message& message : messages)
            list.append(QJsonObject{{QStringLiteral("role"), message.role.isEmpty() ? QStringLiteral("user") : message.role},
                                    {QStringLiteral("content"), message.content}});
        QJsonObject body{{QStringLiteral("model"), model},
                         {QStringLiteral("messages"), list},
                         {QStringLiteral("temperature"), request.temperature},
                         {QStringLiteral("max_tokens"), request.maxTokens},
                         {QStringLiteral("reasoning_effort"), QStringLiteral("none")},
                         {QStringLiteral("store"), false}};
        if (request.jsonMode)
            body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
        http.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    } else {
        QList<GroqChat::Message> mapped;
        for (const GroqChat::Message& message : messages) {
            // Here an unknown role falls back to user as well, since the message type takes a role
            // value and not free text.
            const GroqChat::Role role = GroqChat::roleFromRawValue(message.role).value_or(GroqChat::Role::user);
            mapped << GroqChat::Message(role, message.content);
        }
        http.body = GroqChat::Request(model, mapped, request.temperature, request.maxTokens, request.jsonMode).encoded();
    }
    return http;
}

// The Messages API takes the system prompt as a field of its own beside the messages, so the list
// holds just the user's turn.
HttpRequest claudeRequest(const QUrl& url, const QString& apiKey, const QString& model, const TextCommandRequest& request,
                          int timeoutMs)
{
    HttpRequest http;
    http.method = "POST";
    http.url = url;
    http.timeout = requestTimeLimit(timeoutMs);
    http.setHeader("x-api-key", apiKey.toUtf8());
    http.setHeader("anthropic-version", "2023-06-01");
    http.setHeader("Content-Type", "application/json");
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), request.userPrompt}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QJsonArray{block}}};
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("system"), request.systemPrompt},
                           {QStringLiteral("max_tokens"), request.maxTokens},
                           {QStringLiteral("temperature"), request.temperature},
                           {QStringLiteral("messages"), QJsonArray{message}}};
    http.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return http;
}

// Strict about the shape of the answer: an unexpected type anywhere it looks gives an empty
// optional rather than a partly read text. Several text blocks are joined by line breaks, so "A"
// and "B" give "A\nB", and an empty content list gives an empty text, not a failure.
std::optional<TextCommandRunner::AttemptOutput> claudeOutput(const QByteArray& body, int status)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("content")).isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& value : root.value(QStringLiteral("content")).toArray()) {
        const QJsonObject block = value.toObject();
        // `toObject` yields an empty object for other types, so reading `block` above does no harm
        // before this test rejects the value.
        if (!value.isObject() || !block.value(QStringLiteral("type")).isString())
            return std::nullopt;
        // A block that has no text is skipped, whereas a text of the wrong type, such as a number,
        // rejects the whole answer.
        const QJsonValue text = block.value(QStringLiteral("text"));
        if (text.isString())
            texts << text.toString();
        else if (!text.isUndefined() && !text.isNull())
            return std::nullopt;
    }
    std::optional<QString> stopReason;
    // A missing or null stop reason is accepted and passed on as absent; the answer then counts as
    // complete.
    const QJsonValue stop = root.value(QStringLiteral("stop_reason"));
    if (stop.isString())
        stopReason = stop.toString();
    else if (!stop.isUndefined() && !stop.isNull())
        return std::nullopt;
    // `max_tokens` plays the part here that `length` plays in the chat lanes: it marks the text as
    // cut.
    return AttemptOutput{TextTools::trimmed(texts.join(QLatin1Char('\n'))), status, stopReason,
                         stopReason == QLatin1String("max_tokens")};
}

// Only describes the attempt; no model is asked and no key opened until the closures are called.
// `settings` is read while the specification is built, so the preset's models are fixed then,
// whereas the own-key mode is read anew through `laneSettings` at the check and at the run. The
// closures hold copies of the services and the request, as they are called after this function has
// returned.
TextCommandRunner::AttemptSpec attempt(AttemptLane lane, const Services& services, const TextCommandRequest& request,
                                       const TextCommandRunner::LaneSettings& settings)
{
    const bool fast = request.executionPolicy == TextCommandExecutionPolicy::fastTransform;
    // Outside fast transforms the cloud lanes get a flat 8 s; the Anthropic lane sets its own
    // limit below.
    const int cloudLimit = fast ? TextCommandRunner::fastTransformAttemptTimeoutMs(request) : 8000;
    const CloudTextTaskProfile profile = TextCommandRunner::cloudTextTaskProfile(request);
    TextCommandRunner::AttemptSpec attemptSpec;
    attemptSpec.lane = lane;
    switch (lane) {
    case AttemptLane::local:
        attemptSpec.tokenSource = QStringLiteral("on-device");
        attemptSpec.models = {QStringLiteral("local-selected-model")};
        attemptSpec.timeoutMs = TextCommandRunner::localAttemptTimeoutMs(request, true);
        attemptSpec.isAvailable = [services] { return answer(localModelIsWarm(services)); };
        // The model name passed in is ignored, because the entry in `models` is only a label and
        // the selected model does the work.
        attemptSpec.run = [services, request, limit = attemptSpec.timeoutMs](QString, CancellationToken token) {
            return runLocalAttempt(services, request, limit, true, std::move(token));
        };
        break;
    case AttemptLane::openAIManaged:
    case AttemptLane::groqManaged: {
        const QString provider = lane == AttemptLane::openAIManaged ? kOpenAI : kGroq;
        attemptSpec.tokenSource = QStringLiteral("managed-proxy");
        attemptSpec.models = lane == AttemptLane::openAIManaged ? QStringList{CloudTextPreferences::defaultCloudTextOpenAIManagedModel}
                                                          : TextCommandRunner::groqModels(request, settings.cloudTextPreset);
        attemptSpec.timeoutMs = cloudLimit;
        // Being signed in is enough without credentials, since the run can still obtain them
        // through `ensureManagedCloudReady`.
        attemptSpec.isAvailable = [services] {
            const bool credentials = services->hasManagedProxyCredentials && services->hasManagedProxyCredentials();
            return answer(credentials || (services->isSignedIn && services->isSignedIn()));
        };
        attemptSpec.run = [services, request, provider, limit = attemptSpec.timeoutMs](QString model, CancellationToken token) {
            return runManagedCloudAttempt(services, std::move(model), provider, request, limit, std::move(token));
        };
        break;
    }
    case AttemptLane::groqByok:
    case AttemptLane::openAIByok: {
        const QString provider = lane == AttemptLane::groqByok ? kGroq : kOpenAI;
        attemptSpec.tokenSource = lane == AttemptLane::groqByok ? QStringLiteral("byok-direct") : QStringLiteral("openai-byok-direct");
        // Groq may offer several models to try, while OpenAI gets the single one resolved from the
        // preset and the kind of task.
        attemptSpec.models = lane == AttemptLane::groqByok
                          ? TextCommandRunner::groqModels(request, settings.cloudTextPreset)
                          : QStringList{CloudTextPreferences::resolvedCloudTextModel(
                                CloudTextPreferences::cloudTextPresetFor(settings.cloudTextPreset), profile)};
        attemptSpec.timeoutMs = cloudLimit;
        // Shared by the two closures below: the check writes it and the run reads it. It lies on
        // the heap because both closures outlive this function.
        const auto leftLocked = std::make_shared<bool>(false);
        attemptSpec.isAvailable = [services, provider, profile, leftLocked] {
            // A saved Groq key is spent on text commands only in own-key mode (see
            // resolveCloudTextDirectConfiguration).
            const bool wouldSpendKey = provider != kGroq || (services->laneSettings && services->laneSettings().useOwnApiKey);
            return availableWithOpenedKey(
                services, provider, wouldSpendKey,
                [services, provider, profile] { return resolveCloudTextDirectConfiguration(services, provider, profile).has_value(); },
                leftLocked);
        };
        attemptSpec.run = [services, request, provider, profile, leftLocked, limit = attemptSpec.timeoutMs](QString model,
                                                                                                       CancellationToken token) {
            // Reports the locked keyring instead of resolving a configuration whose key cannot be
            // read. If no check has run, the flag is still false and the attempt goes ahead
            // normally.
            if (*leftLocked)
                return keyringLeftLocked();
            return runDirectCloudTextAttempt(services, std::move(model), request, limit, provider, profile, std::move(token));
        };
        break;
    }
    // Has a flag of its own, so a keyring left locked for another provider does not affect this
    // lane.
    case AttemptLane::claudeAgent: {
        const auto claudeLeftLocked = std::make_shared<bool>(false);
        attemptSpec.tokenSource = QStringLiteral("agent-anthropic");
        attemptSpec.models = {QStringLiteral("claude-sonnet-4-20250514")};
        attemptSpec.timeoutMs = fast ? 3000 : 10000;
        // This lane cannot work without a key, so a waiting one is always opened first; the
        // own-key setting plays no part.
        attemptSpec.isAvailable = [services, leftLocked = claudeLeftLocked] {
            return availableWithOpenedKey(
                services, QStringLiteral("anthropic"), true,
                [services] { return services->claudeAPIKey && services->claudeAPIKey().has_value(); }, leftLocked);
        };
        attemptSpec.run = [services, request, leftLocked = claudeLeftLocked, limit = attemptSpec.timeoutMs](QString model,
                                                                                                       CancellationToken token) {
            if (*leftLocked)
                return keyringLeftLocked();
            return runClaudeAttempt(services, std::move(model), request, limit, std::move(token));
        };
        break;
    }
    case AttemptLane::localFallback:
        attemptSpec.tokenSource = QStringLiteral("on-device-fallback");
        attemptSpec.models = {QStringLiteral("local-qwen3.5")};
        attemptSpec.timeoutMs = TextCommandRunner::localAttemptTimeoutMs(request, false);
        // No availability check is set for this lane: it may start with a cold model, which the
        // run then prepares within the lane's limit.
        attemptSpec.skipIfUnavailable = false;
        attemptSpec.run = [services, request, limit = attemptSpec.timeoutMs](QString, CancellationToken token) {
            return runLocalAttempt(services, request, limit, false, std::move(token));
        };
        break;
    }
    return attemptSpec;
}

// Each tonality gives a non-empty instruction. `kind` and `kindly` share one, and `neutral` leaves
// the switch for the general clean-up at the end, as would a value without a case.
QString tonalityInstruction(RephraseTonality tonality)
{
    switch (tonality) {
    case RephraseTonality::kind:
    case RephraseTonality::kindly:
        return QStringLiteral("Make the text kind, warm, and considerate. Be friendly and empathetic.");
    case RephraseTonality::friendly:
        return QStringLiteral("Make the text warm and approachable. Keep it casual but sincere.");
    case RephraseTonality::professional:
        return QStringLiteral("Make the text professional and business-appropriate. Clear and respectful.");
    case RephraseTonality::formal:
        return QStringLiteral("Make the text formal and official. Use proper language and structure.");
    case RephraseTonality::casual:
        return QStringLiteral("Make the text casual and relaxed. Natural, everyday language.");
    case RephraseTonality::polite:
        return QStringLiteral("Make the text polite and courteous. Respectful and considerate.");
    case RephraseTonality::neutral:
        break;
    }
    return QStringLiteral("Clean up the text while preserving the original meaning. Fix grammar and improve clarity.");
}

}  // namespace ploxen::TextCommandLanes
