#pragma once

#include "settings/LocalLLMSelectionResolution.h"
#include "settings/Published.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"

#include <QString>

#include <optional>

namespace ploxen {

class SettingsStore;

// Which on-device language model the clean-up and text commands use, and whether they use one;
// and the small state of the setup hint that reminds a new user to install the model.
//
// A stored model id is a current raw id, one of a fixed set of aliases (old repository ids and
// size words) that map to a current model, or anything else: that one is kept stored and the user
// is asked to choose again.
class LocalModelPreferences {
public:
    Published<bool> useLocalLLM{QStringLiteral("useLocalLLM"), true};
    // Set only by loading, by the model migration and by a change of `localLLMModel`; not stored.
    Published<LocalLLMSelectionResolution> localLLMSelectionResolution{
        QStringLiteral("localLLMSelectionResolution"), defaultSelectionResolution()};
    Published<LocalLLMModel> localLLMModel{QStringLiteral("localLLMModel"), LocalLLMModel::qwen3_5_2b_4bit};
    Published<bool> deferredLocalLLMSetupHint{QStringLiteral("deferredLocalLLMSetupHint"), false};
    Published<QString> dismissedLocalLLMSetupHintStateKey{QStringLiteral("dismissedLocalLLMSetupHintStateKey"), QString()};

    // The model the task router prefers: the resolved one, else `localLLMModel` standing in.
    LocalLLMModel selectedLLMModel() const;
    // The model the runtime loads; none while the user has to choose again.
    std::optional<LocalLLMModel> resolvedSelectedLLMModel() const;
    bool localLLMSelectionRequiresReselection() const;
    std::optional<QString> localLLMSelectionWarningText() const;

    // A stored id (trimmed) to a current model: an alias (exact text) gives its model with the
    // model's own raw id, a raw id itself, and nothing or blanks the 2B model; anything else asks
    // for reselection and keeps the text.
    static LocalLLMSelectionResolution resolveLocalLLMSelection(const std::optional<QString>& rawValue);

    // Setup hint: pending (shown), off, or dismissed for one state of the model.
    void markDeferredLocalLLMSetupHintNeeded();
    void clearDeferredLocalLLMSetupHint();
    void dismissDeferredLocalLLMSetupHint(const QString& stateKey);
    void resetDeferredLocalLLMSetupHintDismissal();
    bool shouldShowDeferredLocalLLMSetupHint(const QString& currentStateKey, bool modelReady,
                                             bool localLLMInUse) const;
    // "<raw id>|<status>", the status with its progress in whole thousandths, so a dismissal
    // holds only while model, status and progress stay the same.
    static QString localLLMSetupHintStateKey(LocalLLMModel model, const LocalLLMStatus& status);

protected:
    explicit LocalModelPreferences(SettingsStore& store);

private:
    static LocalLLMSelectionResolution defaultSelectionResolution();
    void loadModelSelection();
    void installChangeHandling();

    SettingsStore& store_;
};

}  // namespace ploxen
