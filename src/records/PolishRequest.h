#pragma once

// The clean-up settings of one dictation as the dictation cycle carries them. The text polisher and
// its policies are not built yet; these hold the fields the cycle's records read, shaped as the
// polisher names them, and move to the text subsystem when it arrives.

#include "records/CloudTextPreset.h"
#include "records/LocalLLMModel.h"
#include "records/PolishSettings.h"

#include <QList>
#include <QMap>
#include <QString>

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

    friend bool operator==(const TextPolishingExecutionSnapshot&, const TextPolishingExecutionSnapshot&) = default;
};

// The settings of one clean-up run, as far as the dictation cycle reads them.
struct PolishRequest {
    PolishLevel level = PolishLevel::medium;
    DictionaryMode dictionaryMode = DictionaryMode::preserveAndNearMiss;
    TextPolishingExecutionSnapshot executionSnapshot;
    std::optional<QMap<QString, QString>> dictionary;  // the personal dictionary, when one applies

    friend bool operator==(const PolishRequest&, const PolishRequest&) = default;
};

}  // namespace ploxen
