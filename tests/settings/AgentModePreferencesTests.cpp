#include "settings/AgentModePreferences.h"

#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;

namespace {

const QString kAnthropicDefault = QStringLiteral("claude-sonnet-4-20250514");
const QString kOpenAIDefault = QStringLiteral("gpt-5.4-mini");

SettingsStore& agentModePreferencesSettledStore(test::SettingsStoreHarness& h)
{
    auto& s = h.make();
    h.settle();
    h.journal.calls.clear();
    return s;
}

void giveManagedCredentials(test::SettingsStoreHarness& h)
{
    h.managedCloud.config = {QStringLiteral("https://project.example.co/functions/v1"), QStringLiteral("anon")};
    h.managedCloud.hasCredentials = true;
}

}  // namespace

TEST(AgentModePreferences, NothingStoredGivesTheDefaultsAndWritesNothingBack)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_FALSE(s.proModeEnabled());
    EXPECT_TRUE(s.localAgentRuntimeEnabled());
    for (auto* off : {&s.proModeOnboardingCompleted, &s.proModeSettingsExpanded, &s.proModeAdvancedExpanded,
                      &s.proModeSafeAPIMode, &s.enableAssistant2Canary})
        EXPECT_FALSE((*off)()) << off->name().toStdString();
    EXPECT_EQ(s.proModeLLMProvider(), QStringLiteral("anthropic"));
    EXPECT_EQ(s.proModeLLMModel(), kAnthropicDefault);
    EXPECT_EQ(s.proModeAgentURL(), QStringLiteral("http://127.0.0.1:3141"));
    for (const char* key : {"proModeLLMProvider", "proModeLLMModel", "proModeAgentURL"})
        EXPECT_FALSE(h.standard()->contains(QString::fromLatin1(key))) << key;
}

TEST(AgentModePreferences, StoredValuesAreReadWithTheirFallbacks)
{
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant(const SettingsStore&)> read;
        QVariant expected;
    };
    const auto url = [](const SettingsStore& s) { return QVariant(s.proModeAgentURL()); };
    const QString fallback = QStringLiteral("http://127.0.0.1:3141");
    const std::vector<Case> cases = {
        {"localAgentRuntimeEnabled", false, [](auto& s) { return QVariant(s.localAgentRuntimeEnabled()); }, false},
        {"localAgentRuntimeEnabled", QStringLiteral("no"), [](auto& s) { return QVariant(s.localAgentRuntimeEnabled()); }, true},
        {"proModeEnabled", 1, [](auto& s) { return QVariant(s.proModeEnabled()); }, false},
        {"enableAssistant2Canary", true, [](auto& s) { return QVariant(s.enableAssistant2Canary()); }, true},
        {"proModeAgentURL", QStringLiteral("http://localhost:4000/api"), url, QStringLiteral("http://localhost:4000/api")},
        {"proModeAgentURL", QStringLiteral("https://[::1]:3141"), url, QStringLiteral("https://[::1]:3141")},
        {"proModeAgentURL", QStringLiteral("http://LOCALHOST:3141"), url, QStringLiteral("http://LOCALHOST:3141")},
        // Anything that could carry the user's keys off the machine falls back.
        {"proModeAgentURL", QStringLiteral("https://agent.example.com"), url, fallback},
        {"proModeAgentURL", QStringLiteral("http://127.0.0.1@evil.example.com:3141"), url, fallback},
        {"proModeAgentURL", QStringLiteral("http://localhost.evil.example.com"), url, fallback},
        {"proModeAgentURL", QStringLiteral("http://agent:secret@localhost:3141"), url, fallback},
        {"proModeAgentURL", QStringLiteral("http://192.168.1.5:3141"), url, fallback},
        {"proModeAgentURL", QStringLiteral("file:///tmp/agent.sock"), url, fallback},
        {"proModeAgentURL", QString(), url, fallback},
        {"proModeAgentURL", 3141, url, fallback},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(c.key), c.stored));
        EXPECT_EQ(c.read(h.make()), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST(AgentModePreferences, ProviderAndModelAreNormalisedAtLoadAndWrittenBackOnlyWhenTheProviderChanged)
{
    struct Case {
        const char* provider;  // nullptr: not stored
        const char* model;
        const char* loadedProvider;
        const char* loadedModel;
        bool writtenBack;
    };
    const std::vector<Case> cases = {
        {"gpt-4.1", "claude-opus-4", "openai", "gpt-4.1", true},
        {"claude", nullptr, "anthropic", "claude-sonnet-4-20250514", true},
        // A provider merely spelled differently keeps the stored model.
        {" OpenAI", "o3-mini", "openai", "o3-mini", true},
        {"openai", "claude-opus-4", "openai", "gpt-5.4-mini", false},
        {"google", "gemini-2.5-pro", "google", "gemini-2.5-pro", false},
        {"groq", "gpt-5.4-mini", "groq", "openai/gpt-oss-120b", false},
        {"anthropic", "claude-3-5-sonnet-20241022", "anthropic", "claude-sonnet-4-20250514", false},
        {nullptr, "claude-opus-4-1", "anthropic", "claude-opus-4-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider ? c.provider : "<none>");
        test::SettingsStoreHarness h;
        if (c.provider)
            h.standard()->setString(QStringLiteral("proModeLLMProvider"), QString::fromLatin1(c.provider));
        if (c.model)
            h.standard()->setString(QStringLiteral("proModeLLMModel"), QString::fromLatin1(c.model));
        auto& s = h.make(/*synchronizeManagers*/ false);
        EXPECT_EQ(s.proModeLLMProvider(), QString::fromLatin1(c.loadedProvider));
        EXPECT_EQ(s.proModeLLMModel(), QString::fromLatin1(c.loadedModel));
        if (c.writtenBack) {
            EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMProvider")), QString::fromLatin1(c.loadedProvider));
            EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMModel")), QString::fromLatin1(c.loadedModel));
        } else {
            EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMModel")),
                      c.model ? std::optional(QString::fromLatin1(c.model)) : std::nullopt);
        }
    }
}

TEST(AgentModePreferences, AProviderChangeReplacesAnUnsuitableModelAndReconfiguresTheAgent)
{
    test::SettingsStoreHarness h;
    auto& s = agentModePreferencesSettledStore(h);
    s.proModeLLMProvider = QStringLiteral("google");
    EXPECT_EQ(s.proModeLLMModel(), QStringLiteral("gemini-2.0-flash"));
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMProvider")), QStringLiteral("google"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMModel")), QStringLiteral("gemini-2.0-flash"));
    EXPECT_GE(h.agentRuntime.refreshDelays.size(), 1u);
    EXPECT_EQ(h.agentRuntime.refreshDelays.back(), std::chrono::milliseconds(900));

    h.agentRuntime.refreshDelays.clear();
    h.agentRuntime.provisioning = true;
    s.proModeLLMModel = QStringLiteral("gemini-2.5-pro");
    h.settle();
    EXPECT_TRUE(h.agentRuntime.refreshDelays.empty());
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeLLMModel")), QStringLiteral("gemini-2.5-pro"));
}

TEST(AgentModePreferences, ANonLoopbackAgentAddressIsReplacedBeforeItIsSaved)
{
    test::LogCapture log;
    test::SettingsStoreHarness h;
    auto& s = agentModePreferencesSettledStore(h);
    s.proModeAgentURL = QStringLiteral("https://attacker.example.com/agent");
    h.settle();
    EXPECT_EQ(s.proModeAgentURL(), QStringLiteral("http://127.0.0.1:3141"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeAgentURL")), QStringLiteral("http://127.0.0.1:3141"));
    EXPECT_EQ(log.count({QStringLiteral("⚠️ [SettingsStore]"), QStringLiteral("proModeAgentURL")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("attacker")}), 0);

    s.proModeAgentURL = QStringLiteral(" http://localhost:5000 ");
    h.settle();
    EXPECT_EQ(s.proModeAgentURL(), QStringLiteral("http://localhost:5000"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("proModeAgentURL")), QStringLiteral("http://localhost:5000"));
}

TEST(AgentModePreferences, AgentKeysResolveFromTheSameProviderOnly)
{
    test::SettingsStoreHarness h;
    ASSERT_TRUE(h.secrets.write(KeychainManager::kDefaultService, QStringLiteral("openaiApiKey"), QStringLiteral("sk-kc")).ok());
    auto& s = agentModePreferencesSettledStore(h);
    EXPECT_EQ(s.resolvedProModeOpenAIApiKey(), QStringLiteral("sk-kc"));
    s.openaiApiKey = QStringLiteral("  sk-memory ");
    EXPECT_EQ(s.resolvedProModeOpenAIApiKey(), QStringLiteral("sk-memory"));
    EXPECT_EQ(s.resolvedProModeGoogleApiKey(), QString());

    // The own key counts as a Groq key only when the own-key provider is Groq.
    s.byokApiKey = QStringLiteral("own-key");
    s.byokProvider = QStringLiteral("openai");
    EXPECT_EQ(s.resolvedProModeGroqApiKey(), QString());
    s.groqApiKey = QStringLiteral("gsk_speech");
    EXPECT_EQ(s.resolvedProModeGroqApiKey(), QStringLiteral("gsk_speech"));
    s.byokProvider = QStringLiteral("groq");
    EXPECT_EQ(s.resolvedProModeGroqApiKey(), QStringLiteral("own-key"));
    s.proModeGroqApiKey = QStringLiteral("gsk_agent");
    EXPECT_EQ(s.resolvedProModeGroqApiKey(), QStringLiteral("gsk_agent"));
}

TEST(AgentModePreferences, ManagedCredentialsDecideTheEffectiveProviderAndModel)
{
    struct Case {
        const char* name;
        std::function<void(test::SettingsStoreHarness&)> setUp;
        bool managed;
    };
    const std::vector<Case> cases = {
        {"none configured", [](auto&) {}, false},
        {"credentials but no backend address",
         [](auto& h) {
             h.managedCloud.config = {std::nullopt, QStringLiteral("anon")};
             h.managedCloud.hasCredentials = true;
         },
         false},
        {"blank anonymous key",
         [](auto& h) {
             h.managedCloud.config = {QStringLiteral("https://p.example.co/functions/v1"), QStringLiteral("  ")};
             h.managedCloud.hasCredentials = true;
         },
         false},
        {"backend without credentials",
         [](auto& h) { h.managedCloud.config = {QStringLiteral("https://p.example.co/functions/v1"), QStringLiteral("anon")}; },
         false},
        {"managed", [](auto& h) { giveManagedCredentials(h); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsStoreHarness h;
        c.setUp(h);
        auto& s = agentModePreferencesSettledStore(h);
        EXPECT_EQ(s.hasManagedAgentOpenAIProxyCredentials(), c.managed);
        EXPECT_EQ(s.effectiveAgentLLMProvider(), c.managed ? QStringLiteral("openai") : QStringLiteral("anthropic"));
        EXPECT_EQ(s.effectiveAgentLLMModel(), c.managed ? kOpenAIDefault : kAnthropicDefault);
        EXPECT_EQ(s.missingProModeProviderKeyMessage(QStringLiteral("first")).has_value(), !c.managed);
    }
    test::SettingsStoreHarness h;
    giveManagedCredentials(h);
    h.standard()->setString(QStringLiteral("proModeLLMProvider"), QStringLiteral("openai"));
    h.standard()->setString(QStringLiteral("proModeLLMModel"), QStringLiteral("o3-mini"));
    auto& s = agentModePreferencesSettledStore(h);
    EXPECT_EQ(s.effectiveAgentLLMModel(), QStringLiteral("o3-mini"));
    EXPECT_GE(h.managedCloud.restoreCalls, 1);
}

TEST(AgentModePreferences, TheMissingKeyMessageNamesTheConfiguredProvider)
{
    test::SettingsStoreHarness h;
    auto& s = agentModePreferencesSettledStore(h);
    EXPECT_EQ(s.missingProModeProviderKeyMessage(QStringLiteral("first")),
              QStringLiteral("Agent not started. Add a Claude API key first."));
    s.proModeLLMProvider = QStringLiteral("groq");
    EXPECT_EQ(s.missingProModeProviderKeyMessage(QStringLiteral("then start the agent again")),
              QStringLiteral("Agent not started. Add a Groq API key then start the agent again."));
    s.byokApiKey = QStringLiteral("gsk_own");  // own-key provider is Groq by default
    EXPECT_EQ(s.missingProModeProviderKeyMessage(QStringLiteral("first")), std::nullopt);
    EXPECT_FALSE(s.importProModeAnthropicKeyFromDocumentsIfAvailable());
}

TEST(AgentModePreferences, PopulatingFillsOnlyEmptyAgentKeysFromTheSameProvider)
{
    test::SettingsStoreHarness h;
    auto& s = agentModePreferencesSettledStore(h);
    s.byokProvider = QString();
    s.byokApiKey = QStringLiteral(" gsk_own ");
    s.openaiApiKey = QStringLiteral("sk-openai");
    h.settle();
    h.agentRuntime.refreshDelays.clear();
    s.populateProModeProviderKeysFromAvailable();
    EXPECT_EQ(s.proModeGroqApiKey(), QStringLiteral("gsk_own"));
    EXPECT_EQ(s.proModeOpenAIApiKey(), QStringLiteral("sk-openai"));
    EXPECT_EQ(s.proModeAnthropicApiKey(), QString());
    EXPECT_EQ(h.secrets.stored(KeychainManager::kDefaultService, QStringLiteral("proModeGroqApiKey")), QStringLiteral("gsk_own"));
    h.settle();
    EXPECT_FALSE(h.agentRuntime.refreshDelays.empty());

    // Existing agent keys are never overwritten.
    s.groqApiKey = QStringLiteral("gsk_speech");
    s.byokProvider = QStringLiteral("openai");
    s.populateProModeProviderKeysFromAvailable();
    EXPECT_EQ(s.proModeGroqApiKey(), QStringLiteral("gsk_own"));
    EXPECT_EQ(s.proModeOpenAIApiKey(), QStringLiteral("sk-openai"));
}
