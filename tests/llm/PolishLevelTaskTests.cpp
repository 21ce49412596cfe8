#include "llm/PolishLevelTask.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(PolishLevelTask, LevelsMapToModelTasks)
{
    struct Row {
        PolishLevel level;
        std::optional<LLMTaskType> task;
    };
    for (const Row& row : {Row{PolishLevel::off, std::nullopt}, Row{PolishLevel::light, LLMTaskType::cleanup},
                           Row{PolishLevel::medium, LLMTaskType::rewrite}, Row{PolishLevel::heavy, LLMTaskType::rewrite}})
        EXPECT_EQ(primaryTask(row.level), row.task) << toString(row.level).toStdString();
}

}  // namespace
}  // namespace ploxen
