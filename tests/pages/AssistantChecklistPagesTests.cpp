// A reply's task list in the assistant chat as a user meets it: the framed card under "Tasks" with
// an open circle or a green check per item, and an item ticked off with a click, on both screen
// sizes, light and dark (see support/PageCheck.h).

#include "assistant/AssistantMemoryStore.h"
#include "support/PageCheck.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The reply's lines break with line separators, so it is no Markdown: the chat reads its items.
void writeChecklistChat(AssistantMemoryStore& store)
{
    store.appendUserMessage(QStringLiteral("What is left to pack for Lisbon?"));
    store.appendAssistantMessage(AssistantReply{
        .content = QStringLiteral("Still to pack for Lisbon:\u2028"
                                  "- [ ] passport and the boarding passes\u2028"
                                  "- [x] the charger for the laptop\u2028"
                                  "- [ ] sunscreen, the blue jacket and the walking shoes for the hills above Alfama")});
}

const QList<test::PageSpec> kChecklistPages{
    {.name = QStringLiteral("assistant-checklist"), .reach = {test::click(QStringLiteral("Assistant"))},
     .mustShow = {QStringLiteral("assistantChecklistCard"), QStringLiteral("TASKS"), QStringLiteral("passport and the boarding passes"),
                  QStringLiteral("the charger for the laptop")},
     .checkTab = false},
    {.name = QStringLiteral("assistant-checklist-ticked"), .reach = {test::click(QStringLiteral("passport and the boarding passes"))},
     .mustShow = {QStringLiteral("assistantChecklistCard"), QStringLiteral("passport and the boarding passes")}, .checkTab = false},
};

class AssistantChecklistPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(AssistantChecklistPages, TheTaskListLooksRightAndTicksOff)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        return test::prepareRealHome(desktop, {.moreChat = writeChecklistChat});
    };
    const QStringList faults = check.run(kChecklistPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, AssistantChecklistPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
