#pragma once

// What hangs on the clean-up vocabulary: whether a polish level runs two passes, the formatting
// brief and sampling temperature of a context preset, the tone line of an app profile, the
// dictionary mode of plain dictation, the cases in the order settings screens offer them, and the
// JSON form (a single string holding the raw value). Pure; any thread.

#include "records/PolishRequest.h"
#include "records/PolishSettings.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen::PolishSettingsVocabulary {

// Only `heavy` runs two passes. (The model task of a level is the model runtime's business:
// llm/PolishLevelTask.h.)
bool requires2Pass(PolishLevel level);

// The preset's formatting brief, exactly as the model receives it.
QString systemPrompt(ContextPreset preset);

// One line of tone guidance; empty for `none`.
QString toneRules(AppProfile profile);

// Plain dictation always applies the dictionary at least for exact terms.
DictionaryMode plainDictationDictionaryMode(bool allowsNearMiss);

// Every case, in declaration order.
QList<PolishLevel> allPolishLevels();
QList<ContextPreset> allContextPresets();
QList<PolishBackendPreference> allBackendPreferences();
QList<AppProfile> allAppProfiles();
QList<OutputMode> allOutputModes();
QList<FormatTarget> allFormatTargets();
QList<LanguagePolicy> allLanguagePolicies();
QList<DictionaryMode> allDictionaryModes();

// The label settings screens show: the raw value with its first letter capitalised.
QString displayLabel(const QString& rawValue);

// JSON: a single string holding the raw value. Decoding accepts only an exact raw value.
template <typename E>
QJsonValue toJson(E value)
{
    return QJsonValue(toString(value));
}

template <typename E>
std::optional<E> fromJson(const QJsonValue& value, std::optional<E> (*fromString)(const QString&))
{
    if (!value.isString())
        return std::nullopt;
    return fromString(value.toString());
}

}  // namespace ploxen::PolishSettingsVocabulary
