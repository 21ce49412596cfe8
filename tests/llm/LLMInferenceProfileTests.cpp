#include "llm/LLMInferenceProfile.h"

#include <QHash>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace LLMInferenceProfiles;

Environment profileTestEnvironment(QHash<QString, QString> values)
{
    return [values](const QString& name) -> std::optional<QString> {
        if (!values.contains(name))
            return std::nullopt;
        return values.value(name);
    };
}

TEST(LLMInferenceProfileTests, DefaultsAndOverridesAreClampedAndBadValuesIgnored)
{
    EXPECT_EQ(signature(profile(LocalLLMReasoningMode::fast, profileTestEnvironment({})), variablePrefix(LocalLLMReasoningMode::fast)),
              QStringLiteral("PLOXEN_LLM_FAST|temp=0.0|topP=0.8|repPenalty=1.08|repCtx=64|kvBits=nil|maxKV=8192|"
                             "prefill=512|floor=96|mult=2"));
    EXPECT_EQ(signature(profile(LocalLLMReasoningMode::thinking, profileTestEnvironment({})), QStringLiteral("T")),
              QStringLiteral("T|temp=0.6|topP=0.95|repPenalty=1.05|repCtx=96|kvBits=8|maxKV=16384|prefill=768|floor=384|mult=4"));

    struct Case {
        LocalLLMReasoningMode mode;
        const char* suffix;
        const char* value;
        const char* expectedInSignature;
    };
    const std::vector<Case> cases{
        {LocalLLMReasoningMode::fast, "_TEMPERATURE", "5", "|temp=1.2|"},
        {LocalLLMReasoningMode::fast, "_TEMPERATURE", "-1", "|temp=0.0|"},
        {LocalLLMReasoningMode::fast, "_TEMPERATURE", "warm", "|temp=0.0|"},
        {LocalLLMReasoningMode::fast, "_TEMPERATURE", "0.3x", "|temp=0.0|"},
        {LocalLLMReasoningMode::fast, "_TOP_P", "0.05", "|topP=0.1|"},
        {LocalLLMReasoningMode::fast, "_REPETITION_PENALTY", "0", "|repPenalty=nil|"},
        {LocalLLMReasoningMode::fast, "_REPETITION_PENALTY", "0.5", "|repPenalty=1.0|"},
        {LocalLLMReasoningMode::fast, "_REPETITION_CONTEXT_SIZE", "+4", "|repCtx=16|"},
        {LocalLLMReasoningMode::thinking, "_KV_BITS", "0", "|kvBits=nil|"},
        {LocalLLMReasoningMode::thinking, "_KV_BITS", "1", "|kvBits=2|"},
        {LocalLLMReasoningMode::fast, "_KV_BITS", "4", "|kvBits=4|"},
        {LocalLLMReasoningMode::fast, "_MAX_KV_SIZE", "-3", "|maxKV=nil|"},
        {LocalLLMReasoningMode::fast, "_MAX_KV_SIZE", "100", "|maxKV=512|"},
        {LocalLLMReasoningMode::fast, "_PREFILL_STEP_SIZE", "9999", "|prefill=2048|"},
        {LocalLLMReasoningMode::fast, "_PREFILL_STEP_SIZE", " 100", "|prefill=512|"},
        {LocalLLMReasoningMode::thinking, "_TOKEN_MULTIPLIER", "0", "|mult=1"},
    };
    for (const Case& c : cases) {
        const QString prefix = variablePrefix(c.mode);
        const auto environment = profileTestEnvironment({{prefix + QLatin1String(c.suffix), QString::fromUtf8(c.value)}});
        EXPECT_TRUE(signature(profile(c.mode, environment), prefix).contains(QLatin1String(c.expectedInSignature)))
            << c.suffix << "=" << c.value << " gives " << signature(profile(c.mode, environment), prefix).toStdString();
    }
    // One mode's variables never reach the other.
    EXPECT_EQ(profile(LocalLLMReasoningMode::thinking,
                      profileTestEnvironment({{QStringLiteral("PLOXEN_LLM_FAST_TEMPERATURE"), QStringLiteral("1")}})),
              defaultProfile(LocalLLMReasoningMode::thinking));
}

TEST(LLMInferenceProfileTests, TheTokenBudgetGrowsWithTheInputWithinTheTaskCap)
{
    const LLMInferenceProfile fast = defaultProfile(LocalLLMReasoningMode::fast);
    const auto none = profileTestEnvironment({});
    EXPECT_EQ(tokenBudget(LLMTaskType::cleanup, 10, std::nullopt, fast, none), 96);
    EXPECT_EQ(tokenBudget(LLMTaskType::cleanup, 500, std::nullopt, fast, none), 640);
    EXPECT_EQ(tokenBudget(LLMTaskType::cleanup, 10, 300, fast, none), 300);
    EXPECT_EQ(tokenBudget(LLMTaskType::cleanup, 10, 5000, fast, none), 640);
    EXPECT_EQ(tokenBudget(LLMTaskType::summarize, 3000, std::nullopt, fast, none), 4096);
    EXPECT_EQ(tokenBudget(LLMTaskType::jsonExtractStrict, 3000, std::nullopt, fast, none), 420);
    EXPECT_EQ(tokenBudget(LLMTaskType::complex, 9000, std::nullopt, fast, none), 8192);

    const std::vector<std::tuple<const char*, const char*, const char*, int>> caps{
        {"PLOXEN_LLM_MAX_TOKENS", "99999", "complex", 16384},
        {"PLOXEN_LLM_MAX_TOKENS", "50", "complex", 128},
        {"PLOXEN_LLM_MAX_TOKENS", "12x", "complex", 8192},
        {"PLOXEN_LLM_CAP_CLEANUP", "10", "cleanup", 64},
        {"PLOXEN_LLM_CAP_CLEANUP", "0", "cleanup", 640},
        {"PLOXEN_LLM_CAP_CLEANUP", "many", "cleanup", 640},
        {"PLOXEN_LLM_CAP_CLEANUP", "100000", "cleanup", 8192},
        {"PLOXEN_LLM_CAP_JSONEXTRACTSTRICT", "1000", "jsonExtractStrict", 1000},
    };
    for (const auto& [name, value, task, cap] : caps) {
        const auto environment = profileTestEnvironment({{QString::fromLatin1(name), QString::fromLatin1(value)}});
        EXPECT_EQ(taskTokenCap(*llmTaskTypeFromString(QString::fromLatin1(task)), environment), cap) << name << "=" << value;
    }
    EXPECT_EQ(preservationRetryBudget(96, 10, none), 224);
    EXPECT_EQ(preservationRetryBudget(640, 3000, none), 8192);
    EXPECT_EQ(inputWordCount(QStringLiteral("two  words")), 2);
    EXPECT_EQ(inputWordCount(QStringLiteral("three\nlines\nonly")), 1);
}

TEST(LLMInferenceProfileTests, ThinkingIsChosenByAskingForItInEnglishOrGerman)
{
    const std::vector<std::tuple<QString, std::optional<QString>, LocalLLMReasoningMode>> cases{
        {QStringLiteral("Bitte GR\u00dcNDLICH BEGR\u00dcNDEN"), std::nullopt, LocalLLMReasoningMode::thinking},
        {QStringLiteral("bitte gr\u00fcndlich begr\u00fcnden"), std::nullopt, LocalLLMReasoningMode::thinking},
        {QStringLiteral("plan the trip"), QStringLiteral("Think step by step"), LocalLLMReasoningMode::thinking},
        {QStringLiteral("think step-by-step"), std::nullopt, LocalLLMReasoningMode::fast},
        {QStringLiteral("deep"), QStringLiteral("analysis"), LocalLLMReasoningMode::thinking},
        {QStringLiteral("hello"), std::nullopt, LocalLLMReasoningMode::fast},
    };
    for (const auto& [text, instructions, mode] : cases)
        EXPECT_EQ(detectReasoningMode(text, instructions), mode) << text.toStdString();
}

}  // namespace
}  // namespace ploxen
