// A question typed into the assistant chat whose answer never comes, through the real `ploxen` on a
// real desktop (see support/PloxenOnDesktop.h): a signed-in user in Cloud mode asks about their day
// at a person's pace (support/ChatOnDesktop.h) while the loopback backend's model holds its answer
// back, and then signs out in the account popover and in again, or Ploxen is killed outright
// (SIGKILL) and started again. Judged by what the chat shows and what the chat's file holds: the
// question has, right under it and once, the reply that says it was not answered and why, and the
// answer that came while the account was away is nowhere.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kUnansweredEmail = QStringLiteral("ada@example.com");
const QString kUnansweredPassword = QStringLiteral("correct horse");

class AssistantChatUnansweredOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startTray() && desktop_.startTarget() && desktop_.completeOnboarding()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
                    && desktop_.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")))
            << desktop_.error().toStdString();
        // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.prepareSignIn()) << desktop_.error().toStdString();
        desktop_.backend().addUser(kUnansweredEmail, kUnansweredPassword);
        ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.signInWithPassword(kUnansweredEmail, kUnansweredPassword)) << desktop_.error().toStdString() << "\n" << log();
        // The model's answer waits until the test lets it go.
        desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(answer_)});
        desktop_.backend().holdChatReplies([released = released_](int) { return released->load(); });
    }
    void TearDown() override { released_->store(true); }

    std::string log() const { return desktop_.logText().toStdString(); }
    qsizetype modelRequests()
    {
        qsizetype count = 0;
        for (const test::RecordedRequest& request : desktop_.backend().requests())
            count += request.path == "/functions/v1/research-chat" || request.path == "/openai/v1/chat/completions"
                     || request.path == "/functions/v1/agent-openai/v1/chat/completions";
        return count;
    }
    // The question sent, and the model asked for its answer, which it holds back.
    ::testing::AssertionResult askAndWaitForTheModel()
    {
        if (::testing::AssertionResult opened = chat_.open(); !opened)
            return opened;
        const qsizetype before = modelRequests();
        if (::testing::AssertionResult sent = chat_.send(question_); !sent)
            return sent;
        if (!test::waitUntil([&] { return modelRequests() > before; }, 60s))
            return ::testing::AssertionFailure() << "the model was never asked\n" << log();
        return ::testing::AssertionSuccess();
    }
    // Once the chat shows `told` under the question: once, the answer nowhere, and in the file.
    void expectToldUnderTheQuestion(const QString& told)
    {
        ASSERT_TRUE(chat_.waitForText(told, 60s)) << log();
        EXPECT_TRUE(chat_.showsBetween(told, question_));
        EXPECT_EQ(chat_.texts().count(told), 1) << chat_.texts().toStdString();
        EXPECT_FALSE(chat_.texts().contains(answer_)) << chat_.texts().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return chat_.storedMessages(kUnansweredEmail) == QStringList{question_, told}; }, 20s))
            << chat_.storedMessages(kUnansweredEmail).join(QStringLiteral(" | ")).toStdString();
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
    const QString question_ = QStringLiteral("what did I log today");
    const QString answer_ = QStringLiteral("You logged two hours on the harbour plan.");
};

}  // namespace

// Signed out in the account popover while the model works on the answer, the answer let go then,
// and signed in again.
TEST_F(AssistantChatUnansweredOnDesktop, AQuestionWhoseAnswerASignOutTookIsToldSoOnceTheUserIsBack)
{
    ASSERT_TRUE(askAndWaitForTheModel());
    // The window's account popover: Sign Out, the answer let go, then the address and password
    // typed in again and Sign In.
    const QStringList button{QStringLiteral("push button")};
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text"), QStringLiteral("entry")};
    ASSERT_TRUE(desktop_.clickOwnElement(button, QStringLiteral("Account"), 20s)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.clickOwnElement(button, QStringLiteral("Sign Out"), 20s)) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("Sign out successful"), 30s)) << log();
    released_->store(true);
    ASSERT_TRUE(desktop_.clickOwnElement(field, QStringLiteral("Email"), 20s)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.typeText(kUnansweredEmail)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.clickOwnElement(field, QStringLiteral("Password"), 20s)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.typeText(kUnansweredPassword)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.clickOwnElement(button, QStringLiteral("Sign In"), 20s)) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.logText().count(QStringLiteral("Sign in successful")) >= 2; }, 30s)) << log();
    ASSERT_TRUE(chat_.open());
    expectToldUnderTheQuestion(QStringLiteral("You signed out before this was answered. Send it again to get an answer."));
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}

// Killed while the model works on the answer, once the chat's file holds the question, and
// started again.
TEST_F(AssistantChatUnansweredOnDesktop, AQuestionBeingAnsweredWhenPloxenIsKilledIsToldSoAtTheNextLaunch)
{
    ASSERT_TRUE(askAndWaitForTheModel());
    ASSERT_TRUE(test::waitUntil([&] { return chat_.storedMessages(kUnansweredEmail).contains(question_); }, 20s))
        << chat_.storedMessages(kUnansweredEmail).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop_.killPloxen()) << desktop_.error().toStdString();
    released_->store(true);
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.open());
    expectToldUnderTheQuestion(QStringLiteral("Ploxen closed before this was answered. Send it again to get an answer."));
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}
