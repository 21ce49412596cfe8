/*
 * Holds the raw strings of the clean-up settings and the sampling temperature of each preset.
 * Every setting has one table, which its toString and its FromString function both read, so a
 * spelling is changed or added in a single row. The temperature is chosen by a switch of its own,
 * so a new preset needs an entry there as well as in its table.
 */
#include "records/PolishSettings.h"

#include "platform/RawValues.h"


namespace ploxen {

namespace {

// These strings are what stored settings contain, so changing one makes values saved under the old
// spelling unrecognisable. The declared size of each table must match its rows: too small does not
// compile, too large adds a pair with a null name.
constexpr std::array<std::pair<PolishLevel, const char*>, 4> kPolishLevels{{
    {PolishLevel::off, "off"},
    {PolishLevel::light, "light"},
    {PolishLevel::medium, "medium"},
    {PolishLevel::heavy, "heavy"},
}};

// Three spellings differ from their case names and cannot be derived from them: "auto",
// "project-management" and "feature-request".
constexpr std::array<std::pair<ContextPreset, const char*>, 13> kContextPresets{{
    {ContextPreset::autoPreset, "auto"},
    {ContextPreset::raw, "raw"},
    {ContextPreset::email, "email"},
    {ContextPreset::slack, "slack"},
    {ContextPreset::jira, "jira"},
    {ContextPreset::notes, "notes"},
    {ContextPreset::creative, "creative"},
    {ContextPreset::vibecoding, "vibecoding"},
    {ContextPreset::coding, "coding"},
    {ContextPreset::projectManagement, "project-management"},
    {ContextPreset::featureRequest, "feature-request"},
    {ContextPreset::formal, "formal"},
    {ContextPreset::casual, "casual"},
}};

constexpr std::array<std::pair<AppProfile, const char*>, 7> kAppProfiles{{
    {AppProfile::whatsapp, "whatsapp"},
    {AppProfile::slack, "slack"},
    {AppProfile::gmail, "gmail"},
    {AppProfile::linkedin, "linkedin"},
    {AppProfile::support, "support"},
    {AppProfile::notes, "notes"},
    {AppProfile::none, "none"},
}};

constexpr std::array<std::pair<OutputMode, const char*>, 2> kOutputModes{{
    {OutputMode::autoFormat, "autoFormat"},
    {OutputMode::rewrite, "rewrite"},
}};

// The case autoTarget is written "auto", the same text that ContextPreset uses for autoPreset; the
// tables are separate, so the two never mix.
constexpr std::array<std::pair<FormatTarget, const char*>, 5> kFormatTargets{{
    {FormatTarget::chat, "chat"},
    {FormatTarget::email, "email"},
    {FormatTarget::note, "note"},
    {FormatTarget::ticket, "ticket"},
    {FormatTarget::autoTarget, "auto"},
}};

constexpr std::array<std::pair<LanguagePolicy, const char*>, 2> kLanguagePolicies{{
    {LanguagePolicy::preserveSpokenLanguage, "preserveSpokenLanguage"},
    {LanguagePolicy::forceSelectedLanguage, "forceSelectedLanguage"},
}};

constexpr std::array<std::pair<PolishBackendPreference, const char*>, 3> kBackendPreferences{{
    {PolishBackendPreference::cloudOnly, "cloudOnly"},
    {PolishBackendPreference::localOnly, "localOnly"},
    {PolishBackendPreference::localFirst, "localFirst"},
}};

}  // namespace

QString toString(FormatTarget value) { return rawValue(kFormatTargets, value); }
QString toString(LanguagePolicy value) { return rawValue(kLanguagePolicies, value); }
QString toString(PolishBackendPreference value) { return rawValue(kBackendPreferences, value); }
std::optional<FormatTarget> formatTargetFromString(const QString& raw) { return caseForRawValue(kFormatTargets, raw); }
std::optional<LanguagePolicy> languagePolicyFromString(const QString& raw) { return caseForRawValue(kLanguagePolicies, raw); }
std::optional<PolishBackendPreference> polishBackendPreferenceFromString(const QString& raw)
{
    return caseForRawValue(kBackendPreferences, raw);
}

// The values run from 0.3 for raw, through 0.5 for the message, note and tone presets and 0.7 for
// the automatic, coding and planning ones, to 0.8 for creative. For example, jira gives 0.5 but
// projectManagement gives 0.7.
double temperature(ContextPreset preset)
{
    // Without a default label, compilers that check enum switches can warn when a new preset has
    // no temperature.
    switch (preset) {
    case ContextPreset::raw: return 0.3;
    case ContextPreset::creative: return 0.8;
    case ContextPreset::autoPreset:
    case ContextPreset::vibecoding:
    case ContextPreset::coding:
    case ContextPreset::projectManagement:
    case ContextPreset::featureRequest: return 0.7;
    case ContextPreset::email:
    case ContextPreset::slack:
    case ContextPreset::jira:
    case ContextPreset::notes:
    case ContextPreset::formal:
    case ContextPreset::casual: return 0.5;
    }
    // A value outside the enum gets the same temperature as autoPreset.
    return 0.7;
}

QString toString(PolishLevel value) { return rawValue(kPolishLevels, value); }
QString toString(ContextPreset value) { return rawValue(kContextPresets, value); }
QString toString(AppProfile value) { return rawValue(kAppProfiles, value); }
QString toString(OutputMode value) { return rawValue(kOutputModes, value); }

std::optional<PolishLevel> polishLevelFromString(const QString& raw) { return caseForRawValue(kPolishLevels, raw); }
std::optional<ContextPreset> contextPresetFromString(const QString& raw) { return caseForRawValue(kContextPresets, raw); }
std::optional<AppProfile> appProfileFromString(const QString& raw) { return caseForRawValue(kAppProfiles, raw); }
std::optional<OutputMode> outputModeFromString(const QString& raw) { return caseForRawValue(kOutputModes, raw); }

}  // namespace ploxen
