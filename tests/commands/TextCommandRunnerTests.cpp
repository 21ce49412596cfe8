// The text command runner's own bodies answer as a runner without a lane: every job fails with
// the runner's "no lane" error (or as cancelled, when its caller called it off), never with text.

#include "commands/TextCommandRunner.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TextCommandRunner, WithoutALaneEveryJobFails)
{
    test::VirtualTime time;
    TextCommandRunner runner;
    const TextCommandError noLane{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("No text-command lane succeeded")};
    const TextCommandOutcome executed = test::finishOn(time, runner.execute(TextCommandRequest{}));
    ASSERT_FALSE(executed.ok());
    EXPECT_EQ(executed.error(), noLane);
    const TextCommandOutcome rephrased =
        test::finishOn(time, runner.rephrase(QStringLiteral("send it"), RephraseTonality::formal, DeliveryTarget::replaceSelection, true));
    ASSERT_FALSE(rephrased.ok());
    EXPECT_EQ(rephrased.error(), noLane);

    CancellationToken token;
    token.cancel();
    const TextCommandOutcome cancelled = test::finishOn(time, runner.execute(TextCommandRequest{}, token));
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isCancellation());

    // The last lane's reason, when there was one, is the description.
    EXPECT_EQ(TextCommandRunner::noLaneSucceeded(QStringLiteral("empty_output")).description, QStringLiteral("empty_output"));
    EXPECT_EQ(TextCommandRunner::noLaneSucceeded(QString()).description, QStringLiteral("No text-command lane succeeded"));
    EXPECT_EQ(rephraseTonalityFromString(QStringLiteral("polite")), RephraseTonality::polite);
    EXPECT_EQ(rephraseTonalityFromString(QStringLiteral("Polite")), std::nullopt);
    EXPECT_EQ(toString(RephraseTonality::kindly), QStringLiteral("kindly"));
}

}  // namespace
}  // namespace ploxen
