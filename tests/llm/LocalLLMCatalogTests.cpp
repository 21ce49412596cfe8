#include "llm/TrainedModelManifest.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LocalLLMCatalogTests, TheTwoModelsTheirTextsStatusesAndDigestText)
{
    EXPECT_EQ(toString(kAllLocalLLMModels[0]), QStringLiteral("tuskel-trained/Kettrin"));
    EXPECT_EQ(roleDescription(LocalLLMModel::qwen3_5_2b_4bit), QStringLiteral("Higher-quality trained local cleanup"));
    EXPECT_EQ(estimatedSizeMB(LocalLLMModel::qwen3_5_08b_4bit), 520);
    for (const char* raw : {"tuskel-trained/kettrin", "", "Kettrin"})
        EXPECT_FALSE(localLLMModelFromString(QString::fromLatin1(raw)).has_value()) << raw;
    for (LocalLLMModel model : kAllLocalLLMModels)
        EXPECT_EQ(localLLMModelFromString(toString(model)), model);

    EXPECT_EQ(LocalLLMStatus::loading(0.5), LocalLLMStatus::loading(0.5));
    EXPECT_NE(LocalLLMStatus::loading(0.5), LocalLLMStatus::warming(0.5));
    EXPECT_EQ(LocalLLMStatus::warming(0.35).progressValue(), 0.35);
    EXPECT_FALSE(LocalLLMStatus::ready().progressValue().has_value());
    EXPECT_TRUE(LocalLLMStatus::ready().isReady());
    EXPECT_FALSE(LocalLLMStatus::error(QStringLiteral("x")).isReady());

    QByteArray digest(32, '\0');
    digest[0] = 10;
    EXPECT_TRUE(sha256Hex(digest).startsWith(QStringLiteral("0a00")));
    EXPECT_EQ(sha256Hex(digest).size(), 64);
}

}  // namespace
}  // namespace ploxen
