#include "records/PolishSettings.h"

#include "platform/RawValues.h"


namespace ploxen {

namespace {

constexpr std::array<std::pair<PolishLevel, const char*>, 4> kPolishLevels{{
    {PolishLevel::off, "off"},
    {PolishLevel::light, "light"},
    {PolishLevel::medium, "medium"},
    {PolishLevel::heavy, "heavy"},
}};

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

}  // namespace

QString toString(PolishLevel value) { return rawValue(kPolishLevels, value); }
QString toString(ContextPreset value) { return rawValue(kContextPresets, value); }
QString toString(AppProfile value) { return rawValue(kAppProfiles, value); }
QString toString(OutputMode value) { return rawValue(kOutputModes, value); }

std::optional<PolishLevel> polishLevelFromString(const QString& raw) { return caseForRawValue(kPolishLevels, raw); }
std::optional<ContextPreset> contextPresetFromString(const QString& raw) { return caseForRawValue(kContextPresets, raw); }
std::optional<AppProfile> appProfileFromString(const QString& raw) { return caseForRawValue(kAppProfiles, raw); }
std::optional<OutputMode> outputModeFromString(const QString& raw) { return caseForRawValue(kOutputModes, raw); }

}  // namespace ploxen
