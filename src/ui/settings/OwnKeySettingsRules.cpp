/*
 * Supplies the provider presets and turns key states and save outcomes into what the settings
 * pages show. Readiness is judged from a plain set of values filled in by the caller, so that
 * check reads no store itself. A key waiting in a locked keyring can be passed in as a non-blank
 * text, which makes it count as present.
 */
#include "ui/settings/OwnKeySettingsRules.h"

namespace ploxen::OwnKeySettingsRules {

const QList<Preset>& presets()
{
    static const QList<Preset> list{
        {QStringLiteral("groq"), QStringLiteral("Groq"), ApiKeyPreferences::kGroqOpenAICompatibleRoot,
         QStringLiteral("whisper-large-v3-turbo")},
        {QStringLiteral("openai"), QStringLiteral("OpenAI"), QStringLiteral("https://api.openai.com/v1"), QStringLiteral("whisper-1")},
        {QStringLiteral("azure_openai"), QStringLiteral("Azure OpenAI"),
         QStringLiteral("https://your-resource-name.openai.azure.com/openai"), QStringLiteral("whisper")},
        {QStringLiteral("fireworks"), QStringLiteral("Fireworks"), QStringLiteral("https://api.fireworks.ai/inference/v1"),
         QStringLiteral("whisper-v3")},
        {QStringLiteral("custom"), QStringLiteral("Custom"), QString(), QString()},
    };
    return list;
}

// Ids match exactly, including case, and the caller gets its own copy.
std::optional<Preset> preset(const QString& id)
{
    for (const Preset& candidate : presets()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

QString presetTitle(const QString& id)
{
    const auto found = preset(id);
    return found ? found->title : QStringLiteral("Custom");
}

QString keyAsWeighed(const ApiKeyPreferences& store, const Published<QString>& key)
{
    return store.keyWaitsForKeyring(key) ? QStringLiteral("(kept in the locked keyring)") : key();
}

bool byokReady(const Keys& keys)
{
    if (!keys.useOwnApiKey)
        return false;
    // Trimming is for the test only: a key made of spaces counts as missing, and the stored text
    // is unchanged.
    const auto present = [](const QString& key) { return !key.trimmed().isEmpty(); };
    // This key is enough for any provider; the provider matters only when it is blank.
    if (present(keys.byokApiKey))
        return true;
    // Only openai and groq can fall back to a key of their own. With byokProvider "groq" and just
    // openaiApiKey filled, the result is false, as it is for the other presets without byokApiKey.
    if (keys.byokProvider == QStringLiteral("openai"))
        return present(keys.openaiApiKey);
    if (keys.byokProvider == QStringLiteral("groq"))
        return present(keys.groqApiKey);
    return false;
}

QString saveMessage(ApiKeyPreferences::KeySaveOutcome outcome)
{
    using O = ApiKeyPreferences::KeySaveOutcome;
    switch (outcome) {
    case O::saved:
        return QStringLiteral("Saved in your keyring");
    case O::removed:
        return QStringLiteral("Removed from your keyring");
    case O::unavailable:
        return QStringLiteral("Secure storage unavailable: kept until you quit");
    case O::noKeyring:
        return QStringLiteral("No keyring to save to: kept until you quit");
    case O::failed:
        return QStringLiteral("Couldn't save to your keyring: kept until you quit");
    case O::removalPending:
        return QStringLiteral("Removed here; your keyring is locked or not answering, so the key is deleted from it later. "
                              "It won't come back.");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

}  // namespace ploxen::OwnKeySettingsRules
