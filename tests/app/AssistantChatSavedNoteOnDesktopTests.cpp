// A note taken in the assistant chat of the real `ploxen` on a desktop of its own
// (support/PloxenOnDesktop.h): its reply is the saved-note chip, whose "Open note" a keyboard user
// reaches with Shift+Tab from the composer and presses with Return; the Notes page then opens that
// note in its editor, as the window shows it.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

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

    const QStringList button{QStringLiteral("push button")};
    const auto open = test::tabTo(desktop, QStringLiteral("Open note"), button, 20, true);
    ASSERT_TRUE(open) << "Shift+Tab never reaches the chip's Open note";
    EXPECT_EQ(open->description, QStringLiteral("Open saved note"));
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
    // The note's editor on the Notes page, holding the note, its text with the keyboard.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto at = desktop.ownFocus();
        const QString shown = chat.texts();
        return at && at->name == QLatin1String("Note text") && shown.contains(QStringLiteral("Edit Note")) && shown.contains(note);
    }, 15s)) << "the focus is on " << (desktop.ownFocus() ? desktop.ownFocus()->describe().toStdString() : "nothing") << "\n"
             << chat.texts().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
