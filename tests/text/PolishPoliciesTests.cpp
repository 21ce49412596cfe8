/*
 * Tests the policies the way the polisher uses them. The first tests call PolishPolicies through
 * the PolishPolicyServices interface and compare the answers with the dictionary stage and the
 * vocabulary they should come from. The later part puts the same class into a TextPolisher whose
 * model clients are fakes, and sends thought-aware dictation through it. There the fakes show
 * whether a decision was settled by rules alone or needed a model request.
 */
#include "text/PolishPolicies.h"

#include "text/PolishSettingsVocabulary.h"
#include "TextPolisherFake.h"
#include "support/TaskResult.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The polisher sees the policies only through its interface: what it gets there must be the
// real stage and texts, not the interface's absent-policy answers.
TEST(PolishPolicies, ThePolisherReachesTheDictionaryStageAndTheVocabularyTexts)
{
    VirtualClock clock;
    const PolishPolicies concrete(clock);
    // Calls go through the base reference on purpose: a method that failed to override the
    // interface would answer with the base version here, while a call on the concrete object could
    // hide that.
    const PolishPolicyServices& policies = concrete;
    QStringList steps;
    const QString text = policies.applyPersonalDictionary(
        QStringLiteral("deploy kubernetis now"), QMap<QString, QString>{{QStringLiteral("Kubernetes"), QStringLiteral("Kubernetes")}},
        DictionaryMode::preserveAndNearMiss, [&](const QString& step, const QDateTime&, const QDateTime&) { steps << step; });
    EXPECT_EQ(text, QStringLiteral("deploy Kubernetes now"));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("dictionary_compile"), QStringLiteral("dictionary_apply")}));
    for (ContextPreset preset : PolishSettingsVocabulary::allContextPresets())
        EXPECT_EQ(policies.contextPresetSystemPrompt(preset), PolishSettingsVocabulary::systemPrompt(preset));
    EXPECT_EQ(policies.appProfileToneRules(AppProfile::slack), PolishSettingsVocabulary::toneRules(AppProfile::slack));
    // The trigger depends on the numbers passed along with the text: for this single word it is
    // the duration that decides.
    EXPECT_EQ(policies.cleanupTrigger(QStringLiteral("words"), 50, 90), DictationCleanupTrigger::longDuration);
}

TEST(PolishPolicies, TheDictationProfileComesFromTheApplicationsResolver)
{
    VirtualClock clock;
    // Without a resolver the answer is a default-constructed profile, not an error.
    EXPECT_EQ(PolishPolicies(clock).resolvedContextProfile(AppProfile::slack), DictationContextProfile{});
    std::vector<AppProfile> asked;
    DictationContextProfile chat;
    chat.id = DictationContextProfileID::chat;
    chat.intent = QStringLiteral("clean a chat message");
    const PolishPolicies policies(clock, [&](AppProfile profile) {
        asked.push_back(profile);
        return chat;
    });
    EXPECT_EQ(static_cast<const PolishPolicyServices&>(policies).resolvedContextProfile(AppProfile::slack), chat);
    // Comparing the whole list proves two things at once: the resolver was asked exactly once, and
    // it received the profile unchanged.
    EXPECT_EQ(asked, std::vector<AppProfile>{AppProfile::slack});
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// A polisher over the real policies (model neighbours faked): thought-aware dictation is settled
// by the real decisions instead of being refused as unresolvable.
struct RealPoliciesPolisher {
    // Declared before the polisher so that it is destroyed after it: the services hold plain
    // pointers into these fakes.
    test::PolisherFixture fakes;
    std::unique_ptr<TextPolisher> polisher;

    RealPoliciesPolisher()
    {
        TextPolisher::Services services;
        services.scheduler = &fakes.time.scheduler();
        // Built without arguments, so no profile resolver is attached to these policies.
        services.policies = std::make_shared<PolishPolicies>();
        services.localRuntime = &fakes.local;
        services.chatClient = &fakes.groq;
        services.managedChat = &fakes.managed;
        services.sentencePipeline = &fakes.pipeline;
        polisher = std::make_unique<TextPolisher>(services);
    }

    // Runs one dictation to its end on the fake time and returns the result. The decision is
    // passed in as thought-aware with high confidence, so these tests do not cover how such an
    // intent is detected. With localOnly, a model request shows up in fakes.local.
    Result<TranscriptDraft, ThoughtAwareDictationResolutionError> smart(const QString& text)
    {
        PolishRequest request;
        request.backendPreference = PolishBackendPreference::localOnly;
        request.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
        const DictationFormattingDecision decision{DictationFormattingIntent::thoughtAware, DictationFormattingConfidence::high, {}};
        return test::finishOn(fakes.time, polisher->finalizeSmartDictationDraft(text, request, false, decision));
    }
};

TEST(PolishPolicies, ThePolisherSettlesThoughtAwareDictationWithTheRealDecisions)
{
    RealPoliciesPolisher f;
    const auto projected = f.smart(QStringLiteral("Buy milk. Side note: the shop closes at six."));
    ASSERT_TRUE(projected.ok());
    EXPECT_EQ(projected.value().finalText, QStringLiteral("Buy milk."));
    // The side note was removed by rules alone. This has to be checked before the later calls,
    // because the request list belongs to the fixture that all of them share.
    EXPECT_TRUE(f.fakes.local.requests.empty());

    // The final decision replaces the earlier choice, and the sentence announcing the change
    // disappears with it. The unrelated footer sentence has to survive.
    const auto decided = f.smart(QStringLiteral("Use serif. I changed my mind. The final decision is sans serif. Keep the footer."));
    ASSERT_TRUE(decided.ok());
    EXPECT_EQ(decided.value().finalText, QStringLiteral("Use sans serif. Keep the footer."));

    // "this" could mean the sentence before it or something else, so the polisher returns an error
    // with a reason instead of guessing what to drop.
    const auto refused = f.smart(QStringLiteral("Buy milk. Do not include this."));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().reason(), QStringLiteral("ambiguous_control_scope"));

    // A tone asked for in a side note needs the model, which gets the structured input block.
    f.fakes.local.script = {{QStringLiteral("Hello team, the report is ready."), Duration(0)}};
    const auto toned = f.smart(QStringLiteral("Side note: make it formal. Hey team, the report is ready."));
    // An assertion that ends the test, because back() on an empty list would be undefined.
    ASSERT_FALSE(f.fakes.local.requests.empty());
    const QString sent = f.fakes.local.requests.back().text;
    EXPECT_TRUE(sent.contains(QStringLiteral("SAFE_RENDERING_HINTS:\nformal"))) << sent.toStdString();
    // The draft already reads "Hello team" where the speaker said "Hey team", so the greeting was
    // made formal before the model was asked. The side note itself is gone from the draft and
    // lives on only as the hint.
    EXPECT_TRUE(sent.contains(QStringLiteral("DELIVERABLE_DRAFT:\nHello team, the report is ready."))) << sent.toStdString();
    ASSERT_TRUE(toned.ok());
}

}  // namespace
}  // namespace ploxen
