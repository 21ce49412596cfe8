// The running application's agent panel over the signed-in account, opened from a chat answer with
// a follow-up typed and not sent, while the account changes (signed out, or another signed in):
// the panel goes with the last account's conversation, and opened again from the next account's
// answer it holds only that answer, its field empty.

#include "app/live/LiveAgentPanel.h"

#include "platform/Clock.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(LiveAgentPanel, AnAccountChangeClosesThePanelAndForgetsWhatTheLastAccountTypedInIt)
{
    for (const bool signsOut : {true, false}) {
        SCOPED_TRACE(signsOut ? "signed out" : "another account signed in");
        test::SignedIn signedIn;
        VirtualClock clock;
        LiveAgentPanel panel(signedIn.h.scope, nullptr, clock);
        AssistantAgentRenderPayload answer;
        answer.query = QStringLiteral("sort my invoices");
        answer.markdown = QStringLiteral("I can move them into Documents.");
        panel.open(answer);
        ASSERT_TRUE(test::waitUntil([&] { return panel.controller().isVisible() && panel.controller().model(); }));
        panel.controller().model()->setInputText(QStringLiteral("and the ferry receipts too"));

        signedIn.h.scope.transition(signsOut ? std::nullopt : std::optional<QUuid>(QUuid::createUuid()));
        test::processEvents();
        EXPECT_FALSE(panel.controller().isVisible());
        EXPECT_EQ(panel.conversation().turnCount(), 0);

        AssistantAgentRenderPayload next;
        next.query = QStringLiteral("what is in my downloads");
        next.markdown = QStringLiteral("Three files.");
        panel.open(next);
        ASSERT_TRUE(test::waitUntil([&] { return panel.controller().isVisible() && panel.controller().model(); }));
        EXPECT_TRUE(panel.controller().model()->inputText().isEmpty()) << panel.controller().model()->inputText().toStdString();
        ASSERT_EQ(panel.conversation().turnCount(), 1);
        EXPECT_EQ(panel.conversation().originalQuery(), QStringLiteral("what is in my downloads"));
        panel.controller().close();
    }
}
