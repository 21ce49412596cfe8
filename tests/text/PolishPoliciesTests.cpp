#include "text/PolishPolicies.h"

#include "text/PolishSettingsVocabulary.h"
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
    EXPECT_EQ(policies.cleanupTrigger(QStringLiteral("words"), 50, 90), DictationCleanupTrigger::longDuration);
}

}  // namespace
}  // namespace ploxen
