// A chip under a reply, tapped in the chat's view model: it runs as its command through the chat's
// turns (a task chip creates the task, with the command shown as the user's message) while the
// composer keeps what the user was typing; an event chip goes to the composer to be edited first.
// A key point's action pill takes the same road with the suggestion of its row.

#include "ui/assistant/AssistantChatViewModel.h"

#include "assistant/AssistantChatTurns.h"
#include "platform/Clipboard.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "ui/assistant/AssistantBubbleSuggestions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// A signed-in account's chat whose actions succeed, each recorded in `ran`.
class AssistantChatChipTap : public ::testing::Test {
protected:
    // The account is signed in before its store opens.
    static QUuid signIn(AccountDataScope& scope)
    {
        const QUuid user = QUuid::createUuid();
        scope.transition(user);
        return user;
    }

    static AssistantChatTurns::Operations recordingOperations(std::vector<AssistantActionRequest>& ran)
    {
        AssistantChatTurns::Operations ops;
        ops.executeAction = [&ran](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            ran.push_back(request);
            co_return ActionResult::success(QStringLiteral("Task created."));
        };
        return ops;
    }

    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    const QUuid user = signIn(scope);
    test::VirtualTime time;
    InMemoryClipboard clipboard;
    AssistantMemoryStore store{{.scope = scope, .baseFolder = folder.path(), .saveQueue = time.queue(QStringLiteral("assistant-memory")),
                                .scheduler = time.scheduler()}};
    std::vector<AssistantActionRequest> ran;
    AssistantChatTurns turns{store, scope, recordingOperations(ran)};
};

TEST_F(AssistantChatChipTap, ATappedChipRunsItsCommandAndTheComposerKeepsItsText)
{
    AssistantActionSuggestion task;
    task.type = AssistantActionSuggestionType::createTask;
    task.title = QStringLiteral("Create Task");
    task.promptTemplate = QStringLiteral("Call Anna");
    AssistantActionSuggestion event;
    event.type = AssistantActionSuggestionType::createEvent;
    event.title = QStringLiteral("Create Event");
    event.promptTemplate = QStringLiteral("create calendar task Call Anna in 60 minutes");
    AssistantReply reply;
    reply.content = QStringLiteral("Anna asked for a call.");
    reply.actionSuggestions = QList<AssistantActionSuggestion>{task, event};
    const QString messageId = store.appendAssistantMessage(reply)->toString(QUuid::WithoutBraces);

    AssistantChatViewModel model({store, turns, notifications, &clipboard});
    model.setInputText(QStringLiteral("half-typed"));
    EXPECT_FALSE(model.applySuggestion(messageId, task.id.toString(QUuid::WithoutBraces)));
    time.settle();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].intent, AssistantActionIntent::createTask);
    EXPECT_EQ(ran[0].payload.value(QStringLiteral("text")), QStringLiteral("create task Call Anna"));
    EXPECT_EQ(store.messages()[1].content, QStringLiteral("create task Call Anna"));
    EXPECT_EQ(store.messages().last().content, QStringLiteral("Task created."));
    EXPECT_EQ(model.inputText(), QStringLiteral("half-typed"));
    EXPECT_FALSE(model.isSending());

    EXPECT_TRUE(model.applySuggestion(messageId, event.id.toString(QUuid::WithoutBraces)));
    EXPECT_EQ(model.inputText(), QStringLiteral("create calendar task Call Anna in 60 minutes"));
    EXPECT_EQ(ran.size(), 1u);
    store.flush();
    time.settle();
}

// A reply whose lines the parser reads as key points and steps (line separators keep it out of
// Markdown): each row carries its badge, the text shown and the id of its action, and tapping a
// pill applies that suggestion, a reminder going to the composer to be edited, never sent as is.
TEST_F(AssistantChatChipTap, AKeyPointsPillAppliesItsSuggestionLikeAChip)
{
    AssistantActionSuggestion task;
    task.type = AssistantActionSuggestionType::createTask;
    task.title = QStringLiteral("Create Task");
    task.promptTemplate = QStringLiteral("Send the slides");
    AssistantReply reply;
    reply.content = QStringLiteral("Before the review:\u20281. Note: book the room\u2028- Set a reminder to stretch in 10 minutes\u2028"
                                   "- Task: send the slides\u2028- Dictation: 10:30 review");
    reply.actionSuggestions = QList<AssistantActionSuggestion>{task};
    const QString messageId = store.appendAssistantMessage(reply)->toString(QUuid::WithoutBraces);
    AssistantChatViewModel model({store, turns, notifications, &clipboard});

    const QVariantMap row = model.messages().last().toMap();
    ASSERT_EQ(row.value(QStringLiteral("kind")).toString(), QStringLiteral("parsed"));
    const QVariantList steps = row.value(QStringLiteral("numbered")).toList();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].toMap().value(QStringLiteral("badge")).toString(), QStringLiteral("Note"));
    EXPECT_EQ(steps[0].toMap().value(QStringLiteral("mainText")).toString(), QStringLiteral("book the room"));
    const QVariantList points = row.value(QStringLiteral("bullets")).toList();
    ASSERT_EQ(points.size(), 3);
    struct Expected {
        const char* badge;
        const char* mainText;
        const char* actionTitle;
    };
    const Expected expected[] = {{"", "Set a reminder to stretch in 10 minutes", "Set Reminder"},
                                 {"Task", "send the slides", "Create Task"},
                                 {"Dictation", "10:30 review", ""}};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap point = points[i].toMap();
        EXPECT_EQ(point.value(QStringLiteral("badge")).toString(), QString::fromUtf8(expected[i].badge)) << i;
        EXPECT_EQ(point.value(QStringLiteral("mainText")).toString(), QString::fromUtf8(expected[i].mainText)) << i;
        EXPECT_EQ(point.value(QStringLiteral("actionTitle")).toString(), QString::fromUtf8(expected[i].actionTitle)) << i;
        EXPECT_EQ(point.value(QStringLiteral("suggestionId")).toString().isEmpty(), !*expected[i].actionTitle) << i;
    }
    // The rows are rebuilt on every change; the derived action keeps its id.
    EXPECT_EQ(model.messages().last().toMap().value(QStringLiteral("bullets")).toList()[0].toMap().value(QStringLiteral("suggestionId")),
              points[0].toMap().value(QStringLiteral("suggestionId")));

    model.setInputText(QStringLiteral("half-typed"));
    EXPECT_TRUE(model.applySuggestion(messageId, points[0].toMap().value(QStringLiteral("suggestionId")).toString()));
    EXPECT_EQ(model.inputText(), AssistantBubble::derivedBulletActionSuggestion(QStringLiteral("Set a reminder to stretch in 10 minutes"))->promptTemplate);
    time.settle();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(store.messages().size(), 1);

    model.setInputText(QStringLiteral("half-typed"));
    EXPECT_FALSE(model.applySuggestion(messageId, points[1].toMap().value(QStringLiteral("suggestionId")).toString()));
    time.settle();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].intent, AssistantActionIntent::createTask);
    EXPECT_EQ(model.inputText(), QStringLiteral("half-typed"));
    store.flush();
    time.settle();
}

}  // namespace
}  // namespace ploxen
