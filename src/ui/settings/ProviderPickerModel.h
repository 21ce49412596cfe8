#pragma once

// The speech-provider picker: the on-device card and the cloud card with their live status,
// the selection written to the store (whose setter hands it to the provider registry, and which
// keeps the on-device provider while local privacy mode is on), the own-key line, and the
// on-device speech model's download and removal.

#include "records/STTProviderType.h"
#include "speech/STTProviderStatus.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <utility>

namespace ploxen {

class SettingsStore;

namespace ProviderPickerRules {
// The percentage of a progress, truncated: 0.999 gives 99; outside 0...1 (or not a number) is
// held inside.
int percent(double progress);
// "accent", "muted", "red" or "green": the colour role of a status.
QString colorRole(const STTProviderStatus& status);
}  // namespace ProviderPickerRules

class ProviderPickerModel final : public QObject {
    Q_OBJECT
    // Per card: {type, title, caption, icon, selected, statusText, statusKind, colorRole,
    // progress (-1 without)}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool showsOwnKeyLine READ showsOwnKeyLine NOTIFY changed)
    // The on-device model's actions: download (or retry) while it is not on this computer, delete
    // once it is and no download runs.
    Q_PROPERTY(bool canDownloadOnDevice READ canDownloadOnDevice NOTIFY changed)
    Q_PROPERTY(bool canDeleteOnDevice READ canDeleteOnDevice NOTIFY changed)
    Q_PROPERTY(QString onDeviceMessage READ onDeviceMessage NOTIFY changed)

public:
    struct Services {
        std::function<QList<std::pair<STTProviderType, STTProviderStatus>>()> statuses = [] {
            return QList<std::pair<STTProviderType, STTProviderStatus>>();
        };
        // What a running preparation of the on-device model says of its step (bytes so far);
        // empty when none runs. The on-device card shows it while it prepares.
        std::function<QString()> onDeviceProgressText = [] { return QString(); };
        // Asks the registry to check a provider again (its new status arrives through `refresh`).
        std::function<void(STTProviderType)> refreshStatus = [](STTProviderType) {};
        // Downloads and loads the on-device model; `done` gets an error text, empty on success.
        std::function<void(std::function<void(QString)> done)> prepareOnDevice;
        // Deletes the on-device model's files; an error text, empty on success.
        std::function<QString()> deleteOnDevice;
    };

    ProviderPickerModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    ~ProviderPickerModel() override;

    QVariantList cards() const;
    bool showsOwnKeyLine() const;
    bool canDownloadOnDevice() const;
    bool canDeleteOnDevice() const;
    QString onDeviceMessage() const { return onDeviceMessage_; }

    Q_INVOKABLE void select(const QString& type);
    Q_INVOKABLE void downloadOnDevice();
    Q_INVOKABLE void deleteOnDevice();
    // The registry published a status.
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    STTProviderStatus statusOf(STTProviderType type) const;
    void storeChanged();

    SettingsStore& store_;
    Services s_;
    QString onDeviceMessage_;
    bool preparing_ = false;
    bool refreshQueued_ = false;
    std::vector<std::function<void()>> unobserve_;
};

}  // namespace ploxen
