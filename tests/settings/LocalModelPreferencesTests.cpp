/*
 * Checks how a stored local model id becomes the selected model, and how the setup hint is shown,
 * dismissed and brought back. Tests that go through the settings store first put raw values into
 * the harness's standard store, because construction reads them and can rewrite the model id. They
 * then call make() and question the resulting store. Changes made through the store reach the
 * saved values with a delay, so settle() comes before such a check on the standard store. The
 * resolver and the state key builder are also called directly, without a store.
 */
#include "settings/LocalModelPreferences.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;

namespace ploxen {
// googletest finds these printers by argument-dependent lookup, so they have to sit in the
// namespace of the printed types. Without them a failed comparison would show raw bytes.
static void PrintTo(LocalLLMModel m, std::ostream* os) { *os << toString(m).toStdString(); }
static void PrintTo(const LocalLLMSelectionResolution& r, std::ostream* os) { *os << r.logDescription().toStdString(); }
}  // namespace ploxen

namespace {

// Each model constant pairs with one id below: k08B with kKettrin and k2B with kObrasel. These ids
// are the form that gets written back, whichever alias was stored.
const LocalLLMModel k08B = LocalLLMModel::qwen3_5_08b_4bit;
const LocalLLMModel k2B = LocalLLMModel::qwen3_5_2b_4bit;
const QString kKettrin = QStringLiteral("tuskel-trained/Kettrin");
const QString kObrasel = QStringLiteral("tuskel-trained/Obrasel");
// Compared word for word, so a change to the warning's wording has to be made here as well.
const QString kWarning = QStringLiteral(
    "Your previous local model is no longer available. Pick 0.8B or 2B in Transcription to keep using on-device AI.");

}  // namespace

TEST(LocalModelPreferences, NothingStoredSelectsTheTwoBModelAndWritesItsId)
{
    // An empty store is a resolved state, not a reselection: the 2B model is chosen without a
    // warning. There is no settle() in this test, so the last check passes only if construction
    // itself wrote the id.
    test::SettingsStoreHarness h;
    auto& s = h.make(false);
    EXPECT_TRUE(s.useLocalLLM());
    EXPECT_EQ(s.localLLMModel(), k2B);
    EXPECT_EQ(s.localLLMSelectionResolution(), LocalLLMSelectionResolution::resolved(k2B, kObrasel));
    EXPECT_EQ(s.resolvedSelectedLLMModel(), k2B);
    EXPECT_FALSE(s.localLLMSelectionRequiresReselection());
    EXPECT_EQ(s.localLLMSelectionWarningText(), std::nullopt);
    EXPECT_FALSE(s.deferredLocalLLMSetupHint());
    EXPECT_EQ(s.dismissedLocalLLMSetupHintStateKey(), QString());
    // Written directly while constructing, not through the debounced save.
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("localLLMModel")), kObrasel);
}

TEST(LocalModelPreferences, StoredIdsResolveThroughAliasesOrAskForReselection)
{
    // A resolved value is replaced by the model's own id, while an unresolved one is left as it
    // was. For example, "klein" gives the 0.8B model and is stored afterwards as kKettrin, but
    // "Small" gives no model and stays "Small".
    struct Case {
        QVariant stored;
        std::optional<LocalLLMModel> resolved;  // none: needs reselection
        QVariant storedAfter;                  // what "localLLMModel" holds after construction
    };
    // Whitespace around the text is dropped before the lookup, so this has to resolve exactly as
    // "small" does.
    const QString small = QStringLiteral(" small\n");
    const std::vector<Case> cases = {
        {QStringLiteral("mlx-community/Qwen3.5-0.8B-MLX-4bit"), k08B, kKettrin},
        {small, k08B, kKettrin},
        {QStringLiteral("klein"), k08B, kKettrin},
        {QStringLiteral("groß"), k2B, kObrasel},
        {QStringLiteral("gross"), k2B, kObrasel},
        {QStringLiteral("350m"), k2B, kObrasel},
        {QStringLiteral("mlx-community/Qwen3.5-4B-MLX-4bit"), k2B, kObrasel},
        {QStringLiteral("mlx-community/LFM2-350M-4bit"), k2B, kObrasel},
        {kKettrin, k08B, kKettrin},
        {QStringLiteral("\t") + kKettrin + QStringLiteral(" "), k08B, kKettrin},
        {QStringLiteral("   "), k2B, kObrasel},
        // A value of the wrong type reads as nothing stored.
        {42, k2B, kObrasel},
        // Aliases and ids are matched exactly, case included; the unmatched text stays stored.
        {QStringLiteral("Small"), std::nullopt, QStringLiteral("Small")},
        {QStringLiteral("TUSKEL-TRAINED/KETTRIN"), std::nullopt, QStringLiteral("TUSKEL-TRAINED/KETTRIN")},
        {QStringLiteral("mlx-community/Llama-3-8B"), std::nullopt, QStringLiteral("mlx-community/Llama-3-8B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        test::SettingsStoreHarness h;
        // Has to come before make(), since the stored value is resolved during construction.
        ASSERT_TRUE(h.standard()->setValue(QStringLiteral("localLLMModel"), c.stored));
        auto& s = h.make(false);
        // Only resolvedSelectedLLMModel() shows that nothing matched. localLLMModel() and
        // selectedLLMModel() fall back to 2B, so a caller that needs to tell a real choice from
        // the fallback can't rely on them.
        EXPECT_EQ(s.resolvedSelectedLLMModel(), c.resolved);
        EXPECT_EQ(s.localLLMSelectionRequiresReselection(), !c.resolved);
        EXPECT_EQ(s.localLLMModel(), c.resolved.value_or(k2B));
        EXPECT_EQ(s.selectedLLMModel(), c.resolved.value_or(k2B));
        EXPECT_EQ(s.localLLMSelectionWarningText(), c.resolved ? std::nullopt : std::optional(kWarning));
        // Read as a plain value rather than as a string, so the check covers the type too: the
        // number 42 has to be replaced by the text of the 2B id.
        EXPECT_EQ(h.standard()->value(QStringLiteral("localLLMModel")), c.storedAfter);
        if (!c.resolved) {
            EXPECT_EQ(s.localLLMSelectionResolution(),
                      LocalLLMSelectionResolution::needsReselection(c.stored.toString().trimmed()));
        }
    }
}

TEST(LocalModelPreferences, ResolutionsDescribeThemselves)
{
    // The resolution carries the model's own id and not the alias it was given, so "small" comes
    // back as kKettrin.
    const auto resolved = LocalModelPreferences::resolveLocalLLMSelection(QStringLiteral("small"));
    EXPECT_EQ(resolved, LocalLLMSelectionResolution::resolved(k08B, kKettrin));
    EXPECT_EQ(resolved.savedRawValue(), kKettrin);
    EXPECT_EQ(resolved.logDescription(), QStringLiteral("resolved=Ploxen Kettrin · 0.8B raw=tuskel-trained/Kettrin"));
    EXPECT_EQ(LocalModelPreferences::resolveLocalLLMSelection(std::nullopt),
              LocalLLMSelectionResolution::resolved(k2B, kObrasel));

    // With no match the trimmed input is kept, so " old-model " is reported as "old-model" in both
    // the raw value and the log text.
    const auto unknown = LocalModelPreferences::resolveLocalLLMSelection(QStringLiteral(" old-model "));
    EXPECT_EQ(unknown.savedRawValue(), QStringLiteral("old-model"));
    EXPECT_EQ(unknown.logDescription(), QStringLiteral("needs_reselection raw=old-model"));
    EXPECT_EQ(unknown.warningText(), kWarning);
    // Built directly because the resolver never gives this for a missing value: it resolves
    // nullopt to 2B, as checked above.
    EXPECT_EQ(LocalLLMSelectionResolution::needsReselection(std::nullopt).logDescription(),
              QStringLiteral("needs_reselection raw=nil"));
    // The raw text takes part in equality, so two unresolved selections with different texts count
    // as different.
    EXPECT_NE(LocalLLMSelectionResolution::needsReselection(QStringLiteral("a")),
              LocalLLMSelectionResolution::needsReselection(QStringLiteral("b")));
}

TEST(LocalModelPreferences, ChoosingAModelEndsReselectionAndIsSaved)
{
    test::SettingsStoreHarness h;
    // The capital letter keeps this from matching the alias "small", which puts the store into the
    // reselection state the test starts from.
    h.standard()->setString(QStringLiteral("localLLMModel"), QStringLiteral("Small"));
    auto& s = h.make();
    ASSERT_TRUE(s.localLLMSelectionRequiresReselection());
    // Comparing the whole vector proves two things: observing does not report the current value at
    // once, and one assignment publishes exactly one resolution.
    std::vector<LocalLLMSelectionResolution> published;
    s.localLLMSelectionResolution.observe([&](const auto& r) { published.push_back(r); });

    // Setting the model also has to update the resolution straight away. The checks down to
    // settle() run before the delayed save is waited for.
    s.localLLMModel = k08B;
    EXPECT_EQ(published, std::vector{LocalLLMSelectionResolution::resolved(k08B, kKettrin)});
    EXPECT_FALSE(s.localLLMSelectionRequiresReselection());
    EXPECT_EQ(s.localLLMSelectionWarningText(), std::nullopt);
    EXPECT_EQ(s.selectedLLMModel(), k08B);
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("localLLMModel")), kKettrin);

    // The choice survives a restart without a warning.
    test::SettingsStoreHarness again;
    // A second harness stands in for the restarted application. Only the saved id is carried over,
    // so nothing held in memory by the first store can help.
    again.standard()->setString(QStringLiteral("localLLMModel"), *h.standard()->stringValue(QStringLiteral("localLLMModel")));
    EXPECT_EQ(again.make(false).resolvedSelectedLLMModel(), k08B);
}

TEST(LocalModelPreferences, StoredSwitchesAreReadWithTheirFallbacks)
{
    // Each key is tried with a value of the right type and one of the wrong type. The wrong type
    // has to give the fallback instead of being converted: "no" leaves useLocalLLM true, 1 leaves
    // the deferred hint false, and a string list leaves the dismissed key empty.
    struct Case {
        const char* key;
        QVariant stored;
        std::function<bool(const SettingsStore&)> check;
    };
    const std::vector<Case> cases = {
        {"useLocalLLM", false, [](auto& s) { return !s.useLocalLLM(); }},
        {"useLocalLLM", QStringLiteral("no"), [](auto& s) { return s.useLocalLLM(); }},
        {"deferredLocalLLMSetupHint", true, [](auto& s) { return s.deferredLocalLLMSetupHint(); }},
        {"deferredLocalLLMSetupHint", 1, [](auto& s) { return !s.deferredLocalLLMSetupHint(); }},
        {"dismissedLocalLLMSetupHintStateKey", QStringLiteral("k|ready"),
         [](auto& s) { return s.dismissedLocalLLMSetupHintStateKey() == QStringLiteral("k|ready"); }},
        {"dismissedLocalLLMSetupHintStateKey", QStringList{QStringLiteral("x")},
         [](auto& s) { return s.dismissedLocalLLMSetupHintStateKey().isEmpty(); }},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(c.key), c.stored));
        EXPECT_TRUE(c.check(h.make(false))) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST(LocalModelPreferences, TheSetupHintMovesBetweenOffPendingAndDismissed)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // The two keys differ only in their progress part, which is enough to make them separate
    // states for a dismissal.
    const QString loading = QStringLiteral("tuskel-trained/Obrasel|loading:100");
    const QString other = QStringLiteral("tuskel-trained/Obrasel|loading:200");
    EXPECT_FALSE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, true));  // off

    s.markDeferredLocalLLMSetupHintNeeded();  // pending
    EXPECT_TRUE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, true));
    // A pending hint is still held back when the second argument is true or the third is false.
    // The last test passes useLocalLLM() as the third.
    EXPECT_FALSE(s.shouldShowDeferredLocalLLMSetupHint(loading, true, true));
    EXPECT_FALSE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, false));

    s.dismissDeferredLocalLLMSetupHint(loading);  // dismissed for that state only
    // Dismissing records the state key and leaves the pending flag set. That is why another state
    // can show the hint again without it being marked anew.
    EXPECT_TRUE(s.deferredLocalLLMSetupHint());
    EXPECT_FALSE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, true));
    EXPECT_TRUE(s.shouldShowDeferredLocalLLMSetupHint(other, false, true));
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("deferredLocalLLMSetupHint")), true);
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("dismissedLocalLLMSetupHintStateKey")), loading);

    // Forgets only the dismissed key, so the same state shows the hint again.
    // clearDeferredLocalLLMSetupHint() below drops the flag as well, and the dismissal before it
    // gives it a key to erase.
    s.resetDeferredLocalLLMSetupHintDismissal();
    EXPECT_TRUE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, true));
    s.dismissDeferredLocalLLMSetupHint(loading);
    s.clearDeferredLocalLLMSetupHint();
    EXPECT_FALSE(s.deferredLocalLLMSetupHint());
    EXPECT_EQ(s.dismissedLocalLLMSetupHintStateKey(), QString());
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("deferredLocalLLMSetupHint")), false);
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("dismissedLocalLLMSetupHintStateKey")), QString());

    // Marking the hint needed again forgets an earlier dismissal.
    s.dismissDeferredLocalLLMSetupHint(loading);
    s.markDeferredLocalLLMSetupHintNeeded();
    EXPECT_TRUE(s.shouldShowDeferredLocalLLMSetupHint(loading, false, true));
}

TEST(LocalModelPreferences, TheStateKeyNamesModelStatusAndProgressInThousandths)
{
    using S = LocalLLMStatus;
    // NaN compares false with every number, so an ordinary range check does not catch it. It is
    // expected to count as 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Progress is cut to whole thousandths, not rounded: 0.2504 gives 250, and 0.0009 gives 0.9
    // and so 0. The limit has to apply before the conversion to an integer, because converting
    // something as large as 1e300 is undefined in C++. Error text is trimmed and lower-cased
    // before it joins the key.
    const std::vector<std::tuple<LocalLLMModel, S, QString>> cases = {
        {k2B, S::loading(0.2504), QStringLiteral("tuskel-trained/Obrasel|loading:250")},
        {k2B, S::loading(0.0009), QStringLiteral("tuskel-trained/Obrasel|loading:0")},
        {k08B, S::warming(1.0), QStringLiteral("tuskel-trained/Kettrin|warming:1000")},
        {k2B, S::error(QStringLiteral("  Disk Full \n")), QStringLiteral("tuskel-trained/Obrasel|error:disk full")},
        {k2B, S::ready(), QStringLiteral("tuskel-trained/Obrasel|ready")},
        {k08B, S::notLoaded(), QStringLiteral("tuskel-trained/Kettrin|notLoaded")},
        // Progress that is not a number between 0 and 1 is held to that range.
        {k2B, S::loading(nan), QStringLiteral("tuskel-trained/Obrasel|loading:0")},
        {k2B, S::loading(inf), QStringLiteral("tuskel-trained/Obrasel|loading:1000")},
        {k2B, S::warming(-3.0), QStringLiteral("tuskel-trained/Obrasel|warming:0")},
        {k2B, S::warming(1e300), QStringLiteral("tuskel-trained/Obrasel|warming:1000")},
    };
    for (const auto& [model, status, expected] : cases)
        EXPECT_EQ(LocalModelPreferences::localLLMSetupHintStateKey(model, status), expected);
}

TEST(LocalModelPreferences, ADismissalHoldsUntilTheRuntimeReportsAnotherState)
{
    // The home page builds the key from the selected model and the runtime's status for it.
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.markDeferredLocalLLMSetupHintNeeded();
    // Reads the model and its status anew on each call, so the key follows the changes made to the
    // fake runtime below.
    auto currentKey = [&] {
        return LocalModelPreferences::localLLMSetupHintStateKey(s.localLLMModel(), h.localLLM.status(s.localLLMModel()));
    };
    h.localLLM.statuses[k2B] = LocalLLMStatus::loading(0.1001);
    s.dismissDeferredLocalLLMSetupHint(currentKey());
    // 0.1001 and 0.1009 both cut to 100, so the dismissed key still matches. Rounding would turn
    // the second into 101 and bring the hint back.
    h.localLLM.statuses[k2B] = LocalLLMStatus::loading(0.1009);  // same thousandth
    EXPECT_FALSE(s.shouldShowDeferredLocalLLMSetupHint(currentKey(), false, s.useLocalLLM()));
    // The key changes from a loading state to an error state, so it no longer equals the dismissed
    // one, and the flag that is still set shows the hint.
    h.localLLM.statuses[k2B] = LocalLLMStatus::error(QStringLiteral("Out of memory"));
    EXPECT_TRUE(s.shouldShowDeferredLocalLLMSetupHint(currentKey(), false, s.useLocalLLM()));
}
