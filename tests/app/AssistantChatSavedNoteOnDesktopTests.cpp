// A note taken in the assistant chat of the real `ploxen` on a desktop of its own
// (support/PloxenOnDesktop.h): its reply is the saved-note chip, whose "Open note" a keyboard user
// reaches with Shift+Tab from the composer and presses with Return; the Notes page then opens that
// note in its editor, as the window shows it. So does the reply the chat gives after a kill that
// came before it could keep the reply.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include "assistant/AssistantMemoryStore.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Shift+Tab from the composer to the newest reply's Open note, Return: true once the note's
// editor on the Notes page holds `note`, the keyboard in its text.
::testing::AssertionResult openTheNoteFromTheChip(test::PloxenOnDesktop& desktop, test::ChatOnDesktop& chat, const QString& note)
{
    const QStringList button{QStringLiteral("push button")};
    const auto open = test::tabTo(desktop, QStringLiteral("Open note"), button, 20, true);
    if (!open)
        return ::testing::AssertionFailure() << "Shift+Tab never reaches the chip's Open note";
    if (open->description != QLatin1String("Open saved note"))
        return ::testing::AssertionFailure() << "the chip's button is described as " << open->description.toStdString();
    if (!test::pressAtAPersonsPace(desktop, QStringLiteral("Return")))
        return ::testing::AssertionFailure() << desktop.error().toStdString();
    if (test::waitUntil([&] {
            const auto at = desktop.ownFocus();
            const QString shown = chat.texts();
            return at && at->name == QLatin1String("Note text") && shown.contains(QStringLiteral("Edit Note")) && shown.contains(note);
        }, 15s))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focus is on " << (desktop.ownFocus() ? desktop.ownFocus()->describe().toStdString() : "nothing")
                                         << "\n" << chat.texts().toStdString();
}

TEST(AssistantChatSavedNoteOnDesktop, TheChipsOpenNoteOpensTheNoteTheChatSaved)
{
    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat(desktop);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open());
    const QString note = QStringLiteral("the spare oars are in the shed");
    ASSERT_TRUE(chat.send(QStringLiteral("take a note: ") + note));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Open note"), 30s)) << desktop.logText().toStdString();

    EXPECT_TRUE(openTheNoteFromTheChip(desktop, chat, note));
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// The note made, its change's record closed, and Ploxen killed before the chat's own save of the
// reply landed: the chat's file holds the request alone. Launched again, the reply the chat gives
// right under the request is the saved-note chip too, and its Open note opens that note.
TEST(AssistantChatSavedNoteOnDesktop, TheReplyGivenAfterAKillOpensTheNoteTheChatSavedToo)
{
    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat(desktop);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open());
    const QString note = QStringLiteral("the rowing club meets on Thursdays");
    const QString asked = QStringLiteral("take a note: ") + note;
    const QString saved = QStringLiteral("Saved to Notes.");
    ASSERT_TRUE(chat.send(asked));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Open note"), 30s)) << desktop.logText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
    // The disk as such a kill leaves it: the reply's message never reached the chat's file.
    const std::optional<test::FakeSupabaseBackend::User> user = desktop.backend().user(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(user);
    bool dropped = false;
    ASSERT_TRUE(test::writeAccountChat(desktop, user->id, [&](AssistantMemoryStore& store) {
        const QList<AssistantChatMessage> messages = store.messages();
        for (qsizetype i = 1; i < messages.size(); ++i) {
            if (messages[i - 1].content == asked && messages[i].content == saved) {
                store.removeMessage(messages[i].id);
                dropped = true;
            }
        }
    }));
    ASSERT_TRUE(dropped) << "the chat's file held no such reply";

    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(chat.waitForText(saved, 30s)) << desktop.logText().toStdString();
    EXPECT_TRUE(chat.showsBetween(saved, asked));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Open note"), 30s)) << "the restored reply offers no Open note\n" << chat.texts().toStdString();
    const QStringList stored = chat.storedMessages(QStringLiteral("ada@example.com"));
    EXPECT_EQ(stored.mid(stored.indexOf(asked)), (QStringList{asked, saved}));
    EXPECT_TRUE(openTheNoteFromTheChip(desktop, chat, note));
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
