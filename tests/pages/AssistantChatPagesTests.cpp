// The assistant chat as a user reaches it from the sidebar: the page with a conversation (code,
// Chinese, emoji, a reply's next steps and key points, an agent's answer with its files), that
// answer opened in the agent panel, text of several lines in the composer, a key point's reminder
// put into the composer, a slash command answered in the conversation, the composer's quick
// actions and their template, a checklist drafted in the composer, on both screen sizes, light
// and dark.

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/RealHome.h"

#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace ploxen;

namespace {

// The user turns the mouse wheel over the conversation: `notches` clicks up, or down when
// negative. The chat opens at its newest message; how much of the one before shows depends on the
// window's height, which is the screen's less what panels keep at its top.
test::PageStep wheelOverChat(int notches, const QString& what)
{
    return test::meanwhile(what, [notches](test::PloxenOnDesktop& desktop) {
        const std::optional<QRect> frame = desktop.windowFrame(QStringLiteral("Ploxen"));
        if (!frame)
            return false;
        const QPoint overChat(frame->left() + frame->width() * 3 / 5, frame->top() + frame->height() * 2 / 5);
        for (int i = 0; i < std::abs(notches); ++i) {
            if (!desktop.clickAt(overChat, notches > 0 ? 4 : 5))
                return false;
            test::pauseFor(std::chrono::milliseconds(60));
        }
        // The page is looked at once the list's flick has come to rest (the check waits for the
        // screen to settle).
        return true;
    });
}

const QList<test::PageSpec> kAssistantChatPages{
    {.name = QStringLiteral("assistant"), .reach = {test::click(QStringLiteral("Assistant"))},
     .mustShow = {QStringLiteral("assistantChatTitle"), QStringLiteral("assistantComposerInput"), QStringLiteral("assistantChatSend")},
     .tabOrder = {QStringLiteral("assistantComposerInput")}},
    // An agent's answer in the chat opens in the agent panel, a window of its own.
    {.name = QStringLiteral("assistant-agent-answer"), .reach = {wheelOverChat(2, QStringLiteral("the user scrolls up to the agent's answer"))},
     .mustShow = {QStringLiteral("assistantBubbleOpenInPanel"), QStringLiteral("agentFileGroup"), QStringLiteral("agentFileGroupHidden")},
     .checkTab = false},
    {.name = QStringLiteral("agent-panel"), .reach = {test::click(QStringLiteral("assistantBubbleOpenInPanel"))},
     .mustShow = {QStringLiteral("agentPanelTitle"), QStringLiteral("agentFileGroup"), QStringLiteral("agentPanelInput")},
     .tabOrder = {QStringLiteral("Copy All"), QStringLiteral("Close")},
     .closesOnEscape = true,
     .window = QStringLiteral("Ploxen Agent")},
    // Shift+Return breaks the line: the composer grows to its limit and scrolls with the caret.
    {.name = QStringLiteral("assistant-composer-lines"),
     .reach = {test::click(QStringLiteral("assistantComposerInput")), test::typeText(QStringLiteral("Agenda for Friday:")),
               test::key(QStringLiteral("shift+Return")), test::typeText(QStringLiteral("the budget")),
               test::key(QStringLiteral("shift+Return")), test::typeText(QStringLiteral("the launch date")),
               test::key(QStringLiteral("shift+Return")), test::typeText(QStringLiteral("hiring")),
               test::key(QStringLiteral("shift+Return")), test::typeText(QStringLiteral("anything else?"))},
     .mustShow = {QStringLiteral("assistantComposerInput"), QStringLiteral("Send")}, .checkTab = false},
    // A key point's pill puts its reminder into the composer, to be edited before it is sent.
    {.name = QStringLiteral("assistant-key-point-action"),
     .reach = {wheelOverChat(-6, QStringLiteral("the user scrolls back down to the newest answer")),
               test::click(QStringLiteral("assistantBulletAction"))},
     .mustShow = {QStringLiteral("remind me to take the handouts along in 45 minutes")}, .checkTab = false},
    {.name = QStringLiteral("assistant-command"),
     .reach = {test::click(QStringLiteral("assistantComposerInput")), test::key(QStringLiteral("ctrl+a")), test::typeText(QStringLiteral("/undo")),
               test::key(QStringLiteral("Return"))},
     .mustShow = {QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")}, .checkTab = false},
    {.name = QStringLiteral("assistant-audit-command"),
     .reach = {test::click(QStringLiteral("assistantComposerInput")), test::typeText(QStringLiteral("/audit_connectivity")),
               test::key(QStringLiteral("Return"))},
     .mustShow = {QStringLiteral("Connectivity audit toggles are not available in this version of Ploxen.")}, .checkTab = false},
    {.name = QStringLiteral("assistant-cleared"),
     .reach = {test::click(QStringLiteral("assistantComposerInput")), test::typeText(QStringLiteral("/clear")), test::key(QStringLiteral("Return"))},
     .mustShow = {QStringLiteral("Cleared assistant conversation, events, action cards, and compacted summary.")}, .checkTab = false},
    {.name = QStringLiteral("assistant-quick-actions"),
     .reach = {test::click(QStringLiteral("assistantComposerInput")), test::click(QStringLiteral("assistantQuickAction_createNote"))},
     .mustShow = {QStringLiteral("assistantQuickAction_checklist"), QStringLiteral("assistantTemplateTag_createNote"),
                  QStringLiteral("assistantChatSend")},
     .checkTab = false},
    // A checklist drafted in the composer: its card with three empty rows, its tag and its title field.
    {.name = QStringLiteral("assistant-checklist"),
     .reach = {test::click(QStringLiteral("assistantQuickAction_checklist")), test::typeText(QStringLiteral("Groceries"))},
     .mustShow = {QStringLiteral("assistantChecklistComposer"), QStringLiteral("assistantTemplateTag_checklist"),
                  QStringLiteral("Add row")},
     .checkTab = false},
};

class AssistantChatPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(AssistantChatPages, LookRightAndWalkWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.localAIDeferred = true, .chats = true}); };
    const QStringList faults = check.run(kAssistantChatPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A chat with nothing in it yet: the header and the composer, the list area blank between them
// (what the list shows is checked in AssistantChatViewModelTests).
const QList<test::PageSpec> kEmptyAssistantChat{
    {.name = QStringLiteral("assistant-empty"), .reach = {test::click(QStringLiteral("Assistant"))},
     .mustShow = {QStringLiteral("assistantChatTitle"), QStringLiteral("assistantComposerInput")}, .checkTab = false},
};

TEST_P(AssistantChatPages, AnEmptyChatShowsItsHeaderAndComposer)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.localAIDeferred = true}); };
    const QStringList faults = check.run(kEmptyAssistantChat);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, AssistantChatPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
