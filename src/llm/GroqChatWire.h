#pragma once

// The JSON bodies of OpenAI-compatible chat completions as the whole program speaks them: the
// request written with exactly "model", "messages", "temperature", "max_tokens" and, in JSON mode
// only, "response_format"; the response read strictly (a missing "choices", "message" or
// "content", a tool call without "type" or "function", a citation without "url", or an optional
// key present with the wrong type fails the whole body; keys not listed are ignored).

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen::GroqChat {

enum class Model { llama_3_3_70b, compound, compound_mini, llama_4_scout, gpt_oss_20b, gpt_oss_120b };
QString rawValue(Model model);
std::optional<Model> modelFromRawValue(const QString& text);

enum class Role { system, user, assistant };
QString rawValue(Role role);
std::optional<Role> roleFromRawValue(const QString& text);

struct Message {
    QString role;
    QString content;
    Message() = default;
    Message(Role r, QString text) : role(rawValue(r)), content(std::move(text)) {}
    bool operator==(const Message&) const = default;
};

struct Request {
    QString model;
    QList<Message> messages;
    double temperature = 0.1;
    qint64 max_tokens = 512;
    std::optional<QString> response_format;  // the "type" of the response format: "json_object"

    Request() = default;
    Request(Model m, QList<Message> msgs, double temp = 0.1, qint64 maxTokens = 512, bool jsonMode = false);
    Request(QString modelName, QList<Message> msgs, double temp = 0.1, qint64 maxTokens = 512, bool jsonMode = false);

    QJsonObject toJson() const;
    QByteArray encoded() const;
};

struct FunctionCall {
    QString name;
    QString arguments;  // JSON text inside a string
};

struct ToolCall {
    QString type;
    FunctionCall function;
};

struct ChoiceMessage {
    QString content;
    std::optional<QList<ToolCall>> tool_calls;
};

struct Choice {
    ChoiceMessage message;
    std::optional<QString> finish_reason;
    bool isCutOff() const { return finish_reason == QStringLiteral("length"); }
};

struct Citation {
    QString url;
    std::optional<QString> title;
    std::optional<QString> snippet;
};

struct Usage {
    std::optional<qint64> prompt_tokens;
    std::optional<qint64> completion_tokens;
};

struct ProxyTiming {
    std::optional<qint64> processing_ms;
    std::optional<qint64> response_words;
};

struct Response {
    QList<Choice> choices;
    std::optional<QList<Citation>> citations;
    std::optional<Usage> usage;
    std::optional<ProxyTiming> _meta;

    static std::optional<Response> decode(const QByteArray& body);
};

struct WebSearchResult {
    QString url;
    QString title;
    std::optional<QString> snippet;
    bool operator==(const WebSearchResult&) const = default;

    static std::optional<WebSearchResult> fromJson(const QJsonObject& object);
};

}  // namespace ploxen::GroqChat
