#include "ui/notch/NotchAgentWorkingController.h"

#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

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
    EXPECT_EQ(agent->window()->frame(), QRectF(460, 24, 360, 232)) << "60 wider than the notch, 194 below it";
    EXPECT_FALSE(view("isExpanded").toBool());
    advance(0.06);
    EXPECT_TRUE(view("isExpanded").toBool());

    const auto step = [&](const char* text) { agent->updateStep(NotchProgressPhase::agentToolCall(QStringLiteral("web_search")), QString::fromLatin1(text)); };
    step("a");
    EXPECT_TRUE(view("recentSteps").toStringList().isEmpty()) << "one step is no list yet";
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

}  // namespace
}  // namespace ploxen
