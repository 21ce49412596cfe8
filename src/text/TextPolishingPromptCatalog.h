#pragma once

// Every prompt the text polisher sends has a stable identity (a dotted name and a version), so a
// dictation's timing record says which prompt produced its text. The catalog renders a pass's two
// chat messages from the system prompt and user text its caller prepared. Pure.

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ploxen {

struct TextPolishingPromptIdentity {
    QString id;
    qint64 version = 1;

    // "<id>[.<variant>]@v<version>"; the variant trimmed, each space made "-", left out when empty.
    QString telemetryID(const std::optional<QString>& variant = std::nullopt) const;

    friend bool operator==(const TextPolishingPromptIdentity&, const TextPolishingPromptIdentity&) = default;
};

struct RenderedTextPolishingPrompt {
    TextPolishingPromptIdentity identity;
    // Each with exactly the keys "role" and "content": a system message, then a user message.
    QList<QMap<QString, QString>> messages;

    friend bool operator==(const RenderedTextPolishingPrompt&, const RenderedTextPolishingPrompt&) = default;
};

namespace TextPolishingPromptCatalog {

const TextPolishingPromptIdentity& cloudPolish();        // "text-polish.cloud", 1
const TextPolishingPromptIdentity& localPolish();        // "text-polish.local", 1
const TextPolishingPromptIdentity& shortCloudCleanup();  // "dictation.short-cloud-cleanup", 1

// The user message is the text under "[TEXT TO PROCESS]", with the style preferences before it.
RenderedTextPolishingPrompt renderCloudPolish(const QString& systemPrompt, const QString& text,
                                              const std::optional<QString>& customInstructions);
RenderedTextPolishingPrompt renderLocalPolish(const QString& systemPrompt, const QString& text,
                                              const std::optional<QString>& customInstructions);
// The user payload exactly as given.
RenderedTextPolishingPrompt renderShortCloudCleanup(const QString& systemPrompt, const QString& userPayload);

}  // namespace TextPolishingPromptCatalog

}  // namespace ploxen
