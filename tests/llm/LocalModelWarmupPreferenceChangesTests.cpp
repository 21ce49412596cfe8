#include "llm/LocalModelWarmupPreferenceChanges.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LocalModelWarmupPreferenceChangesTests, OnlyChangesAfterTheStartAreReported)
{
    using Pair = std::pair<bool, std::optional<LocalLLMModel>>;
    std::vector<Pair> seen;
    LocalModelWarmupPreferenceChanges changes(false, LocalLLMModel::qwen3_5_08b_4bit,
                                              [&](bool flag, std::optional<LocalLLMModel> model) { seen.emplace_back(flag, model); });
    changes.useLocalLLMChanged(false);
    changes.selectedModelChanged(LocalLLMModel::qwen3_5_08b_4bit);
    EXPECT_TRUE(seen.empty());
    changes.useLocalLLMChanged(true);
    changes.useLocalLLMChanged(true);
    changes.selectedModelChanged(LocalLLMModel::qwen3_5_2b_4bit);
    changes.selectedModelChanged(LocalLLMModel::qwen3_5_08b_4bit);
    changes.selectedModelChanged(LocalLLMModel::qwen3_5_2b_4bit);
    changes.selectedModelChanged(LocalLLMModel::qwen3_5_2b_4bit);
    changes.selectedModelChanged(std::nullopt);
    EXPECT_EQ(seen, (std::vector<Pair>{{true, LocalLLMModel::qwen3_5_08b_4bit},
                                       {true, LocalLLMModel::qwen3_5_2b_4bit},
                                       {true, LocalLLMModel::qwen3_5_08b_4bit},
                                       {true, LocalLLMModel::qwen3_5_2b_4bit},
                                       {true, std::nullopt}}));
}

}  // namespace
}  // namespace ploxen
