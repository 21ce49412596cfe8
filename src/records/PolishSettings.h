#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The clean-up choices the user keeps as settings. Raw values are stored and compared exactly
// (case-sensitive); cases are in the order settings screens offer them.

enum class PolishLevel { off, light, medium, heavy };
enum class ContextPreset {
    autoPreset,  // "auto"
    raw,
    email,
    slack,
    jira,
    notes,
    creative,
    vibecoding,
    coding,
    projectManagement,  // "project-management"
    featureRequest,     // "feature-request"
    formal,
    casual,
};
enum class AppProfile { whatsapp, slack, gmail, linkedin, support, notes, none };
enum class OutputMode { autoFormat, rewrite };
// What kind of document a clean-up result is.
enum class FormatTarget { chat, email, note, ticket, autoTarget /* "auto" */ };
// Which language a clean-up result must be in.
enum class LanguagePolicy { preserveSpokenLanguage, forceSelectedLanguage };
// Which model backend a clean-up prefers.
enum class PolishBackendPreference { cloudOnly, localOnly, localFirst };

QString toString(PolishLevel value);
QString toString(ContextPreset value);
QString toString(AppProfile value);
QString toString(OutputMode value);
QString toString(FormatTarget value);
QString toString(LanguagePolicy value);
QString toString(PolishBackendPreference value);

std::optional<PolishLevel> polishLevelFromString(const QString& raw);
std::optional<ContextPreset> contextPresetFromString(const QString& raw);
std::optional<AppProfile> appProfileFromString(const QString& raw);
std::optional<OutputMode> outputModeFromString(const QString& raw);
std::optional<FormatTarget> formatTargetFromString(const QString& raw);
std::optional<LanguagePolicy> languagePolicyFromString(const QString& raw);
std::optional<PolishBackendPreference> polishBackendPreferenceFromString(const QString& raw);

// The sampling temperature that belongs to a preset.
double temperature(ContextPreset preset);

}  // namespace ploxen
