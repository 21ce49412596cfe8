/*
 * Drives the agent panel through show, step updates and hide on virtual time, and reads the
 * outcome from the controller and from the properties of its window's card. A show builds the
 * window collapsed and expands it shortly after; a hide collapses it and tears it down about half
 * a second later, unless another show comes first. The window pointer is null after that, so the
 * card can be read only between a show and the end of the tear-down.
 */
#include "ui/notch/NotchAgentWorkingController.h"

#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class NotchAgentWorkingTest : public ::testing::Test {
protected:
    NotchAgentWorkingTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        agent = std::make_unique<NotchAgentWorkingController>([] { return QRectF(490, 24, 300, 38); });
    }
    ~NotchAgentWorkingTest() override
    {
        // The controller goes while its scheduler is still installed. Left to member destruction,
        // it would go only after the scheduler had been withdrawn.
        agent.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QVariant view(const char* property) const { return agent->window()->card()->property(property); }

    test::VirtualTime time;
    std::unique_ptr<NotchAgentWorkingController> agent;
};

TEST_F(NotchAgentWorkingTest, ExpandsAfterShowingAndKeepsTheLastThreeStepsShowingTwo)
{
    agent->show();
    ASSERT_NE(agent->window()->card(), nullptr) << agent->window()->buildError().toStdString();
    // The notch is 300 wide with its centre at 640, so the panel is 360 wide from 640 - 180 = 460,
    // and 38 + 194 = 232 high.
    EXPECT_EQ(agent->window()->frame(), QRectF(460, 24, 360, 232)) << "60 wider than the notch, 194 below it";
    EXPECT_FALSE(view("isExpanded").toBool());
    advance(0.06);
    EXPECT_TRUE(view("isExpanded").toBool());

    const auto step = [&](const char* text) { agent->updateStep(NotchProgressPhase::agentToolCall(QStringLiteral("web_search")), QString::fromLatin1(text)); };
    step("a");
    EXPECT_TRUE(view("recentSteps").toStringList().isEmpty()) << "one step is no list yet";
    // Of a, b, b, c, d the controller keeps b, c, d and the card lists the last two of those.
    for (const char* text : {"b", "b", "c", "d"})
        step(text);
    EXPECT_EQ(agent->recentSteps(), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(view("recentSteps").toStringList(), (QStringList{"c", "d"}));
    EXPECT_EQ(view("stepText").toString(), QStringLiteral("d"));
    EXPECT_DOUBLE_EQ(view("energy").toDouble(), 0.42);
    EXPECT_DOUBLE_EQ(view("speed").toDouble(), 0.95);
}

TEST_F(NotchAgentWorkingTest, AShowWithinTheTearDownKeepsThePanelAndStartsFromThinking)
{
    agent->show();
    agent->updateStep(NotchProgressPhase::agentStreaming(), QStringLiteral("Writing"));
    agent->hide();
    EXPECT_FALSE(view("isExpanded").toBool());
    // Still inside the half second of the tear-down. The 0.5 s after the second show reach past
    // the moment it was due, so a tear-down left pending would show up here.
    advance(0.2);
    agent->show();
    advance(0.5);
    EXPECT_TRUE(agent->isVisible());
    EXPECT_EQ(agent->stepText(), QStringLiteral("Thinking…"));
    EXPECT_TRUE(agent->recentSteps().isEmpty());
    agent->hide();
    advance(0.51);
    EXPECT_FALSE(agent->isVisible());
}

// The tear-down lets go of the panel's window, its QML engine and view with it, which a hidden
// panel kept until the application quit; the next show builds it again, in the frame the first
// show took, and starts from thinking.
TEST_F(NotchAgentWorkingTest, TheTearDownLetsGoOfTheWindowAndTheNextShowBuildsItWhereItStood)
{
    QRectF notch(490, 24, 300, 38);
    // The provider reads the local rectangle by reference, so moving the notch below is seen by
    // this controller.
    agent = std::make_unique<NotchAgentWorkingController>([&notch] { return notch; });
    agent->show();
    advance(0.06);
    agent->updateStep(NotchProgressPhase::agentStreaming(), QStringLiteral("Writing"));
    ASSERT_NE(agent->window(), nullptr);
    // A QPointer turns null when its object is deleted, which tells a destroyed window from a
    // hidden one.
    const QPointer<QQuickWindow> first = agent->window()->window();
    agent->hide();
    advance(0.49);
    EXPECT_NE(agent->window(), nullptr) << "collapsing, not torn down yet";
    advance(0.02);
    EXPECT_EQ(agent->window(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the window is gone, not only hidden";
    EXPECT_FALSE(agent->isVisible());

    // A frame worked out from this notch would be 100 + 60 = 160 wide, so an unchanged 360 shows
    // that the remembered frame wins.
    notch = QRectF(0, 0, 100, 20);
    agent->show();
    ASSERT_NE(agent->window(), nullptr);
    ASSERT_NE(agent->window()->card(), nullptr) << agent->window()->buildError().toStdString();
    EXPECT_TRUE(agent->isVisible());
    EXPECT_EQ(agent->window()->frame(), QRectF(460, 24, 360, 232)) << "the frame the first show took";
    EXPECT_FALSE(view("isExpanded").toBool());
    advance(0.06);
    EXPECT_TRUE(view("isExpanded").toBool());
    EXPECT_EQ(view("stepText").toString(), QStringLiteral("Thinking…"));
}

}  // namespace
}  // namespace ploxen
