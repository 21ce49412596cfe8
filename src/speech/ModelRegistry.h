#pragma once

// The installed speech models under the application's "models" folder, one record per provider
// type and model id, kept in "model_cache.json", with the progress of downloads for the views.
// Main thread.

#include "platform/Result.h"
#include "records/STTProviderType.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace ploxen {

struct InstalledModel {
    STTProviderType provider = STTProviderType::sonvaleParakeet;
    QString modelId;
    QString version;
    QString hash;
    qint64 sizeBytes = 0;
    double installedAt = 0;          // seconds since 2001-01-01 UTC
    std::optional<double> lastUsed;  // same
    QString path;

    bool operator==(const InstalledModel&) const = default;
};

struct ModelDownloadStatus {
    QString modelId;
    double progress = 0;
    qint64 bytesDownloaded = 0;
    qint64 totalBytes = 0;
    std::optional<double> speed;
    std::optional<QString> error;
};

class ModelRegistry : public QObject {
    Q_OBJECT
public:
    // `modelsDirectory`: "<Application Support>/models" in the running application, whose speech
    // stack owns its one registry.
    explicit ModelRegistry(QString modelsDirectory, std::function<double()> now = {});

    const QList<InstalledModel>& installedModels() const { return installedModels_; }
    const QHash<QString, ModelDownloadStatus>& activeDownloads() const { return activeDownloads_; }
    QString modelsDirectoryPath() const { return modelsDirectory_; }
    bool isModelInstalled(STTProviderType provider, const QString& modelId) const;
    std::optional<InstalledModel> getInstalledModel(STTProviderType provider, const QString& modelId) const;
    QString providerDirectory(STTProviderType provider) const;
    // Empty for a model id that is not a plain folder name.
    QString modelPath(STTProviderType provider, const QString& modelId) const;
    void registerModel(const InstalledModel& model);
    void updateLastUsed(STTProviderType provider, const QString& modelId);
    // Deletes the model's folder and its records. Refused for an id with a separator or "..", or
    // one whose folder resolves outside the provider's folder; fails when the folder is missing.
    Result<void, QString> removeModel(STTProviderType provider, const QString& modelId);
    qint64 totalInstalledSize() const;
    void updateDownloadProgress(const ModelDownloadStatus& status);
    void completeDownload(const QString& modelId);

    static QByteArray encode(const QList<InstalledModel>& models);
    static std::optional<QList<InstalledModel>> decode(const QByteArray& bytes);

Q_SIGNALS:
    void installedModelsChanged();
    void activeDownloadsChanged();

private:
    void save();

    QString modelsDirectory_;
    QString cacheFile_;
    std::function<double()> now_;
    QList<InstalledModel> installedModels_;
    QHash<QString, ModelDownloadStatus> activeDownloads_;
};

}  // namespace ploxen
