#include "speech/ModelRegistry.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen {

namespace {

const QString kModelRegistryTag = QStringLiteral("[ModelRegistry]");
constexpr double kSecondsFrom1970To2001 = 978307200.0;

double secondsSince2001Now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kSecondsFrom1970To2001;
}

bool sameModel(const InstalledModel& model, STTProviderType provider, const QString& modelId)
{
    return STTProvider::persistedRawValue(model.provider) == STTProvider::persistedRawValue(provider) && model.modelId == modelId;
}

}  // namespace

ModelRegistry::ModelRegistry(QString modelsDirectory, std::function<double()> now)
    : modelsDirectory_(std::move(modelsDirectory))
    , cacheFile_(QDir(modelsDirectory_).filePath(QStringLiteral("model_cache.json")))
    , now_(now ? std::move(now) : secondsSince2001Now)
{
    AppPaths::ensurePrivateFolder(modelsDirectory_);
    QFile file(cacheFile_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        LogLine(kModelRegistryTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Failed to load cache: cannot read"));
        return;
    }
    if (const auto models = decode(file.readAll())) {
        installedModels_ = *models;
        LogLine(kModelRegistryTag, QStringLiteral("📦")).text(QStringLiteral("Loaded %1 cached models").arg(models->size()));
    } else {
        LogLine(kModelRegistryTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Failed to load cache: undecodable records"));
    }
}

QByteArray ModelRegistry::encode(const QList<InstalledModel>& models)
{
    QJsonArray array;
    for (const InstalledModel& model : models) {
        QJsonObject object{{QStringLiteral("provider"), STTProvider::persistedRawValue(model.provider)},
                           {QStringLiteral("modelId"), model.modelId},
                           {QStringLiteral("version"), model.version},
                           {QStringLiteral("hash"), model.hash},
                           {QStringLiteral("sizeBytes"), static_cast<double>(model.sizeBytes)},
                           {QStringLiteral("installedAt"), model.installedAt},
                           {QStringLiteral("path"), model.path}};
        if (model.lastUsed)
            object.insert(QStringLiteral("lastUsed"), *model.lastUsed);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<InstalledModel>> ModelRegistry::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<InstalledModel> models;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        const QString provider = o.value(QStringLiteral("provider")).toString();
        std::optional<STTProviderType> type;
        if (provider == QStringLiteral("sonvale-parakeet"))
            type = STTProviderType::sonvaleParakeet;
        else if (provider == QStringLiteral("groq-cloud"))
            type = STTProviderType::groqCloud;
        if (!type || !o.value(QStringLiteral("modelId")).isString() || !o.value(QStringLiteral("version")).isString()
            || !o.value(QStringLiteral("hash")).isString() || !o.value(QStringLiteral("sizeBytes")).isDouble()
            || !o.value(QStringLiteral("installedAt")).isDouble() || !o.value(QStringLiteral("path")).isString())
            return std::nullopt;
        InstalledModel model{*type,
                             o.value(QStringLiteral("modelId")).toString(),
                             o.value(QStringLiteral("version")).toString(),
                             o.value(QStringLiteral("hash")).toString(),
                             static_cast<qint64>(o.value(QStringLiteral("sizeBytes")).toDouble()),
                             o.value(QStringLiteral("installedAt")).toDouble(),
                             std::nullopt,
                             o.value(QStringLiteral("path")).toString()};
        const QJsonValue lastUsed = o.value(QStringLiteral("lastUsed"));
        if (lastUsed.isDouble())
            model.lastUsed = lastUsed.toDouble();
        else if (!lastUsed.isUndefined() && !lastUsed.isNull())
            return std::nullopt;
        models.append(model);
    }
    return models;
}

void ModelRegistry::save()
{
    // Written whole through a temporary file, so a crash never leaves half a list.
    const auto written = AppPaths::writeFileAtomically(cacheFile_, encode(installedModels_));
    if (!written.ok())
        LogLine(kModelRegistryTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Failed to save cache: ") + written.error());
    Q_EMIT installedModelsChanged();
}

bool ModelRegistry::isModelInstalled(STTProviderType provider, const QString& modelId) const
{
    return getInstalledModel(provider, modelId).has_value();
}

std::optional<InstalledModel> ModelRegistry::getInstalledModel(STTProviderType provider, const QString& modelId) const
{
    for (const InstalledModel& model : installedModels_) {
        if (sameModel(model, provider, modelId))
            return model;
    }
    return std::nullopt;
}

QString ModelRegistry::providerDirectory(STTProviderType provider) const
{
    return QDir(modelsDirectory_).filePath(STTProvider::persistedRawValue(provider));
}

QString ModelRegistry::modelPath(STTProviderType provider, const QString& modelId) const
{
    if (modelId.isEmpty() || modelId.contains(QLatin1Char('/')) || modelId.contains(QLatin1Char('\\'))
        || modelId == QStringLiteral(".") || modelId.contains(QLatin1String("..")) || modelId.contains(QChar(0)))
        return {};
    return AppPaths::containedPath(providerDirectory(provider), modelId);
}

void ModelRegistry::registerModel(const InstalledModel& model)
{
    installedModels_.removeIf([&model](const InstalledModel& existing) { return sameModel(existing, model.provider, model.modelId); });
    installedModels_.append(model);
    save();
    LogLine(kModelRegistryTag, QStringLiteral("📦"))
        .text(QStringLiteral("Registered model: %1/%2").arg(STTProvider::persistedRawValue(model.provider), model.modelId));
}

void ModelRegistry::updateLastUsed(STTProviderType provider, const QString& modelId)
{
    for (InstalledModel& model : installedModels_) {
        if (sameModel(model, provider, modelId)) {
            model.lastUsed = now_();
            save();
            return;
        }
    }
}

Result<void, QString> ModelRegistry::removeModel(STTProviderType provider, const QString& modelId)
{
    const QString path = modelPath(provider, modelId);
    if (path.isEmpty())
        return failure(QStringLiteral("The model id is not a plain folder name"));
    const QFileInfo info(path);
    if (info.isSymLink())
        return failure(QStringLiteral("The model folder lies outside the models folder"));
    if (!info.isDir())
        return failure(QStringLiteral("The model folder does not exist"));
    // Nothing below the models folder is followed: a provider folder that is a link stops it.
    if (const auto removed = FileRemoval::remove(modelsDirectory_, path); !removed) {
        LogLine(kModelRegistryTag, QStringLiteral("⚠️"), LogLevel::Warning).text(removed.error());
        return failure(QStringLiteral("The model folder could not be deleted"));
    }
    installedModels_.removeIf([&](const InstalledModel& model) { return sameModel(model, provider, modelId); });
    save();
    LogLine(kModelRegistryTag, QStringLiteral("🗑️"))
        .text(QStringLiteral("Removed model: %1/%2").arg(STTProvider::persistedRawValue(provider), modelId));
    return {};
}

qint64 ModelRegistry::totalInstalledSize() const
{
    qint64 total = 0;
    for (const InstalledModel& model : installedModels_)
        total += model.sizeBytes;
    return total;
}

void ModelRegistry::updateDownloadProgress(const ModelDownloadStatus& status)
{
    activeDownloads_.insert(status.modelId, status);
    Q_EMIT activeDownloadsChanged();
}

void ModelRegistry::completeDownload(const QString& modelId)
{
    if (activeDownloads_.remove(modelId))
        Q_EMIT activeDownloadsChanged();
}

}  // namespace ploxen
