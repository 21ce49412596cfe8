#include "llm/GroqChatWire.h"

#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace ploxen::GroqChat {

namespace {

using json::ObjectReader;

struct GroqModelName {
    Model model;
    const char* raw;
};

constexpr std::array<GroqModelName, 6> kGroqModelNames{{
    {Model::llama_3_3_70b, "llama-3.3-70b-versatile"},
    {Model::compound, "groq/compound"},
    {Model::compound_mini, "groq/compound-mini"},
    {Model::llama_4_scout, "llama-4-scout-17b-16e-instruct"},
    {Model::gpt_oss_20b, "openai/gpt-oss-20b"},
    {Model::gpt_oss_120b, "openai/gpt-oss-120b"},
}};

std::optional<ToolCall> decodeToolCall(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    ObjectReader reader(value.toObject());
    ToolCall call;
    call.type = reader.requiredString(QStringLiteral("type"));
    const auto function = reader.optionalObject(QStringLiteral("function"));
    if (!reader.ok() || !function)
        return std::nullopt;
    ObjectReader f(*function);
    call.function.name = f.requiredString(QStringLiteral("name"));
    call.function.arguments = f.requiredString(QStringLiteral("arguments"));
    if (!f.ok())
        return std::nullopt;
    return call;
}

std::optional<Choice> decodeChoice(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    ObjectReader reader(value.toObject());
    Choice choice;
    const auto message = reader.optionalObject(QStringLiteral("message"));
    choice.finish_reason = reader.optionalString(QStringLiteral("finish_reason"));
    if (!reader.ok() || !message)
        return std::nullopt;
    ObjectReader m(*message);
    choice.message.content = m.requiredString(QStringLiteral("content"));
    if (const auto calls = m.optionalArray(QStringLiteral("tool_calls"))) {
        QList<ToolCall> list;
        for (const QJsonValue& call : *calls) {
            auto decoded = decodeToolCall(call);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        choice.message.tool_calls = list;
    }
    if (!m.ok())
        return std::nullopt;
    return choice;
}

}  // namespace

QString rawValue(Model model)
{
    for (const auto& entry : kGroqModelNames) {
        if (entry.model == model)
            return QString::fromLatin1(entry.raw);
    }
    return {};
}

std::optional<Model> modelFromRawValue(const QString& text)
{
    for (const auto& entry : kGroqModelNames) {
        if (text == QLatin1String(entry.raw))
            return entry.model;
    }
    return std::nullopt;
}

QString rawValue(Role role)
{
    switch (role) {
    case Role::system: return QStringLiteral("system");
    case Role::user: return QStringLiteral("user");
    case Role::assistant: return QStringLiteral("assistant");
    }
    return {};
}

std::optional<Role> roleFromRawValue(const QString& text)
{
    for (Role role : {Role::system, Role::user, Role::assistant}) {
        if (text == rawValue(role))
            return role;
    }
    return std::nullopt;
}

Request::Request(Model m, QList<Message> msgs, double temp, qint64 maxTokens, bool jsonMode)
    : Request(rawValue(m), std::move(msgs), temp, maxTokens, jsonMode)
{
}

Request::Request(QString modelName, QList<Message> msgs, double temp, qint64 maxTokens, bool jsonMode)
    : model(std::move(modelName))
    , messages(std::move(msgs))
    , temperature(temp)
    , max_tokens(maxTokens)
{
    if (jsonMode)
        response_format = QStringLiteral("json_object");
}

QJsonObject Request::toJson() const
{
    QJsonArray list;
    for (const Message& message : messages)
        list.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    QJsonObject object{{QStringLiteral("model"), model},
                       {QStringLiteral("messages"), list},
                       {QStringLiteral("temperature"), temperature},
                       {QStringLiteral("max_tokens"), max_tokens}};
    if (response_format)
        object.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), *response_format}});
    return object;
}

QByteArray Request::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<Response> Response::decode(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ObjectReader reader(object);
    Response response;
    if (!object.value(QStringLiteral("choices")).isArray())
        return std::nullopt;
    for (const QJsonValue& value : object.value(QStringLiteral("choices")).toArray()) {
        auto choice = decodeChoice(value);
        if (!choice)
            return std::nullopt;
        response.choices.append(*choice);
    }
    if (const auto citations = reader.optionalArray(QStringLiteral("citations"))) {
        QList<Citation> list;
        for (const QJsonValue& value : *citations) {
            if (!value.isObject())
                return std::nullopt;
            ObjectReader c(value.toObject());
            Citation citation{c.requiredString(QStringLiteral("url")), c.optionalString(QStringLiteral("title")),
                              c.optionalString(QStringLiteral("snippet"))};
            if (!c.ok())
                return std::nullopt;
            list.append(citation);
        }
        response.citations = list;
    }
    if (const auto usage = reader.optionalObject(QStringLiteral("usage"))) {
        ObjectReader u(*usage);
        Usage decoded{u.optionalInt(QStringLiteral("prompt_tokens")), u.optionalInt(QStringLiteral("completion_tokens"))};
        if (!u.ok())
            return std::nullopt;
        response.usage = decoded;
    }
    if (const auto meta = reader.optionalObject(QStringLiteral("_meta"))) {
        ObjectReader t(*meta);
        ProxyTiming timing{t.optionalInt(QStringLiteral("processing_ms")), t.optionalInt(QStringLiteral("response_words"))};
        if (!t.ok())
            return std::nullopt;
        response._meta = timing;
    }
    if (!reader.ok())
        return std::nullopt;
    return response;
}

std::optional<WebSearchResult> WebSearchResult::fromJson(const QJsonObject& object)
{
    ObjectReader reader(object);
    WebSearchResult result{reader.requiredString(QStringLiteral("url")), reader.requiredString(QStringLiteral("title")),
                           reader.optionalString(QStringLiteral("snippet"))};
    if (!reader.ok())
        return std::nullopt;
    return result;
}

}  // namespace ploxen::GroqChat
