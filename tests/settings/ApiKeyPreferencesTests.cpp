#include "settings/ApiKeyPreferences.h"

#include "platform/Keyring.h"
#include "platform/PromptOnceSecretStore.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;

namespace {

void putItem(test::SettingsStoreHarness& h, const QString& name, const QString& value)
{
    ASSERT_TRUE(h.secrets.write(KeychainManager::kDefaultService, name, value).ok());
}

std::optional<QString> item(const test::SettingsStoreHarness& h, const QString& name)
{
    return h.secrets.stored(KeychainManager::kDefaultService, name);
}

int count(const test::ServiceJournal& journal, const QString& call) { return static_cast<int>(journal.calls.count(call)); }

const QString kSpeechRefresh = QStringLiteral("providers.refreshStatus=groq-cloud");
const QString kAgentRefresh = QStringLiteral("agent.refresh");

// A store that has finished its start-up work, with an empty journal.
SettingsStore& apiKeyPreferencesSettledStore(test::SettingsStoreHarness& h)
{
    auto& s = h.make();
    h.settle();
    h.journal.calls.clear();
    return s;
}

}  // namespace

TEST(ApiKeyPreferences, NothingStoredGivesTheDefaultsAndNoKeyIsReadWhileLoading)
{
    test::SettingsStoreHarness h;
    putItem(h, QStringLiteral("groqApiKey"), QStringLiteral("gsk_in_keychain"));
    putItem(h, QStringLiteral("proModeAnthropicApiKey"), QStringLiteral("sk-ant-in-keychain"));
    auto& s = h.make();
    for (auto* key : {&s.groqApiKey, &s.openaiApiKey, &s.byokApiKey, &s.proModeAnthropicApiKey, &s.proModeOpenAIApiKey,
                      &s.proModeGoogleApiKey, &s.proModeGroqApiKey, &s.proModeBraveApiKey})
        EXPECT_TRUE((*key)().isEmpty()) << key->name().toStdString();
    EXPECT_FALSE(s.useOwnApiKey());
    EXPECT_EQ(s.byokProvider(), QStringLiteral("groq"));
    EXPECT_EQ(s.byokPreset(), QStringLiteral("groq"));
    EXPECT_EQ(s.byokBaseURL(), QStringLiteral("https://api.groq.com/openai/v1"));
    EXPECT_EQ(s.byokTranscriptionModel(), QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_FALSE(s.didHydrateApiKeysFromKeychain());
    h.settle();
    // Loading wrote nothing back to the Keychain.
    EXPECT_EQ(h.secrets.writeCount(), 2);
}

TEST(ApiKeyPreferences, StoredOwnKeySettingsAreReadWithTheirFallbacks)
{
    const QString groqRoot = QStringLiteral("https://api.groq.com/openai/v1");
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant(const SettingsStore&)> read;
        QVariant expected;
    };
    const auto baseURL = [](const SettingsStore& s) { return QVariant(s.byokBaseURL()); };
    const std::vector<Case> cases = {
        {"byokBaseURL", QStringLiteral("http://api.example.com/v1"), baseURL, groqRoot},
        {"byokBaseURL", QStringLiteral("https://"), baseURL, groqRoot},
        {"byokBaseURL", QStringLiteral("   "), baseURL, groqRoot},
        {"byokBaseURL", 42, baseURL, groqRoot},
        {"byokBaseURL", QStringLiteral(" https://proxy.example.com/openai/v1/// "), baseURL,
         QStringLiteral("https://proxy.example.com/openai/v1")},
        {"useOwnApiKey", QStringLiteral("yes"), [](const SettingsStore& s) { return QVariant(s.useOwnApiKey()); }, false},
        {"useOwnApiKey", true, [](const SettingsStore& s) { return QVariant(s.useOwnApiKey()); }, true},
        {"byokProvider", 7, [](const SettingsStore& s) { return QVariant(s.byokProvider()); }, QStringLiteral("groq")},
        {"byokPreset", QStringLiteral("openai"), [](const SettingsStore& s) { return QVariant(s.byokPreset()); },
         QStringLiteral("openai")},
        {"byokTranscriptionModel", QStringList{QStringLiteral("x")},
         [](const SettingsStore& s) { return QVariant(s.byokTranscriptionModel()); }, QStringLiteral("whisper-large-v3-turbo")},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(c.key), c.stored));
        EXPECT_EQ(c.read(h.make()), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST(ApiKeyPreferences, ValidatedHTTPSBaseURL)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("ftp://files.example.com"), std::nullopt},
        {QStringLiteral("https://exa mple.com"), std::nullopt},
        {QStringLiteral("https:///v1"), std::nullopt},
        {QStringLiteral("HTTPS://Api.Example.com/v1/"), QStringLiteral("HTTPS://Api.Example.com/v1")},
        {QStringLiteral("\thttps://api.example.com:8443\n"), QStringLiteral("https://api.example.com:8443")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ApiKeyPreferences::validatedHTTPSBaseURL(input), expected) << input.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ApiKeyPreferences, TheLegacyPlaintextKeyMovesIntoTheKeychainBeforeItLeavesTheDefaults)
{
    test::LogCapture log;
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("groqApiKey"), QStringLiteral("gsk_legacy_plaintext_key"));
    auto& s = h.make(/*synchronizeManagers*/ false);
    EXPECT_EQ(item(h, QStringLiteral("groqApiKey")), QStringLiteral("gsk_legacy_plaintext_key"));
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("groqApiKey")));
    EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_legacy_plaintext_key"));
    EXPECT_EQ(log.count({QStringLiteral("[SettingsStore] Removed legacy groqApiKey from UserDefaults; launch hydration is disabled")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("gsk_legacy")}), 0);
}

TEST(ApiKeyPreferences, ALegacyKeyTheKeychainRefusesStaysInTheDefaultsUntilAKeyIsSaved)
{
    test::LogCapture log;
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("groqApiKey"), QStringLiteral("gsk_legacy_plaintext_key"));
    h.secrets.setFailure(SecretStoreError::Unavailable);
    auto& s = h.make();
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("groqApiKey")), QStringLiteral("gsk_legacy_plaintext_key"));
    EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_legacy_plaintext_key"));
    EXPECT_EQ(h.transcription.groqApiKey, QStringLiteral("gsk_legacy_plaintext_key"));
    EXPECT_EQ(log.count({QStringLiteral("⚠️ [SettingsStore]"), QStringLiteral("legacy groqApiKey")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("Removed legacy groqApiKey")}), 0);

    // Once a Groq key reaches the Keychain the stale plaintext copy cannot come back over it.
    h.secrets.setFailure(std::nullopt);
    EXPECT_TRUE(s.storeApiKey(s.groqApiKey, QStringLiteral("gsk_new_key")));
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("groqApiKey")));
    EXPECT_EQ(item(h, QStringLiteral("groqApiKey")), QStringLiteral("gsk_new_key"));
}

TEST(ApiKeyPreferences, LegacyKeyEdgeCases)
{
    {
        SCOPED_TRACE("test host: nothing read or removed");
        test::SettingsStoreHarness h;
        h.isTestHost = true;
        h.standard()->setString(QStringLiteral("groqApiKey"), QStringLiteral("gsk_legacy"));
        auto& s = h.make();
        EXPECT_TRUE(s.groqApiKey().isEmpty());
        EXPECT_TRUE(h.standard()->contains(QStringLiteral("groqApiKey")));
        EXPECT_EQ(h.secrets.itemCount(), 0);
    }
    {
        SCOPED_TRACE("stored empty: neither removed nor logged");
        test::LogCapture log;
        test::SettingsStoreHarness h;
        h.standard()->setString(QStringLiteral("groqApiKey"), QString());
        h.make();
        EXPECT_TRUE(h.standard()->contains(QStringLiteral("groqApiKey")));
        EXPECT_EQ(log.count({QStringLiteral("legacy groqApiKey")}), 0);
        EXPECT_EQ(h.secrets.itemCount(), 0);
    }
}

TEST(ApiKeyPreferences, EachKeyIsSavedAsAssignedAndTellsItsOwnService)
{
    struct Case {
        Published<QString> SettingsStore::*key;
        bool speechRefresh;
        bool agentRefresh;
    };
    const std::vector<Case> cases = {
        {&SettingsStore::groqApiKey, true, false},
        {&SettingsStore::openaiApiKey, true, false},
        {&SettingsStore::byokApiKey, true, false},
        {&SettingsStore::proModeAnthropicApiKey, false, true},
        {&SettingsStore::proModeOpenAIApiKey, false, true},
        {&SettingsStore::proModeGoogleApiKey, false, true},
        {&SettingsStore::proModeGroqApiKey, false, true},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        auto& s = apiKeyPreferencesSettledStore(h);
        auto& key = s.*c.key;
        SCOPED_TRACE(key.name().toStdString());
        EXPECT_TRUE(s.storeApiKey(key, QStringLiteral(" key-with-blanks ")));
        h.settle();
        EXPECT_EQ(item(h, key.name()), QStringLiteral(" key-with-blanks "));
        EXPECT_EQ(count(h.journal, kSpeechRefresh), c.speechRefresh ? 1 : 0);
        EXPECT_EQ(count(h.journal, kAgentRefresh), c.agentRefresh ? 1 : 0);
        EXPECT_FALSE(h.standard()->contains(key.name())) << "a key reached the defaults";
        if (c.agentRefresh) {
            EXPECT_EQ(h.agentRuntime.refreshDelays.back(), std::chrono::milliseconds(900));
        }
    }
    test::SettingsStoreHarness h;
    auto& s = apiKeyPreferencesSettledStore(h);
    s.groqApiKey = QStringLiteral("gsk_handed_over");
    EXPECT_EQ(h.transcription.groqApiKey, QStringLiteral("gsk_handed_over"));
}

TEST(ApiKeyPreferences, ABackgroundSaveRefusesAKeyWithAControlCharacterBeforeAnythingHappens)
{
    test::SettingsStoreHarness h;
    auto& s = apiKeyPreferencesSettledStore(h);
    QList<ApiKeyPreferences::KeySaveOutcome> outcomes;
    const auto done = [&outcomes](ApiKeyPreferences::KeySaveOutcome outcome) { outcomes << outcome; };
    ASSERT_TRUE(s.storeApiKeyInBackground(s.groqApiKey, QStringLiteral(" gsk_good "), done));
    h.settle();
    ASSERT_EQ(outcomes, QList{ApiKeyPreferences::KeySaveOutcome::saved});
    ASSERT_EQ(item(h, QStringLiteral("groqApiKey")), QStringLiteral("gsk_good"));

    // Each would leave the header it travels in, or hide in it: a line break, C1's next line, a
    // zero-width space, a line separator, an escape.
    for (const QString& bad : {QStringLiteral("gsk_a\nX-Evil: 1"), QStringLiteral("gsk_a\u0085b"), QStringLiteral("gsk_a\u200Bb"),
                               QStringLiteral("gsk_a\u2028b"), QStringLiteral("gsk_a\u001Bb")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(s.storeApiKeyInBackground(s.groqApiKey, bad, done));
        h.settle();
        EXPECT_EQ(item(h, QStringLiteral("groqApiKey")), QStringLiteral("gsk_good"));
        EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_good"));
    }
    EXPECT_EQ(outcomes.size(), 1);
}

TEST(ApiKeyPreferences, TheBraveKeyIsStoredTrimmedAndDeletedWhenBlank)
{
    test::SettingsStoreHarness h;
    auto& s = apiKeyPreferencesSettledStore(h);
    EXPECT_TRUE(s.storeApiKey(s.proModeBraveApiKey, QStringLiteral("  BSA-key \n")));
    EXPECT_EQ(item(h, QStringLiteral("proModeBraveApiKey")), QStringLiteral("BSA-key"));
    EXPECT_TRUE(s.storeApiKey(s.proModeBraveApiKey, QStringLiteral("   ")));
    EXPECT_EQ(item(h, QStringLiteral("proModeBraveApiKey")), std::nullopt);
    h.settle();
    EXPECT_EQ(count(h.journal, kAgentRefresh), 0);
    EXPECT_EQ(count(h.journal, kSpeechRefresh), 0);
}

TEST(ApiKeyPreferences, AFailedKeychainSaveOrDeleteIsReportedAndLoggedWithoutTheKey)
{
    test::LogCapture log;
    test::SettingsStoreHarness h;
    auto& s = apiKeyPreferencesSettledStore(h);
    putItem(h, QStringLiteral("proModeBraveApiKey"), QStringLiteral("BSA-old"));
    h.secrets.setFailure(SecretStoreError::Denied);

    EXPECT_FALSE(s.storeApiKey(s.openaiApiKey, QStringLiteral("sk-proj-abcdefghijklmnopqrstuvwx")));
    EXPECT_EQ(s.openaiApiKey(), QStringLiteral("sk-proj-abcdefghijklmnopqrstuvwx"));  // kept for this run
    EXPECT_FALSE(s.storeApiKey(s.proModeBraveApiKey, QString()));
    EXPECT_GE(log.count({QStringLiteral("❌ [SettingsStore]"), QStringLiteral("openaiApiKey")}), 1);
    EXPECT_GE(log.count({QStringLiteral("❌ [SettingsStore]"), QStringLiteral("proModeBraveApiKey")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("abcdefghijklmnop")}), 0);

    h.secrets.setFailure(std::nullopt);
    EXPECT_TRUE(s.storeApiKey(s.openaiApiKey, QStringLiteral("sk-second")));
    // Not a key property: nothing to report as saved.
    EXPECT_FALSE(s.storeApiKey(s.byokPreset, QStringLiteral("openai")));
}

// A key the user clears while the keyring is locked (it locked during the run; the user cancels
// the window the removal raises) is gone for good: the editor says the keyring keeps it for now,
// no later launch reads it back or asks for it, and it is deleted from the keyring at the next
// launch that finds it unlocked, or when it is unlocked during a run.
TEST(ApiKeyPreferences, AKeyClearedWhileTheKeyringIsLockedNeverComesBack)
{
    const QString name = QStringLiteral("groqApiKey");
    for (const bool nextLaunchUnlocked : {true, false}) {
        SCOPED_TRACE(nextLaunchUnlocked ? "the next launch finds it unlocked" : "unlocked during the next launch");
        test::SettingsStoreHarness h;
        InMemoryKeyring keyring;
        std::unique_ptr<PromptOnceSecretStore> gate;
        std::unique_ptr<KeychainManager> keychain;
        const auto launch = [&]() -> SettingsStore& {
            h.store.reset();
            keychain.reset();
            gate = std::make_unique<PromptOnceSecretStore>(h.secrets, keyring, std::chrono::seconds(30));
            keychain = std::make_unique<KeychainManager>(*gate, false, h.standard());
            h.keychainInUse = keychain.get();
            SettingsStore& s = apiKeyPreferencesSettledStore(h);
            s.hydrateApiKeysFromKeychainIfNeeded(true);
            return s;
        };
        QList<ApiKeyPreferences::KeySaveOutcome> outcomes;
        const auto done = [&outcomes](ApiKeyPreferences::KeySaveOutcome outcome) { outcomes << outcome; };

        SettingsStore* s = &launch();
        ASSERT_TRUE(s->storeApiKeyInBackground(s->groqApiKey, QStringLiteral("gsk_mine"), done));
        h.settle();
        keyring.setState(KeyringState::locked);
        keyring.addLockedItem(KeychainManager::kDefaultService, name);
        ASSERT_TRUE(s->storeApiKeyInBackground(s->groqApiKey, QString(), done));
        h.settle();
        ASSERT_EQ(keyring.asked().size(), 1u);
        keyring.answer(false);
        EXPECT_EQ(outcomes, (QList{ApiKeyPreferences::KeySaveOutcome::saved, ApiKeyPreferences::KeySaveOutcome::removalPending}));
        EXPECT_EQ(s->groqApiKey(), QString());
        EXPECT_EQ(item(h, name), QStringLiteral("gsk_mine"));

        if (nextLaunchUnlocked)
            keyring.setState(KeyringState::ready);
        s = &launch();
        EXPECT_EQ(s->groqApiKey(), QString());
        EXPECT_EQ(keyring.asked().size(), 1u) << "the launch asked the user for a key nobody will use";
        if (!nextLaunchUnlocked) {
            EXPECT_EQ(item(h, name), QStringLiteral("gsk_mine"));
            keyring.setState(KeyringState::ready);
        }
        EXPECT_EQ(item(h, name), std::nullopt);
        s = &launch();
        EXPECT_EQ(s->groqApiKey(), QString());
        h.store.reset();
    }
}

TEST(ApiKeyPreferences, UnderATestHostTheKeychainIsNeverWrittenOrHydrated)
{
    test::SettingsStoreHarness h;
    h.isTestHost = true;
    putItem(h, QStringLiteral("groqApiKey"), QStringLiteral("gsk_in_keychain"));
    auto& s = apiKeyPreferencesSettledStore(h);
    const int writes = h.secrets.writeCount();
    EXPECT_FALSE(s.storeApiKey(s.groqApiKey, QStringLiteral("gsk_typed")));
    EXPECT_FALSE(s.storeApiKey(s.openaiApiKey, QStringLiteral("sk-typed")));
    EXPECT_EQ(h.secrets.writeCount(), writes);
    s.groqApiKey = QString();
    s.hydrateApiKeysFromKeychainIfNeeded(true);
    EXPECT_TRUE(s.groqApiKey().isEmpty());
    EXPECT_FALSE(s.didHydrateApiKeysFromKeychain());
}

TEST(ApiKeyPreferences, TurningOwnKeysOnHydratesOnceAndNeverClearsAKey)
{
    test::SettingsStoreHarness h;
    putItem(h, QStringLiteral("groqApiKey"), QStringLiteral("gsk_first"));
    auto& s = apiKeyPreferencesSettledStore(h);
    s.openaiApiKey = QStringLiteral("sk-typed-this-run");
    ASSERT_TRUE(h.secrets.remove(KeychainManager::kDefaultService, QStringLiteral("openaiApiKey")).ok());  // a key missing there is kept
    s.hydrateApiKeysFromKeychainIfNeeded(false);
    EXPECT_TRUE(s.groqApiKey().isEmpty()) << "own keys are off";

    s.useOwnApiKey = true;
    EXPECT_TRUE(s.didHydrateApiKeysFromKeychain());
    EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_first"));
    EXPECT_EQ(s.openaiApiKey(), QStringLiteral("sk-typed-this-run"));

    putItem(h, QStringLiteral("groqApiKey"), QStringLiteral("gsk_second"));
    s.useOwnApiKey = false;
    s.useOwnApiKey = true;
    EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_first")) << "a second non-forced hydration read the Keychain";
    s.hydrateApiKeysFromKeychainIfNeeded(true);
    EXPECT_EQ(s.groqApiKey(), QStringLiteral("gsk_second"));
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useOwnApiKey")), true);
}

TEST(ApiKeyPreferences, WithoutAnOwnKeyItemTheOwnKeyIsTakenOnlyFromItsOwnProvider)
{
    struct Case {
        const char* byokProvider;
        const char* groqItem;
        const char* openaiItem;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"groq", "gsk_groq", nullptr, QStringLiteral("gsk_groq")},
        {"", "gsk_groq", "sk-openai", QStringLiteral("gsk_groq")},
        {"openai", "gsk_groq", "sk-openai", QStringLiteral("sk-openai")},
        {" OpenAI ", "gsk_groq", "sk-openai", QStringLiteral("sk-openai")},
        // Another provider's key is never copied in: it would be sent to the own-key endpoint.
        {"openai", "gsk_groq", nullptr, std::nullopt},
        {"mistral", "gsk_groq", "sk-openai", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byokProvider);
        test::SettingsStoreHarness h;
        h.standard()->setString(QStringLiteral("byokProvider"), QString::fromLatin1(c.byokProvider));
        if (c.groqItem)
            putItem(h, QStringLiteral("groqApiKey"), QString::fromLatin1(c.groqItem));
        if (c.openaiItem)
            putItem(h, QStringLiteral("openaiApiKey"), QString::fromLatin1(c.openaiItem));
        auto& s = apiKeyPreferencesSettledStore(h);
        s.hydrateApiKeysFromKeychainIfNeeded(true);
        EXPECT_EQ(s.byokApiKey(), c.expected.value_or(QString()));
        EXPECT_EQ(item(h, QStringLiteral("byokApiKey")), c.expected);
    }
}

TEST(ApiKeyPreferences, HydrationTellsTheServicesOnlyWhenAKeyReallyChanged)
{
    test::SettingsStoreHarness h;
    putItem(h, QStringLiteral("groqApiKey"), QStringLiteral("gsk_stored"));
    putItem(h, QStringLiteral("byokApiKey"), QStringLiteral("gsk_own"));
    putItem(h, QStringLiteral("proModeAnthropicApiKey"), QStringLiteral("sk-ant-stored"));
    auto& s = apiKeyPreferencesSettledStore(h);
    const int writes = h.secrets.writeCount();

    s.hydrateApiKeysFromKeychainIfNeeded(true);
    h.settle();
    EXPECT_EQ(count(h.journal, kSpeechRefresh), 2);  // groqApiKey and byokApiKey
    EXPECT_EQ(count(h.journal, kAgentRefresh), 1);
    EXPECT_EQ(h.secrets.writeCount(), writes) << "keys read from their own items were written back";

    h.journal.calls.clear();
    s.hydrateApiKeysFromKeychainIfNeeded(true);
    s.hydrateApiKeysFromKeychainIfNeeded(true);
    h.settle();
    EXPECT_TRUE(h.journal.calls.isEmpty()) << h.journal.calls.join(QStringLiteral(", ")).toStdString();
}

TEST(ApiKeyPreferences, AReadOnlyHydrationNeverReconfiguresTheAgentRuntime)
{
    test::SettingsStoreHarness h;
    putItem(h, QStringLiteral("proModeAnthropicApiKey"), QStringLiteral("sk-ant-stored"));
    putItem(h, QStringLiteral("proModeGroqApiKey"), QStringLiteral("gsk_agent"));
    auto& s = apiKeyPreferencesSettledStore(h);
    s.hydrateApiKeysFromKeychainIfNeeded(true, ApiKeyPreferences::KeyHydrationEffect::readOnly);
    h.settle();
    EXPECT_EQ(s.proModeAnthropicApiKey(), QStringLiteral("sk-ant-stored"));
    EXPECT_EQ(count(h.journal, kAgentRefresh), 0);
    // A later change by the user still reconfigures it.
    s.proModeAnthropicApiKey = QStringLiteral("sk-ant-new");
    h.settle();
    EXPECT_EQ(count(h.journal, kAgentRefresh), 1);
}

TEST(ApiKeyPreferences, EveryOwnKeySettingChangeIsSavedAndRefreshesTheCloudSpeechProviderOnce)
{
    struct Case {
        std::function<void(SettingsStore&)> change;
        const char* key;
        QVariant saved;
    };
    const std::vector<Case> cases = {
        {[](SettingsStore& s) { s.useOwnApiKey = true; }, "useOwnApiKey", true},
        {[](SettingsStore& s) { s.byokProvider = QStringLiteral("openai"); }, "byokProvider", QStringLiteral("openai")},
        {[](SettingsStore& s) { s.byokPreset = QStringLiteral("openai"); }, "byokPreset", QStringLiteral("openai")},
        // Saved as given; the resolution validates it on use.
        {[](SettingsStore& s) { s.byokBaseURL = QStringLiteral("http://plain.example"); }, "byokBaseURL",
         QStringLiteral("http://plain.example")},
        {[](SettingsStore& s) { s.byokTranscriptionModel = QStringLiteral("whisper-large-v3"); }, "byokTranscriptionModel",
         QStringLiteral("whisper-large-v3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        test::SettingsStoreHarness h;
        auto& s = apiKeyPreferencesSettledStore(h);
        c.change(s);
        h.settle();
        EXPECT_EQ(count(h.journal, kSpeechRefresh), 1);
        EXPECT_EQ(h.standard()->value(QString::fromLatin1(c.key)), c.saved);
    }
}

TEST(ApiKeyPreferences, AgentKeyChangesWhileProvisioningScheduleNoRefresh)
{
    test::SettingsStoreHarness h;
    auto& s = apiKeyPreferencesSettledStore(h);
    h.agentRuntime.provisioning = true;
    s.proModeOpenAIApiKey = QStringLiteral("sk-agent");
    h.settle();
    EXPECT_EQ(count(h.journal, kAgentRefresh), 0);
    EXPECT_EQ(item(h, QStringLiteral("proModeOpenAIApiKey")), QStringLiteral("sk-agent"));
}
