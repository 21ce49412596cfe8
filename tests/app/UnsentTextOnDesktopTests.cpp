// Text the user typed and has not sent, through the real `ploxen` on a desktop of its own (see
// support/PloxenOnDesktop.h): a message typed into the assistant chat's composer at a person's
// pace (support/ChatOnDesktop.h) is still there after the user looked at other pages of the main
// window by clicking them in the sidebar, and goes when the user sends it.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kSidebarRow{QStringLiteral("page tab"), QStringLiteral("push button")};

TEST(UnsentTextOnDesktop, AMessageTypedAndNotSentIsInTheComposerAfterALookAtOtherPages)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(chat.open()) << log();

    const QString words = QStringLiteral("what did I write about the dentist last week");
    ASSERT_TRUE(chat.type(words));
    for (const QString& page : {QStringLiteral("Notes"), QStringLiteral("History")}) {
        ASSERT_TRUE(desktop.clickOwnElement(kSidebarRow, page))
            << desktop.error().toStdString() << "; rows: " << desktop.ownElementNames(kSidebarRow).join(QStringLiteral(", ")).toStdString();
        // The chat's page has gone for the other one.
        ASSERT_TRUE(test::waitUntil([&] { return !chat.composerText().has_value(); }, 20s)) << page.toStdString() << "\n" << chat.texts().toStdString();
    }
    ASSERT_TRUE(desktop.clickOwnElement(kSidebarRow, QStringLiteral("Assistant"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return chat.composerText() == words; }, 20s))
        << "the composer holds \"" << chat.composerText().value_or(QStringLiteral("(none)")).toStdString() << "\"";
    // Still the user's to send: Return sends it.
    EXPECT_TRUE(chat.sendWhatIsTyped()) << log();
}

}  // namespace
