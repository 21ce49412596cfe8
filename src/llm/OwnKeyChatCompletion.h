#pragma once

// One chat-completion turn asked of a model provider with the user's own key, from a request in
// the OpenAI chat form (system, user and assistant messages), and the provider's reply turned back
// into that form. OpenAI and Groq take the form as it is; Anthropic's messages API and Google's
// generateContent get their own shapes, with the system messages as their system text. Keys travel
// only in headers (Google's too, never in its address).

#include "platform/HttpClient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen::OwnKeyChatCompletion {

struct Turn {
    // "openai", "groq", "anthropic" or "google".
    QString provider;
    QString model;
    QString apiKey;
    QJsonArray messages;
    double temperature = 0.1;
    int maxTokens = 1024;
    // The answer must be one JSON object.
    bool jsonMode = false;
};

// Each provider's address: the chat completions URL for OpenAI and Groq, the messages URL for
// Anthropic, the models collection for Google (the model and ":generateContent" follow).
QHash<QString, QString> defaultURLs();

// None for a provider without an address, an empty key or one that cannot go in a header.
std::optional<HttpRequest> request(const Turn& turn, const QHash<QString, QString>& urls);

// The provider's reply as an OpenAI chat completion (one choice with the text); none when it
// cannot be read.
std::optional<QJsonObject> chatCompletion(const QString& provider, const QString& model, const QByteArray& reply);

}  // namespace ploxen::OwnKeyChatCompletion
