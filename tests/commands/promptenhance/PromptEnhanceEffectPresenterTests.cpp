// What a prompt enhancement shows: per outcome, the immediate effects and the receipt; the missing
// source's toast and hint only after the history entry was written; the working status.

#include "commands/promptenhance/PromptEnhanceEffectPresenter.h"

#include <gtest/gtest.h>

using namespace ploxen;
using Receipt = PromptEnhanceEffectPresenter::Receipt;
using Outcome = PromptEnhanceCoordinatorOutcome;

namespace {

struct Journal {
    QStringList effects;
    PromptEnhanceEffectPresenter presenter{PromptEnhanceEffectPresenter::Operations{
        [this](const QString& text, const QString& stage) { effects << QStringLiteral("status(%1,%2)").arg(text, stage); },
        [this](const QString& text) { effects << QStringLiteral("toast(%1)").arg(text); },
        [this](const QString& text, double seconds) { effects << QStringLiteral("hint(%1,%2)").arg(text).arg(seconds); },
        [this](const PromptEnhanceExecutionMetadata& m) { effects << QStringLiteral("log(%1/%2/%3/%4)").arg(m.backend, m.provider, m.model, m.route); },
        [this](const QString& message) { effects << QStringLiteral("log-failure(%1)").arg(message); }}};
};

const PromptEnhancementResult kResult{QStringLiteral("# Role\nBuild a to-do app."),
                                      PromptEnhanceExecutionMetadata{QStringLiteral("cloud"), QStringLiteral("groq"), QStringLiteral("llama"),
                                                                     QStringLiteral("managed")}};

}  // namespace

TEST(PromptEnhanceEffectPresenter, EachOutcomeHasItsEffectsAndReceiptAndOnlyTheMissingSourceIsDeferred)
{
    const PromptEnhanceMissingSourcePresentation missing{QStringLiteral("Prompt enhance requested but no source text was available."),
                                                         QStringLiteral("Select text or say prompt content after the enhancer trigger"),
                                                         QStringLiteral("Try: prompt enhance refactor this task description"), 2.8};
    const struct {
        const char* name;
        Outcome outcome;
        QStringList immediate;
        Receipt receipt;
        QStringList deferred;
    } cases[] = {
        {"enhanced", Outcome{Outcome::Kind::enhanced, kResult, {}}, {QStringLiteral("log(cloud/groq/llama/managed)")},
         Receipt{Receipt::Kind::requiresHostDelivery, std::nullopt, PromptEnhanceDeliveryPresentation{kResult.text, kResult.metadata}},
         {}},
        {"failed", Outcome{Outcome::Kind::failed, std::nullopt, QStringLiteral("cloud timed out")},
         {QStringLiteral("log-failure(cloud timed out)"), QStringLiteral("toast(Local Prompt Enhancer unavailable. Check local model.)")},
         Receipt{Receipt::Kind::requiresHostCompletion, std::nullopt, std::nullopt},
         {}},
        {"missing source", Outcome{Outcome::Kind::missingSource, std::nullopt, {}}, {},
         Receipt{Receipt::Kind::requiresHistoryCompletion, missing, std::nullopt},
         {QStringLiteral("toast(Select text or say prompt content after the enhancer trigger)"),
          QStringLiteral("hint(Try: prompt enhance refactor this task description,2.8)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        const Receipt receipt = j.presenter.apply(c.outcome);
        EXPECT_EQ(j.effects, c.immediate);
        EXPECT_EQ(receipt, c.receipt);
        j.effects.clear();
        j.presenter.applyDeferredPresentation(receipt);
        EXPECT_EQ(j.effects, c.deferred);
    }
}

TEST(PromptEnhanceEffectPresenter, TheWorkingStatus)
{
    Journal j;
    j.presenter.applyEnhancingStatus();
    EXPECT_EQ(j.effects, QStringList{QStringLiteral("status(Enhancing prompt...,prompt_enhance)")});
}
