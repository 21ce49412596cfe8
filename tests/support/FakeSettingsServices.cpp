/*
 * Records what the settings store pushes to its services and builds a store around those
 * recorders. Most fakes append a line to the one shared journal, and several also keep the values
 * received in fields of their own. The harness hands out pointers to its fakes, constructs the
 * store over in-memory defaults, and moves virtual time forward so that delayed work runs. Two
 * helpers convert between JSON values and stored bytes.
 */
#include "support/FakeSettingsServices.h"

namespace ploxen::test {

void FakeTranscriptionTarget::setUseOnDevice(bool v)
{
    useOnDevice = v;
    // A bool is formatted as a number, so true is logged as "transcription.useOnDevice=1".
    journal.calls << QStringLiteral("transcription.useOnDevice=%1").arg(v);
}

void FakeTranscriptionTarget::setUseCloud(bool v)
{
    useCloud = v;
    journal.calls << QStringLiteral("transcription.useCloud=%1").arg(v);
}

// The journal line notes just that a key was set; its value is found in groqApiKey.
void FakeTranscriptionTarget::setGroqApiKey(const QString& v)
{
    groqApiKey = v;
    journal.calls << QStringLiteral("transcription.groqApiKey");
}

void FakeTranscriptionTarget::setLanguage(const QString& v)
{
    language = v;
    journal.calls << QStringLiteral("transcription.language=%1").arg(v);
}

void FakeSoundTarget::setEnabled(bool v) { journal.calls << QStringLiteral("sound.enabled=%1").arg(v); }

void FakeSoundTarget::setSoundEffect(const QString& v) { journal.calls << QStringLiteral("sound.effect=%1").arg(v); }

void FakeSoundTarget::setOutputVolume(float v) { journal.calls << QStringLiteral("sound.volume=%1").arg(v); }

void FakeSoundTarget::setScopeEnabled(SoundScope s, bool v)
{
    // The scope appears as its enumerator's number: scope 2 switched off reads "sound.scope2=0".
    journal.calls << QStringLiteral("sound.scope%1=%2").arg(static_cast<int>(s)).arg(v);
}

void FakeWakeWordTarget::updateConfiguration(const WakeWordConfig& c)
{
    configs.push_back(c);
    journal.calls << QStringLiteral("wake.update");
}

void FakeProviderTarget::resetAdminSonvaleCircuit() { journal.calls << QStringLiteral("providers.resetCircuit"); }

void FakeProviderTarget::refreshProviderStatus(STTProviderType t)
{
    // Logged in the persisted spelling, so expectations compare against the raw value.
    journal.calls << QStringLiteral("providers.refreshStatus=%1").arg(STTProvider::persistedRawValue(t));
}

void FakeProviderTarget::setSelectedProviderType(STTProviderType t)
{
    selected = t;
    journal.calls << QStringLiteral("providers.selected=%1").arg(STTProvider::persistedRawValue(t));
}

void FakeProviderTarget::updateLanguageForAllProviders(const QString& l)
{
    languages << l;
    journal.calls << QStringLiteral("providers.language=%1").arg(l);
}

void FakeHotkeyTarget::setHotkey(HotkeyType k) { journal.calls << QStringLiteral("hotkeys.setHotkey=%1").arg(toString(k)); }

void FakeHotkeyTarget::setShortcutBindings(const ShortcutBindings& b)
{
    last = b;
    journal.calls << QStringLiteral("hotkeys.setShortcutBindings");
}

bool FakeLaunchAtLogin::setEnabled(bool v)
{
    // A simulated refusal leaves enabled as it was and writes nothing to the journal.
    if (failChanges)
        return false;
    enabled = v;
    return true;
}

// Notes which models were to be kept and reports nothing as removed; statuses stay untouched.
QStringList FakeLocalLLMRuntime::pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping)
{
    pruneRequests.push_back(keeping);
    return {};
}

LocalLLMStatus FakeLocalLLMRuntime::status(LocalLLMModel model) const
{
    const auto it = statuses.find(model);
    // A model the test has not seeded reads as not loaded.
    return it == statuses.end() ? LocalLLMStatus::notLoaded() : it->second;
}

void FakeMemoryManager::performCleanup(bool aggressive)
{
    journal.calls << QStringLiteral("memory.cleanup=%1").arg(aggressive);
}

void FakeSavedRecordings::clearSavedRecordings()
{
    // Later size queries see the recordings gone.
    size = 0;
    journal.calls << QStringLiteral("recordings.clear");
}

void FakeSpeechCaches::clearTranscriptionCache() { journal.calls << QStringLiteral("speech.clearCache"); }

void FakeSpeechCaches::pruneObsoleteASRCache(int keepingVersion)
{
    journal.calls << QStringLiteral("speech.pruneASRCache=%1").arg(keepingVersion);
}

void FakeAgentRuntime::scheduleConfigurationRefresh(std::chrono::nanoseconds delay)
{
    // The delay is kept here and not in the journal line; no refresh is run.
    refreshDelays.push_back(delay);
    journal.calls << QStringLiteral("agent.refresh");
}

void FakeAssistantMemory::recordEvent(const QString& source, const QString& title, const QString& body,
                                      const QMap<QString, QString>& metadata)
{
    events.push_back({source, title, body, metadata});
}

// Runs as the initialiser of migrationsMarkedDone, so the marks are stored before a test can build
// a store. It uses domain, which must therefore stay declared earlier in the harness. The returned
// true merely gives that member its value.
bool SettingsStoreHarness::markMigrationsDone()
{
    standard()->setBool(SettingsMigrations::kRoutingMarkerKey, true);
    standard()->setInteger(SettingsMigrations::kProductionQualityProfileKey,
                           SettingsMigrations::kProductionQualityProfileVersion);
    standard()->setInteger(SettingsMigrations::kLocalLLMModelMigrationKey,
                           SettingsMigrations::kLocalLLMModelMigrationVersion);
    return true;
}

// The pointers refer to members of the harness, which must outlive whatever uses them; store is
// declared after the fakes and so is destroyed before them.
SettingsServices SettingsStoreHarness::services()
{
    SettingsServices s;
    s.hotkeys = &hotkeys;
    // Read when the store is made: a test has to set keychainInUse and isTestHost before calling
    // make().
    s.keychain = keychainInUse ? keychainInUse : &keychain;
    s.agentRuntime = &agentRuntime;
    s.managedCloud = &managedCloud;
    s.transcription = &transcription;
    s.sound = &sound;
    s.wakeWord = &wakeWord;
    s.providers = &providers;
    // The same fake stands behind both provider interfaces.
    s.providerStatus = &providers;
    s.localLLM = &localLLM;
    s.launchAtLogin = &launchAtLogin;
    s.memoryManager = &memoryManager;
    s.savedRecordings = &savedRecordings;
    s.speechCaches = &speechCaches;
    s.assistantMemory = &assistantMemory;
    s.isTestHost = isTestHost;
    return s;
}

SettingsStore& SettingsStoreHarness::make(bool synchronizeManagers)
{
    // A second call replaces the store over the same defaults, as a relaunch would. The new one is
    // constructed before the old one is destroyed, and references to the old one then dangle.
    store = std::make_unique<SettingsStore>(domain.standard(), scope, synchronizeManagers, services(), saveQueue,
                                            time.scheduler());
    return *store;
}

void SettingsStoreHarness::settle() { time.advance(std::chrono::seconds(2)); }

// Settling first keeps the load-time saves from mixing with those a test triggers.
SettingsStore& SignedIn::make()
{
    auto& store = h.make();
    h.settle();
    return store;
}

QByteArray json(const QJsonValue& value)
{
    // A value that is neither array nor object is written as "{}", since toObject() yields an
    // empty object for it.
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonValue storedJson(UserDefaults& suite, const QString& key)
{
    const auto bytes = suite.dataValue(key);
    if (!bytes)
        return QJsonValue::Undefined;
    // Bytes that do not parse give an empty object, so undefined still means that the key is
    // absent.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

}  // namespace ploxen::test
