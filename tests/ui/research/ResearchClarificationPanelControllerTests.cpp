/*
 * Drives the clarification panel through whole requests on virtual time: ask, let the pending work
 * run, end the request, then look at the answer and the panel. An answer has two optional levels.
 * The outer one is empty while the request is still waiting, and the inner one is empty when it
 * ended without a choice. Tests therefore check the outer level before they read the inner one.
 */
#include "ui/research/ResearchClarificationPanelController.h"

#include "support/EventLoop.h"
#include "support/TaskResult.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using ClarificationPanelAnswer = std::optional<std::optional<QString>>;

class ResearchClarificationPanelTest : public ::testing::Test {
protected:
    ResearchClarificationPanelTest()
    {
        // The scheduler is set before the panel is built, and the destructor goes the other way
        // round, so the panel never outlives the scheduler it was given.
        setUiFrameSchedulerForTesting(&time.scheduler());
        panel = std::make_unique<ResearchClarificationPanelController>(ResearchClarificationPanelController::Services{
            [] { return QRectF(590, 0, 300, 38); }, [] { return QRectF(0, 0, 1480, 900); }, &time.scheduler()});
    }
    ~ResearchClarificationPanelTest() override
    {
        panel.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }

    // The result is written through out when the request ends, so out has to outlive the task.
    // Callers declare the answer before the task, which destroys the task first.
    QCoro::Task<void> ask(QStringList options, ClarificationPanelAnswer* out, CancellationToken cancel = {})
    {
        return test::storeResult(panel->resolve(ClarificationPrompt{QStringLiteral("Quick clarification for \"bread\"?"), options}, cancel),
                                 out);
    }

    // Declared before the panel because the panel holds a pointer to its scheduler.
    test::VirtualTime time;
    std::unique_ptr<ResearchClarificationPanelController> panel;
};

TEST_F(ResearchClarificationPanelTest, AChoiceAnswersWithItsTextAndTheFourthOfFiveCanBeChosen)
{
    ClarificationPanelAnswer answer;
    auto asking = ask({"a", "b", "c", " Fourth Choice ", "e"}, &answer);
    time.settle();
    ASSERT_FALSE(answer.has_value());
    ASSERT_NE(panel->window()->card(), nullptr) << panel->window()->buildError().toStdString();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->heardText(), QStringLiteral("bread"));
    EXPECT_EQ(panel->options().size(), 4);
    EXPECT_TRUE(panel->showsScroll());
    // Centred 20 below the notch; 94 + 4 × 59 + 30 high.
    EXPECT_EQ(panel->frame(), QRectF(740 - 256, 58, 512, 360));
    // The index counts from zero and refers to the options shown. The text comes back with its
    // outer spaces, exactly as it was offered.
    panel->choose(3);
    time.settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<QString>(QStringLiteral(" Fourth Choice ")));
    EXPECT_FALSE(panel->isVisible());
    // A second press finds nothing waiting.
    panel->choose(0);
    EXPECT_FALSE(panel->isWaiting());
}

TEST_F(ResearchClarificationPanelTest, EveryOtherEndAnswersNone)
{
    // The ends take the panel, token and clock as arguments so that they act on the current round.
    const std::function<void(ResearchClarificationPanelController&, CancellationToken&, test::VirtualTime&)> ends[] = {
        [](ResearchClarificationPanelController& p, CancellationToken&, test::VirtualTime&) { p.dismiss(); },
        [](ResearchClarificationPanelController& p, CancellationToken&, test::VirtualTime&) { Q_EMIT p.window()->escapePressed(true); },
        [](ResearchClarificationPanelController&, CancellationToken& token, test::VirtualTime&) { token.cancel(); },
        [](ResearchClarificationPanelController& p, CancellationToken&, test::VirtualTime&) { p.cancelPending(QStringLiteral("account changed")); },
        [](ResearchClarificationPanelController&, CancellationToken&, test::VirtualTime& t) {
            t.advance(ResearchClarificationPanelController::kAnswerTimeout);
        },
    };
    int index = 0;
    // One panel serves all the rounds, so each end also has to leave it ready for the next
    // request.
    for (const auto& end : ends) {
        SCOPED_TRACE(index++);
        CancellationToken token;
        ClarificationPanelAnswer answer;
        auto asking = ask({"a", "b"}, &answer, token);
        time.settle();
        ASSERT_FALSE(answer.has_value());
        // The request was given a copy of this token, so cancelling the one here has to reach that
        // copy.
        end(*panel, token, time);
        time.settle();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, std::nullopt);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(panel->isWaiting());
    }
}

TEST_F(ResearchClarificationPanelTest, ANewRequestEndsTheWaitingOneAndNoOptionsAnswerAtOnce)
{
    ClarificationPanelAnswer first;
    ClarificationPanelAnswer second;
    auto askingFirst = ask({"a", "b"}, &first);
    time.settle();
    auto askingSecond = ask({"c", "d"}, &second);
    time.settle();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_FALSE(second.has_value());
    // The choice has to go to the second request, the only one still waiting.
    panel->choose(1);
    time.settle();
    EXPECT_EQ(second, ClarificationPanelAnswer(QStringLiteral("d")));

    ClarificationPanelAnswer none;
    auto askingNothing = ask({}, &none);
    time.settle();
    // The outer level is set and the inner one empty: the request has ended without a choice. A
    // plain std::nullopt here would mean that it is still waiting.
    EXPECT_EQ(none, ClarificationPanelAnswer(std::optional<QString>()));
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace ploxen
