/*
 * Derives the on-device model rows from the store's selection and the runtime's status, keeping
 * only the delete message itself. The getters recompute on each read, so a command or a refresh
 * just has to emit changed for the view to catch up. Commands need a resolved selection and skip
 * their service call without one, while labels fall back to the stored choice. What the row offers
 * is decided in a fixed order: reselection, progress, unload, then load, and deletion is possible
 * only in that last state.
 */
#include "ui/settings/LocalModelRowsModel.h"

#include "settings/SettingsStore.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace LocalModelRowsRules {

QString sizeText(int mb)
{
    // A gigabyte counts as 1000 MB here, and integer division cuts the decimal instead of
    // rounding: 1390 gives "~1.3 GB", while 999 stays "~999 MB".
    if (mb >= 1000)
        return QStringLiteral("~%1.%2 GB").arg(mb / 1000).arg((mb % 1000) / 100);
    return QStringLiteral("~%1 MB").arg(mb);
}

QString statusText(bool requiresReselection, const LocalLLMStatus& status, bool choiceDownloaded)
{
    using K = LocalLLMStatus::Kind;
    // Wins over every status, so no error or progress text shows while a model has to be chosen
    // again.
    if (requiresReselection)
        return QStringLiteral("Needs attention");
    switch (status.kind) {
    case K::loading:
        // One loading status covers both fetching and loading; whether the files are already
        // complete tells them apart.
        return choiceDownloaded ? QStringLiteral("Loading model...") : QStringLiteral("Downloading model...");
    case K::warming:
        return QStringLiteral("Warming up...");
    case K::error:
        return QStringLiteral("Error: ") + status.message;
    case K::ready:
        return QStringLiteral("Ready to use");
    case K::notLoaded:
        break;
    }
    return choiceDownloaded ? QStringLiteral("Downloaded, not loaded") : QStringLiteral("Not downloaded");
}

QString loadButtonTitle(bool hasSelection, const LocalLLMStatus& status, bool choiceDownloaded)
{
    // Tested before the downloaded check, so an error offers a retry even when the files are
    // already there.
    if (hasSelection && status.kind == LocalLLMStatus::Kind::error)
        return QStringLiteral("Retry download");
    return choiceDownloaded ? QStringLiteral("Load model") : QStringLiteral("Download & load");
}

int percent(double progress)
{
    // NaN would pass through the clamp, and converting it to int is undefined. Infinity gives 0
    // here too, not 100.
    if (!std::isfinite(progress))
        return 0;
    // The cast cuts the fraction, so 0.999 shows as 99 and a nearly finished download does not
    // read as complete.
    return int(std::clamp(progress, 0.0, 1.0) * 100.0);
}

}  // namespace LocalModelRowsRules

LocalModelRowsModel::LocalModelRowsModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
{
    // The trained-model switch can always be turned off; turning it on needs a ready model.
    add(
        store.useLocalLLM.name(), [&store] { return QVariant(store.useLocalLLM()); },
        [this, &store](const QVariant& value) {
            // QVariant would turn many strings and numbers into true, so anything but a real bool
            // is ignored.
            if (value.typeId() != QMetaType::Bool)
                return;
            if (value.toBool() && !selectedStatus().isReady())
                return;
            store.useLocalLLM = value.toBool();
        },
        observing(store.useLocalLLM));
    add(store.extractActions);
    // The empty setter ignores writes through this entry; chooseModel is the way to change the
    // model here, as it parses the id and clears the delete message.
    add(
        store.localLLMModel.name(), [this] { return QVariant(chosenModel()); }, [](const QVariant&) {},
        observing(store.localLLMModel));
}

LocalModelRowsModel::~LocalModelRowsModel() = default;

std::optional<LocalLLMModel> LocalModelRowsModel::selected() const
{
    return store_.resolvedSelectedLLMModel();
}

// Gives the labels a model to describe even when the selection does not resolve. The commands use
// selected() instead, so they never act on this fallback.
LocalLLMModel LocalModelRowsModel::currentChoice() const
{
    return selected().value_or(store_.localLLMModel());
}

LocalLLMStatus LocalModelRowsModel::selectedStatus() const
{
    const auto model = selected();
    return model ? s_.status(*model) : LocalLLMStatus::notLoaded();
}

QVariantList LocalModelRowsModel::modelOptions() const
{
    QVariantList list;
    for (const LocalLLMModel model : kAllLocalLLMModels) {
        list << QVariantMap{
            {QStringLiteral("value"), toString(model)},
            {QStringLiteral("title"), displayName(model)},
            {QStringLiteral("detail"), roleDescription(model) + QStringLiteral(" • ") + LocalModelRowsRules::sizeText(estimatedSizeMB(model))},
            {QStringLiteral("trailing"), s_.isDownloaded(model) ? QStringLiteral("Downloaded") : QString()},
        };
    }
    return list;
}

QString LocalModelRowsModel::chosenModel() const
{
    return toString(store_.localLLMModel());
}

QString LocalModelRowsModel::warningText() const
{
    return store_.localLLMSelectionWarningText().value_or(QString());
}

bool LocalModelRowsModel::requiresReselection() const
{
    return store_.localLLMSelectionRequiresReselection();
}

QString LocalModelRowsModel::statusText() const
{
    return LocalModelRowsRules::statusText(requiresReselection(), selectedStatus(), s_.isDownloaded(currentChoice()));
}

int LocalModelRowsModel::progressPercent() const
{
    const LocalLLMStatus status = selectedStatus();
    // The negative result is a signal that action() tests. A ready model gives -1 even if its
    // status still carries a progress value.
    if (requiresReselection() || status.isReady() || !status.progressValue())
        return -1;
    return LocalModelRowsRules::percent(*status.progressValue());
}

double LocalModelRowsModel::progress() const
{
    const auto value = selectedStatus().progressValue();
    // Missing progress also gives 0.0, so only progressPercent tells "none" from "just started".
    return value && std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : 0.0;
}

QString LocalModelRowsModel::action() const
{
    if (requiresReselection())
        return QStringLiteral("reselect");
    // Zero counts as progress, so a download that has only just begun already offers cancel.
    if (progressPercent() >= 0)
        return QStringLiteral("progress");
    if (selected() && selectedStatus().isReady())
        return QStringLiteral("unload");
    return QStringLiteral("load");
}

QString LocalModelRowsModel::loadButtonTitle() const
{
    return LocalModelRowsRules::loadButtonTitle(selected().has_value(), selectedStatus(), s_.isDownloaded(currentChoice()));
}

bool LocalModelRowsModel::canDelete() const
{
    const auto model = selected();
    // Going through action() rules out deletion while the model is ready, in progress or waiting
    // for a reselection.
    return model && s_.isDownloaded(*model) && action() == QStringLiteral("load");
}

bool LocalModelRowsModel::useLocalLLMEnabled() const
{
    return store_.useLocalLLM() || (!requiresReselection() && selectedStatus().isReady());
}

QString LocalModelRowsModel::useLocalLLMSubtitle() const
{
    if (useLocalLLMEnabled())
        return QStringLiteral("Use the selected Kettrin or Obrasel for local cleanup");
    if (requiresReselection())
        return QStringLiteral("Choose a model above to turn this on");
    // Embeds the button's own label, so the sentence follows it from "Download & load" to "Load
    // model".
    return QStringLiteral("Turns on once the selected model is loaded: choose ") + loadButtonTitle() + QStringLiteral(" above");
}

void LocalModelRowsModel::chooseModel(const QString& raw)
{
    if (const auto model = localLLMModelFromString(raw))
        store_.localLLMModel = *model;
    // Runs for an unknown id as well: the store keeps its model, but the old delete message goes
    // away.
    deleteMessage_.clear();
    Q_EMIT changed();
}

void LocalModelRowsModel::load()
{
    if (const auto model = selected()) {
        deleteMessage_.clear();
        s_.load(*model);
    }
    Q_EMIT changed();
}

void LocalModelRowsModel::cancel()
{
    if (const auto model = selected())
        s_.unload(*model);
    Q_EMIT changed();
}

void LocalModelRowsModel::unload()
{
    // One path serves both, because the unload service stops a running download or load as well as
    // dropping a loaded model.
    cancel();
}

void LocalModelRowsModel::deleteFiles()
{
    const auto model = selected();
    // Tested again at call time, since the model may have begun loading while the user was
    // confirming.
    if (!model || !canDelete())
        return;
    const QStringList removed = s_.deleteFiles(*model);
    // Only an empty result gets a message; a successful removal clears the old one and shows
    // through the status text instead.
    deleteMessage_ = removed.isEmpty() ? QStringLiteral("Nothing was removed") : QString();
    Q_EMIT changed();
}

void LocalModelRowsModel::refresh()
{
    Q_EMIT changed();
}

}  // namespace ploxen
