/*
 * Offers the clean-up level, context preset and custom instructions as editable values, and
 * describes the chosen local model beside them. Enum settings reach the view as strings from
 * toString, and the option lists use the same function, so a picked value can be matched to the
 * stored one. The descriptions are read from the store on each call and not kept here.
 */
#include "ui/settings/PolishContentModel.h"

#include "records/LocalLLMModel.h"
#include "records/PolishSettings.h"
#include "settings/SettingsStore.h"
#include "ui/settings/TranscriptionSettingsModel.h"

#include <QVariantMap>

namespace ploxen {

PolishContentModel::PolishContentModel(SettingsStore& store, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
{
    addRaw(store.polishLevel, &toString, &polishLevelFromString);
    addRaw(store.contextPreset, &toString, &contextPresetFromString);
    add(store.customInstructions);
    // The empty setter makes the model read-only on this page, while observing still reports a
    // change made elsewhere.
    add(
        QStringLiteral("localLLMModel"), [&store] { return QVariant(toString(store.localLLMModel())); }, [](const QVariant&) {},
        observing(store.localLLMModel));
}

QVariantList PolishContentModel::levelOptions() const
{
    QVariantList list;
    // The order in the braces is the order of the options; a level added to the enum is offered
    // only once it is listed here.
    for (const PolishLevel level : {PolishLevel::off, PolishLevel::light, PolishLevel::medium, PolishLevel::heavy})
        list << QVariantMap{{QStringLiteral("value"), toString(level)},
                            {QStringLiteral("title"), TranscriptionSettingsModel::cleanUpTitle(toString(level))}};
    return list;
}

QVariantList PolishContentModel::presetOptions() const
{
    using C = ContextPreset;
    QVariantList list;
    // Written out by hand like the levels, so a new preset must be added here too.
    for (const C preset : {C::autoPreset, C::raw, C::email, C::slack, C::jira, C::notes, C::creative, C::vibecoding, C::coding,
                           C::projectManagement, C::featureRequest, C::formal, C::casual})
        list << QVariantMap{{QStringLiteral("value"), toString(preset)},
                            {QStringLiteral("title"), TranscriptionSettingsModel::cleanUpTitle(toString(preset))}};
    return list;
}

QString PolishContentModel::levelDescription() const
{
    switch (store_.polishLevel()) {
    case PolishLevel::off: return QStringLiteral("No polishing - raw transcription output");
    case PolishLevel::light: return QStringLiteral("Fix typos and basic punctuation");
    case PolishLevel::medium: return QStringLiteral("Improve clarity and grammar");
    case PolishLevel::heavy: return QStringLiteral("Full rewrite for professional tone");
    }
    return {};
}

QString PolishContentModel::modelName() const
{
    // Uses the stored model, not the resolved selection the model rows act on, so a name shows
    // even when that selection does not resolve.
    return displayName(store_.localLLMModel());
}

QString PolishContentModel::modelRole() const
{
    return roleDescription(store_.localLLMModel());
}

QString PolishContentModel::modelSize() const
{
    // Stays in megabytes at any size, unlike the model rows: an estimate of 1300 reads "~1300MB"
    // here and "~1.3 GB" there.
    return QStringLiteral("Size: ~%1MB • Local processing").arg(estimatedSizeMB(store_.localLLMModel()));
}

}  // namespace ploxen
