#pragma once

// The Performance tab of the "More settings" pages: the process's memory with its health level,
// the automatic clean-up and the history length, the size of the saved recordings with a clean-up
// the user confirms, an export of the history to a JSON file shown in the file manager, the
// feedback form and the onboarding flow switch. The figures are read when the page shows and
// every 5 seconds while it shows; the refresh ends with the page.

#include "ui/settings/SettingsValues.h"

#include "platform/Scheduler.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace ploxen {

class SettingsStore;

class PerformanceContentModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(QString memoryUsage READ memoryUsage NOTIFY statsChanged)
    // "healthy", "normal", "warning" or "critical".
    Q_PROPERTY(QString memoryLevel READ memoryLevel NOTIFY statsChanged)
    Q_PROPERTY(QString memoryMessage READ memoryMessage NOTIFY statsChanged)
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY statsChanged)
    Q_PROPERTY(QString historyLimitCaption READ historyLimitCaption NOTIFY changed)
    Q_PROPERTY(bool showExportSuccess READ showExportSuccess NOTIFY exportChanged)
    // The feedback form's model; none when this build has no feedback service.
    Q_PROPERTY(QObject* feedback READ feedback CONSTANT)

public:
    static constexpr int kHistoryLimitMinimum = 20;
    static constexpr int kHistoryLimitMaximum = 500;
    static constexpr int kHistoryLimitStep = 10;
    static constexpr Duration kRefreshInterval = std::chrono::seconds(5);
    static constexpr Duration kExportSuccessLook = std::chrono::seconds(2);

    struct Services {
        // Shows a written file selected in the file manager.
        std::function<void(const QString& path)> reveal = [](const QString&) {};
        // A fresh feedback form model owned by `owner`; empty: no form.
        std::function<QObject*(QObject* owner)> makeFeedback;
    };

    PerformanceContentModel(SettingsStore& store, Scheduler& scheduler, Services services, QObject* parent = nullptr);
    ~PerformanceContentModel() override;

    QString memoryUsage() const { return memoryUsage_; }
    QString memoryLevel() const { return memoryLevel_; }
    QString memoryMessage() const { return memoryMessage_; }
    QString cacheSize() const { return cacheSize_; }
    QString historyLimitCaption() const;
    bool showExportSuccess() const { return showExportSuccess_; }
    QObject* feedback() const { return feedback_; }

    // The page shows: the figures now and every 5 seconds from here on.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void updateStats();
    // After the user confirmed: the memory clean-up and every cache, then fresh figures.
    Q_INVOKABLE void clearAllCaches();
    // Writes the history file; on success shows it in the file manager and the button's success
    // look for 2 seconds. A failed write shows nothing and reveals nothing.
    Q_INVOKABLE void exportHistory();

Q_SIGNALS:
    void statsChanged();
    void exportChanged();

private:
    SettingsStore& store_;
    QString memoryUsage_ = QStringLiteral("...");
    QString memoryLevel_ = QStringLiteral("healthy");
    QString memoryMessage_;
    QString cacheSize_ = QStringLiteral("...");
    void scheduleRefresh();

    Services s_;
    Scheduler& scheduler_;
    bool showExportSuccess_ = false;
    TimerHandle refresh_;
    std::vector<TimerHandle> exportResets_;
    QPointer<QObject> feedback_;
};

}  // namespace ploxen
