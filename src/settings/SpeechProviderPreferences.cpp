/*
 * Loads the speech recognition settings, hands them to the transcription and provider services,
 * and keeps them consistent as they change. Construction steps load privacy mode before the
 * provider, because the provider, the cloud switch and the fallback flag all depend on it. After
 * that, each change runs a handler that saves the value and assigns the related ones, whose
 * handlers run in turn. Comparing before assigning is what ends these chains between the cloud
 * switch and the provider. Provider service calls are scheduled tasks that look up the store and
 * its services when they run.
 */
#include "settings/SpeechProviderPreferences.h"

#include "settings/LocalPrivacyPolicy.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace ploxen {

namespace {

const QString kLegacyProviderKey = QStringLiteral("selectedSTTProvider");

}  // namespace

SpeechProviderPreferences::SpeechProviderPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // The cloud switch read here is provisional: step 24 replaces it once the provider is known.
    store.registerStep(Seq::Construction, 7, [this] {
        useCloud.load(store_.readTruth(useCloud.name()));
        // Must be loaded before step 24, which passes it to the provider choice and uses it to
        // hold the cloud switch and the fallback off.
        localPrivacyModeEnabled.load(store_.readTruth(localPrivacyModeEnabled.name()));
    });
    store.registerStep(Seq::Construction, 9.2, [this] {
        managedTranscriptionEngine.load(ManagedTranscription::resolve(store_.readOptionalText(managedTranscriptionEngine.name())));
    });
    store.registerStep(Seq::Construction, 17.2, [this] {
        useOnDevice.load(store_.readTruthOrDefault(useOnDevice.name(), true));
    });
    store.registerStep(Seq::Construction, 24, [this] { loadProviderAndFallback(); });
    store.registerStep(Seq::Construction, 25, [this] {
        LogLine("[SettingsStore]", QStringLiteral("🔧"))
            .text(QStringLiteral("Loaded provider: ") + STTProvider::displayName(selectedProvider()));
    });
    store.registerStep(Seq::Construction, 26.1, [this] { loadLiveStreamingSwitches(); });
    // Handlers are installed once everything is loaded, so loading never saves or pushes.
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });

    // The privacy rule is applied again at the push, so the service is given false in privacy mode
    // whatever the switch holds.
    store.registerStep(Seq::SyncToManagers, 3.1, [this] {
        if (auto* transcription = store_.services().transcription)
            transcription->setUseCloud(!localPrivacyModeEnabled() && useCloud());
    });
    store.registerStep(Seq::SyncToManagers, 3.4, [this] {
        if (auto* transcription = store_.services().transcription)
            transcription->setUseOnDevice(useOnDevice());
    });
    // The provider and the language are read when the task runs, so a change made in between is
    // included. The provider is set before the language is updated.
    store.registerStep(Seq::SyncToManagers, 6, [this] {
        QPointer<SettingsStore> guard(&store_);
        store_.scheduler().schedule(Duration::zero(), [guard] {
            if (!guard || !guard->services().providers)
                return;
            auto* providers = guard->services().providers;
            providers->setSelectedProviderType(
                LocalPrivacyPolicy::effectiveProvider(guard->selectedProvider(), guard->localPrivacyModeEnabled()));
            providers->updateLanguageForAllProviders(guard->language());
        });
    });
}

// A later source counts only when the earlier ones give no provider. With a recognised local id
// under "selectedProvider" and "useCloud" true, the result is local; with neither id usable and
// "useCloud" true it is Groq. With nothing stored it is the canonical local provider. The privacy
// rule is applied last, so it overrides all of these.
STTProviderType SpeechProviderPreferences::resolveStoredProvider(const UserDefaults& defaults,
                                                                 bool localPrivacyModeEnabled)
{
    auto provider = STTProvider::persistedProviderType(defaults.stringValue(QStringLiteral("selectedProvider")));
    if (!provider)
        provider = STTProvider::persistedProviderType(defaults.stringValue(kLegacyProviderKey));
    if (!provider && defaults.boolValue(QStringLiteral("useCloud")).value_or(false))
        provider = STTProviderType::groqCloud;
    return LocalPrivacyPolicy::effectiveProvider(provider.value_or(canonicalLocalSTTProvider), localPrivacyModeEnabled);
}

void SpeechProviderPreferences::loadProviderAndFallback()
{
    UserDefaults& defaults = store_.defaults();
    const STTProviderType provider = resolveStoredProvider(defaults, localPrivacyModeEnabled());
    selectedProvider.load(provider);

    // Written at once, not debounced, so a legacy or non-canonical id is gone from the defaults
    // before anything that reads the keys itself runs.
    const QString raw = STTProvider::persistedRawValue(provider);
    if (defaults.stringValue(selectedProvider.name()) != raw)
        defaults.setString(selectedProvider.name(), raw);
    // The legacy key is kept in step only where it still exists; it is never created.
    if (defaults.contains(kLegacyProviderKey) && defaults.stringValue(kLegacyProviderKey) != raw)
        defaults.setString(kLegacyProviderKey, raw);

    // Derived from the provider, not from the stored switch: a stored true beside a local provider
    // loads as false. This keeps the two in agreement before any handler exists to do so.
    useCloud.load(!localPrivacyModeEnabled() && provider == STTProviderType::groqCloud);
    temporaryCloudTranscriptionFallback.load(
        !localPrivacyModeEnabled() && store_.readTruth(temporaryCloudTranscriptionFallback.name()));
}

void SpeechProviderPreferences::loadLiveStreamingSwitches()
{
    // A missing (or unreadable) switch is written as false so every later launch reads it.
    const auto stored = store_.defaults().boolValue(enableLiveStreamingDictation.name());
    if (!stored)
        store_.defaults().setBool(enableLiveStreamingDictation.name(), false);
    // The mirrors take this value too. What is stored under their own keys is not read here, so a
    // mirror changed on its own lasts only until the next load.
    const bool on = stored.value_or(false);
    enableLiveStreamingDictation.load(on);
    for (Published<bool>* mirror : {&enableAdminSonvaleParakeet, &enableAdminSonvaleStreamingPreview,
                                    &enableAdminPartialInjectionPreview, &enableAdminChunkedLivePreview})
        mirror->load(on);
}

void SpeechProviderPreferences::installChangeHandling()
{
    useCloud.setDidSet([this](const bool&) { handleUseCloudChange(); });
    localPrivacyModeEnabled.setDidSet([this](const bool&) { handlePrivacyModeChange(); });
    selectedProvider.setDidSet([this](const STTProviderType&) { handleSelectedProviderChange(); });
    store_.saveOnEveryAssignment(temporaryCloudTranscriptionFallback);
    // The cloud recognizer reads the engine itself when it transcribes; saving is all there is.
    store_.saveOnEveryAssignment(managedTranscriptionEngine, [](ManagedTranscriptionEngine engine) {
        return QVariant(ManagedTranscription::rawValue(engine));
    });
    enableLiveStreamingDictation.setDidSet([this](const bool&) { handleLiveStreamingChange(); });
    // This mirror has its own handler because a change of it must also refresh the provider status
    // and, when on, reset the circuit. The other three only need saving.
    enableAdminSonvaleParakeet.setDidSet([this](const bool&) { handleAdminSonvaleParakeetChange(); });
    store_.saveOnEveryAssignment(enableAdminSonvaleStreamingPreview);
    store_.saveOnEveryAssignment(enableAdminPartialInjectionPreview);
    store_.saveOnEveryAssignment(enableAdminChunkedLivePreview);
    useOnDevice.setDidSet([this](const bool&) {
        store_.debouncedSave(useOnDevice.name(), useOnDevice());
        if (auto* transcription = store_.services().transcription)
            transcription->setUseOnDevice(useOnDevice());
    });
}

// Keeps the provider in step with the switch. Turning it on with a local provider assigns Groq;
// the provider handler then finds the switch already on and assigns nothing back. Turning it off
// replaces only Groq, so another selected provider is left as it is.
void SpeechProviderPreferences::handleUseCloudChange()
{
    const bool value = useCloud();
    // Privacy guard: the switch snaps back, and the handling runs again for false.
    if (value && localPrivacyModeEnabled()) {
        useCloud = false;
        return;
    }
    store_.debouncedSave(useCloud.name(), value);
    if (auto* transcription = store_.services().transcription)
        transcription->setUseCloud(value);
    if (value && selectedProvider() != STTProviderType::groqCloud)
        selectedProvider = STTProviderType::groqCloud;
    else if (!value && selectedProvider() == STTProviderType::groqCloud)
        selectedProvider = canonicalLocalSTTProvider;
}

void SpeechProviderPreferences::handlePrivacyModeChange()
{
    store_.debouncedSave(localPrivacyModeEnabled.name(), localPrivacyModeEnabled());
    // Turning privacy mode off only saves the flag. The values forced while it was on stay as they
    // are, so the cloud does not come back by itself.
    if (!localPrivacyModeEnabled())
        return;
    if (temporaryCloudTranscriptionFallback())
        temporaryCloudTranscriptionFallback = false;
    // Privacy mode already reads as true here, so the nested handlers cannot select the cloud
    // again. If Groq was selected, clearing the switch also moves the provider to local, and the
    // next check then has nothing left to do; that check still catches any other provider that is
    // not the canonical one.
    if (useCloud())
        useCloud = false;
    if (selectedProvider() != canonicalLocalSTTProvider)
        selectedProvider = canonicalLocalSTTProvider;
    if (!useOnDevice())
        useOnDevice = true;
    const QString fast = CloudTextPreferences::defaultCloudDictationPostProcessingMode;
    // The comparison uses the normalized id, so a stored value that already stands for this mode
    // is not rewritten.
    if (CloudTextPreferences::normalizedCloudDictationPostProcessingModeID(store_.cloudDictationPostProcessingMode()) != fast)
        store_.cloudDictationPostProcessingMode = fast;
    // Pushed even when nothing above had to change: with the cloud already off and on-device
    // already on, no handler runs, yet the service must still be told.
    if (auto* transcription = store_.services().transcription) {
        transcription->setUseCloud(false);
        transcription->setUseOnDevice(true);
    }
}

void SpeechProviderPreferences::handleSelectedProviderChange()
{
    const STTProviderType provider = selectedProvider();
    // Privacy guard: anything but the local provider is replaced, and the handling runs again.
    if (localPrivacyModeEnabled() && provider != canonicalLocalSTTProvider) {
        selectedProvider = canonicalLocalSTTProvider;
        return;
    }
    store_.debouncedSave(selectedProvider.name(), STTProvider::persistedRawValue(provider));
    // The task hands over the provider current when it runs, so quick changes end with the last.
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard] {
        if (guard && guard->services().providers)
            guard->services().providers->setSelectedProviderType(guard->selectedProvider());
    });
    // The switch follows the provider. Going from Groq to local turns it off, and its handler
    // stops there because the provider is no longer Groq.
    const bool cloud = provider == STTProviderType::groqCloud;
    if (cloud != useCloud())
        useCloud = cloud;
    // The temporary route exists only on Groq, so leaving Groq by any path ends it.
    if (!cloud && temporaryCloudTranscriptionFallback())
        temporaryCloudTranscriptionFallback = false;
}

void SpeechProviderPreferences::handleLiveStreamingChange()
{
    const bool on = enableLiveStreamingDictation();
    store_.debouncedSave(enableLiveStreamingDictation.name(), on);
    if (on)
        scheduleCircuitReset();
    // One way only: the switch sets the mirrors, but changing a mirror does not change the switch
    // or the other mirrors.
    enableAdminSonvaleParakeet = on;
    enableAdminSonvaleStreamingPreview = on;
    enableAdminPartialInjectionPreview = on;
    enableAdminChunkedLivePreview = on;
}

void SpeechProviderPreferences::handleAdminSonvaleParakeetChange()
{
    const bool on = enableAdminSonvaleParakeet();
    store_.debouncedSave(enableAdminSonvaleParakeet.name(), on);
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard] {
        if (guard && guard->services().providerStatus)
            guard->services().providerStatus->refreshProviderStatus(canonicalLocalSTTProvider);
    });
    if (on)
        scheduleCircuitReset();
}

// The guard turns null when the store is destroyed, so a task still waiting then does nothing. The
// providers service is also looked up when the task runs, since it may be absent.
void SpeechProviderPreferences::scheduleCircuitReset()
{
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard] {
        if (guard && guard->services().providers)
            guard->services().providers->resetAdminSonvaleCircuit();
    });
}

void SpeechProviderPreferences::activateTemporaryCloudTranscriptionFallback()
{
    if (localPrivacyModeEnabled()) {
        LogLine("[SettingsStore]")
            .text(QStringLiteral("Ignoring temporary cloud fallback because Local privacy mode is enabled"));
        return;
    }
    // Set before the cloud goes on, so the handlers that follow already see a temporary route.
    // They keep the flag, because the provider they arrive at is Groq. When the cloud was already
    // on, this flag is what makes the route temporary.
    temporaryCloudTranscriptionFallback = true;
    if (!useCloud()) {
        useCloud = true;  // selects the Groq provider
        return;
    }
    if (selectedProvider() != STTProviderType::groqCloud)
        selectedProvider = STTProviderType::groqCloud;
}

void SpeechProviderPreferences::resolveTemporaryCloudTranscriptionFallbackToLocal()
{
    if (!temporaryCloudTranscriptionFallback())
        return;
    // Cleared first, so when the provider becomes local its handler finds the flag already off and
    // does not assign it again.
    temporaryCloudTranscriptionFallback = false;
    if (useCloud()) {
        useCloud = false;  // selects the local provider
        return;
    }
    // Reached only with the switch already off; it covers Groq still being selected in that state.
    if (selectedProvider() == STTProviderType::groqCloud)
        selectedProvider = canonicalLocalSTTProvider;
}

}  // namespace ploxen
