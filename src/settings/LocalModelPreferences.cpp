/*
 * Loads the choice of on-device model in numbered steps registered with the settings store, saves
 * later changes, and decides whether the setup hint shows. Stored text passes through
 * resolveLocalLLMSelection, whose result fills two published values: the resolution and a concrete
 * model. From then on an assignment to the model drives the resolution, so callers change the
 * model and leave the resolution to follow. The hint rests on two more values, a pending flag and
 * the state key it was last dismissed for.
 */
#include "settings/LocalModelPreferences.h"

#include "settings/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ploxen {

// The registered steps capture this object, so it must stay at the same address for as long as the
// store can run them.
LocalModelPreferences::LocalModelPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // The hint values load with the speech provider group, after the provider is resolved.
    store.registerStep(Seq::Construction, 24.5, [this] {
        deferredLocalLLMSetupHint.load(store_.readTruth(deferredLocalLLMSetupHint.name()));
        dismissedLocalLLMSetupHintStateKey.load(store_.readText(dismissedLocalLLMSetupHintStateKey.name(), QString()));
    });
    store.registerStep(Seq::Construction, 28, [this] { loadModelSelection(); });
    // Handlers are installed once everything is loaded, so loading never saves.
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
}

LocalLLMSelectionResolution LocalModelPreferences::defaultSelectionResolution()
{
    return LocalLLMSelectionResolution::resolved(LocalLLMModel::qwen3_5_2b_4bit,
                                                 toString(LocalLLMModel::qwen3_5_2b_4bit));
}

LocalLLMSelectionResolution LocalModelPreferences::resolveLocalLLMSelection(const std::optional<QString>& rawValue)
{
    if (!rawValue)
        return defaultSelectionResolution();
    const QString text = rawValue->trimmed();
    if (text.isEmpty())
        return defaultSelectionResolution();

    // Old repository ids and size words; compared exactly, case included. Everything but the 0.8B
    // repository and the words for small maps to the 2B model.
    static const QHash<QString, LocalLLMModel> aliases = [] {
        QHash<QString, LocalLLMModel> map;
        for (const char* alias : {"mlx-community/Qwen3.5-0.8B-MLX-4bit", "small", "klein"})
            map.insert(QString::fromUtf8(alias), LocalLLMModel::qwen3_5_08b_4bit);
        for (const char* alias :
             {"mlx-community/LFM2-350M-4bit", "super tiny", "supertiny", "tiny", "instant", "experimental", "lfm2",
              "350m", "mlx-community/Qwen3.5-2B-MLX-4bit", "mlx-community/Qwen2.5-1.5B-Instruct-4bit",
              "mlx-community/Qwen3.5-1.7B-MLX-4bit", "medium", "mittel", "large", "gross", "groß",
              "mlx-community/Qwen3.5-4B-MLX-4bit"})
            map.insert(QString::fromUtf8(alias), LocalLLMModel::qwen3_5_2b_4bit);
        return map;
    }();
    // An alias resolves to the model's own id: "small" comes back as the 0.8B model with that
    // model's raw id, which loadModelSelection then writes over "small".
    if (const auto it = aliases.constFind(text); it != aliases.constEnd())
        return LocalLLMSelectionResolution::resolved(*it, toString(*it));
    if (const auto model = localLLMModelFromString(text))
        return LocalLLMSelectionResolution::resolved(*model, text);
    return LocalLLMSelectionResolution::needsReselection(text);
}

void LocalModelPreferences::loadModelSelection()
{
    useLocalLLM.load(store_.readTruthOrDefault(useLocalLLM.name(), true));
    const auto stored = store_.readOptionalText(localLLMModel.name());
    const LocalLLMSelectionResolution resolution = resolveLocalLLMSelection(stored);
    localLLMSelectionResolution.load(resolution);
    if (const auto model = resolution.resolvedModel()) {
        localLLMModel.load(*model);
        // Aliases and padded ids are rewritten in their canonical form at once.
        const QString raw = *resolution.savedRawValue();
        // A missing value also differs from raw, so a start with nothing stored writes the 2B id;
        // an id already in canonical form causes no write.
        if (stored != raw)
            store_.defaults().setString(localLLMModel.name(), raw);
    } else {
        // The unmatched id stays stored, so the warning shows on every launch until the user
        // picks a model.
        localLLMModel.load(LocalLLMModel::qwen3_5_2b_4bit);
    }
}

void LocalModelPreferences::installChangeHandling()
{
    store_.saveOnEveryAssignment(useLocalLLM);
    store_.saveOnEveryAssignment(deferredLocalLLMSetupHint);
    store_.saveOnEveryAssignment(dismissedLocalLLMSetupHintStateKey);
    // Assigning a model replaces the resolution with a resolved one, which ends a pending
    // reselection and its warning. The raw id is taken from the model, so an unmatched id kept
    // until now is overwritten by the debounced save.
    localLLMModel.setDidSet([this](const LocalLLMModel&) {
        const LocalLLMModel model = localLLMModel();
        localLLMSelectionResolution = LocalLLMSelectionResolution::resolved(model, toString(model));
        store_.debouncedSave(localLLMModel.name(), toString(model));
    });
}

LocalLLMModel LocalModelPreferences::selectedLLMModel() const
{
    // Unlike resolvedSelectedLLMModel, this has an answer during reselection too, so its result
    // does not tell whether the user's choice still holds.
    return localLLMSelectionResolution().resolvedModel().value_or(localLLMModel());
}

std::optional<LocalLLMModel> LocalModelPreferences::resolvedSelectedLLMModel() const
{
    return localLLMSelectionResolution().resolvedModel();
}

bool LocalModelPreferences::localLLMSelectionRequiresReselection() const
{
    return localLLMSelectionResolution().needsReselection();
}

std::optional<QString> LocalModelPreferences::localLLMSelectionWarningText() const
{
    return localLLMSelectionResolution().warningText();
}

void LocalModelPreferences::markDeferredLocalLLMSetupHintNeeded()
{
    deferredLocalLLMSetupHint = true;
    // An earlier dismissal is dropped as well; otherwise a hint asked for again would stay hidden
    // in the state it was dismissed for.
    dismissedLocalLLMSetupHintStateKey = QString();
}

void LocalModelPreferences::clearDeferredLocalLLMSetupHint()
{
    deferredLocalLLMSetupHint = false;
    dismissedLocalLLMSetupHintStateKey = QString();
}

void LocalModelPreferences::dismissDeferredLocalLLMSetupHint(const QString& stateKey)
{
    // The pending flag stays set, so the hint can come back once the state key changes.
    dismissedLocalLLMSetupHintStateKey = stateKey;
}

void LocalModelPreferences::resetDeferredLocalLLMSetupHintDismissal()
{
    dismissedLocalLLMSetupHintStateKey = QString();
}

bool LocalModelPreferences::shouldShowDeferredLocalLLMSetupHint(const QString& currentStateKey, bool modelReady,
                                                                bool localLLMInUse) const
{
    // After a dismissal at a key ending in "loading:456" the hint is hidden for that key and shows
    // again at "loading:457", provided it is still pending and the model is in use but not ready.
    return deferredLocalLLMSetupHint() && localLLMInUse && !modelReady
        && dismissedLocalLLMSetupHintStateKey() != currentStateKey;
}

namespace {

// Progress in whole thousandths, truncated toward zero. A progress outside 0 to 1 (or not a
// number at all) is held to that range first: converting a NaN or a huge value to an integer is
// undefined.
QString thousandths(double progress)
{
    // NaN needs its own test because std::clamp would hand it back unchanged. Example: 0.4567
    // becomes 456, and 1.7 is held to 1 and becomes 1000.
    const double bounded = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    return QString::number(static_cast<int>(bounded * 1000.0));
}

}  // namespace

QString LocalModelPreferences::localLLMSetupHintStateKey(LocalLLMModel model, const LocalLLMStatus& status)
{
    QString part;
    switch (status.kind) {
    case LocalLLMStatus::Kind::loading: part = QStringLiteral("loading:") + thousandths(status.progress); break;
    case LocalLLMStatus::Kind::warming: part = QStringLiteral("warming:") + thousandths(status.progress); break;
    // The message is trimmed and lowercased, so the same error with other capitals or padding
    // keeps its dismissal.
    case LocalLLMStatus::Kind::error: part = QStringLiteral("error:") + status.message.trimmed().toLower(); break;
    case LocalLLMStatus::Kind::ready: part = QStringLiteral("ready"); break;
    case LocalLLMStatus::Kind::notLoaded: part = QStringLiteral("notLoaded"); break;
    }
    return toString(model) + QLatin1Char('|') + part;
}

}  // namespace ploxen
