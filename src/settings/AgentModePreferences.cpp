/*
 * Loads, corrects and saves the agent settings, and works out from them which provider, model and
 * key the agent is to use. The constructor registers loading and change handling as construction
 * steps of the store; once handlers are in place, assigning a setting saves it, after correction
 * where one is needed, and a new provider or model also asks for an agent configuration refresh.
 * Key questions go through one candidate list per provider, which the store searches in memory and
 * then in the Keychain. Managed cloud credentials, when present, override the configured provider
 * with OpenAI.
 */
#include "settings/AgentModePreferences.h"

#include "records/ProModeRecommendedTools.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QStringList>
#include <QUrl>

namespace ploxen {

// Replaces a missing or rejected address without being checked itself, so it has to stay a
// loopback address.
const QString AgentModePreferences::defaultProModeAgentURL = QStringLiteral("http://127.0.0.1:3141");

namespace {

// The rejected text stays out of the log line, as it may hold a user name and password.
void warnNotLoopback()
{
    LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("proModeAgentURL is not a loopback http(s) address; using %1")
                  .arg(AgentModePreferences::defaultProModeAgentURL));
}

// Matches exact lower-case names, so the caller passes a provider that normalizedProvider has been
// through; other text gets the general wording.
QString providerNameInMessages(const QString& provider)
{
    if (provider == QStringLiteral("anthropic"))
        return QStringLiteral("Claude");
    if (provider == QStringLiteral("openai"))
        return QStringLiteral("OpenAI");
    if (provider == QStringLiteral("google"))
        return QStringLiteral("Google");
    if (provider == QStringLiteral("groq"))
        return QStringLiteral("Groq");
    return QStringLiteral("selected provider");
}

}  // namespace

AgentModePreferences::AgentModePreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // The five agent keys start empty; they are own API keys, read from the Keychain on demand.
    store.registerStep(Seq::Construction, 22, [this] { load(); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
}

std::optional<QString> AgentModePreferences::validatedLoopbackAgentURL(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host != QStringLiteral("127.0.0.1") && host != QStringLiteral("::1") && host != QStringLiteral("localhost"))
        return std::nullopt;
    return trimmed;
}

void AgentModePreferences::load()
{
    proModeEnabled.load(store_.readTruth(proModeEnabled.name()));
    localAgentRuntimeEnabled.load(store_.readTruthOrDefault(localAgentRuntimeEnabled.name(), true));
    for (Published<bool>* truth : {&proModeOnboardingCompleted, &proModeSettingsExpanded, &proModeAdvancedExpanded,
                                   &proModeSafeAPIMode, &enableAssistant2Canary})
        truth->load(store_.readTruth(truth->name()));
    loadProviderAndModel();

    // A missing address takes the default silently, a stored one that fails the check takes it
    // with a warning. The stored text is not rewritten here, so the warning comes back at the next
    // launch unless the address has been set since.
    const auto storedURL = store_.readOptionalText(proModeAgentURL.name());
    const auto validURL = storedURL ? validatedLoopbackAgentURL(*storedURL) : std::nullopt;
    if (storedURL && !validURL)
        warnNotLoopback();
    proModeAgentURL.load(validURL.value_or(defaultProModeAgentURL));
}

void AgentModePreferences::loadProviderAndModel()
{
    const QString storedProvider = store_.readText(proModeLLMProvider.name(), QStringLiteral("anthropic"));
    const QString storedModel = store_.readText(proModeLLMModel.name(), QString());
    const QString provider = ProModeRecommendedTools::normalizedProvider(storedProvider);
    const bool providerChanged = provider != storedProvider;
    // A provider field that held a model name gives that model; one that only spelled a provider
    // differently ("Claude", " openai") keeps the stored model.
    static const QStringList providerSpellings{QString(), QStringLiteral("anthropic"), QStringLiteral("claude"),
                                               QStringLiteral("openai"), QStringLiteral("google"), QStringLiteral("groq")};
    // A stored " OpenAI " trims and lower-cases to a known spelling, so the stored model is kept.
    // Text outside the list that normalizedProvider replaced, such as "gpt-4o", is taken as the
    // model instead.
    const bool providerHeldAModel = providerChanged && !providerSpellings.contains(storedProvider.trimmed().toLower());
    const QString model = ProModeRecommendedTools::normalizedModel(provider, providerHeldAModel ? storedProvider : storedModel);
    proModeLLMProvider.load(provider);
    proModeLLMModel.load(model);
    // Both values are written together. With the provider alone saved, the next launch would find
    // it in normal form beside the old stored model, and a model name taken from the provider
    // field would be lost.
    if (providerChanged) {
        store_.defaults().setString(proModeLLMProvider.name(), provider);
        store_.defaults().setString(proModeLLMModel.name(), model);
    }
}

void AgentModePreferences::installChangeHandling()
{
    for (Published<bool>* truth : {&proModeEnabled, &localAgentRuntimeEnabled, &proModeOnboardingCompleted,
                                   &proModeSettingsExpanded, &proModeAdvancedExpanded, &proModeSafeAPIMode,
                                   &enableAssistant2Canary})
        store_.saveOnEveryAssignment(*truth);

    // The model is fitted to the new provider first, so the pair matches before the refresh is
    // asked for. That assignment goes through the model's own handler, which saves the model.
    proModeLLMProvider.setDidSet([this](const QString&) {
        proModeLLMModel = ProModeRecommendedTools::normalizedModel(proModeLLMProvider(), proModeLLMModel());
        store_.debouncedSave(proModeLLMProvider.name(), proModeLLMProvider());
        store_.scheduleProModeAgentConfigurationRefresh();
    });
    proModeLLMModel.setDidSet([this](const QString&) {
        store_.debouncedSave(proModeLLMModel.name(), proModeLLMModel());
        store_.scheduleProModeAgentConfigurationRefresh();
    });
    proModeAgentURL.setDidSet([this](const QString&) {
        const auto valid = validatedLoopbackAgentURL(proModeAgentURL());
        const QString corrected = valid.value_or(defaultProModeAgentURL);
        // The corrected value passes the check unchanged, so a run of this handler for it has
        // nothing left to correct and reaches the save below. Mere outer spaces are removed
        // without a warning.
        if (corrected != proModeAgentURL()) {
            if (!valid)
                warnNotLoopback();
            proModeAgentURL = corrected;
            return;
        }
        store_.debouncedSave(proModeAgentURL.name(), proModeAgentURL());
    });
}

// List order is precedence, with the agent key first. Names must be in normal form: "OpenAI"
// matches no branch and gives empty lists, which the callers see as no key.
AgentModePreferences::KeyCandidates AgentModePreferences::proModeKeyCandidates(const QString& provider) const
{
    if (provider == QStringLiteral("anthropic"))
        return {{store_.proModeAnthropicApiKey()}, {store_.proModeAnthropicApiKey.name()}};
    if (provider == QStringLiteral("openai"))
        return {{store_.proModeOpenAIApiKey(), store_.openaiApiKey()}, {store_.proModeOpenAIApiKey.name(), store_.openaiApiKey.name()}};
    if (provider == QStringLiteral("google"))
        return {{store_.proModeGoogleApiKey()}, {store_.proModeGoogleApiKey.name()}};
    if (provider != QStringLiteral("groq"))
        return {};
    // The own key is a Groq key only when the own-key provider is Groq.
    const bool ownKeyIsGroq = store_.normalizedByokProvider() == QStringLiteral("groq");
    // With a Groq own key the order is agent key, own key, shared Groq key; otherwise the middle
    // entry is absent from both lists.
    KeyCandidates candidates{{store_.proModeGroqApiKey()}, {store_.proModeGroqApiKey.name()}};
    if (ownKeyIsGroq) {
        candidates.values << store_.byokApiKey();
        candidates.items << store_.byokApiKey.name();
    }
    candidates.values << store_.groqApiKey();
    candidates.items << store_.groqApiKey.name();
    return candidates;
}

// An empty result can also mean that the key sits in a locked keyring, because firstAvailableKey
// passes over such items. Use hasProModeProviderKey to learn whether a key exists.
QString AgentModePreferences::resolvedProModeAnthropicApiKey() const
{
    const KeyCandidates candidates = proModeKeyCandidates(QStringLiteral("anthropic"));
    return store_.firstAvailableKey(candidates.values, candidates.items);
}

QString AgentModePreferences::resolvedProModeOpenAIApiKey() const
{
    const KeyCandidates candidates = proModeKeyCandidates(QStringLiteral("openai"));
    return store_.firstAvailableKey(candidates.values, candidates.items);
}

QString AgentModePreferences::resolvedProModeGoogleApiKey() const
{
    const KeyCandidates candidates = proModeKeyCandidates(QStringLiteral("google"));
    return store_.firstAvailableKey(candidates.values, candidates.items);
}

QString AgentModePreferences::resolvedProModeGroqApiKey() const
{
    const KeyCandidates candidates = proModeKeyCandidates(QStringLiteral("groq"));
    return store_.firstAvailableKey(candidates.values, candidates.items);
}

QStringList AgentModePreferences::proModeProviderKeyItems(const QString& provider) const
{
    return proModeKeyCandidates(provider).items;
}

bool AgentModePreferences::hasProModeProviderKey(const QString& provider) const
{
    const KeyCandidates candidates = proModeKeyCandidates(provider);
    return store_.hasAvailableKey(candidates.values, candidates.items);
}

bool AgentModePreferences::hasManagedAgentOpenAIProxyCredentials() const
{
    ManagedCloudCredentials* cloud = store_.services().managedCloud;
    if (!cloud)
        return false;
    const BackendFunctionsConfig config = cloud->loadFunctionsConfig();
    if (!config.functionsURL || config.functionsURL->trimmed().isEmpty() || !config.anonKey
        || config.anonKey->trimmed().isEmpty())
        return false;
    // Reached once the backend is known to be configured, so an unconfigured one causes no
    // restore. Restoring comes before the question so that credentials still in the Keychain are
    // counted.
    cloud->restoreCredentialsFromKeychainIfNeeded();
    return cloud->hasManagedProxyCredentials();
}

QString AgentModePreferences::effectiveAgentLLMProvider() const
{
    if (hasManagedAgentOpenAIProxyCredentials())
        return QStringLiteral("openai");
    return ProModeRecommendedTools::normalizedProvider(proModeLLMProvider());
}

// The stored model is used only if it belongs to the effective provider. With "anthropic"
// configured and managed credentials present, the effective provider is "openai", so
// normalizedModel gets an empty model rather than a Claude name.
QString AgentModePreferences::effectiveAgentLLMModel() const
{
    const QString effective = effectiveAgentLLMProvider();
    const bool configured = effective == ProModeRecommendedTools::normalizedProvider(proModeLLMProvider());
    return ProModeRecommendedTools::normalizedModel(effective, configured ? proModeLLMModel() : QString());
}

std::optional<QString> AgentModePreferences::missingProModeProviderKeyMessage(const QString& actionHint) const
{
    if (hasManagedAgentOpenAIProxyCredentials())
        return std::nullopt;
    const QString provider = ProModeRecommendedTools::normalizedProvider(proModeLLMProvider());
    // Asked before the agent starts, maybe at launch: a key the locked keyring keeps is there,
    // and is read when a turn needs it.
    if (hasProModeProviderKey(provider))
        return std::nullopt;
    return QStringLiteral("Agent not started. Add a %1 API key %2.").arg(providerNameInMessages(provider), actionHint);
}

// Works from keys in memory, so those still in the Keychain have to be hydrated beforehand. Each
// assignment runs the key's change handling, which saves it and may schedule an agent refresh.
void AgentModePreferences::populateProModeProviderKeysFromAvailable()
{
    const QString ownProvider = store_.normalizedByokProvider();
    const QString ownKey = store_.byokApiKey().trimmed();
    const QString openAIKey = store_.openaiApiKey().trimmed();
    const QString groqKey = store_.groqApiKey().trimmed();

    // An agent key already present is kept. Otherwise an own key for this provider wins over the
    // shared key: with own provider "openai" and both keys set, the own key is copied.
    if (store_.proModeOpenAIApiKey().trimmed().isEmpty()) {
        if (ownProvider == QStringLiteral("openai") && !ownKey.isEmpty())
            store_.proModeOpenAIApiKey = ownKey;
        else if (!openAIKey.isEmpty())
            store_.proModeOpenAIApiKey = openAIKey;
    }
    if (store_.proModeGroqApiKey().trimmed().isEmpty()) {
        if (ownProvider == QStringLiteral("groq") && !ownKey.isEmpty())
            store_.proModeGroqApiKey = ownKey;
        else if (!groqKey.isEmpty())
            store_.proModeGroqApiKey = groqKey;
    }
}

}  // namespace ploxen
