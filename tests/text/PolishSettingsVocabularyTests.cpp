/*
 * Pins the settings vocabulary: the raw strings of the enums, their JSON form, and the prompts,
 * temperatures and rules attached to the cases. One template helper runs each enum through string
 * and JSON and back, and compares the full ordered list with strings written out in the test. The
 * other tests walk the same all... lists, so a case added to such a list is checked by them
 * without further work.
 */
#include "text/PolishSettingsVocabulary.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace V = PolishSettingsVocabulary;

// Every case survives raw value -> case -> raw value, in the declared order, and the decoder
// takes nothing but an exact raw value.
template <typename E>
void expectRawValuesRoundTrip(const QList<E>& cases, std::optional<E> (*fromString)(const QString&),
                              const QStringList& expectedRawValues)
{
    // Collects the strings in list order, so the final comparison catches a renamed, missing,
    // added or moved case in one go.
    QStringList raw;
    for (E value : cases) {
        raw << toString(value);
        EXPECT_EQ(fromString(toString(value)), value) << toString(value).toStdString();
        // The JSON route takes the same decoder as a parameter, so both routes have to accept the
        // same strings.
        EXPECT_EQ(V::fromJson<E>(V::toJson(value), fromString), value);
        // Changes the case and appends a letter, for example "off" to "OFFx", which is no raw
        // value of any enum tested here.
        EXPECT_EQ(fromString(toString(value).toUpper() + QStringLiteral("x")), std::nullopt);
    }
    EXPECT_EQ(raw, expectedRawValues);
}

// The expected strings are typed out rather than derived from the enumerators. Changing one of
// them means that a value written under the old string no longer decodes.
TEST(PolishSettingsVocabulary, RawValuesAreExactAndInDeclarationOrder)
{
    expectRawValuesRoundTrip(V::allPolishLevels(), &polishLevelFromString, {"off", "light", "medium", "heavy"});
    // Raw values are not simply the enumerator names: projectManagement is written
    // "project-management" and featureRequest "feature-request".
    expectRawValuesRoundTrip(V::allContextPresets(), &contextPresetFromString,
                             {"auto", "raw", "email", "slack", "jira", "notes", "creative", "vibecoding", "coding",
                              "project-management", "feature-request", "formal", "casual"});
    expectRawValuesRoundTrip(V::allBackendPreferences(), &polishBackendPreferenceFromString,
                             {"cloudOnly", "localOnly", "localFirst"});
    expectRawValuesRoundTrip(V::allAppProfiles(), &appProfileFromString,
                             {"whatsapp", "slack", "gmail", "linkedin", "support", "notes", "none"});
    expectRawValuesRoundTrip(V::allOutputModes(), &outputModeFromString, {"autoFormat", "rewrite"});
    expectRawValuesRoundTrip(V::allFormatTargets(), &formatTargetFromString, {"chat", "email", "note", "ticket", "auto"});
    expectRawValuesRoundTrip(V::allLanguagePolicies(), &languagePolicyFromString,
                             {"preserveSpokenLanguage", "forceSelectedLanguage"});
    expectRawValuesRoundTrip(V::allDictionaryModes(), &dictionaryModeFromString,
                             {"none", "preserveExactOnly", "preserveAndNearMiss"});
}

TEST(PolishSettingsVocabulary, NearMissSpellingsOfRawValuesCreateNothing)
{
    // Covers the enumerator name, other letter case, an underscore for the hyphen and a leading
    // space. The decoder neither trims nor folds case, so each of them gives nullopt rather than a
    // neighbouring preset.
    for (const char* raw : {"projectManagement", "Feature-Request", "feature_request", "Auto", " auto"})
        EXPECT_EQ(contextPresetFromString(QString::fromUtf8(raw)), std::nullopt) << raw;
    EXPECT_EQ(polishLevelFromString(QStringLiteral("Medium")), std::nullopt);
    // A JSON number is rejected and not read as the position of a case.
    EXPECT_EQ(V::fromJson<ContextPreset>(QJsonValue(3), &contextPresetFromString), std::nullopt);

    // Inside a JSON document the preset is a plain string.
    const QJsonArray encoded{V::toJson(ContextPreset::projectManagement)};
    EXPECT_EQ(QJsonDocument(encoded).toJson(QJsonDocument::Compact), QByteArray(R"(["project-management"])"));
    EXPECT_EQ(V::fromJson<ContextPreset>(QJsonValue(QStringLiteral("vibecoding")), &contextPresetFromString),
              ContextPreset::vibecoding);
}

TEST(PolishSettingsVocabulary, OnlyHeavyRunsTwoPasses)
{
    // Compares with a condition instead of listing the levels, so a new level is expected to need
    // a single pass until this line says otherwise.
    for (PolishLevel level : V::allPolishLevels())
        EXPECT_EQ(V::requires2Pass(level), level == PolishLevel::heavy) << toString(level).toStdString();
}

TEST(PolishSettingsVocabulary, PresetsCarryTemperatureAndBrief)
{
    // QMap::value returns 0.0 for a missing key, so a preset without a row here fails the
    // comparison below unless its temperature really is 0.
    const QMap<ContextPreset, double> temperatures{
        {ContextPreset::autoPreset, 0.7}, {ContextPreset::raw, 0.3},     {ContextPreset::email, 0.5},
        {ContextPreset::slack, 0.5},      {ContextPreset::jira, 0.5},    {ContextPreset::notes, 0.5},
        {ContextPreset::creative, 0.8},   {ContextPreset::vibecoding, 0.7}, {ContextPreset::coding, 0.7},
        {ContextPreset::projectManagement, 0.7}, {ContextPreset::featureRequest, 0.7}, {ContextPreset::formal, 0.5},
        {ContextPreset::casual, 0.5}};
    // A set keeps equal texts once. If two presets shared a brief, its size would fall below the
    // number of presets.
    QSet<QString> distinct;
    for (ContextPreset preset : V::allContextPresets()) {
        EXPECT_DOUBLE_EQ(temperature(preset), temperatures.value(preset)) << toString(preset).toStdString();
        const QString brief = V::systemPrompt(preset);
        EXPECT_FALSE(brief.isEmpty());
        // A brief starts and ends with text, so whoever joins it with other prompt parts decides
        // on the line breaks between them.
        EXPECT_FALSE(brief.startsWith(u'\n') || brief.endsWith(u'\n')) << toString(preset).toStdString();
        distinct.insert(brief);
    }
    EXPECT_EQ(distinct.size(), V::allContextPresets().size());
    // The whole text is compared here; for the longer briefs below, characteristic fragments are
    // enough.
    EXPECT_EQ(V::systemPrompt(ContextPreset::raw), QStringLiteral("Return the text exactly as provided. Do not modify anything."));
    // The briefs keep their non-ASCII characters intact through the UTF-8 source.
    EXPECT_TRUE(V::systemPrompt(ContextPreset::autoPreset).contains(QStringLiteral("Checklist (ONLY when")));
    EXPECT_TRUE(V::systemPrompt(ContextPreset::autoPreset).contains(QString::fromUtf8("wir brauchen Äpfel")));
    // The arrow, the dash and the umlaut take several bytes in UTF-8. Read in another encoding
    // they would turn into other characters and these fragments would not be found.
    EXPECT_TRUE(V::systemPrompt(ContextPreset::autoPreset).contains(QString::fromUtf8("\"erstens/zweitens\" or \"first/second\" → Numbered list")));
    EXPECT_TRUE(V::systemPrompt(ContextPreset::autoPreset).contains(QString::fromUtf8("at most ~6 words — NEVER split")));
    // Checks that the blank line between the heading and the body is kept.
    EXPECT_TRUE(V::systemPrompt(ContextPreset::featureRequest).startsWith(QStringLiteral("FEATURE REQUEST CONTEXT\n\nStructure")));
}

TEST(PolishSettingsVocabulary, ToneRulesAndDictionaryModeOfPlainDictation)
{
    // Works in both directions: the profile none must have no rules, and each other profile must
    // have some.
    for (AppProfile profile : V::allAppProfiles())
        EXPECT_EQ(V::toneRules(profile).isEmpty(), profile == AppProfile::none) << toString(profile).toStdString();
    EXPECT_TRUE(V::toneRules(AppProfile::gmail).contains(QStringLiteral("never invent a recipient")));
    // Even with the flag off the dictionary stays in use: exact terms are still protected, and
    // only the correction of near misses is dropped.
    EXPECT_EQ(V::plainDictationDictionaryMode(false), DictionaryMode::preserveExactOnly);
    EXPECT_EQ(V::plainDictationDictionaryMode(true), DictionaryMode::preserveAndNearMiss);
    // Only the first letter is raised. The hyphen stays and the second word keeps its small
    // letter.
    EXPECT_EQ(V::displayLabel(toString(ContextPreset::projectManagement)), QStringLiteral("Project-management"));
}

}  // namespace
}  // namespace ploxen
