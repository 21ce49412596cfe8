// The overview column's quick actions: when the own key counts as ready, when the cloud switch may
// be used and what it says under it, and what its flips store.

#include "ui/home/QuickActionsModel.h"
#include "ui/home/QuickActionsPolicy.h"

#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

using namespace ploxen;

// Checks the quick actions first as policy functions over tables, then as a model on a real
// settings store with replaceable services. The model joins the sign-in, the own keys and the
// stored provider into one cloud switch, and writes a flip back to the store. The sign-in is read
// again on refresh(), while the keys in the secret store arrive later through a callback that the
// test holds and calls itself.
TEST(QuickActionsPolicy, AnOwnKeyIsReadyWhenSwitchedOnAndNotBlank)
{
    // A key counts only for the provider that is selected: with "groq" chosen, an "sk-1" in the
    // openai place does not help. The last two flags follow the same rule, the first for groq and
    // the second for openai. Keys of nothing but whitespace count as empty, and with the switch
    // off no key makes it ready.
    const struct {
        QuickActionsPolicy::OwnKeys keys;
        bool ready;
    } cases[] = {
        {{false, "gsk_1", "groq", ""}, false},
        {{true, "gsk_1", "groq", ""}, true},
        {{true, " \n\t", "groq", ""}, false},
        {{true, "", "openai", "sk-1"}, true},
        {{true, "", "groq", "sk-1"}, false},
        {{true, "", "openai", "  "}, false},
        // Keys the secret store holds, as last asked.
        {{true, "", "groq", "", true, false}, true},
        {{false, "", "groq", "", true, false}, false},
        {{true, "", "openai", "", false, true}, true},
        {{true, "", "groq", "", false, true}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickActionsPolicy::byokReady(c.keys), c.ready) << c.keys.byokKey.toStdString() << "/" << c.keys.provider.toStdString();
}

TEST(QuickActionsPolicy, TheCloudSubtitleFollowsTheProviderTheSignInAndTheOwnKey)
{
    // With the cloud off, an own key is named ahead of the sign-in. With it on but neither a
    // sign-in nor a key, the line is empty.
    const struct {
        bool cloud, signedIn, byok;
        const char* subtitle;
    } cases[] = {
        {true, true, false, "Managed cloud transcription is on"},
        {true, false, true, "Cloud (BYOK)"},
        {true, false, false, ""},
        {false, true, true, "Cloud available via BYOK"},
        {false, true, false, "Managed cloud transcription available"},
        {false, false, false, "Sign in for managed cloud transcription"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickActionsPolicy::cloudSubtitle(c.cloud, c.signedIn, c.byok), QString::fromUtf8(c.subtitle)) << c.cloud << c.signedIn << c.byok;
    // Either a sign-in or an own key is enough to free the switch.
    EXPECT_FALSE(QuickActionsPolicy::cloudToggleEnabled(false, false));
    EXPECT_TRUE(QuickActionsPolicy::cloudToggleEnabled(false, true));
    EXPECT_TRUE(QuickActionsPolicy::cloudToggleEnabled(true, false));
}

TEST(QuickActionsModel, TheCloudSwitchIsInertUntilSignedInAndStoresTheCanonicalLocalProvider)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    // The services capture these by reference, so they are declared before the model and outlive
    // it.
    bool signedIn = false;
    bool light = false;
    QuickActionsModel::Services services{store};
    services.signedIn = [&] { return signedIn; };
    services.lightMode = [&] { return light; };
    services.setLightMode = [&](bool on) { light = on; };
    QuickActionsModel model(std::move(services));
    EXPECT_FALSE(model.expanded());

    const STTProviderType before = store.selectedProvider();
    // If the cloud were already selected, the unchanged provider below would prove nothing.
    ASSERT_NE(before, STTProviderType::groqCloud);
    EXPECT_FALSE(model.cloudEnabled());
    // The setter itself ignores the call while the switch is disabled, so the store is protected
    // even without the control being greyed out.
    model.setCloudOn(true);
    EXPECT_EQ(store.selectedProvider(), before);

    signedIn = true;
    model.refresh();
    EXPECT_TRUE(model.cloudEnabled());
    model.setCloudOn(true);
    t.h.settle();
    EXPECT_TRUE(model.cloudOn());
    EXPECT_EQ(model.cloudSubtitle(), QStringLiteral("Managed cloud transcription is on"));
    model.setCloudOn(false);
    t.h.settle();
    // Switching off stores the canonical local provider and does not go back to the one remembered
    // in before.
    EXPECT_EQ(store.selectedProvider(), SpeechProviderPreferences::canonicalLocalSTTProvider);

    model.setAutoInject(false);
    t.h.settle();
    EXPECT_FALSE(store.autoInject());
    EXPECT_EQ(model.autoInjectSubtitle(), QStringLiteral("Copy only (manual paste)"));
    // The light mode goes through its services and not through the store, so it can be read back
    // at once.
    model.setLightMode(true);
    EXPECT_TRUE(model.lightMode());
    EXPECT_EQ(model.lightModeSubtitle(), QStringLiteral("Soft eggshell appearance"));
}

TEST(QuickActionsModel, AKeyOnlyInTheSecretStoreEnablesTheSwitchOnceTheStoreAnswers)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    store.useOwnApiKey = true;
    t.h.settle();
    std::function<void(QuickActionsModel::StoredKeys)> answer;
    int asked = 0;
    // No sign-in service is given, so the model counts as signed out and only a key can enable the
    // switch.
    QuickActionsModel::Services services{store};
    // Keeps the callback instead of answering, so the test decides when the secret store replies.
    services.askStoredKeys = [&](std::function<void(QuickActionsModel::StoredKeys)> done) {
        ++asked;
        answer = std::move(done);
    };
    QuickActionsModel model(std::move(services));
    // Building the model asks once; until the answer comes, the keys count as absent.
    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(model.cloudEnabled());
    answer({true, false});
    EXPECT_TRUE(model.cloudEnabled());
    EXPECT_EQ(model.cloudSubtitle(), QStringLiteral("Cloud available via BYOK"));

    // A later question outdates the earlier answer.
    auto stale = answer;
    // Changing the provider asks again straight away.
    store.byokProvider = QStringLiteral("openai");
    EXPECT_EQ(asked, 2);
    answer({false, false});
    // The late reply claims both keys; had it been taken, the switch would be enabled.
    stale({true, true});
    EXPECT_FALSE(model.cloudEnabled());
}
