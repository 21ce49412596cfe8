/*
 * Checks the dictation and wake word settings from storage to the services that use them. Values
 * are seeded in the fake defaults before a store is built, or assigned to a running store, and
 * then read back from the store, the defaults and the fake services. Invalid values are corrected
 * on assignment, before any save or hand-over, while saving and informing the wake word service
 * wait for settle.
 */
#include "settings/DictationPreferences.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(DictationPreferences, NothingStoredGivesTheDefaults)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.language(), QStringLiteral("auto"));
    EXPECT_EQ(s.polishLevel(), PolishLevel::medium);
    EXPECT_EQ(s.contextPreset(), ContextPreset::autoPreset);
    EXPECT_EQ(s.appProfile(), AppProfile::none);
    EXPECT_EQ(s.outputMode(), OutputMode::rewrite);
    // The loop goes over the settings themselves and not their values, so a failure can name the
    // setting that is wrong.
    for (auto* on : {&s.autoInject, &s.enforceMinimumPolishLevel, &s.enableCommandModeSplit, &s.autoCleanup,
                     &s.commandRequirePrefix, &s.wakeWordStopPhrasesEnabled})
        EXPECT_TRUE((*on)()) << on->name().toStdString();
    for (auto* off : {&s.instantSelectedTextRewriteEnabled, &s.pauseMusicAndSpotifyDuringRecording,
                      &s.removeFillerWords, &s.extractActions, &s.commandModeEnabled, &s.wakeWordEnabled,
                      &s.dictationAllowNearMissDictionary})
        EXPECT_FALSE((*off)()) << off->name().toStdString();
    EXPECT_EQ(s.commandPrefixes(), (QStringList{QStringLiteral("command"), QStringLiteral("ploxen")}));
    EXPECT_EQ(s.commandEnabledCategories().size(), 10);
    EXPECT_FLOAT_EQ(s.wakeWordSensitivity(), 0.65f);
    EXPECT_EQ(s.wakeWordPhrases(), WakeWordConfig::defaultWakePhrases());
}

TEST(DictationPreferences, StoredValuesAreReadWithTheirFallbacks)
{
    struct Case {
        const char* key;
        QVariant stored;
        // A predicate instead of an expected value, because the settings under test have different
        // types.
        std::function<bool(const SettingsStore&)> check;
    };
    // Enum texts must match exactly: "heavy" is read, "Heavy" gives medium. Sensitivity is held
    // between 0.3 and 0.95, so 1.2 reads as 0.95 and 0.1 as 0.3, while text gives the default
    // 0.65. An empty list means the defaults for prefixes but is a real choice for categories,
    // which stay empty.
    const std::vector<Case> cases = {
        {"autoInject", false, [](auto& s) { return s.autoInject() == false; }},
        {"autoInject", QStringLiteral("yes"), [](auto& s) { return s.autoInject() == true; }},
        {"polishLevel", QStringLiteral("extreme"), [](auto& s) { return s.polishLevel() == PolishLevel::medium; }},
        {"polishLevel", QStringLiteral("Heavy"), [](auto& s) { return s.polishLevel() == PolishLevel::medium; }},
        {"polishLevel", QStringLiteral("heavy"), [](auto& s) { return s.polishLevel() == PolishLevel::heavy; }},
        {"outputMode", QStringLiteral("autoFormat"), [](auto& s) { return s.outputMode() == OutputMode::autoFormat; }},
        {"contextPreset", QStringLiteral("project-management"),
         [](auto& s) { return s.contextPreset() == ContextPreset::projectManagement; }},
        {"language", 42, [](auto& s) { return s.language() == QStringLiteral("auto"); }},
        {"wakeWordSensitivity", 1.2, [](auto& s) { return s.wakeWordSensitivity() == 0.95f; }},
        {"wakeWordSensitivity", 0.1, [](auto& s) { return s.wakeWordSensitivity() == 0.3f; }},
        {"wakeWordSensitivity", QStringLiteral("loud"), [](auto& s) { return s.wakeWordSensitivity() == 0.65f; }},
        {"commandPrefixes", QStringList(), [](auto& s) { return s.commandPrefixes().size() == 2; }},
        {"commandEnabledCategories", QStringList(), [](auto& s) { return s.commandEnabledCategories().isEmpty(); }},
        {"wakeWordPhrases", QStringLiteral("tuskel"),
         [](auto& s) { return s.wakeWordPhrases() == WakeWordConfig::defaultWakePhrases(); }},
        {"wakeWordPhrases", QStringList{QStringLiteral(" Hey Tuskel "), QStringLiteral("hey tuskel")},
         [](auto& s) { return s.wakeWordPhrases() == QStringList{QStringLiteral("hey tuskel")}; }},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(c.key), c.stored));
        EXPECT_TRUE(c.check(h.make())) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST(DictationPreferences, OutOfRangeSensitivityIsClampedBeforeItIsSavedOrHandedOn)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    // Removes the configurations handed over at start-up, so the single one expected below belongs
    // to the assignment.
    h.wakeWord.configs.clear();
    s.wakeWordSensitivity = 2.0f;
    h.settle();
    EXPECT_FLOAT_EQ(s.wakeWordSensitivity(), 0.95f);
    // The setting is a float and the stored number a double, so 0.95 does not survive exactly and
    // needs a tolerance.
    EXPECT_NEAR(*h.standard()->doubleValue(QStringLiteral("wakeWordSensitivity")), 0.95, 1e-6);
    // Exactly one hand-over: correcting 2.0 to 0.95 must not inform the service a second time.
    ASSERT_EQ(h.wakeWord.configs.size(), 1u);
    EXPECT_FLOAT_EQ(h.wakeWord.configs[0].sensitivity, 0.95f);

    // NaN compares false with both bounds, so clamping alone would let it through; it becomes the
    // default instead.
    s.wakeWordSensitivity = std::nanf("");
    h.settle();
    EXPECT_FLOAT_EQ(s.wakeWordSensitivity(), 0.65f);
    // The lower bound itself is allowed, and it can be read at once without settling.
    s.wakeWordSensitivity = 0.3f;
    EXPECT_FLOAT_EQ(s.wakeWordSensitivity(), 0.3f);
}

TEST(DictationPreferences, PhrasesAreNormalisedAndBlankListsFallBackToTheDefaults)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Trimming and lower-casing come before duplicates are removed, so the first two collapse into
    // one phrase, and the empty one is dropped.
    s.wakeWordPhrases = QStringList{QStringLiteral("  HEY Tuskel "), QStringLiteral("hey tuskel"), QString()};
    EXPECT_EQ(s.wakeWordPhrases(), QStringList{QStringLiteral("hey tuskel")});
    // Nothing is left after trimming, so the defaults take over and are also what gets saved.
    s.wakeWordPhrases = QStringList{QStringLiteral("  "), QStringLiteral("\n")};
    h.settle();
    EXPECT_EQ(s.wakeWordPhrases(), WakeWordConfig::defaultWakePhrases());
    EXPECT_EQ(h.standard()->stringListValue(QStringLiteral("wakeWordPhrases")), WakeWordConfig::defaultWakePhrases());
}

TEST(DictationPreferences, LanguageGoesToTranscriptionAtOnceAndProvidersGetTheLatest)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    // Forgets the language sent at start-up; the two entries expected below come from the two
    // assignments.
    h.providers.languages.clear();
    s.language = QStringLiteral("de");
    // Checked before settle: transcription is told within the assignment, while the providers are
    // told by queued tasks.
    EXPECT_EQ(h.transcription.language, QStringLiteral("de"));
    s.language = QStringLiteral("fr");
    h.settle();
    // Both tasks read the language when they run: the latest one wins twice.
    EXPECT_EQ(h.providers.languages, (QStringList{QStringLiteral("fr"), QStringLiteral("fr")}));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("language")), QStringLiteral("fr"));
}

TEST(DictationPreferences, UnderATestHostWakeChangesAreSavedButNotHandedOn)
{
    test::SettingsStoreHarness h;
    // Set before the store is built. Only the hand-over to the wake word service is held back;
    // saving goes on as usual.
    h.isTestHost = true;
    auto& s = h.make();
    s.wakeWordEnabled = true;
    h.settle();
    EXPECT_TRUE(h.wakeWord.configs.empty());
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("wakeWordEnabled")), true);
}
