#pragma once

// The on-device clean-up model rows: the choice between the two trained models, the chosen
// model's status with download, cancel, load, unload and delete, and the two switches (use the
// trained model, extract actions). The status comes from the local model runtime; the choice and
// the switches are the store's.

#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "ui/settings/SettingsValues.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class SettingsStore;

namespace LocalModelRowsRules {
// "~520 MB", "~1.3 GB".
QString sizeText(int estimatedSizeMB);
// The status row's text for the selected model (none while a reselection is needed).
QString statusText(bool requiresReselection, const LocalLLMStatus& status, bool choiceDownloaded);
QString loadButtonTitle(bool hasSelection, const LocalLLMStatus& status, bool choiceDownloaded);
// A progress as a whole percentage, never rounded up; outside 0...1 (or not a number) held inside.
int percent(double progress);
}  // namespace LocalModelRowsRules

class LocalModelRowsModel final : public SettingsValues {
    Q_OBJECT
    // Per model: {value, title, detail, trailing}.
    Q_PROPERTY(QVariantList modelOptions READ modelOptions NOTIFY changed)
    Q_PROPERTY(QString chosenModel READ chosenModel NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    Q_PROPERTY(bool requiresReselection READ requiresReselection NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // -1 without progress; else the whole percentage.
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // "load", "unload", "progress" (cancel offered) or "reselect": what the status row offers.
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString loadButtonTitle READ loadButtonTitle NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool useLocalLLMEnabled READ useLocalLLMEnabled NOTIFY changed)
    // What the switch does, or, while it cannot be turned on, why and what turns it on.
    Q_PROPERTY(QString useLocalLLMSubtitle READ useLocalLLMSubtitle NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

public:
    struct Services {
        std::function<LocalLLMStatus(LocalLLMModel)> status = [](LocalLLMModel) { return LocalLLMStatus::notLoaded(); };
        // Whether a complete copy of the model's files is in the models folder.
        std::function<bool(LocalLLMModel)> isDownloaded = [](LocalLLMModel) { return false; };
        // Downloads when needed (resuming a cut download), loads and warms the model.
        std::function<void(LocalLLMModel)> load = [](LocalLLMModel) {};
        // Stops the model's download or load and drops it from memory; its files stay.
        std::function<void(LocalLLMModel)> unload = [](LocalLLMModel) {};
        // Removes the model's downloaded files (only inside the models folder); what was removed.
        std::function<QStringList(LocalLLMModel)> deleteFiles = [](LocalLLMModel) { return QStringList(); };
    };

    LocalModelRowsModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    ~LocalModelRowsModel() override;

    QVariantList modelOptions() const;
    QString chosenModel() const;
    QString warningText() const;
    bool requiresReselection() const;
    QString statusText() const;
    int progressPercent() const;
    double progress() const;
    QString action() const;
    QString loadButtonTitle() const;
    bool canDelete() const;
    bool useLocalLLMEnabled() const;
    QString useLocalLLMSubtitle() const;
    QString deleteMessage() const { return deleteMessage_; }

    Q_INVOKABLE void chooseModel(const QString& raw);
    Q_INVOKABLE void load();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void unload();
    // After the user confirmed.
    Q_INVOKABLE void deleteFiles();
    // The runtime published a status.
    Q_INVOKABLE void refresh();

private:
    std::optional<LocalLLMModel> selected() const;
    LocalLLMModel currentChoice() const;
    LocalLLMStatus selectedStatus() const;

    SettingsStore& store_;
    Services s_;
    QString deleteMessage_;
};

}  // namespace ploxen
