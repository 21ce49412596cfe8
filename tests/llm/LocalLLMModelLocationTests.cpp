#include "llm/LocalLLMModelLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LocalLLMModelLocationTests, AFolderIsCompleteWithItsModelFile)
{
    QTemporaryDir root;
    const QString folder = LocalLLMModelLocation::trainedArtifactLocation(LocalLLMModel::qwen3_5_2b_4bit, root.path());
    EXPECT_EQ(folder, root.path() + QStringLiteral("/tuskel-trained/Obrasel"));
    EXPECT_FALSE(QFileInfo::exists(folder));  // nothing is created

    struct Case {
        const char* name;
        QByteArray modelBytes;  // empty: no model file
        bool complete;
    };
    const std::vector<Case> cases{
        {"no model file", {}, false},
        {"an empty model file", QByteArray(), false},
        {"the model file", QByteArray("GGUF...."), true},
    };
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (QString::fromLatin1(c.name) != QStringLiteral("no model file")) {
            QFile file(QDir(folder).filePath(QStringLiteral("model.gguf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.modelBytes);
        }
        const auto found = LocalLLMModelLocation::availableModelFile(LocalLLMModel::qwen3_5_2b_4bit, root.path());
        EXPECT_EQ(found.has_value(), c.complete) << c.name;
        if (found)
            EXPECT_EQ(*found, folder + QStringLiteral("/model.gguf"));
    }
    EXPECT_FALSE(LocalLLMModelLocation::availableModelFile(LocalLLMModel::qwen3_5_08b_4bit, root.path()).has_value());
}

}  // namespace
}  // namespace ploxen
