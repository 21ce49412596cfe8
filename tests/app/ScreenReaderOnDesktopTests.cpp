// What a screen reader reads of the main window's pages, through the real `ploxen` on a desktop
// of its own (support/PloxenOnDesktop.h) in a home of a while (support/RealHome.h): each page
// reached by clicks, its texts read over AT-SPI as the texts they are, not only its buttons.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The roles a screen reader reads as text.
const QStringList kTextRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text"), QStringLiteral("paragraph"),
                             QStringLiteral("heading")};

struct PageTexts {
    QStringList reach;  // accessible names clicked in turn
    QStringList texts;  // each must be read as (part of) one text element
};

TEST(ScreenReaderOnDesktop, ChatRemindersAndMeetingsTextsAreReadAsTexts)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(test::prepareRealHome(desktop, {.longCjkLastMeeting = true, .chats = true})) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();

    const QList<PageTexts> pages{
        {{QStringLiteral("Assistant")},
         {QStringLiteral("What should I do before Friday's review?"), QStringLiteral("Still open for the review:"),
          QStringLiteral("send the slides to Priya"), QStringLiteral("I found 3 invoices from March")}},
        {{QStringLiteral("Reminders")},
         {QStringLiteral("Reminders"), QStringLiteral("Send the quarterly report"), QStringLiteral("Stretch and drink water"),
          QStringLiteral("Completed")}},
        {{QStringLiteral("Meetings")},
         {QStringLiteral("来週のリリースについて"), QStringLiteral("Insights"), QStringLiteral("No summary yet")}},
        {{QStringLiteral("Info")}, {QStringLiteral("01:00:00"), QStringLiteral("Ready to Export")}},
    };
    for (const PageTexts& page : pages) {
        for (const QString& name : page.reach)
            ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button"), QStringLiteral("list item")}, name, 20s))
                << desktop.error().toStdString();
        QStringList missing;
        test::waitUntil(
            [&] {
                const QStringList read = desktop.ownElementNames(kTextRoles);
                missing.clear();
                for (const QString& text : page.texts) {
                    if (std::none_of(read.begin(), read.end(), [&](const QString& one) { return one.contains(text); }))
                        missing << text;
                }
                return missing.isEmpty();
            },
            15s);
        EXPECT_EQ(missing, QStringList()) << page.reach.join(QStringLiteral(" > ")).toStdString() << " reads: "
                                          << desktop.ownElementNames(kTextRoles).join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
