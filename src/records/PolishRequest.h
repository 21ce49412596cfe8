#pragma once

// The clean-up settings of one run of the text polisher, as the dictation cycle carries them from
// the recording's start to the clean-up: the user's choices, the personal vocabulary, the decided
// formatting and the frozen execution snapshot.

#include "records/CloudTextPreset.h"
#include "records/DictationFormatting.h"
#include "records/LocalLLMModel.h"
#include "records/PolishSettings.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The personal dictionary's mode. Raw values equal the case names.
enum class DictionaryMode { none, preserveExactOnly, preserveAndNearMiss };

QString toString(DictionaryMode mode);
std::optional<DictionaryMode> dictionaryModeFromString(const QString& raw);

// Which text the cloud clean-up receives. Raw values equal the case names.
enum class CloudDictationCleanupInputLane {
    current,  // the deterministic text
    raw,      // the spoken text
    minimal,  // the draft text after the personal dictionary
};

QString toString(CloudDictationCleanupInputLane lane);
std::optional<CloudDictationCleanupInputLane> cloudDictationCleanupInputLaneFromString(const QString& raw);

// The execution settings of one dictation's clean-up, frozen when its recording starts.
struct TextPolishingExecutionSnapshot {
    bool developerDictationModeEnabled = false;
    bool useLocalLLM = false;
    std::optional<LocalLLMModel> selectedLocalModel;
    QList<CloudTextChatConfiguration> dictationCleanupCloudConfigurations;
    QList<CloudTextChatConfiguration> fastTransformCloudConfigurations;
    QList<CloudTextChatConfiguration> longFormCloudConfigurations;

    // Nothing but deterministic rules may run: no local model, no cloud configuration.
    static const TextPolishingExecutionSnapshot& deterministicOnly();
    const QList<CloudTextChatConfiguration>& cloudConfigurations(CloudTextTaskProfile profile) const;

    friend bool operator==(const TextPolishingExecutionSnapshot&, const TextPolishingExecutionSnapshot&) = default;
};

// The settings of one clean-up run.
struct PolishRequest {
    ContextPreset preset = ContextPreset::autoPreset;  // "raw" means no clean-up
    AppProfile appProfile = AppProfile::none;
    QString locale;
    std::optional<QMap<QString, QString>> dictionary;   // the personal dictionary, when one applies
    std::optional<QMap<QString, QString>> corrections;  // learned corrections, wrong form to right form
    QString customInstructions;
    PolishLevel level = PolishLevel::medium;
    PolishBackendPreference backendPreference = PolishBackendPreference::localFirst;
    OutputMode outputMode = OutputMode::rewrite;
    FormatTarget formatTarget = FormatTarget::autoTarget;
    LanguagePolicy languagePolicy = LanguagePolicy::preserveSpokenLanguage;
    bool dictationPlainTextMode = false;
    DictionaryMode dictionaryMode = DictionaryMode::preserveExactOnly;
    std::optional<DictationFormattingIntent> dictationFormattingIntent;
    QStringList groundedNameCandidates;
    std::optional<ThoughtAwareModelContext> thoughtAwareModelContext;
    TextPolishingExecutionSnapshot executionSnapshot;

    // The same request with other grounded names; every other field unchanged.
    PolishRequest withGroundedNameCandidates(QStringList candidates) const;

    friend bool operator==(const PolishRequest&, const PolishRequest&) = default;
};

}  // namespace ploxen
