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

QString toString(PolishLevel value);
QString toString(ContextPreset value);
QString toString(AppProfile value);
QString toString(OutputMode value);

std::optional<PolishLevel> polishLevelFromString(const QString& raw);
std::optional<ContextPreset> contextPresetFromString(const QString& raw);
std::optional<AppProfile> appProfileFromString(const QString& raw);
std::optional<OutputMode> outputModeFromString(const QString& raw);

}  // namespace ploxen
