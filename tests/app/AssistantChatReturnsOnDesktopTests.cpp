// The Assistant page of the real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h), come
// back to as a user comes back to it: from another page of the window, from another application,
// after a sign-in. It shows the conversation's end, where its newest reply is, or the place the
// user scrolled to before leaving; judged by what the window shows over its inspection socket.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"
#include "support/UiSnapshot.h"

#include "assistant/AssistantMemoryStore.h"

#include <gtest/gtest.h>

#include <QRectF>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kReturnPageButton{QStringLiteral("page tab"), QStringLiteral("push button")};

// The newest reply of the conversation the home holds, after a few more of its own.
const QString kNewestReply = QStringLiteral("The ferry leaves from pier 4 at 17:40.");

void writeLongerReturnChat(AssistantMemoryStore& store)
{
    for (int i = 1; i <= 6; ++i) {
        store.appendUserMessage(QStringLiteral("What else is there to pack for day %1?").arg(i));
        store.appendAssistantMessage(AssistantReply{.content = QStringLiteral("For day %1: a rain jacket, water, a charged phone, a map of the "
                                                                              "old town and the tickets for the museum in the afternoon.")
                                                                   .arg(i)});
    }
    store.appendUserMessage(QStringLiteral("When does the last ferry leave?"));
    store.appendAssistantMessage(AssistantReply{.content = kNewestReply});
}

class AssistantChatReturnsOnDesktop : public ::testing::Test {
protected:
    // The lowest text of the conversation (its end) and how much of it the window shows: 0 when
    // none of it, 1 when all.
    std::pair<QString, double> end() const
    {
        const std::optional<test::UiSnapshot> snapshot = test::UiSnapshot::describe(chat.socket());
        const test::UiWindow* window = snapshot ? snapshot->window(QStringLiteral("Ploxen")) : nullptr;
        if (!window)
            return {};
        const test::UiItem* list = nullptr;
        for (const test::UiItem& item : window->items) {
            if (item.name == QLatin1String("assistantChatMessages"))
                list = &item;
        }
        const test::UiItem* lowest = nullptr;
        for (const test::UiItem& item : window->items) {
            if (!list || item.kind != QLatin1String("text") || item.text.trimmed().isEmpty() || item.rect.height() <= 0 || !window->descends(item, *list))
                continue;
            if (!lowest || item.rect.bottom() > lowest->rect.bottom())
                lowest = &item;
        }
        if (!lowest)
            return {};
        return {lowest->text, window->visibleRect(*lowest).height() / lowest->rect.height()};
    }
    // Once what the chat shows of its end has come to rest: whether it shows all of it.
    bool showsTheEnd() const
    {
        const std::optional<double> shown = test::waitUntilSettled<double>([&] { return std::optional<double>(end().second); }, 600ms, 15s,
                                                                           [&] { return end().second >= 0.99; });
        return shown && *shown >= 0.99;
    }
    bool goTo(const QString& page) { return desktop.clickOwnElement(kReturnPageButton, page); }

    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat{desktop};
};

TEST_F(AssistantChatReturnsOnDesktop, ThePageComesBackAtItsEndOrWhereTheUserLeftIt)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop, {.chats = true, .moreChat = writeLongerReturnChat})) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startTarget() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(showsTheEnd()) << "the chat opened away from its end: " << end().first.toStdString();

    // A keyboard user reads back with Shift+Tab through the replies' buttons until an older reply
    // shows, then turns the wheel back to the end, the focus left on that older reply.
    ASSERT_TRUE(chat.type(QStringLiteral("and")));
    for (int presses = 0; presses < 30 && end().second > 0; ++presses)
        test::pressAndFollowTheFocus(desktop, QStringLiteral("shift+Tab"));
    ASSERT_EQ(end().second, 0) << "Shift+Tab never left the end";
    const std::optional<QRect> window = desktop.windowClientArea(QStringLiteral("Ploxen"));
    ASSERT_TRUE(window);
    for (int turns = 0; turns < 60 && end().second < 0.99; ++turns)
        ASSERT_TRUE(desktop.clickAt(window->center(), 5)) << desktop.error().toStdString();
    ASSERT_TRUE(showsTheEnd()) << "the wheel never reached the end";

    // Back from another application: where the user left it.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.focusWindow(QStringLiteral("Ploxen"))) << desktop.error().toStdString();
    EXPECT_TRUE(showsTheEnd()) << "back from another application the chat shows " << end().first.toStdString();

    // Back from Notes: at its end.
    ASSERT_TRUE(goTo(QStringLiteral("Notes"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return end().second == 0; }, 15s));
    ASSERT_TRUE(goTo(QStringLiteral("Assistant"))) << desktop.error().toStdString();
    EXPECT_TRUE(showsTheEnd()) << "back from Notes the chat shows " << end().first.toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
