/*
 * Checks that the polish page's model and the store agree: settings written through the page by
 * key arrive in the store, and the page's texts follow both those and a local model changed in the
 * store directly.
 */
#include "ui/settings/PolishContentModel.h"

#include "records/LocalLLMModel.h"
#include "records/PolishSettings.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(PolishContent, TheLevelLineTheModelCardAndThePresetsFollowTheStore)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    PolishContentModel page(store);

    const struct {
        PolishLevel level;
        const char* description;
    } levels[] = {{PolishLevel::off, "No polishing - raw transcription output"},
                  {PolishLevel::light, "Fix typos and basic punctuation"},
                  {PolishLevel::medium, "Improve clarity and grammar"},
                  {PolishLevel::heavy, "Full rewrite for professional tone"}};
    for (const auto& c : levels) {
        // The page takes the level as its string form while the store returns the enum, so each
        // pass also checks the conversion back.
        page.set(QStringLiteral("polishLevel"), toString(c.level));
        EXPECT_EQ(store.polishLevel(), c.level);
        EXPECT_EQ(page.levelDescription(), QString::fromUtf8(c.description));
    }

    store.localLLMModel = LocalLLMModel::qwen3_5_2b_4bit;
    EXPECT_EQ(page.modelName(), displayName(LocalLLMModel::qwen3_5_2b_4bit));
    // The number comes from the same estimate the page uses; only the wording is fixed here, so a
    // changed estimate does not break the test.
    EXPECT_EQ(page.modelSize(), QStringLiteral("Size: ~%1MB • Local processing").arg(estimatedSizeMB(LocalLLMModel::qwen3_5_2b_4bit)));

    const QVariantList presets = page.presetOptions();
    // Ends the test on a wrong count, before first() and last() read from the list.
    ASSERT_EQ(presets.size(), 13);
    EXPECT_EQ(presets.first().toMap().value(QStringLiteral("value")), QStringLiteral("auto"));
    EXPECT_EQ(presets.last().toMap().value(QStringLiteral("title")), QStringLiteral("Casual"));

    // Instructions are stored as typed, untrimmed; empty stores empty.
    page.set(QStringLiteral("customInstructions"), QStringLiteral(" Use British spelling. "));
    EXPECT_EQ(store.customInstructions(), QStringLiteral(" Use British spelling. "));
    page.set(QStringLiteral("customInstructions"), QString());
    EXPECT_TRUE(store.customInstructions().isEmpty());
}

}  // namespace
}  // namespace ploxen
