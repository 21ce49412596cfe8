// The user's clipboard and the real `ploxen` on the desktop harness.
//
// What the user had copied outlives Ploxen: after a dictation Ploxen holds the clipboard (it put
// the user's contents back itself), and on X11 a clipboard dies with its owner unless the owner
// hands it to the desktop's clipboard manager when it quits (a real one, xfsettingsd, runs here),
// even while the field still fetches the paste.
//
// An application that holds the clipboard and never answers (its process stopped) does not hold
// up a dictation: Ploxen reads the clipboard without waiting on it, goes on without the user's
// earlier contents after a short limit (and says so), and the text lands in the field.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kClipboardAtQuitEarlierCopy = QStringLiteral("what the user copied before");

TEST(ClipboardAtQuitOnDesktop, TheUsersCopyOutlivesPloxenWhenItQuitsAfterOrDuringADelivery)
{
    struct Case {
        const char* name;
        // What the log says when Ploxen is told to quit.
        QString quitAfter;
    };
    const Case cases[] = {
        {"after the clipboard came back", QStringLiteral("Clipboard restored")},
        // The paste's own restore step is still most of 0.9 s away.
        {"right after the paste keystroke", QStringLiteral("Paste command sent")},
    };
    for (const Case& c : cases) {
        test::PloxenOnDesktop desktop;
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startClipboardManager()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.setClipboard(kClipboardAtQuitEarlierCopy)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
        desktop.enableAutomation();
        using namespace QAAutomationAutorunPolicy;
        desktop.environment().insert(kAutorunDictationText, QStringLiteral("hello before quitting"));
        desktop.environment().insert(kAutorunTargetPid, QString::number(desktop.targetProcessId()));
        desktop.environment().insert(kAutorunTargetBundle, QStringLiteral("Zenity"));
        desktop.environment().insert(kAutorunStartDelaySeconds, QStringLiteral("0.5"));
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLog(c.quitAfter, 60s)) << c.name << "\n" << desktop.logText().toStdString();
        ASSERT_TRUE(desktop.stopPloxen()) << c.name;
        EXPECT_EQ(desktop.clipboard(), kClipboardAtQuitEarlierCopy) << c.name << "\n" << desktop.logText().toStdString();
        // Handed over while Ploxen still served every request, not in Qt's own last-moment attempt,
        // which misses a request that comes together with a late paste's.
        EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Clipboard handed to the clipboard manager"))) << c.name;
    }
}

TEST(FrozenClipboardOnDesktop, ADictationLandsWhileTheClipboardsHolderNeverAnswers)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.holdClipboardFrozen(QStringLiteral("held by a stopped application"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    desktop.enableAutomation();
    using namespace QAAutomationAutorunPolicy;
    desktop.environment().insert(kAutorunDictationText, QStringLiteral("words despite a frozen clipboard"));
    desktop.environment().insert(kAutorunTargetPid, QString::number(desktop.targetProcessId()));
    desktop.environment().insert(kAutorunTargetBundle, QStringLiteral("Zenity"));
    desktop.environment().insert(kAutorunStartDelaySeconds, QStringLiteral("0.5"));
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();

    ASSERT_TRUE(test::waitUntil(
        [&] { return desktop.fieldText().contains(QStringLiteral("words despite a frozen clipboard"), Qt::CaseInsensitive); }, 60s))
        << desktop.logText().toStdString();
    // The log is written on its own thread, and may trail the text into the field a little.
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Going on without the selection's contents"), 10s)) << desktop.logText().toStdString();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("could not be read; pasting without them"), 10s)) << desktop.logText().toStdString();
}

}  // namespace
