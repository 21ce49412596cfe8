/*
 * Turns a chat turn into one provider's HTTP request, and that provider's reply back into a chat
 * completion. request() first refuses an unusable key or provider, then branches: Anthropic and
 * Google go through split(), which parts system text from alternating turns, while the others send
 * the messages untouched. chatCompletion() has the same branches and gathers text pieces for
 * completion() to wrap. Nothing is sent or remembered here, so the caller has to name the same
 * provider to both functions.
 */
#include "llm/OwnKeyChatCompletion.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

namespace ploxen::OwnKeyChatCompletion {

namespace {

const QString kAnthropic = QStringLiteral("anthropic");
const QString kGoogle = QStringLiteral("google");

// A key with a line break or another control character would end its header early.
bool isHeaderSafe(const QString& value)
{
    return !value.isEmpty()
        && std::none_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString text(const QJsonValue& message, const char* key)
{
    // Has no failure case: a message that is no object, a missing key and a value that is no
    // string all read as an empty string.
    return message.toObject().value(QLatin1String(key)).toString();
}

// The system messages joined, and the others as (role, content) in order with neighbours of the
// same role merged: both Anthropic and Google want the turns to alternate.
struct Split {
    QStringList system;
    QList<std::pair<QString, QString>> turns;
};

// For system A, user B, user C, assistant D the result is the system list [A] and two turns: the
// user's with B, a blank line and C, then the assistant's with D.
Split split(const QJsonArray& messages, bool jsonMode)
{
    Split out;
    for (const QJsonValue& message : messages) {
        const QString role = text(message, "role");
        const QString content = text(message, "content");
        if (role == QLatin1String("system")) {
            out.system << content;
            continue;
        }
        // Any role besides system and assistant, a missing one included, counts as the user's.
        const QString kind = role == QLatin1String("assistant") ? QStringLiteral("assistant") : QStringLiteral("user");
        if (!out.turns.isEmpty() && out.turns.last().first == kind)
            out.turns.last().second += QStringLiteral("\n\n") + content;
        else
            out.turns.append({kind, content});
    }
    // The first turn has to be the user's, so a placeholder goes in front when the list is empty,
    // as with system messages alone, or opens with the assistant.
    if (out.turns.isEmpty() || out.turns.first().first != QLatin1String("user"))
        out.turns.prepend({QStringLiteral("user"), QStringLiteral("(continue)")});
    // Takes effect for Anthropic, whose request below has no JSON switch; the sentence ends the
    // system text.
    if (jsonMode)
        out.system << QStringLiteral("Reply with a single JSON object and nothing else.");
    return out;
}

HttpRequest post(const QUrl& url, const QJsonObject& body)
{
    HttpRequest request{"POST", url, {}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    request.setHeader("Content-Type", "application/json");
    return request;
}

QJsonObject completion(const QString& model, const QString& content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    return {{QStringLiteral("object"), QStringLiteral("chat.completion")},
            {QStringLiteral("model"), model},
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                    {QStringLiteral("message"), message},
                                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}};
}

}  // namespace

QHash<QString, QString> defaultURLs()
{
    return {{QStringLiteral("openai"), QStringLiteral("https://api.openai.com/v1/chat/completions")},
            {QStringLiteral("groq"), QStringLiteral("https://api.groq.com/openai/v1/chat/completions")},
            {kAnthropic, QStringLiteral("https://api.anthropic.com/v1/messages")},
            {kGoogle, QStringLiteral("https://generativelanguage.googleapis.com/v1beta/models")}};
}

std::optional<HttpRequest> request(const Turn& turn, const QHash<QString, QString>& urls)
{
    // Trimmed before the check, so a line break copied along with the end of the key does not make
    // it unusable; one inside the key still does.
    const QString key = turn.apiKey.trimmed();
    if (!urls.contains(turn.provider) || !isHeaderSafe(key))
        return std::nullopt;
    const QString base = urls.value(turn.provider);
    if (turn.provider == kAnthropic) {
        const Split parts = split(turn.messages, turn.jsonMode);
        QJsonArray messages;
        for (const auto& [role, content] : parts.turns)
            messages.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}});
        HttpRequest request = post(QUrl(base), {{QStringLiteral("model"), turn.model},
                                                {QStringLiteral("system"), parts.system.join(QStringLiteral("\n\n"))},
                                                {QStringLiteral("max_tokens"), turn.maxTokens},
                                                {QStringLiteral("temperature"), turn.temperature},
                                                {QStringLiteral("messages"), messages}});
        request.setHeader("x-api-key", key.toUtf8());
        request.setHeader("anthropic-version", "2023-06-01");
        return request;
    }
    if (turn.provider == kGoogle) {
        // False even in JSON mode, since responseMimeType below already asks for JSON.
        const Split parts = split(turn.messages, false);
        QJsonArray contents;
        // Google calls the assistant's side `model`; the merged text becomes the single part of
        // its turn.
        for (const auto& [role, content] : parts.turns)
            contents.append(QJsonObject{{QStringLiteral("role"), role == QLatin1String("assistant") ? QStringLiteral("model") : role},
                                        {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), content}}}}});
        QJsonObject generation{{QStringLiteral("temperature"), turn.temperature}, {QStringLiteral("maxOutputTokens"), turn.maxTokens}};
        if (turn.jsonMode)
            generation.insert(QStringLiteral("responseMimeType"), QStringLiteral("application/json"));
        QJsonObject body{{QStringLiteral("contents"), contents}, {QStringLiteral("generationConfig"), generation}};
        // Left out when there are no system messages, so no empty instruction is sent.
        if (!parts.system.isEmpty())
            body.insert(QStringLiteral("systemInstruction"),
                        QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), parts.system.join(QStringLiteral("\n\n"))}}}}});
        // Encoded so that the model name stays one path segment: `a/b` becomes
        // `/a%2Fb:generateContent`.
        const QString path = QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(turn.model)) + QStringLiteral(":generateContent");
        HttpRequest request = post(QUrl(base + path), body);
        request.setHeader("x-goog-api-key", key.toUtf8());
        return request;
    }
    QJsonObject body{{QStringLiteral("model"), turn.model},
                     {QStringLiteral("messages"), turn.messages},
                     {QStringLiteral("temperature"), turn.temperature},
                     {QStringLiteral("max_tokens"), turn.maxTokens}};
    if (turn.jsonMode)
        body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    HttpRequest request = post(QUrl(base), body);
    request.setHeader("Authorization", "Bearer " + key.toUtf8());
    return request;
}

std::optional<QJsonObject> chatCompletion(const QString& provider, const QString& model, const QByteArray& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // Unparsable bytes give a null document, which is no object either, so both cases end here.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    QStringList texts;
    if (provider == kAnthropic) {
        for (const QJsonValue& block : root.value(QStringLiteral("content")).toArray()) {
            // Blocks of other types are skipped and do not mix into the answer.
            if (text(block, "type") == QLatin1String("text"))
                texts << text(block, "text");
        }
    } else if (provider == kGoogle) {
        const QJsonArray candidates = root.value(QStringLiteral("candidates")).toArray();
        // Only the first candidate is read; a reply with none leaves the list empty and ends as
        // unreadable below.
        if (!candidates.isEmpty()) {
            for (const QJsonValue& segment : candidates.first()[QStringLiteral("content")][QStringLiteral("parts")].toArray())
                texts << text(segment, "text");
        }
    } else {
        // Already in the wanted form, so the whole object is handed back with its own model name;
        // the `model` argument plays no part and only the presence of a `choices` array is
        // checked.
        return root.value(QStringLiteral("choices")).isArray() ? std::optional(root) : std::nullopt;
    }
    if (texts.isEmpty())
        return std::nullopt;
    // The pieces belong to one answer and are joined without a separator: "Hel" and "lo" give
    // "Hello".
    return completion(model, texts.join(QString()));
}

}  // namespace ploxen::OwnKeyChatCompletion
