#include "llm/LocalLLMModelLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

void writeLocationTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(LocalLLMModelLocationTests, AFolderIsCompleteWithItsModelFileAndAMatchingInstallRecord)
{
    QTemporaryDir root;
    const QString folder = LocalLLMModelLocation::trainedArtifactLocation(LocalLLMModel::qwen3_5_2b_4bit, root.path());
    EXPECT_EQ(folder, root.path() + QStringLiteral("/tuskel-trained/Obrasel"));
    EXPECT_FALSE(QFileInfo::exists(folder));  // nothing is created

    struct Case {
        const char* name;
        QByteArray model;         // empty: no model file
        QByteArray recordedSize;  // empty: no install record
        qint64 recordedChangeOffsetMs;  // the recorded time of change, relative to the file's
        bool complete;
    };
    const std::vector<Case> cases{
        {"nothing", {}, {}, 0, false},
        {"a model file without its record", "GGUF....", {}, 0, false},
        {"a model file cut short", "GGUF", "8", 0, false},
        {"a model file changed since it was checked", "GGUF....", "8", -1000, false},
        {"a verified install", "GGUF....", "8", 0, true},
    };
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString modelPath = QDir(folder).filePath(QStringLiteral("model.gguf"));
        if (!c.model.isEmpty())
            writeLocationTestFile(modelPath, c.model);
        const qint64 changed = QFileInfo(modelPath).lastModified().toMSecsSinceEpoch() + c.recordedChangeOffsetMs;
        if (!c.recordedSize.isEmpty())
            writeLocationTestFile(QDir(folder).filePath(QStringLiteral(".install.json")),
                                  R"({"files":[{"path":"model.gguf","sizeBytes":)" + c.recordedSize + R"(,"sha256":"x","modifiedMs":)"
                                      + QByteArray::number(changed) + "}]}");
        const auto found = LocalLLMModelLocation::availableModelFile(LocalLLMModel::qwen3_5_2b_4bit, root.path());
        EXPECT_EQ(found.has_value(), c.complete) << c.name;
        if (found)
            EXPECT_EQ(*found, folder + QStringLiteral("/model.gguf"));
    }
    EXPECT_FALSE(LocalLLMModelLocation::availableModelFile(LocalLLMModel::qwen3_5_08b_4bit, root.path()).has_value());
}

TEST(LocalLLMModelLocationTests, RemovingAModelDeletesItsFolderOnlyAndNeverThroughALink)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString kettrin = LocalLLMModelLocation::trainedArtifactLocation(LocalLLMModel::qwen3_5_08b_4bit, root.path());
    const QString obrasel = LocalLLMModelLocation::trainedArtifactLocation(LocalLLMModel::qwen3_5_2b_4bit, root.path());
    EXPECT_TRUE(LocalLLMModelLocation::removeDownloadedArtifacts(LocalLLMModel::qwen3_5_08b_4bit, root.path()).isEmpty());

    ASSERT_TRUE(QDir().mkpath(kettrin + QStringLiteral("/nested")));
    writeLocationTestFile(kettrin + QStringLiteral("/nested/model.gguf"), "weights");
    ASSERT_TRUE(QDir().mkpath(obrasel));
    writeLocationTestFile(obrasel + QStringLiteral("/model.gguf"), "weights");
    EXPECT_EQ(LocalLLMModelLocation::removeDownloadedArtifacts(LocalLLMModel::qwen3_5_08b_4bit, root.path()), QStringList{kettrin});
    EXPECT_FALSE(QFileInfo::exists(kettrin));
    EXPECT_TRUE(QFileInfo::exists(obrasel + QStringLiteral("/model.gguf")));

    // A model folder that is a link to somewhere else: the link goes, what it points to stays.
    writeLocationTestFile(elsewhere.filePath(QStringLiteral("keep.txt")), "not ours");
    ASSERT_TRUE(QFile::link(elsewhere.path(), kettrin));
    EXPECT_EQ(LocalLLMModelLocation::removeDownloadedArtifacts(LocalLLMModel::qwen3_5_08b_4bit, root.path()), QStringList{kettrin});
    EXPECT_FALSE(QFileInfo(kettrin).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("keep.txt"))));
}

TEST(LocalLLMModelLocationTests, RemovingAModelNeverGoesThroughALinkedParentFolder)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString kettrin = LocalLLMModelLocation::trainedArtifactLocation(LocalLLMModel::qwen3_5_08b_4bit, root.path());
    // "tuskel-trained" links to a folder that holds a "Kettrin" of someone else's.
    const QString theirs = elsewhere.filePath(QFileInfo(kettrin).fileName());
    ASSERT_TRUE(QDir().mkpath(theirs));
    writeLocationTestFile(theirs + QStringLiteral("/model.gguf"), "not ours");
    ASSERT_TRUE(QFile::link(elsewhere.path(), QFileInfo(kettrin).path()));

    EXPECT_TRUE(LocalLLMModelLocation::removeDownloadedArtifacts(LocalLLMModel::qwen3_5_08b_4bit, root.path()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(theirs + QStringLiteral("/model.gguf")));
}

}  // namespace
}  // namespace ploxen
