#include "speech/ModelRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

InstalledModel registryModel(const QString& id, qint64 size)
{
    return InstalledModel{STTProviderType::sonvaleParakeet, id, QStringLiteral("v3"), QStringLiteral("h"), size, 10.5, std::nullopt, QStringLiteral("/p")};
}

TEST(ModelRegistryTests, RecordsSurviveARestartAndReRegisteringReplacesAtTheEnd)
{
    QTemporaryDir root;
    const QString models = root.filePath(QStringLiteral("models"));
    {
        ModelRegistry registry(models, [] { return 42.0; });
        registry.registerModel(registryModel(QStringLiteral("a"), 1));
        registry.registerModel(registryModel(QStringLiteral("b"), 2));
        registry.registerModel(registryModel(QStringLiteral("a"), 5));
        registry.updateLastUsed(STTProviderType::sonvaleParakeet, QStringLiteral("b"));
        registry.updateLastUsed(STTProviderType::groqCloud, QStringLiteral("b"));
        EXPECT_EQ(registry.totalInstalledSize(), 7);
    }
    ModelRegistry reloaded(models);
    ASSERT_EQ(reloaded.installedModels().size(), 2);
    EXPECT_EQ(reloaded.installedModels().at(0).modelId, QStringLiteral("b"));
    EXPECT_EQ(reloaded.installedModels().at(0).lastUsed, std::optional(42.0));
    EXPECT_EQ(reloaded.installedModels().at(1), registryModel(QStringLiteral("a"), 5));
    EXPECT_FALSE(ModelRegistry::encode({registryModel(QStringLiteral("a"), 5)}).contains("lastUsed"));
    EXPECT_FALSE(ModelRegistry::decode(R"([{"provider":"whisper","modelId":"a","version":"","hash":"","sizeBytes":1,"installedAt":0,"path":""}])"));
}

TEST(ModelRegistryTests, RemovalNeverReachesOutsideTheModelsFolder)
{
    QTemporaryDir root;
    const QString models = root.filePath(QStringLiteral("models"));
    ModelRegistry registry(models);
    const QString outside = root.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile keep(QDir(outside).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QDir().mkpath(registry.providerDirectory(STTProviderType::sonvaleParakeet)));
    // A link inside the provider folder that points outside it.
    ASSERT_TRUE(QFile::link(outside, QDir(registry.providerDirectory(STTProviderType::sonvaleParakeet)).filePath(QStringLiteral("link"))));
    for (const QString& id : {QStringLiteral("../../precious"), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral(""),
                              QStringLiteral("link")}) {
        registry.registerModel(registryModel(id, 1));
        EXPECT_FALSE(registry.removeModel(STTProviderType::sonvaleParakeet, id).ok()) << id.toStdString();
        EXPECT_TRUE(registry.isModelInstalled(STTProviderType::sonvaleParakeet, id));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("keep.txt"))));

    const QString real = registry.modelPath(STTProviderType::sonvaleParakeet, QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    registry.registerModel(registryModel(QStringLiteral("real"), 1));
    EXPECT_TRUE(registry.removeModel(STTProviderType::sonvaleParakeet, QStringLiteral("real")).ok());
    EXPECT_FALSE(QFileInfo::exists(real));
    EXPECT_FALSE(registry.isModelInstalled(STTProviderType::sonvaleParakeet, QStringLiteral("real")));
    // A registered model whose folder is missing fails and keeps its record.
    registry.registerModel(registryModel(QStringLiteral("gone"), 1));
    EXPECT_FALSE(registry.removeModel(STTProviderType::sonvaleParakeet, QStringLiteral("gone")).ok());
    EXPECT_TRUE(registry.isModelInstalled(STTProviderType::sonvaleParakeet, QStringLiteral("gone")));
}

TEST(ModelRegistryTests, RemovalStopsAtAProviderFolderThatIsALink)
{
    QTemporaryDir root;
    ModelRegistry registry(root.filePath(QStringLiteral("models")));
    const QString outside = root.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/model")));
    QFile keep(outside + QStringLiteral("/model/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(outside, registry.providerDirectory(STTProviderType::sonvaleParakeet)));
    registry.registerModel(registryModel(QStringLiteral("model"), 1));

    EXPECT_FALSE(registry.removeModel(STTProviderType::sonvaleParakeet, QStringLiteral("model")).ok());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/model/keep.txt")));
    EXPECT_TRUE(registry.isModelInstalled(STTProviderType::sonvaleParakeet, QStringLiteral("model")));
}

}  // namespace
}  // namespace ploxen
