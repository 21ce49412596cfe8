// Text the user typed and has not sent, through the real `ploxen` on a desktop of its own (see
// support/PloxenOnDesktop.h): a message typed into the assistant chat's composer at a person's
// pace (support/ChatOnDesktop.h) is still there after the user looked at other pages of the main
// window by clicking them in the sidebar, and goes when the user sends it; a task typed into the
// Work Timer's start popover is there again when the user comes back and opens it again.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kSidebarRow{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kField{QStringLiteral("text"), QStringLiteral("entry")};
const QStringList kButton{QStringLiteral("push button"), QStringLiteral("button")};

// The text of the main window's field named `name` as it shows; none while it does not show.
std::optional<QString> fieldText(test::PloxenOnDesktop& desktop, const QString& name)
{
    const auto snapshot = test::UiSnapshot::describe(desktop.workPath(QStringLiteral("ui.sock")));
    const test::UiWindow* window = snapshot ? snapshot->window(QStringLiteral("Ploxen")) : nullptr;
    for (const test::UiItem& item : window ? window->items : QList<test::UiItem>{}) {
        if ((item.kind == QLatin1String("input") || item.kind == QLatin1String("edit")) && item.accessibleName == name && window->shows(item))
            return item.text;
    }
    return std::nullopt;
}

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

TEST(UnsentTextOnDesktop, ATaskTypedIntoTheStartPopoverIsThereWhenItOpensAfterALookAtAnotherPage)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(chat.open()) << desktop.logText().toStdString();
    const auto rows = [&] { return desktop.ownElementNames(kSidebarRow).join(QStringLiteral(", ")).toStdString(); };
    const QString task = QStringLiteral("Review the budget");

    ASSERT_TRUE(desktop.clickOwnElement(kSidebarRow, QStringLiteral("Work Timer"))) << desktop.error().toStdString() << "; rows: " << rows();
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Start Timer"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kField, QStringLiteral("Task Name"))) << desktop.error().toStdString();
    // Word by word, as a person types.
    const QStringList words = task.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        ASSERT_TRUE(desktop.typeText(i == 0 ? words[i] : QLatin1Char(' ') + words[i])) << desktop.error().toStdString();
        test::pauseFor(250ms);
    }
    ASSERT_TRUE(test::waitUntil([&] { return fieldText(desktop, QStringLiteral("Task Name")) == task; }, 10s))
        << fieldText(desktop, QStringLiteral("Task Name")).value_or(QStringLiteral("(not shown)")).toStdString();

    ASSERT_TRUE(desktop.clickOwnElement(kSidebarRow, QStringLiteral("Notes"))) << desktop.error().toStdString() << "; rows: " << rows();
    ASSERT_TRUE(test::waitUntil([&] { return !fieldText(desktop, QStringLiteral("Task Name")).has_value(); }, 20s));
    // The click on the sidebar closed the popover: it opens again with the task.
    ASSERT_TRUE(desktop.clickOwnElement(kSidebarRow, QStringLiteral("Work Timer"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Start Timer"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return fieldText(desktop, QStringLiteral("Task Name")) == task; }, 20s))
        << "the task field holds \"" << fieldText(desktop, QStringLiteral("Task Name")).value_or(QStringLiteral("(not shown)")).toStdString() << "\"";
    // Still the user's to start: Return starts the timer with it.
    ASSERT_TRUE(desktop.clickOwnElement(kField, QStringLiteral("Task Name"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return chat.texts().contains(task) && !fieldText(desktop, QStringLiteral("Task Name")).has_value(); }, 20s))
        << chat.texts().toStdString();
}

}  // namespace
