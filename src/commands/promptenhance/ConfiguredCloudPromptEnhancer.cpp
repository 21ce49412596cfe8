/*
 * Sends a prompt to the provider chosen in the settings, with the key stored there, and attaches
 * provider, model and route to the reply. completeWithConfiguredCloud and
 * rewriteViaConfiguredCloud both resolve a target, trim its key and pass it to ask. Groq goes
 * through its chat client, while the other providers get a request from their own builder, sent
 * over HTTP and read by readReply. Errors travel as TextCommandError up to those two methods,
 * which log a shortened text and return nothing.
 */
#include "commands/promptenhance/ConfiguredCloudPromptEnhancer.h"

#include "commands/textcommand/TextCommandServices.h"
#include "platform/Log.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/ApiKeyPreferences.h"
#include "text/TextTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

using Provider = ConfiguredCloudTarget::Provider;

const QString kDomain = QStringLiteral("PromptEnhancer");

// Trailing slashes are dropped because each path starts with one: a base ending in "/v1//" joined
// with "/chat/completions" gives "/v1/chat/completions". Strict parsing doesn't repair a malformed
// address, and the result still has to pass isAllowedProviderURL, so no request is built for a
// base that check refuses.
std::optional<QUrl> providerURL(const QString& base, const QString& path)
{
    QString root = TextTools::trimmed(base);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QUrl url(root + path, QUrl::StrictMode);
    if (!TextCommandServices::isAllowedProviderURL(url))
        return std::nullopt;
    return url;
}

// A key with a line break or another control character would end its header early.
bool isHeaderSafe(const QString& value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

HttpRequest jsonPost(const QUrl& url, const QJsonObject& body, qint64 timeoutMs)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    // The floor of two seconds also covers a zero or negative timeout: 0 and 500 both become 2000,
    // while 16000 stays.
    request.timeout = std::chrono::milliseconds(std::max<qint64>(timeoutMs, 2000));
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

QString providerName(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("Anthropic");
    case Provider::openai: return QStringLiteral("OpenAI");
    case Provider::google: return QStringLiteral("Google");
    case Provider::groq: return QStringLiteral("Groq");
    }
    return {};
}

// Groq has no direct route here and yields an empty string, so both callers choose "pro_mode_groq"
// for it before asking.
QString directRoute(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("direct_anthropic");
    case Provider::openai: return QStringLiteral("direct_openai");
    case Provider::google: return QStringLiteral("direct_google");
    case Provider::groq: break;
    }
    return {};
}

}  // namespace

QString ConfiguredCloudTarget::code(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("anthropic");
    case Provider::openai: return QStringLiteral("openai");
    case Provider::google: return QStringLiteral("google");
    case Provider::groq: return QStringLiteral("groq");
    }
    return {};
}

// Provider and model are normalized first, and a provider outside these four gives no target. The
// key is copied as stored, perhaps empty or padded, so callers trim and test it. Only Groq takes a
// base URL from the settings; the other three get theirs from the services.
std::optional<ConfiguredCloudTarget> ConfiguredCloudTarget::resolve(const Settings& settings)
{
    const QString provider = ProModeRecommendedTools::normalizedProvider(settings.provider);
    const QString model = ProModeRecommendedTools::normalizedModel(settings.provider, settings.model);
    if (provider == QLatin1String("anthropic"))
        return ConfiguredCloudTarget{Provider::anthropic, model, settings.anthropicKey, std::nullopt};
    if (provider == QLatin1String("openai"))
        return ConfiguredCloudTarget{Provider::openai, model, settings.openAIKey, std::nullopt};
    if (provider == QLatin1String("google"))
        return ConfiguredCloudTarget{Provider::google, model, settings.googleKey, std::nullopt};
    if (provider == QLatin1String("groq"))
        return ConfiguredCloudTarget{Provider::groq, model, settings.groqKey, ApiKeyPreferences::validatedHTTPSBaseURL(settings.byokBaseURL)};
    return std::nullopt;
}

// The system prompt is a field of its own, not a message, and the user's prompt is wrapped as a
// text block. None comes back for a refused address or a key with control characters, and ask
// turns that into a failure before anything is sent.
std::optional<HttpRequest> ConfiguredCloudPromptEnhancer::anthropicRequest(const QString& base, const QString& model, const QString& key,
                                                                           const Completion& completion)
{
    const std::optional<QUrl> url = providerURL(base, QStringLiteral("/v1/messages"));
    if (!url || !isHeaderSafe(key))
        return std::nullopt;
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), completion.userPrompt}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QJsonArray{block}}};
    HttpRequest request = jsonPost(*url,
                                   QJsonObject{{QStringLiteral("model"), model},
                                               {QStringLiteral("system"), completion.systemPrompt},
                                               {QStringLiteral("max_tokens"), completion.maxTokens},
                                               {QStringLiteral("temperature"), completion.temperature},
                                               {QStringLiteral("messages"), QJsonArray{message}}},
                                   completion.timeoutMs);
    request.setHeader("x-api-key", key.toUtf8());
    request.setHeader("anthropic-version", "2023-06-01");
    return request;
}

// Here the system prompt travels as the first message. The path holds no version segment, unlike
// the one for Anthropic, so the base has to bring it.
std::optional<HttpRequest> ConfiguredCloudPromptEnhancer::openAIRequest(const QString& base, const QString& model, const QString& key,
                                                                        const Completion& completion)
{
    const std::optional<QUrl> url = providerURL(base, QStringLiteral("/chat/completions"));
    if (!url || !isHeaderSafe(key))
        return std::nullopt;
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), completion.systemPrompt}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), completion.userPrompt}}};
    HttpRequest request = jsonPost(*url,
                                   QJsonObject{{QStringLiteral("model"), model},
                                               {QStringLiteral("messages"), messages},
                                               {QStringLiteral("temperature"), completion.temperature},
                                               {QStringLiteral("max_tokens"), completion.maxTokens}},
                                   completion.timeoutMs);
    request.setHeader("Authorization", "Bearer " + key.toUtf8());
    return request;
}

// The model is part of the path, so it is percent-encoded: a slash in its name becomes "%2F" and
// can't add a path segment. The colon of ":generateContent" is joined on afterwards and stays a
// plain colon.
std::optional<HttpRequest> ConfiguredCloudPromptEnhancer::googleRequest(const QString& base, const QString& model, const QString& key,
                                                                        const Completion& completion)
{
    // The key goes in its header: in the address it would reach logs, proxies and error texts.
    const QString path = QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) + QStringLiteral(":generateContent");
    const std::optional<QUrl> url = providerURL(base, path);
    if (!url || !isHeaderSafe(key))
        return std::nullopt;
    const QJsonObject system{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), completion.systemPrompt}}}}};
    const QJsonObject content{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), completion.userPrompt}}}},
                              {QStringLiteral("role"), QStringLiteral("user")}};
    const QJsonObject generation{{QStringLiteral("temperature"), completion.temperature},
                                 {QStringLiteral("maxOutputTokens"), completion.maxTokens}};
    HttpRequest request = jsonPost(*url,
                                   QJsonObject{{QStringLiteral("systemInstruction"), system},
                                               {QStringLiteral("contents"), QJsonArray{content}},
                                               {QStringLiteral("generationConfig"), generation}},
                                   completion.timeoutMs);
    request.setHeader("x-goog-api-key", key.toUtf8());
    return request;
}

// Maps a response to its text or to a failure with a code: -1 to -3 for status 0, the HTTP status
// for anything else but 200, and 0 for a body that can't be decoded. A decodable reply without
// text is a success with an empty string, so callers have to cope with that.
Result<QString, TextCommandError> ConfiguredCloudPromptEnhancer::readReply(Provider provider, const HttpResponse& response)
{
    using Reply = Result<QString, TextCommandError>;
    const QString name = providerName(provider);
    if (response.status == 0) {
        // -1 is Anthropic, -2 OpenAI and -3 the rest; negative values can't be confused with an
        // HTTP status.
        const int code = provider == Provider::anthropic ? -1 : provider == Provider::openai ? -2 : -3;
        return Reply(failure(TextCommandError{kDomain, code, QStringLiteral("Invalid %1 response").arg(name)}));
    }
    if (response.status != 200) {
        const QString body = QString::fromUtf8(response.body);
        // Decoding puts replacement characters in place of invalid bytes, so encoding again gives
        // other bytes than came in. That is how a body that isn't UTF-8 is noticed and replaced by
        // "Unknown error".
        const bool valid = body.toUtf8() == response.body;
        // The body is filled in last, so a "%1" inside it isn't taken for a placeholder. The two
        // logging callers search for "): " to cut the body off, so this wording and their search
        // have to change together.
        return Reply(failure(TextCommandError{kDomain, response.status,
                                              QStringLiteral("%1 request failed (%2): %3")
                                                  .arg(name)
                                                  .arg(response.status)
                                                  .arg(valid ? body : QStringLiteral("Unknown error"))}));
    }
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const auto undecodable = [] {
        return Reply(failure(TextCommandError{QStringLiteral("DecodingError"), 0,
                                              QStringLiteral("The data couldn't be read because it isn't in the correct format.")}));
    };
    if (!document.isObject())
        return undecodable();
    const QJsonObject root = document.object();
    QStringList texts;
    switch (provider) {
    case Provider::anthropic:
        if (!root.value(QStringLiteral("content")).isArray())
            return undecodable();
        // Each block must name its type or the whole reply is refused; a block without a text
        // string is just skipped.
        for (const QJsonValue& block : root.value(QStringLiteral("content")).toArray()) {
            if (!block.toObject().value(QStringLiteral("type")).isString())
                return undecodable();
            if (const QJsonValue text = block.toObject().value(QStringLiteral("text")); text.isString())
                texts << text.toString();
        }
        break;
    case Provider::openai:
        if (!root.value(QStringLiteral("choices")).isArray())
            return undecodable();
        // A choice without a message object refuses the whole reply, but a null content is only
        // skipped.
        for (const QJsonValue& choice : root.value(QStringLiteral("choices")).toArray()) {
            if (!choice.toObject().value(QStringLiteral("message")).isObject())
                return undecodable();
            if (const QJsonValue text = choice.toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
                text.isString())
                texts << text.toString();
        }
        break;
    case Provider::google:
        // Lenient, unlike the two cases above: a missing or mistyped level reads as an empty array
        // or object, so a reply without candidates ends as empty text and not as an error.
        for (const QJsonValue& candidate : root.value(QStringLiteral("candidates")).toArray()) {
            const QJsonArray parts = candidate.toObject().value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")).toArray();
            for (const QJsonValue& part : parts) {
                if (const QJsonValue text = part.toObject().value(QStringLiteral("text")); text.isString())
                    texts << text.toString();
            }
        }
        break;
    case Provider::groq:
        break;
    }
    // Pieces are joined by a line break and the outer whitespace is dropped, so a reply of blanks
    // becomes empty.
    return Reply(TextTools::trimmed(texts.join(QLatin1Char('\n'))));
}

ConfiguredCloudPromptEnhancer::ConfiguredCloudPromptEnhancer(Services services, TextPolisher::PromptEnhanceCloudRoute managedCloud)
    : PromptEnhancer(std::move(managedCloud)), services_(std::move(services))
{
}

// The parameters are taken by value because the coroutine suspends: its frame keeps its own
// copies, where references could be left dangling. Each way out is a Result, so callers get one
// error type whichever transport ran.
QCoro::Task<Result<QString, TextCommandError>> ConfiguredCloudPromptEnhancer::ask(ConfiguredCloudTarget target, Completion completion,
                                                                                  CancellationToken token)
{
    using Reply = Result<QString, TextCommandError>;
    if (target.provider == Provider::groq) {
        if (!services_.groq)
            co_return Reply(failure(TextCommandError{kDomain, 0, QStringLiteral("Groq client unavailable")}));
        const QList<GroqChatClient::Message> messages{GroqChatClient::Message(GroqChatClient::Role::system, completion.systemPrompt),
                                                      GroqChatClient::Message(GroqChatClient::Role::user, completion.userPrompt)};
        // The token limit and the timeout are narrowed to int, so both have to stay within its
        // range; the 2400 and 20000 that rewriteViaConfiguredCloud may set do.
        GroqChatClient::ChatResult<GroqChatClient::CompletionPayload> payload = co_await services_.groq->completeDetailed(
            target.model, messages, completion.temperature, int(completion.maxTokens), false, std::nullopt, int(completion.timeoutMs),
            GroqChatClient::CompletionRoute::direct(target.apiKey, target.baseURL, QStringLiteral("pro_mode_groq")), 1);
        if (!payload.ok())
            co_return Reply(failure(TextCommandError{kDomain, payload.error().code, payload.error().description}));
        co_return Reply(payload.value().text);
    }
    std::optional<HttpRequest> request;
    switch (target.provider) {
    case Provider::anthropic:
        request = anthropicRequest(services_.anthropicBaseURL, target.model, target.apiKey, completion);
        break;
    case Provider::openai:
        request = openAIRequest(services_.openAIBaseURL, target.model, target.apiKey, completion);
        break;
    case Provider::google:
        request = googleRequest(services_.googleBaseURL, target.model, target.apiKey, completion);
        break;
    case Provider::groq:
        break;
    }
    // An empty request means the base address or the key was refused. Without a transport the
    // failure reads the same.
    if (!request || !services_.http)
        co_return Reply(failure(TextCommandError{kDomain, 0, QStringLiteral("Invalid %1 request").arg(providerName(target.provider))}));
    Result<HttpResponse, HttpError> response = co_await services_.http->send(std::move(*request), token);
    if (!response.ok()) {
        // The transport's own text names the address; only its kind is passed on.
        co_return Reply(failure(TextCommandError{kDomain, 0, QStringLiteral("%1 request did not complete").arg(providerName(target.provider))}));
    }
    co_return readReply(target.provider, response.value());
}

// None stands for no target, no key or a failed request alike; the last two leave their reason in
// the log, a missing target doesn't.
QCoro::Task<std::optional<PromptEnhancer::Answer>> ConfiguredCloudPromptEnhancer::completeWithConfiguredCloud(Completion completion,
                                                                                                               CancellationToken token)
{
    if (!services_.settings)
        co_return std::nullopt;
    // Awaited before settings() is called, so the target is built from the settings as they are
    // once this wait is over.
    if (services_.openWaitingKeys)
        co_await services_.openWaitingKeys();
    std::optional<ConfiguredCloudTarget> target = ConfiguredCloudTarget::resolve(services_.settings());
    if (!target)
        co_return std::nullopt;
    // Trimmed before the test, so a key of blanks alone counts as missing, and ask gets the
    // trimmed one.
    target->apiKey = TextTools::trimmed(target->apiKey);
    const QString provider = ConfiguredCloudTarget::code(target->provider);
    if (target->apiKey.isEmpty()) {
        LogLine("[PromptEnhancer]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("configured cloud unavailable provider=%1 model=%2 reason=missing_key").arg(provider, target->model));
        co_return std::nullopt;
    }
    const Result<QString, TextCommandError> reply = co_await ask(*target, completion, token);
    if (!reply.ok()) {
        // The status only: a provider's error body may quote the request.
        QString shown = reply.error().description;
        // For a text starting "OpenAI request failed (401): " the search finds the closing bracket
        // and one character more is kept, so the log shows "OpenAI request failed (401)". A
        // description without "): " is logged whole.
        if (const qsizetype body = shown.indexOf(QStringLiteral("): ")); body >= 0)
            shown = shown.left(body + 1);
        LogLine("[PromptEnhancer]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("configured cloud failed provider=%1 model=%2 error=%3")
                      .arg(provider, target->model, shown));
        co_return std::nullopt;
    }
    TextPolisher::CloudTextCompletionResult result{reply.value(), QStringLiteral("pro_configured_cloud"), provider, target->model,
                                                   target->provider == Provider::groq ? QStringLiteral("pro_mode_groq") : directRoute(target->provider)};
    co_return std::optional<Answer>(Answer(std::move(result)));
}

// Takes the same path through ask as completeWithConfiguredCloud, but puts the completion together
// here and passes the reply through validatedResult instead of wrapping it as it came. The
// settings are read on each call, so a changed provider or key takes effect with the next one.
QCoro::Task<std::optional<PromptEnhancementResult>> ConfiguredCloudPromptEnhancer::rewriteViaConfiguredCloud(QString cleaned, QString systemPrompt,
                                                                                                               CancellationToken token)
{
    if (!services_.settings)
        co_return std::nullopt;
    std::optional<ConfiguredCloudTarget> target = ConfiguredCloudTarget::resolve(services_.settings());
    if (!target)
        co_return std::nullopt;
    target->apiKey = TextTools::trimmed(target->apiKey);
    const QString provider = ConfiguredCloudTarget::code(target->provider);
    if (target->apiKey.isEmpty()) {
        LogLine("[PromptEnhancer]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("configured cloud unavailable provider=%1 model=%2 reason=missing_key").arg(provider, target->model));
        co_return std::nullopt;
    }
    // Length is counted in graphemes, so an emoji made of several code units is one: 700 give 16
    // seconds, 701 give 20. Both are above the floor in jsonPost.
    const qint64 timeoutMs = TextTools::graphemeCount(cleaned) <= 700 ? 16000 : 20000;
    // The values are positional, and the two prompts share a type, so swapping them would compile
    // unnoticed: the system prompt comes first, the user's text second.
    Completion completion{systemPrompt, cleaned, 0.15, 2400, timeoutMs};
    const Result<QString, TextCommandError> reply = co_await ask(*target, completion, token);
    if (!reply.ok()) {
        QString shown = reply.error().description;
        if (const qsizetype body = shown.indexOf(QStringLiteral("): ")); body >= 0)
            shown = shown.left(body + 1);
        LogLine("[PromptEnhancer]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("configured cloud failed provider=%1 model=%2 error=%3").arg(provider, target->model, shown));
        co_return std::nullopt;
    }
    const PromptEnhanceExecutionMetadata metadata{QStringLiteral("pro_configured_cloud"), provider, target->model,
                                                  target->provider == Provider::groq ? QStringLiteral("pro_mode_groq")
                                                                                     : directRoute(target->provider)};
    // The reply is handed on together with the text it was made from; an empty one is not caught
    // before this call.
    co_return EnhancedPromptChecks::validatedResult(reply.value(), cleaned, metadata);
}

}  // namespace ploxen
