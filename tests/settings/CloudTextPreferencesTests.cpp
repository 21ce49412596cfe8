/*
 * Checks how the cloud text settings are read, normalised, saved and resolved into ordered lists
 * of chat configurations. Apart from the pure normaliser checks, the tests build a store through a
 * harness of fake services. Defaults and secrets are seeded before the store is made, because
 * loading happens there, and settle is called before a saved value is read, because saving is
 * queued. Resolution is compared against whole configurations, so a wrong key, address, model,
 * token source or credential mode shows up as a mismatch.
 */
#include "settings/CloudTextPreferences.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;

namespace ploxen {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to live in the
// namespace of the printed types. The key is shown only as set or none, which keeps it out of
// failure output. The credential mode is not printed: two configurations that differ only in it
// look the same in a failure message.
static void PrintTo(const CloudTextChatConfiguration& c, std::ostream* os)
{
    *os << "{" << c.provider.toStdString() << ", key=" << (c.apiKey.isEmpty() ? "<none>" : "<set>") << ", "
        << c.baseURL.toStdString() << ", " << c.model.toStdString() << ", " << c.tokenSource.toStdString() << "}";
}
// Prints the identifier used in storage, so a failed comparison names the preset instead of
// showing a bare enum value.
static void PrintTo(CloudTextPreset p, std::ostream* os) { *os << CloudTextPresets::rawValue(p).toStdString(); }
static void PrintTo(CloudDictationPostProcessingMode m, std::ostream* os)
{
    *os << CloudDictationPostProcessingModes::rawValue(m).toStdString();
}
}  // namespace ploxen

namespace {

using Preset = CloudTextPreset;
// The profile passed wherever the choice makes no difference; the Llama case further down checks
// that the other profiles give the same lists.
constexpr auto kCleanup = CloudTextTaskProfile::dictationCleanup;
// The address expected with a user's Groq key. Managed configurations leave the address empty.
const QString kGroqRoot = QStringLiteral("https://api.groq.com/openai/v1");

// A managed configuration carries neither key nor address, so only the token source and the
// credential mode tell it from a direct one.
CloudTextChatConfiguration openAIManaged()
{
    return {QStringLiteral("openai"), {}, {}, QStringLiteral("gpt-5.4-mini"), QStringLiteral("openai-managed-proxy"),
            CloudTextCredentialMode::managedProxy};
}
// The model is a parameter because both Groq presets resolve through the same managed route and
// differ only in it.
CloudTextChatConfiguration groqManaged(const QString& model)
{
    return {QStringLiteral("groq"), {}, {}, model, QStringLiteral("groq-managed-proxy"), CloudTextCredentialMode::managedProxy};
}
// The address is a parameter because a Groq key entered as the user's own key brings its own base
// URL, while the plain Groq key goes to kGroqRoot.
CloudTextChatConfiguration groqDirect(const QString& key, const QString& baseURL, const QString& model)
{
    return {QStringLiteral("groq"), key, baseURL, model, QStringLiteral("groq-byok-direct"), CloudTextCredentialMode::directBYOK};
}

// The routing migration of managed users rewrites the preset at every launch until it is marked
// done; these tests are about reading what is stored.
void markRoutingMigrationDone(test::SettingsStoreHarness& h)
{
    // This has to be stored before h.make(), since the migration acts when a store is launched;
    // setting it afterwards would be too late.
    h.standard()->setBool(QStringLiteral("groqBrenvikRouting20260914"), true);
}

// Builds a store on a raw stored preset and returns it with its start-up work finished. The
// harness owns the store, so the reference must not outlive it. Any secret or other default the
// store should find at load has to be written before this call.
SettingsStore& storeWithPreset(test::SettingsStoreHarness& h, const QString& preset)
{
    markRoutingMigrationDone(h);
    h.standard()->setString(QStringLiteral("cloudTextPreset"), preset);
    auto& s = h.make();
    h.settle();
    // Drops the calls recorded during start-up, so that later counts cover only what the test
    // itself triggers.
    h.journal.calls.clear();
    return s;
}

// Sets the mode variable for one scope. The destructor runs on an early return from a failed
// assertion too, so the value cannot leak into later tests. It removes the variable and does not
// restore an earlier value, so two overrides must not overlap.
class EnvironmentOverride {
public:
    explicit EnvironmentOverride(const char* value)
    {
        qputenv(CloudTextPreferences::postProcessingModeEnvironmentVariable, QByteArray(value));
    }
    ~EnvironmentOverride() { qunsetenv(CloudTextPreferences::postProcessingModeEnvironmentVariable); }
};

}  // namespace

// The migration is not marked done here, and an empty store still ends up with the Groq preset.
TEST(CloudTextPreferences, NothingStoredGivesTheGroq120BPresetAndFastMode)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.cloudTextPreset(), QStringLiteral("groq-gpt-oss-120b"));
    EXPECT_EQ(s.cloudTextProvider(), QStringLiteral("groq"));
    EXPECT_EQ(s.cloudTextOpenAIModel(), QStringLiteral("gpt-5.4-mini"));
    EXPECT_EQ(s.cloudTextGroqModel(), QString());
    EXPECT_EQ(s.cloudDictationPostProcessingMode(), QStringLiteral("fast"));
    EXPECT_FALSE(s.cloudQualityContextMVPEnabled());
    EXPECT_EQ(s.normalizedCloudTextPreset(), Preset::groqGPTOSS120B);
    // The stored Groq model is empty, yet the model in use is known: it comes from the preset and
    // not from cloudTextGroqModel.
    EXPECT_EQ(s.cloudTextModel(kCleanup), QStringLiteral("openai/gpt-oss-120b"));
}

// Loading trims and ignores case, so "  OpenAI \n" becomes the own-key preset. Empty and unknown
// presets give the Groq default. With no usable preset the old provider decides, and the old Groq
// model is ignored: provider groq with a Llama model still gives groq-gpt-oss-120b.
TEST(CloudTextPreferences, StoredAndLegacyIdentifiersLoadNormalised)
{
    struct Case {
        // Raw defaults to write before the store is built. It needs at least one entry, because
        // the trace below reads the first.
        std::map<QString, QVariant> stored;
        QString preset;
        QString provider;
    };
    const QString byok = QStringLiteral("openai-byok-gpt-5.4-mini");
    const QString managed = QStringLiteral("openai-managed-gpt-5.4-mini");
    const QString groq120 = QStringLiteral("groq-gpt-oss-120b");
    const std::vector<Case> cases = {
        {{{QStringLiteral("cloudTextPreset"), QStringLiteral("  OpenAI \n")}}, byok, QStringLiteral("openai")},
        {{{QStringLiteral("cloudTextPreset"), QStringLiteral("GPT-5.4")}}, managed, QStringLiteral("openai")},
        {{{QStringLiteral("cloudTextPreset"), QString()}}, groq120, QStringLiteral("groq")},
        {{{QStringLiteral("cloudTextPreset"), QStringLiteral("claude-sonnet-4-20250514")}}, groq120, QStringLiteral("groq")},
        {{{QStringLiteral("cloudTextPreset"), QStringLiteral("Llama")}}, QStringLiteral("groq-llama-70b"), QStringLiteral("groq")},
        // The stored provider only feeds the legacy mapping; the preset decides.
        {{{QStringLiteral("cloudTextPreset"), QStringLiteral("groq")}, {QStringLiteral("cloudTextProvider"), QStringLiteral("openai")}},
         groq120, QStringLiteral("groq")},
        {{{QStringLiteral("cloudTextProvider"), QStringLiteral("openai")}}, byok, QStringLiteral("openai")},
        {{{QStringLiteral("cloudTextProvider"), QStringLiteral("groq")},
          {QStringLiteral("cloudTextGroqModel"), QStringLiteral("llama-3.3-70b-versatile")}},
         groq120, QStringLiteral("groq")},
        // A preset of the wrong type reads as missing.
        {{{QStringLiteral("cloudTextPreset"), 3}, {QStringLiteral("cloudTextProvider"), QStringLiteral("open-ai")}}, byok,
         QStringLiteral("openai")},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        markRoutingMigrationDone(h);
        for (const auto& [key, value] : c.stored)
            h.standard()->setValue(key, value);
        auto& s = h.make();
        // The map is sorted by key, so with two stored values the trace shows the one whose key
        // comes first: cloudTextGroqModel before cloudTextPreset before cloudTextProvider.
        SCOPED_TRACE(c.stored.begin()->second.toString().toStdString());
        // Read without settling: the normalised value must already be in place when make returns.
        EXPECT_EQ(s.cloudTextPreset(), c.preset);
        EXPECT_EQ(s.cloudTextProvider(), c.provider);
    }
}

// Modes are matched after trimming and case folding, so " BEST " reads as quality. An unknown word
// such as "turbo" and a value of the wrong type both read as fast.
TEST(CloudTextPreferences, StoredModeAndModelsAreReadWithTheirFallbacks)
{
    const std::vector<std::pair<QVariant, QString>> modes = {
        {QStringLiteral(" BEST "), QStringLiteral("quality")}, {QStringLiteral("smart"), QStringLiteral("balanced")},
        {QStringLiteral("turbo"), QStringLiteral("fast")},     {true, QStringLiteral("fast")},
    };
    for (const auto& [stored, expected] : modes) {
        test::SettingsStoreHarness h;
        h.standard()->setValue(QStringLiteral("cloudDictationPostProcessingMode"), stored);
        EXPECT_EQ(h.make().cloudDictationPostProcessingMode(), expected) << stored.toString().toStdString();
    }
    test::SettingsStoreHarness h;
    // The three settings differ in strictness. A number is no model name and gives the default, an
    // unlisted name such as "mixtral" is returned as stored, and the text "true" does not count as
    // a boolean.
    h.standard()->setValue(QStringLiteral("cloudTextOpenAIModel"), 5);
    h.standard()->setString(QStringLiteral("cloudTextGroqModel"), QStringLiteral("mixtral"));
    h.standard()->setValue(QStringLiteral("cloudQualityContextMVPEnabled"), QStringLiteral("true"));
    auto& s = h.make();
    EXPECT_EQ(s.cloudTextOpenAIModel(), QStringLiteral("gpt-5.4-mini"));
    EXPECT_EQ(s.cloudTextGroqModel(), QStringLiteral("mixtral"));
    EXPECT_FALSE(s.cloudQualityContextMVPEnabled());
}

TEST(CloudTextPreferences, Normalisers)
{
    // Aliases match as whole words, not by prefix. "gpt-5.4-mini" is known and means the own-key
    // preset, while the similar "gpt-5.4-nano" is unknown and falls back to the Groq default.
    const std::vector<std::pair<const char*, const char*>> presets = {
        {"openai-managed", "openai-managed-gpt-5.4-mini"}, {"PRO-OPENAI", "openai-managed-gpt-5.4-mini"},
        {"openai-cloud", "openai-managed-gpt-5.4-mini"},   {"gpt", "openai-byok-gpt-5.4-mini"},
        {"open-ai", "openai-byok-gpt-5.4-mini"},           {"gpt-5.4-mini", "openai-byok-gpt-5.4-mini"},
        {"llama-70b", "groq-llama-70b"},                   {"llama-3.3-70b-versatile", "groq-llama-70b"},
        {"openai/gpt-oss-120b", "groq-gpt-oss-120b"},      {"gpt-5.4-nano", "groq-gpt-oss-120b"},
    };
    for (const auto& [in, out] : presets)
        EXPECT_EQ(CloudTextPreferences::normalizedCloudTextPresetID(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    // The provider normaliser has its own list of aliases. "openai-managed" gives groq here
    // although the preset normaliser maps it to an OpenAI preset, so one cannot stand in for the
    // other.
    const std::vector<std::pair<const char*, const char*>> providers = {
        {" GPT ", "openai"}, {"openai-byok-gpt-5.4-mini", "openai"}, {"openai-managed", "groq"},
        {"anthropic", "groq"}, {"", "groq"},
    };
    for (const auto& [in, out] : providers)
        EXPECT_EQ(CloudTextPreferences::normalizedCloudTextProviderID(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    // Several words share the quality mode; everything unrecognised, the empty string included,
    // takes the fast one.
    const std::vector<std::pair<const char*, const char*>> modes = {
        {"LLM", "quality"}, {"always", "quality"}, {"high", "quality"}, {" auto ", "balanced"}, {"", "fast"}, {"slow", "fast"},
    };
    for (const auto& [in, out] : modes)
        EXPECT_EQ(CloudTextPreferences::normalizedCloudDictationPostProcessingModeID(QString::fromLatin1(in)),
                  QString::fromLatin1(out))
            << in;

    // The legacy mapping looks past the Llama model and gives the 120B preset, the same answer the
    // stored legacy case gets at load.
    EXPECT_EQ(CloudTextPreferences::legacyCloudTextPreset(QStringLiteral("groq"), QStringLiteral("llama-3.3-70b-versatile")),
              Preset::groqGPTOSS120B);
    EXPECT_EQ(CloudTextPreferences::cloudTextPresetFor(QStringLiteral("nonsense")), Preset::groqGPTOSS120B);
    // The identifier is resolved as a preset first: "gpt-5.4" means the managed OpenAI preset,
    // whose provider is openai.
    EXPECT_EQ(CloudTextPreferences::cloudTextProviderID(QStringLiteral("gpt-5.4")), QStringLiteral("openai"));
    EXPECT_EQ(CloudTextPreferences::defaultCloudTextModel(QStringLiteral("openai"), kCleanup), QStringLiteral("gpt-5.4-mini"));
    EXPECT_EQ(CloudTextPreferences::defaultCloudTextModel(QStringLiteral("groq"), kCleanup), QStringLiteral("openai/gpt-oss-120b"));
    // fromRawValue compares exactly, so capitals give no result. Text from storage or a user has
    // to pass through a normaliser before it gets here.
    EXPECT_EQ(CloudTextPresets::fromRawValue(QStringLiteral("Groq-Llama-70b")), std::nullopt);
}

TEST(CloudTextPreferences, ThePostProcessingModeHonoursTheEnvironmentAndPrivacyMode)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("cloudDictationPostProcessingMode"), QStringLiteral("balanced"));
    auto& s = h.make();
    EXPECT_EQ(s.normalizedCloudDictationPostProcessingMode(), CloudDictationPostProcessingMode::balanced);
    // A non-blank variable beats the stored mode even when it is not understood: "whatever" gives
    // fast and not the stored balanced.
    const std::vector<std::pair<const char*, CloudDictationPostProcessingMode>> cases = {
        {"BEST", CloudDictationPostProcessingMode::quality},
        {"   ", CloudDictationPostProcessingMode::balanced},  // blanks are ignored
        {"whatever", CloudDictationPostProcessingMode::fast},
    };
    for (const auto& [value, expected] : cases) {
        // The store was built before the variable is set, so this also shows that the environment
        // is consulted on each call and not once at load.
        EnvironmentOverride environment(value);
        EXPECT_EQ(s.normalizedCloudDictationPostProcessingMode(), expected) << value;
    }
    EnvironmentOverride environment("quality");
    // Privacy mode outranks the environment: quality is requested there and the answer is still
    // fast. No settle is needed, because the mode is worked out when it is asked for.
    s.localPrivacyModeEnabled = true;
    EXPECT_EQ(s.normalizedCloudDictationPostProcessingMode(), CloudDictationPostProcessingMode::fast);
}

// Here the setting itself is corrected, in memory and in storage, whereas the test before looks
// only at the computed mode.
TEST(CloudTextPreferences, PrivacyModeKeepsTheStoredModeFast)
{
    test::SettingsStoreHarness h;
    h.standard()->setBool(QStringLiteral("localPrivacyModeEnabled"), true);
    auto& s = h.make();
    h.settle();
    // Assigned while privacy mode is on. Once the queued work has run, both the setting and its
    // stored copy read fast.
    s.cloudDictationPostProcessingMode = QStringLiteral("quality");
    h.settle();
    EXPECT_EQ(s.cloudDictationPostProcessingMode(), QStringLiteral("fast"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudDictationPostProcessingMode")), QStringLiteral("fast"));

    // Privacy mode has to go off before the next assignment, or that value would be forced to fast
    // as well.
    s.localPrivacyModeEnabled = false;
    s.cloudDictationPostProcessingMode = QStringLiteral(" Smart ");
    h.settle();
    // In memory the text stays exactly as assigned and only the saved copy is normalised. Code
    // that needs a known mode should ask the normalised accessor.
    EXPECT_EQ(s.cloudDictationPostProcessingMode(), QStringLiteral(" Smart "));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudDictationPostProcessingMode")), QStringLiteral("balanced"));
}

TEST(CloudTextPreferences, APresetChangeSavesTheNormalisedIdAndFollowsWithTheProvider)
{
    test::SettingsStoreHarness h;
    auto& s = storeWithPreset(h, QStringLiteral("openai-managed-gpt-5.4-mini"));
    // Starting from an OpenAI preset makes the later change of provider to groq visible.
    ASSERT_EQ(s.cloudTextProvider(), QStringLiteral("openai"));
    // One assignment moves two settings: " Groq-LLAMA " is saved as groq-llama-70b, and the
    // provider follows to groq both in memory and in storage.
    s.cloudTextPreset = QStringLiteral(" Groq-LLAMA ");
    h.settle();
    EXPECT_EQ(s.cloudTextPreset(), QStringLiteral(" Groq-LLAMA "));
    EXPECT_EQ(s.cloudTextProvider(), QStringLiteral("groq"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudTextPreset")), QStringLiteral("groq-llama-70b"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudTextProvider")), QStringLiteral("groq"));

    s.cloudTextProvider = QStringLiteral("Open-AI");
    // Unlike the provider beside it, the model name is saved as given, without being matched
    // against known models.
    s.cloudTextOpenAIModel = QStringLiteral("gpt-x");
    s.cloudQualityContextMVPEnabled = true;
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudTextProvider")), QStringLiteral("openai"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudTextOpenAIModel")), QStringLiteral("gpt-x"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("cloudQualityContextMVPEnabled")), true);
}

TEST(CloudTextPreferences, BrainSelectionIsATwoChoiceViewOfThePreset)
{
    test::SettingsStoreHarness h;
    auto& s = storeWithPreset(h, QStringLiteral("groq-llama-70b"));
    // Reading through the two-choice view reports the Llama preset as the Groq 120B choice.
    EXPECT_EQ(s.brenvikBrainPresetSelection(), QStringLiteral("groq-gpt-oss-120b"));
    // Writing maps as well: the own-key OpenAI identifier is turned into the managed one, which
    // then becomes the real preset and sets the provider.
    s.setBrenvikBrainPresetSelection(QStringLiteral("openai-byok-gpt-5.4-mini"));
    h.settle();
    EXPECT_EQ(s.cloudTextPreset(), QStringLiteral("openai-managed-gpt-5.4-mini"));
    EXPECT_EQ(s.cloudTextProvider(), QStringLiteral("openai"));
    EXPECT_EQ(s.brenvikBrainPresetSelection(), QStringLiteral("openai-managed-gpt-5.4-mini"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("cloudTextPreset")), QStringLiteral("openai-managed-gpt-5.4-mini"));
}

TEST(CloudTextPreferences, ResolvedListsFollowTheFallbackOrder)
{
    const QString llama = QStringLiteral("llama-3.3-70b-versatile");
    const QString oss = QStringLiteral("openai/gpt-oss-120b");
    {
        SCOPED_TRACE("own-key OpenAI preset, no OpenAI key anywhere, no Groq key");
        test::SettingsStoreHarness h;
        auto& s = storeWithPreset(h, QStringLiteral("openai-byok-gpt-5.4-mini"));
        // The single resolver answers for the chosen preset alone and gives nothing without a key.
        // The list resolver goes on to managed OpenAI and then managed Groq.
        EXPECT_EQ(s.resolvedCloudTextChatConfiguration(kCleanup), std::nullopt);
        EXPECT_EQ(s.resolvedCloudTextChatConfigurations(kCleanup), (QList{openAIManaged(), groqManaged(oss)}));
    }
    {
        SCOPED_TRACE("own-key OpenAI preset, Groq key only in the Keychain");
        test::SettingsStoreHarness h;
        // The key is stored with spaces round it and expected without them, so trimming happens
        // between the Keychain and the configuration.
        ASSERT_TRUE(h.secrets.write(KeychainManager::kDefaultService, QStringLiteral("groqApiKey"), QStringLiteral(" gsk_kc ")).ok());
        auto& s = storeWithPreset(h, QStringLiteral("openai-byok-gpt-5.4-mini"));
        EXPECT_EQ(s.resolvedCloudTextChatConfigurations(kCleanup),
                  (QList{openAIManaged(), groqDirect(QStringLiteral("gsk_kc"), kGroqRoot, oss)}));
    }
    {
        SCOPED_TRACE("own-key OpenAI preset with a key");
        test::SettingsStoreHarness h;
        auto& s = storeWithPreset(h, QStringLiteral("openai-byok-gpt-5.4-mini"));
        // The agent's OpenAI key serves the own-key preset too, again trimmed before use.
        s.proModeOpenAIApiKey = QStringLiteral(" sk-agent ");
        const auto direct = s.resolvedCloudTextChatConfiguration(kCleanup);
        ASSERT_TRUE(direct.has_value());
        EXPECT_EQ(*direct, (CloudTextChatConfiguration{QStringLiteral("openai"), QStringLiteral("sk-agent"),
                                                       QStringLiteral("https://api.openai.com/v1"), QStringLiteral("gpt-5.4-mini"),
                                                       QStringLiteral("openai-byok-direct"), CloudTextCredentialMode::directBYOK}));
        // The key adds a direct entry to the two entries that the keyless case above yields, which
        // makes three.
        EXPECT_EQ(s.resolvedCloudTextChatConfigurations(kCleanup).size(), 3);
    }
    {
        SCOPED_TRACE("Llama preset");
        test::SettingsStoreHarness h;
        auto& s = storeWithPreset(h, QStringLiteral("groq-llama-70b"));
        // The Llama preset keeps its own model on the Groq route and falls back to OpenAI, without
        // trying the other Groq model in between.
        EXPECT_EQ(s.resolvedCloudTextChatConfigurations(kCleanup), (QList{groqManaged(llama), openAIManaged()}));
        // A user's Groq key changes the Groq entry from managed to direct but leaves its place in
        // the order alone.
        s.groqApiKey = QStringLiteral("gsk_user");
        EXPECT_EQ(s.resolvedCloudTextChatConfigurations(kCleanup),
                  (QList{groqDirect(QStringLiteral("gsk_user"), kGroqRoot, llama), openAIManaged()}));
        // Every profile gives the same answer.
        const auto groups = s.resolvedCloudTextChatConfigurationGroups();
        EXPECT_EQ(groups.dictationCleanup, groups.fastTransform);
        EXPECT_EQ(groups.dictationCleanup, groups.longForm);
        EXPECT_EQ(groups.longForm, s.resolvedCloudTextChatConfigurations(CloudTextTaskProfile::longForm));
    }
    // The order starts with the preset itself and holds no duplicates or own-key entries for a
    // managed choice.
    EXPECT_EQ(CloudTextPreferences::cloudTextPresetFallbackOrder(Preset::openAIManagedGPT54Mini),
              (QList{Preset::openAIManagedGPT54Mini, Preset::groqGPTOSS120B}));
}

// The own key and its base URL travel together, and only to the provider they were entered for. If
// the two were mixed, one provider's key would be sent to another provider's address.
TEST(CloudTextPreferences, EachEndpointGetsOnlyItsOwnProvidersKey)
{
    const QString oss = QStringLiteral("openai/gpt-oss-120b");
    // Differs from the standard Groq address, so the expected value shows which of the two key
    // sources was used.
    const QString ownURL = QStringLiteral("https://gateway.example.com/v1");
    struct Case {
        const char* name;
        QString byokProvider;
        QString groqKey;
        CloudTextChatConfiguration expected;
    };
    // With the provider set to groq the own key wins over a separate Groq key: "own-key" goes to
    // ownURL and "gsk_other" is not used.
    const std::vector<Case> cases = {
        // An OpenAI own key and its address are not a Groq endpoint's business.
        {"own key is OpenAI, no Groq key", QStringLiteral("openai"), QString(), groqManaged(oss)},
        {"own key is OpenAI, Groq key", QStringLiteral("openai"), QStringLiteral("gsk_real"),
         groqDirect(QStringLiteral("gsk_real"), kGroqRoot, oss)},
        {"own key is Groq", QStringLiteral("groq"), QStringLiteral("gsk_other"), groqDirect(QStringLiteral("own-key"), ownURL, oss)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsStoreHarness h;
        h.standard()->setBool(QStringLiteral("useOwnApiKey"), true);
        h.standard()->setString(QStringLiteral("byokProvider"), c.byokProvider);
        h.standard()->setString(QStringLiteral("byokBaseURL"), ownURL);
        auto& s = storeWithPreset(h, QStringLiteral("groq-gpt-oss-120b"));
        s.byokApiKey = QStringLiteral("own-key");
        // Left unassigned in the first case, which has to end on the managed route.
        if (!c.groqKey.isEmpty())
            s.groqApiKey = c.groqKey;
        const auto resolved = s.resolvedCloudTextChatConfiguration(kCleanup);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, c.expected);
    }
}

TEST(CloudTextPreferences, ManagedCredentialModeNeitherReadsTheKeychainNorTellsAnyone)
{
    test::SettingsStoreHarness h;
    ASSERT_TRUE(h.secrets.write(KeychainManager::kDefaultService, QStringLiteral("groqApiKey"), QStringLiteral("gsk_kc")).ok());
    auto& s = storeWithPreset(h, QStringLiteral("groq-gpt-oss-120b"));
    // This resolver respects useOwnApiKey, which is off here, so the Keychain key is passed over.
    // The plain list resolver picks such a key up without that switch, as the Keychain case above
    // shows.
    const auto groups = s.resolvedCloudTextChatConfigurationGroupsForActiveCredentialMode();
    const QList managed{groqManaged(QStringLiteral("openai/gpt-oss-120b")), openAIManaged()};
    EXPECT_EQ(groups.dictationCleanup, managed);
    EXPECT_EQ(groups.fastTransform, managed);
    EXPECT_EQ(groups.longForm, managed);
    EXPECT_TRUE(s.groqApiKey().isEmpty());
    // An empty key alone could mean a failed read; the flag shows that loading from the Keychain
    // was not even done.
    EXPECT_FALSE(s.didHydrateApiKeysFromKeychain());

    // The same call on the same store now loads the Keychain key and puts a direct Groq entry
    // first.
    s.useOwnApiKey = true;
    EXPECT_EQ(s.resolvedCloudTextChatConfigurationGroupsForActiveCredentialMode().dictationCleanup.first(),
              groqDirect(QStringLiteral("gsk_kc"), kGroqRoot, QStringLiteral("openai/gpt-oss-120b")));
}

TEST(CloudTextPreferences, ResolvingNeverStopsARunningAgent)
{
    test::SettingsStoreHarness h;
    // Agent keys are seeded along with the Groq key so that resolving has something to load;
    // loading them must not look like the user changing them.
    for (const char* item : {"proModeAnthropicApiKey", "proModeGroqApiKey", "groqApiKey"})
        ASSERT_TRUE(h.secrets.write(KeychainManager::kDefaultService, QString::fromLatin1(item), QStringLiteral("k-%1").arg(item)).ok());
    auto& s = storeWithPreset(h, QStringLiteral("groq-llama-70b"));
    // Taken after the seeding writes, so the comparison below counts only writes made from here
    // on.
    const int writes = h.secrets.writeCount();
    for (int i = 0; i < 3; ++i) {
        s.resolvedCloudTextChatConfiguration(kCleanup);
        s.resolvedCloudTextChatConfigurations(kCleanup);
        s.resolvedCloudTextChatConfigurationGroups();
    }
    h.settle();
    // Shows that the agent keys really were loaded; otherwise the empty list of refreshes would
    // prove nothing.
    EXPECT_EQ(s.proModeAnthropicApiKey(), QStringLiteral("k-proModeAnthropicApiKey"));
    EXPECT_TRUE(h.agentRuntime.refreshDelays.empty());
    EXPECT_EQ(h.secrets.writeCount(), writes + 1);  // only the own-key copy of the Groq key
    // The first resolution loaded the Groq keys; later ones changed nothing.
    EXPECT_EQ(h.journal.calls.count(QStringLiteral("providers.refreshStatus=groq-cloud")), 2);
}
