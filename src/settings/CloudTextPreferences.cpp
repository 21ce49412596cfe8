/*
 * Keeps the cloud text settings valid and turns them into chat configurations that say which
 * provider, model, key and address a request uses. Free-form identifiers are normalized to a
 * preset, the preset decides the provider, and a fallback order of presets then yields a list of
 * configurations. Keys and own-key settings come from the shared SettingsStore, which the public
 * resolving methods hydrate before they look for a key. The const helpers do not hydrate, so they
 * work with what is loaded, or with the Keychain items named to the store. Local privacy mode
 * holds dictation post-processing at fast, whatever is stored.
 */
#include "settings/CloudTextPreferences.h"

#include "settings/SettingsStore.h"

#include <QStringList>

namespace ploxen {

const QString CloudTextPreferences::defaultCloudTextProvider = QStringLiteral("groq");
// This text is returned for each identifier that normalization does not know, so changing it also
// moves unknown stored choices to another preset.
const QString CloudTextPreferences::defaultCloudTextPreset = QStringLiteral("groq-gpt-oss-120b");
const QString CloudTextPreferences::defaultCloudTextOpenAIModel = QStringLiteral("gpt-5.4-mini");
const QString CloudTextPreferences::defaultCloudTextOpenAIManagedModel = QStringLiteral("gpt-5.4-mini");
const QString CloudTextPreferences::defaultCloudTextOpenAIByokModel = QStringLiteral("gpt-5.4-mini");
const QString CloudTextPreferences::defaultCloudTextGroqFastModel = QStringLiteral("llama-3.3-70b-versatile");
const QString CloudTextPreferences::defaultCloudTextGroqLongModel = QStringLiteral("openai/gpt-oss-120b");
const QString CloudTextPreferences::defaultCloudTextGroqCleanupModel = QStringLiteral("openai/gpt-oss-120b");
// The change handler puts this mode back under local privacy mode, while the getter returns the
// enum value fast there; the two have to stay in step.
const QString CloudTextPreferences::defaultCloudDictationPostProcessingMode = QStringLiteral("fast");
const QString CloudTextPreferences::openAIAPIRoot = QStringLiteral("https://api.openai.com/v1");
const char* const CloudTextPreferences::postProcessingModeEnvironmentVariable =
    "TUSKEL_CLOUD_DICTATION_POST_PROCESSING_MODE";

namespace {

// Only the ends are trimmed: " GPT-5.4 " becomes "gpt-5.4", but a space inside the text stays and
// prevents a match.
QString folded(const QString& identifier) { return identifier.trimmed().toLower(); }

// Key and base address stay empty here, and the managedProxy mode marks the configuration as one
// that carries no key of the user's. A preset that is not Groq gets the managed OpenAI model, even
// when the own-key OpenAI preset is passed.
CloudTextChatConfiguration managedConfiguration(CloudTextPreset preset)
{
    if (CloudTextPresets::isGroq(preset))
        return {QStringLiteral("groq"), QString(), QString(), CloudTextPresets::model(preset),
                QStringLiteral("groq-managed-proxy"), CloudTextCredentialMode::managedProxy};
    return {QStringLiteral("openai"), QString(), QString(), CloudTextPresets::model(CloudTextPreset::openAIManagedGPT54Mini),
            QStringLiteral("openai-managed-proxy"), CloudTextCredentialMode::managedProxy};
}

}  // namespace

CloudTextPreferences::CloudTextPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // Loading gets the lower number, 20 against 30, because the handlers save and are meant for
    // changes made after the stored values are in. Both lambdas capture this, so the object must
    // stay where it is while the store can call them.
    store.registerStep(Seq::Construction, 20, [this] { load(); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
}

// Looks the folded text up in three alias lists, and gives the default preset for a blank or
// unknown one. Matches are exact: "gpt-5.4" selects the managed OpenAI preset, while
// "gpt-5.4-mini" selects the own-key one.
QString CloudTextPreferences::normalizedCloudTextPresetID(const QString& identifier)
{
    static const QStringList managedOpenAI{
        QStringLiteral("openai-managed-gpt-5.4-mini"), QStringLiteral("openai-managed-gpt-5.4"),
        QStringLiteral("openai-managed"), QStringLiteral("openai-pro"), QStringLiteral("openai-cloud"),
        QStringLiteral("pro-openai"), QStringLiteral("gpt-5.4")};
    // The bare provider words select the own-key preset, not the managed one.
    static const QStringList ownKeyOpenAI{
        QStringLiteral("openai-byok-gpt-5.4-mini"), QStringLiteral("openai"), QStringLiteral("openai-byok"),
        QStringLiteral("open-ai"), QStringLiteral("gpt"), QStringLiteral("gpt-5.4-mini")};
    static const QStringList groqLlama{QStringLiteral("groq-llama-70b"), QStringLiteral("groq-llama"),
                                       QStringLiteral("llama"), QStringLiteral("llama-70b"),
                                       QStringLiteral("llama-3.3-70b-versatile")};
    const QString id = folded(identifier);
    if (managedOpenAI.contains(id))
        return CloudTextPresets::rawValue(CloudTextPreset::openAIManagedGPT54Mini);
    if (ownKeyOpenAI.contains(id))
        return CloudTextPresets::rawValue(CloudTextPreset::openAIByokGPT54Mini);
    if (groqLlama.contains(id))
        return CloudTextPresets::rawValue(CloudTextPreset::groqLlama70B);
    return defaultCloudTextPreset;
}

QString CloudTextPreferences::normalizedCloudTextProviderID(const QString& identifier)
{
    static const QStringList openAI{QStringLiteral("openai"), QStringLiteral("open-ai"), QStringLiteral("gpt"),
                                    QStringLiteral("openai-managed-gpt-5.4"), QStringLiteral("openai-managed-gpt-5.4-mini"),
                                    QStringLiteral("openai-byok-gpt-5.4-mini")};
    return openAI.contains(folded(identifier)) ? QStringLiteral("openai") : QStringLiteral("groq");
}

// Maps the synonyms to one of three mode names, so "best" gives "quality" and "auto" gives
// "balanced". Blank and unknown texts give "fast".
QString CloudTextPreferences::normalizedCloudDictationPostProcessingModeID(const QString& identifier)
{
    static const QStringList quality{QStringLiteral("quality"), QStringLiteral("always"), QStringLiteral("best"),
                                     QStringLiteral("high"), QStringLiteral("llm")};
    static const QStringList balanced{QStringLiteral("balanced"), QStringLiteral("smart"), QStringLiteral("auto")};
    const QString id = folded(identifier);
    if (quality.contains(id))
        return QStringLiteral("quality");
    if (balanced.contains(id))
        return QStringLiteral("balanced");
    return QStringLiteral("fast");
}

CloudTextPreset CloudTextPreferences::cloudTextPresetFor(const QString& identifier)
{
    // The fallback covers a normalized text that is no preset's raw value, so callers get a usable
    // preset for whatever text they pass.
    return CloudTextPresets::fromRawValue(normalizedCloudTextPresetID(identifier)).value_or(CloudTextPreset::groqGPTOSS120B);
}

QString CloudTextPreferences::cloudTextProviderID(const QString& presetIdentifier)
{
    // The provider is derived through the preset, so a bare word works as well: "gpt" becomes the
    // own-key OpenAI preset and then "openai".
    return CloudTextPresets::isGroq(cloudTextPresetFor(presetIdentifier)) ? QStringLiteral("groq") : QStringLiteral("openai");
}

CloudTextPreset CloudTextPreferences::legacyCloudTextPreset(const QString& provider, const QString& groqModel)
{
    // Earlier versions stored a provider and a Groq model; every Groq choice now maps to the
    // 120B preset, whatever model was stored.
    Q_UNUSED(groqModel);
    return normalizedCloudTextProviderID(provider) == QStringLiteral("openai") ? CloudTextPreset::openAIByokGPT54Mini
                                                                               : CloudTextPreset::groqGPTOSS120B;
}

CloudDictationPostProcessingMode CloudTextPreferences::resolvedCloudDictationPostProcessingMode(
    const QString& currentValue, const std::optional<QString>& environmentOverride)
{
    // A blank override counts as none, and the current value is used. An unknown word still
    // replaces the current value: with "quality" stored, an override of "xyz" resolves to fast.
    const QString chosen = environmentOverride && !environmentOverride->trimmed().isEmpty() ? *environmentOverride : currentValue;
    return CloudDictationPostProcessingModes::fromRawValue(normalizedCloudDictationPostProcessingModeID(chosen))
        .value_or(CloudDictationPostProcessingMode::fast);
}

// The task profile has no influence: each task of a preset uses the same model. The parameter is
// unnamed for that reason.
QString CloudTextPreferences::resolvedCloudTextModel(CloudTextPreset preset, CloudTextTaskProfile)
{
    return CloudTextPresets::model(preset);
}

QString CloudTextPreferences::defaultCloudTextModel(const QString& provider, CloudTextTaskProfile profile)
{
    // The provider word is read as a preset identifier: "openai" gives the own-key OpenAI preset's
    // model, and "groq" is in no alias list, so it gives the default preset's.
    return resolvedCloudTextModel(cloudTextPresetFor(provider), profile);
}

// The chosen preset comes first, followed by presets that can be served without a key of the
// user's. Only the own-key OpenAI preset has two fallbacks, because it is the one that yields
// nothing when its key is absent.
QList<CloudTextPreset> CloudTextPreferences::cloudTextPresetFallbackOrder(CloudTextPreset preset)
{
    switch (preset) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return {CloudTextPreset::openAIManagedGPT54Mini, CloudTextPreset::groqGPTOSS120B};
    case CloudTextPreset::openAIByokGPT54Mini:
        return {CloudTextPreset::openAIByokGPT54Mini, CloudTextPreset::openAIManagedGPT54Mini, CloudTextPreset::groqGPTOSS120B};
    case CloudTextPreset::groqLlama70B:
        return {CloudTextPreset::groqLlama70B, CloudTextPreset::openAIManagedGPT54Mini};
    case CloudTextPreset::groqGPTOSS120B:
        return {CloudTextPreset::groqGPTOSS120B, CloudTextPreset::openAIManagedGPT54Mini};
    }
    // Reached only by a value outside the enumerators, which is treated like the default preset.
    return {CloudTextPreset::groqGPTOSS120B, CloudTextPreset::openAIManagedGPT54Mini};
}

void CloudTextPreferences::load()
{
    // The stored preset wins; without one, a provider stored by earlier versions picks the
    // matching preset.
    QString preset = defaultCloudTextPreset;
    // A stored preset ends the search even when its text is unknown; normalization then makes it
    // the default, and the older provider is not consulted.
    if (const auto stored = store_.readOptionalText(cloudTextPreset.name()))
        preset = *stored;
    else if (const auto legacyProvider = store_.readOptionalText(cloudTextProvider.name()))
        preset = CloudTextPresets::rawValue(
            legacyCloudTextPreset(*legacyProvider, store_.readText(cloudTextGroqModel.name(), QString())));
    cloudTextPreset.load(normalizedCloudTextPresetID(preset));
    // Derived from the preset just loaded, not from the stored provider, so the two agree from the
    // start.
    cloudTextProvider.load(cloudTextProviderID(cloudTextPreset()));
    cloudTextOpenAIModel.load(store_.readText(cloudTextOpenAIModel.name(), defaultCloudTextOpenAIModel));
    cloudTextGroqModel.load(store_.readText(cloudTextGroqModel.name(), QString()));
    cloudDictationPostProcessingMode.load(normalizedCloudDictationPostProcessingModeID(
        store_.readText(cloudDictationPostProcessingMode.name(), defaultCloudDictationPostProcessingMode)));
    cloudQualityContextMVPEnabled.load(store_.readTruth(cloudQualityContextMVPEnabled.name()));
}

void CloudTextPreferences::installChangeHandling()
{
    // The saved text is normalized, but the property keeps what was assigned, which is why readers
    // go through normalizedCloudTextPreset(). Assigning "llama" saves the Llama preset's raw value
    // and makes the provider "groq".
    cloudTextPreset.setDidSet([this](const QString&) {
        store_.debouncedSave(cloudTextPreset.name(), normalizedCloudTextPresetID(cloudTextPreset()));
        const QString provider = cloudTextProviderID(cloudTextPreset());
        // Assigned only on a real difference, so a change between two presets of one provider does
        // not touch the provider property.
        if (cloudTextProvider() != provider)
            cloudTextProvider = provider;
    });
    // Saves the provider without changing the preset: the dependency runs one way, from preset to
    // provider.
    cloudTextProvider.setDidSet([this](const QString&) {
        store_.debouncedSave(cloudTextProvider.name(), normalizedCloudTextProviderID(cloudTextProvider()));
    });
    store_.saveOnEveryAssignment(cloudTextOpenAIModel);
    store_.saveOnEveryAssignment(cloudTextGroqModel);
    cloudDictationPostProcessingMode.setDidSet([this](const QString&) {
        const QString normalized = normalizedCloudDictationPostProcessingModeID(cloudDictationPostProcessingMode());
        // Under local privacy mode another mode is replaced by the default, and the early return
        // keeps the refused one from being saved. Should the assignment run this handler again,
        // the value then equals the default and this branch is skipped, so it cannot loop.
        if (store_.localPrivacyModeEnabled() && normalized != defaultCloudDictationPostProcessingMode) {
            cloudDictationPostProcessingMode = defaultCloudDictationPostProcessingMode;
            return;
        }
        store_.debouncedSave(cloudDictationPostProcessingMode.name(), normalized);
    });
    store_.saveOnEveryAssignment(cloudQualityContextMVPEnabled);
}

CloudTextPreset CloudTextPreferences::normalizedCloudTextPreset() const { return cloudTextPresetFor(cloudTextPreset()); }

// Taken from the preset rather than from the cloudTextProvider property, so a provider assigned on
// its own has no effect here.
QString CloudTextPreferences::normalizedCloudTextProvider() const
{
    return CloudTextPresets::provider(normalizedCloudTextPreset());
}

QString CloudTextPreferences::cloudTextModel(CloudTextTaskProfile profile) const
{
    return resolvedCloudTextModel(normalizedCloudTextPreset(), profile);
}

CloudDictationPostProcessingMode CloudTextPreferences::normalizedCloudDictationPostProcessingMode() const
{
    // Checked before the environment and the stored value, so neither can raise the mode while
    // local privacy mode is on.
    if (store_.localPrivacyModeEnabled())
        return CloudDictationPostProcessingMode::fast;
    std::optional<QString> environment;
    if (qEnvironmentVariableIsSet(postProcessingModeEnvironmentVariable))
        environment = qEnvironmentVariable(postProcessingModeEnvironmentVariable);
    return resolvedCloudDictationPostProcessingMode(cloudDictationPostProcessingMode(), environment);
}

// Reduces the four presets to two choices: Llama is reported as the 120B preset and the own-key
// OpenAI preset as the managed one.
QString CloudTextPreferences::brenvikBrainPresetSelection() const
{
    return CloudTextPresets::rawValue(CloudTextPresets::isGroq(normalizedCloudTextPreset())
                                          ? CloudTextPreset::groqGPTOSS120B
                                          : CloudTextPreset::openAIManagedGPT54Mini);
}

// Stores one of the same two choices through the property, whose handler saves it. Choosing Groq
// while Llama is set therefore replaces Llama with the 120B preset, and "openai" selects the
// managed preset here, not the own-key one.
void CloudTextPreferences::setBrenvikBrainPresetSelection(const QString& identifier)
{
    cloudTextPreset = CloudTextPresets::rawValue(CloudTextPresets::isGroq(cloudTextPresetFor(identifier))
                                                     ? CloudTextPreset::groqGPTOSS120B
                                                     : CloudTextPreset::openAIManagedGPT54Mini);
}

// Names the Keychain items in the order they are tried. The provider must be exactly "openai" or
// "groq"; another text gives an empty list.
QStringList CloudTextPreferences::cloudTextKeyItems(const QString& provider) const
{
    if (provider == QStringLiteral("openai"))
        return {store_.openaiApiKey.name(), store_.proModeOpenAIApiKey.name()};
    if (provider != QStringLiteral("groq"))
        return {};
    // The own key belongs to the own-key provider; it is a Groq key only when that is Groq.
    QStringList items;
    if (store_.normalizedByokProvider() == QStringLiteral("groq"))
        items << store_.byokApiKey.name();
    items << store_.proModeGroqApiKey.name() << store_.groqApiKey.name();
    return items;
}

QString CloudTextPreferences::resolvedCloudTextOpenAIKey() const
{
    // Loaded values are tried before Keychain items, so a loaded proModeOpenAIApiKey wins over an
    // openaiApiKey that is still only in the Keychain.
    return store_.firstAvailableKey({store_.openaiApiKey(), store_.proModeOpenAIApiKey()}, cloudTextKeyItems(QStringLiteral("openai")));
}

QString CloudTextPreferences::resolvedCloudTextGroqKey() const
{
    QStringList values;
    // Same condition and order as in cloudTextKeyItems; change both together, or the loaded values
    // and the items would rank differently.
    if (store_.normalizedByokProvider() == QStringLiteral("groq"))
        values << store_.byokApiKey();
    values << store_.proModeGroqApiKey() << store_.groqApiKey();
    return store_.firstAvailableKey(values, cloudTextKeyItems(QStringLiteral("groq")));
}

QString CloudTextPreferences::resolvedCloudTextGroqBaseURL() const
{
    // The own base address is the own-key provider's endpoint: a Groq key goes there only when
    // that provider is Groq, never to another provider's address.
    const auto own = ApiKeyPreferences::validatedHTTPSBaseURL(store_.byokBaseURL());
    // An address that is not https or has no host comes back as none, and the Groq root is used
    // instead.
    if (own && store_.normalizedByokProvider() == QStringLiteral("groq"))
        return *own;
    return ApiKeyPreferences::kGroqOpenAICompatibleRoot;
}

std::optional<CloudTextChatConfiguration> CloudTextPreferences::resolvedCloudTextChatConfiguration(
    CloudTextPreset preset, CloudTextTaskProfile profile) const
{
    switch (preset) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return managedConfiguration(preset);
    case CloudTextPreset::openAIByokGPT54Mini: {
        const QString key = resolvedCloudTextOpenAIKey();
        // There is no managed substitute inside this case: none tells resolvedList to go on to the
        // next preset.
        if (key.isEmpty())
            return std::nullopt;
        return CloudTextChatConfiguration{QStringLiteral("openai"), key, openAIAPIRoot,
                                          resolvedCloudTextModel(preset, profile), QStringLiteral("openai-byok-direct"),
                                          CloudTextCredentialMode::directBYOK};
    }
    case CloudTextPreset::groqLlama70B:
    case CloudTextPreset::groqGPTOSS120B: {
        const QString key = resolvedCloudTextGroqKey();
        // Without a key the same Groq preset goes through the managed proxy with its own model, so
        // a Groq preset always yields a configuration.
        if (key.isEmpty())
            return managedConfiguration(preset);
        return CloudTextChatConfiguration{QStringLiteral("groq"), key, resolvedCloudTextGroqBaseURL(),
                                          resolvedCloudTextModel(preset, profile), QStringLiteral("groq-byok-direct"),
                                          CloudTextCredentialMode::directBYOK};
    }
    }
    return std::nullopt;
}

void CloudTextPreferences::hydrateKeysForResolution()
{
    // Forced, so a key saved after the first hydration is found too. The read-only effect keeps
    // loaded keys from reconfiguring, and thereby stopping, the agent runtime.
    store_.hydrateApiKeysFromKeychainIfNeeded(true, ApiKeyPreferences::KeyHydrationEffect::readOnly);
}

// Gives none only when the own-key OpenAI preset is selected and no key is found; it does not try
// the fallbacks.
std::optional<CloudTextChatConfiguration> CloudTextPreferences::resolvedCloudTextChatConfiguration(CloudTextTaskProfile profile)
{
    hydrateKeysForResolution();
    return resolvedCloudTextChatConfiguration(normalizedCloudTextPreset(), profile);
}

// Builds the configurations in fallback order and leaves out presets that have none. With the
// own-key OpenAI preset and no key, the list starts with managed OpenAI, followed by Groq, direct
// or managed depending on its key. It does not hydrate, so callers do that first.
QList<CloudTextChatConfiguration> CloudTextPreferences::resolvedList(CloudTextTaskProfile profile) const
{
    QList<CloudTextChatConfiguration> out;
    QList<CloudTextPreset> seen;
    for (CloudTextPreset preset : cloudTextPresetFallbackOrder(normalizedCloudTextPreset())) {
        if (seen.contains(preset))
            continue;
        seen << preset;
        if (auto configuration = resolvedCloudTextChatConfiguration(preset, profile))
            out << *configuration;
    }
    return out;
}

// Follows the same fallback order but looks up no keys, so a Groq preset is managed here even when
// a Groq key is set. The own-key preset is skipped because its managed counterpart comes next in
// the order.
QList<CloudTextChatConfiguration> CloudTextPreferences::resolvedManagedCloudTextChatConfigurations(CloudTextTaskProfile) const
{
    QList<CloudTextChatConfiguration> out;
    QList<CloudTextPreset> seen;
    for (CloudTextPreset preset : cloudTextPresetFallbackOrder(normalizedCloudTextPreset())) {
        if (preset == CloudTextPreset::openAIByokGPT54Mini || seen.contains(preset))
            continue;
        seen << preset;
        out << managedConfiguration(preset);
    }
    return out;
}

QList<CloudTextChatConfiguration> CloudTextPreferences::resolvedCloudTextChatConfigurations(CloudTextTaskProfile profile)
{
    hydrateKeysForResolution();
    return resolvedList(profile);
}

CloudTextChatConfigurationGroups CloudTextPreferences::resolvedCloudTextChatConfigurationGroups()
{
    // One hydration serves all three lists, instead of a forced Keychain read for each.
    hydrateKeysForResolution();
    return {resolvedList(CloudTextTaskProfile::dictationCleanup), resolvedList(CloudTextTaskProfile::fastTransform),
            resolvedList(CloudTextTaskProfile::longForm)};
}

CloudTextChatConfigurationGroups CloudTextPreferences::resolvedCloudTextChatConfigurationGroupsForActiveCredentialMode()
{
    // With the own-key switch off, stored keys are neither hydrated nor used, and each group holds
    // managed configurations only.
    if (store_.useOwnApiKey())
        return resolvedCloudTextChatConfigurationGroups();
    return {resolvedManagedCloudTextChatConfigurations(CloudTextTaskProfile::dictationCleanup),
            resolvedManagedCloudTextChatConfigurations(CloudTextTaskProfile::fastTransform),
            resolvedManagedCloudTextChatConfigurations(CloudTextTaskProfile::longForm)};
}

}  // namespace ploxen
