#include "llm/LocalLLMWarmupPolicy.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace LocalLLMWarmupPolicy;

TEST(LocalLLMWarmupPolicyTests, TheFirstMatchingRuleDecides)
{
    const qint64 sixteen = 16 * kGiB;
    const qint64 thirtyTwo = 32 * kGiB;
    struct Case {
        const char* reason;
        LocalLLMModel model;
        qint64 memory;
        std::optional<QString> refusal;
        int loaded;
        int inFlight;
        LocalLLMPrewarmPolicyDecision expected;
    };
    const LocalLLMModel big = LocalLLMModel::qwen3_5_2b_4bit;
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const std::vector<Case> cases{
        {"dictation_start", big, sixteen, {}, 0, 0, {false, "device-budget-refused", false}},
        {"text_command_runner", big, sixteen, {}, 1, 1, {true, "explicit-user-action", true}},
        {"dictation_start", small, sixteen, {}, 0, 0, {true, "background-prewarm-allowed", false}},
        {"dictation_start", big, thirtyTwo, {}, 1, 0, {false, "model-already-loaded", false}},
        {"long_dictation_cleanup", big, thirtyTwo, {}, 1, 1, {false, "load-in-flight", false}},
        {"App_Launch", small, thirtyTwo, {}, 0, 0, {false, "launch-prewarm-disabled", false}},
        {"user_app_launch", small, thirtyTwo, {}, 0, 0, {true, "explicit-user-action", true}},
        {"dictation_start", small, thirtyTwo, QStringLiteral("system-memory-warning"), 0, 0,
         {false, "system-memory-warning", false}},
        {"settings_change", small, thirtyTwo, QStringLiteral("system-memory-warning"), 0, 0,
         {true, "explicit-user-action", true}},
    };
    for (const Case& c : cases) {
        const auto decision = decide(QString::fromLatin1(c.reason), c.refusal, c.loaded, c.inFlight,
                                     shouldKeepPrimaryModelWarm(c.model, c.memory));
        EXPECT_EQ(decision, c.expected) << c.reason << " " << decision.detail.toStdString();
    }
    EXPECT_EQ(cacheLimitBytes(8 * kGiB, QStringLiteral("user")), 256LL * 1048576);
    EXPECT_EQ(cacheLimitBytes(sixteen, QStringLiteral("dictation_start")), 384LL * 1048576);
    EXPECT_EQ(cacheLimitBytes(sixteen, QStringLiteral("manual")), 512LL * 1048576);
    EXPECT_EQ(cacheLimitBytes(24 * kGiB, QStringLiteral("manual")), kGiB);
}

}  // namespace
}  // namespace ploxen
