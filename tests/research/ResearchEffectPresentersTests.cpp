#include "research/ResearchEffectPresenters.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

using PresenterEffect = ResearchPresentationEffect;
using PresenterReceipt = ResearchFollowUpEffectPresenter::Receipt;

struct FollowUpPresenterHarness {
    QStringList journal;
    bool noteSaved = true;

    ResearchFollowUpEffectPresenter presenter()
    {
        ResearchFollowUpEffectPresenter::Operations ops;
        ops.showToast = [this](const QString& text) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.showHint = [this](const QString& text, double seconds) { journal << QStringLiteral("hint(%1,%2)").arg(text).arg(seconds); };
        ops.writeClipboard = [this](const QString& text) { journal << QStringLiteral("clipboard(%1)").arg(text); };
        ops.injectText = [this](const QString& text) { journal << QStringLiteral("inject(%1)").arg(text); };
        ops.presentDocument = [this](const ResearchSummaryDocument& document) { journal << QStringLiteral("document(%1)").arg(document.title); };
        ops.markOverlaySuccess = [this] { journal << QStringLiteral("success"); };
        ops.presentAnswer = [this](QString topic, FactualAnswer) -> QCoro::Task<void> {
            journal << QStringLiteral("answer(%1)").arg(topic);
            co_return;
        };
        ops.presentHowTo = [this](const QString& topic, const HowToGuide&, const QList<PaperResult>&) {
            journal << QStringLiteral("how-to(%1)").arg(topic);
        };
        ops.saveNote = [this](const QString& text) {
            journal << QStringLiteral("note(%1)").arg(text);
            return noteSaved;
        };
        ops.showContextualToast = [this](const QString& text) { journal << QStringLiteral("contextual(%1)").arg(text); };
        return ResearchFollowUpEffectPresenter(std::move(ops));
    }
};

PresenterEffect effectOf(PresenterEffect::Kind kind)
{
    PresenterEffect effect;
    effect.kind = kind;
    effect.message = QStringLiteral("No research results to summarize");
    effect.text = QStringLiteral("text");
    effect.source = QStringLiteral("research-follow-up");
    effect.toast = QStringLiteral("Done");
    effect.document = ResearchSummaryDocument{QStringLiteral("Title"), {}, 0, std::nullopt, std::nullopt};
    effect.clipboardText = QStringLiteral("clip");
    effect.topic = QStringLiteral("topic");
    return effect;
}

struct PresenterCase {
    const char* name;
    PresenterEffect effect;
    bool noteSaved;
    QStringList journal;
    PresenterReceipt receipt;
};

void PrintTo(const PresenterCase& c, std::ostream* os) { *os << c.name; }

class FollowUpPresenterTest : public ::testing::TestWithParam<PresenterCase> {};

TEST_P(FollowUpPresenterTest, EachEffectShowsItsStepsInOrderAndAnswersItsReceipt)
{
    const PresenterCase& c = GetParam();
    FollowUpPresenterHarness harness;
    harness.noteSaved = c.noteSaved;
    const ResearchFollowUpEffectPresenter presenter = harness.presenter();
    VirtualTime time;
    const PresenterReceipt receipt = finishOn(time, presenter.apply(c.effect));
    EXPECT_EQ(harness.journal, c.journal);
    EXPECT_EQ(receipt, c.receipt);
}

PresenterEffect withHint(PresenterEffect effect)
{
    effect.hint = QStringLiteral("Select text first");
    return effect;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, FollowUpPresenterTest,
    ::testing::Values(
        PresenterCase{"unavailable", effectOf(PresenterEffect::Kind::unavailable), true, {QStringLiteral("toast(No research results to summarize)")}, {}},
        PresenterCase{"unavailable_with_hint", withHint(effectOf(PresenterEffect::Kind::unavailable)), true,
                      {QStringLiteral("toast(No research results to summarize)"), QStringLiteral("hint(Select text first,3)")}, {}},
        PresenterCase{"replace_selection_defers_its_toast", effectOf(PresenterEffect::Kind::replaceSelection), true,
                      {QStringLiteral("clipboard(text)"), QStringLiteral("inject(text)")},
                      PresenterReceipt{PresenterReceipt::Kind::requiresCycleCompletion, QStringLiteral("research-follow-up"), QStringLiteral("Done")}},
        PresenterCase{"document", effectOf(PresenterEffect::Kind::presentDocument), true,
                      {QStringLiteral("clipboard(clip)"), QStringLiteral("document(Title)"), QStringLiteral("success"), QStringLiteral("toast(Done)")},
                      {}},
        PresenterCase{"how_to", effectOf(PresenterEffect::Kind::presentHowTo), true,
                      {QStringLiteral("clipboard(clip)"), QStringLiteral("how-to(topic)"), QStringLiteral("success"), QStringLiteral("toast(Done)")},
                      {}},
        PresenterCase{"saved_note", effectOf(PresenterEffect::Kind::saveNote), true,
                      {QStringLiteral("note(text)"), QStringLiteral("success"), QStringLiteral("contextual(Done)")}, {}},
        PresenterCase{"note_not_saved_is_no_success", effectOf(PresenterEffect::Kind::saveNote), false,
                      {QStringLiteral("note(text)"), QStringLiteral("toast(Couldn't save the research to notes)")}, {}}),
    [](const ::testing::TestParamInfo<PresenterCase>& info) { return std::string(info.param.name); });

TEST(FollowUpPresenter, OnlyACycleCompletionHasADeferredToastAndASource)
{
    FollowUpPresenterHarness harness;
    const ResearchFollowUpEffectPresenter presenter = harness.presenter();
    presenter.applyDeferredPresentation(PresenterReceipt{});
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_EQ(PresenterReceipt{}.cycleCompletionSource(), std::nullopt);

    const PresenterReceipt completion{PresenterReceipt::Kind::requiresCycleCompletion, QStringLiteral("summarize-selection"), QStringLiteral("Inserted")};
    presenter.applyDeferredPresentation(completion);
    EXPECT_EQ(harness.journal, QStringList{QStringLiteral("toast(Inserted)")});
    EXPECT_EQ(completion.cycleCompletionSource(), QStringLiteral("summarize-selection"));
}

}  // namespace
