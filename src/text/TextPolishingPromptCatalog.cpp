/*
 * Pairs each kind of clean-up prompt with its fixed identity and builds the system and user
 * messages sent for it. The render functions pick an identity, prepare the user content and hand
 * both to one shared helper, so message order and keys are decided in a single place. The identity
 * travels with the messages, and telemetryID later turns it into a label.
 */
#include "text/TextPolishingPromptCatalog.h"

#include "text/UserInputBuilder.h"

namespace ploxen {

QString TextPolishingPromptIdentity::telemetryID(const std::optional<QString>& variant) const
{
    QString cleaned = variant.value_or(QString()).trimmed();
    // Only the plain space is replaced, one hyphen each: "fast mode" on version 1 of
    // "text-polish.cloud" gives "text-polish.cloud.fast-mode@v1", while two inner spaces give two
    // hyphens.
    cleaned.replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString versionSuffix = QStringLiteral("@v") + QString::number(version);
    if (cleaned.isEmpty())
        return id + versionSuffix;
    return id + QLatin1Char('.') + cleaned + versionSuffix;
}

namespace TextPolishingPromptCatalog {

namespace {

QMap<QString, QString> promptMessage(const QString& role, const QString& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

RenderedTextPolishingPrompt rendered(const TextPolishingPromptIdentity& identity, const QString& systemPrompt,
                                     const QString& userContent)
{
    return {identity, {promptMessage(QStringLiteral("system"), systemPrompt), promptMessage(QStringLiteral("user"), userContent)}};
}

}  // namespace

const TextPolishingPromptIdentity& cloudPolish()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const TextPolishingPromptIdentity identity{QStringLiteral("text-polish.cloud"), 1};
    return identity;
}

const TextPolishingPromptIdentity& localPolish()
{
    static const TextPolishingPromptIdentity identity{QStringLiteral("text-polish.local"), 1};
    return identity;
}

const TextPolishingPromptIdentity& shortCloudCleanup()
{
    static const TextPolishingPromptIdentity identity{QStringLiteral("dictation.short-cloud-cleanup"), 1};
    return identity;
}

RenderedTextPolishingPrompt renderCloudPolish(const QString& systemPrompt, const QString& text,
                                              const std::optional<QString>& customInstructions)
{
    return rendered(cloudPolish(), systemPrompt, UserInputBuilder::buildUserInputBlock(text, customInstructions));
}

// Builds the same messages as renderCloudPolish for the same input; only the identity differs.
RenderedTextPolishingPrompt renderLocalPolish(const QString& systemPrompt, const QString& text,
                                              const std::optional<QString>& customInstructions)
{
    return rendered(localPolish(), systemPrompt, UserInputBuilder::buildUserInputBlock(text, customInstructions));
}

RenderedTextPolishingPrompt renderShortCloudCleanup(const QString& systemPrompt, const QString& userPayload)
{
    // The payload skips UserInputBuilder, so any heading or instructions must already be in it.
    return rendered(shortCloudCleanup(), systemPrompt, userPayload);
}

}  // namespace TextPolishingPromptCatalog

}  // namespace ploxen
