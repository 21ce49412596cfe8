// The account popover of the real `ploxen` on a desktop with a tray (see
// support/PloxenOnDesktop.h), used as a person does: opened from the tray menu, looked at on the
// screen, its buttons clicked and its fields typed into through XTest, against the loopback
// account backend.

#include "support/BuildSlowdown.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kAccountButton{QStringLiteral("push button")};
const QColor kAccountBubble(0x1b, 0x1c, 0x22);

// The share of the rectangle's pixels that are the bubble's own colour.
double bubbleShare(const QImage& screen, const QRect& area)
{
    int matching = 0;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++total;
            matching += QColor(screen.pixel(x, y)) == kAccountBubble ? 1 : 0;
        }
    }
    return total ? double(matching) / total : 0;
}

QString accountRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

TEST(AccountOnDesktop, ThePopoverFromTheTrayDrawsAndSignsInWithGoogleAndWithAPasswordByClicks)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().setSocialProviders(true, false);
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // As the launch's greeting goes, a panel of ours that the window manager gave the keyboard is
    // no activation that reveals the main window (whose own account layer the tray's "Account..."
    // would then open): the popover comes from the tray after that, and throughout.
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();

    // Drawn: the bubble's colour fills the popover below its tail (not a black or empty box).
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString() << "\n" << log();
    std::optional<QRect> popover;
    ASSERT_TRUE(test::waitUntil([&] { return (popover = desktop.windowClientArea(QStringLiteral("Ploxen Account"))).has_value(); }, 10s));
    const QRect body = popover->adjusted(8, 40, -8, -20);
    QImage screen;
    EXPECT_TRUE(test::waitUntil([&] { return bubbleShare(screen = desktop.screenshot(), body) > 0.5; }, 10s))
        << "bubble share " << bubbleShare(screen, body) << " in " << test::keepScreenshot(screen, QStringLiteral("account-popover")).toStdString();
    test::keepScreenshot(screen.copy(popover->adjusted(-20, -20, 20, 20)), QStringLiteral("account-popover"));
    // What the user reads and clicks is where the accessibility tree says it is. (A busy
    // application can miss one accessibility call, after which it is not asked for a few seconds.)
    for (const QString& name : {QStringLiteral("Sign In"), QStringLiteral("Google"), QStringLiteral("Forgot password?")}) {
        std::optional<QRect> frame;
        ASSERT_TRUE(test::waitUntil([&] { return (frame = desktop.ownElementFrame(kAccountButton, name)).has_value(); }, 15s))
            << name.toStdString();
        EXPECT_TRUE(popover->contains(*frame)) << name.toStdString();
    }

    // Google: the browser gets the provider's page; its answer signs the user in and closes the popover.
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Google"))) << desktop.error().toStdString();
    const QString opened = desktop.workPath(QStringLiteral("opened-url.txt"));
    ASSERT_TRUE(test::waitUntil([&] { return !accountRead(opened).isEmpty(); }, 20s)) << log();
    const auto callback = desktop.backend().completeAuthorization(QUrl(accountRead(opened)), QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    ASSERT_TRUE(desktop.openUrl(callback->toString(QUrl::FullyEncoded))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Social sign in successful: Google"), 30s)) << log();
    // The user sees the popover go, and goes back to the tray once it has gone and the application
    // has taken the sign-in in (the account's refresh after it done): a busy machine, or one slowed
    // by the sanitizers, takes seconds for both.
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowClientArea(QStringLiteral("Ploxen Account")).has_value(); },
                                test::forThisBuild(10s)))
        << "the popover stayed after the sign-in\n" << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Post-auth refresh finished source=social_google"), test::forThisBuild(30s))) << log();

    // Signed in, the popover offers the sign-out; after it the form comes back.
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Sign Out"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Sign out successful"), 30s)) << log();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("text")}, QStringLiteral("Email"), 20s)) << desktop.error().toStdString();
    // Turning to another application puts it away.
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, 10s));

    // E-mail and password typed into the fields, "Sign In" clicked.
    ASSERT_TRUE(desktop.signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")))
        << desktop.error().toStdString() << "\n" << log();
    EXPECT_EQ(desktop.backend().passwordSignInCount(), 1);
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Settings window shown"))) << "the main window came up\n" << log();
}

// The user clicks Google in the popover from the tray, and the browser never comes back from the
// provider's page. The popover says where the sign-in stands and keeps Google's button; the next
// click on it starts over at once, the provider's page opening again, and the popover says that
// the earlier sign-in was cancelled, with no failure under the form. The old page's late answer
// signs nobody in; the new page's answer signs the user in.
TEST(AccountOnDesktop, ASignInTheBrowserNeverFinishedStartsAgainOnTheNextClickAndThePopoverSaysSo)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().setSocialProviders(true, false);
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    const QStringList texts{QStringLiteral("label"), QStringLiteral("static")};
    const auto popoverSays = [&](const QString& words) {
        return test::waitUntil([&] { return desktop.ownElementNames(texts).contains(words); }, 15s);
    };
    const auto shown = [&] { return desktop.ownElementNames(texts).join(QLatin1Char('\n')).toStdString(); };
    const QString opened = desktop.workPath(QStringLiteral("opened-url.txt"));

    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Google"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !accountRead(opened).isEmpty(); }, 20s)) << log();
    const QUrl first(accountRead(opened));
    EXPECT_TRUE(popoverSays(QStringLiteral("Finish signing in with Google in your browser. If that page is gone, click Google to start again.")))
        << shown();
    test::keepScreenshot(desktop.screenshot(), QStringLiteral("account-popover-waiting-for-the-browser"));

    // Nothing comes back; the user clicks Google again.
    ASSERT_TRUE(QFile::remove(opened));
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Google"))) << desktop.error().toStdString() << "\n" << shown();
    ASSERT_TRUE(test::waitUntil([&] { return !accountRead(opened).isEmpty(); }, 20s)) << "the provider's page did not open again\n" << log();
    const QUrl second(accountRead(opened));
    EXPECT_NE(second, first);
    EXPECT_TRUE(popoverSays(QStringLiteral("Started again; the earlier sign-in was cancelled. Finish signing in with Google in your browser.")))
        << shown();
    const QStringList said = desktop.ownElementNames(texts);
    for (const QString& failure : {QStringLiteral("A sign-in window is already open."), QStringLiteral("Authentication request was replaced."),
                                   QStringLiteral("Sign in timed out. Please return to Ploxen and try again.")})
        EXPECT_FALSE(said.contains(failure)) << failure.toStdString();
    test::keepScreenshot(desktop.screenshot(), QStringLiteral("account-popover-started-again"));

    // The old page answers late, then the new one.
    const auto late = desktop.backend().completeAuthorization(first, QStringLiteral("late@example.com"));
    ASSERT_TRUE(late);
    ASSERT_TRUE(desktop.openUrl(late->toString(QUrl::FullyEncoded))) << desktop.error().toStdString();
    const auto callback = desktop.backend().completeAuthorization(second, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    ASSERT_TRUE(desktop.openUrl(callback->toString(QUrl::FullyEncoded))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Social sign in successful: Google"), 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, 10s));
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString();
    const auto popoverText = [&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen Account")); };
    EXPECT_TRUE(test::waitUntil([&] { return popoverText().contains(QStringLiteral("grace@example.com")); }, 15s))
        << popoverText().toStdString();
    EXPECT_EQ(desktop.backend().codeExchangeCount(), 1);
    EXPECT_EQ(desktop.logText().count(QStringLiteral("Social sign in successful")), 1) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A session with no keyring running (no Secret Service on the bus): signing in with a password by
// clicks signs the user in until Ploxen quits, and the account popover stays to say that the
// sign-in will not be remembered after quitting. Nothing of the session is written in the home,
// and the next launch is signed out, as the popover said.
TEST(AccountOnDesktop, WithoutAKeyringASignInLastsUntilQuittingAndThePopoverSaysSo)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn(false)) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();

    ASSERT_TRUE(desktop.typePasswordSignIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")))
        << desktop.error().toStdString() << "\n" << log();
    const QString notice = QStringLiteral("Signed in until Ploxen quits: no keyring took the sign-in, so it won't be remembered after "
                                          "quitting. Start or unlock your keyring to stay signed in.");
    const QString popover = QStringLiteral("Ploxen Account");
    const auto popoverText = [&] { return test::UiSnapshot::windowText(socket, popover); };
    const auto windowTitles = [&] {
        QStringList titles;
        if (const auto snapshot = test::UiSnapshot::listWindows(socket))
            for (const test::UiWindow& window : snapshot->windows)
                titles << window.title;
        return titles.join(QStringLiteral(", ")).toStdString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return popoverText().contains(notice); }, 15s))
        << "windows: " << windowTitles() << "\n" << popoverText().toStdString() << "\n" << log();
    EXPECT_TRUE(popoverText().contains(QStringLiteral("ada@example.com"))) << popoverText().toStdString();
    EXPECT_TRUE(desktop.windowClientArea(popover).has_value()) << "the popover closed before the user could read it";
    EXPECT_TRUE(desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Sign Out")).has_value());
    test::keepScreenshot(desktop.screenshot(), QStringLiteral("account-popover-without-keyring"));

    // The signed-in account works in this run: its usage is asked for with its access token.
    QByteArray token;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const test::RecordedRequest& request : desktop.backend().requestsTo("/rest/v1/usage_daily"))
            if (request.header("authorization").startsWith("Bearer "))
                token = request.header("authorization").mid(7);
        return !token.isEmpty();
    }, 30s)) << log();
    // Nothing of it is written in the clear anywhere in the home.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop.copyHomeTo(copy.path()));
    QDirIterator files(copy.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int looked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(token)) << file.fileName().toStdString();
        ++looked;
    }
    EXPECT_GT(looked, 0);

    // Quit and start again: signed out, as the popover said.
    ASSERT_TRUE(desktop.stopPloxen());
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("No active session"), 30s)) << log();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Sign In")).has_value(); }, 15s))
        << popoverText().toStdString();
    EXPECT_FALSE(popoverText().contains(notice));
    ASSERT_TRUE(desktop.stopPloxen());
}

// A fresh home, as right after installing: the launch registers Ploxen as the handler of its
// URLs. The user signs in with Google from the popover; the provider's page sends the browser
// back through "tuskel://auth/callback", and the desktop opens that address as it opens any link
// (xdg-open): it starts Ploxen's desktop entry with it, that launch hands it to the running
// Ploxen, and the sign-in finishes.
TEST(AccountOnDesktop, TheBrowsersSignInReturnReachesPloxenThroughTheDesktopsUrlHandler)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().setSocialProviders(true, false);
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    const QString entry = QDir(desktop.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("applications/ploxen.desktop"));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(entry); }, 30s)) << "no desktop entry\n" << log();

    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Google"))) << desktop.error().toStdString();
    const QString opened = desktop.workPath(QStringLiteral("opened-url.txt"));
    ASSERT_TRUE(test::waitUntil([&] { return !accountRead(opened).isEmpty(); }, 20s)) << log();
    const auto callback = desktop.backend().completeAuthorization(QUrl(accountRead(opened)), QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->scheme(), QStringLiteral("tuskel"));
    ASSERT_TRUE(desktop.openUrlWithTheDesktop(callback->toString(QUrl::FullyEncoded))) << desktop.error().toStdString();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Social sign in successful: Google"), 30s)) << log();
}

// Signed in, the user types a question into the chat's composer and does not send it, then signs
// out in the window's own account popover and signs in there as another person, the chat showing
// all along: nothing of the question is on screen any more, and the composer is there, empty.
TEST(AccountOnDesktop, TextTypedInTheChatAndNotSentIsGoneOnceAnotherAccountSignsIn)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    desktop.backend().addUser(QStringLiteral("grace@example.com"), QStringLiteral("battery staple"));
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")))
        << desktop.error().toStdString() << "\n" << log();
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text"), QStringLiteral("entry")};
    const auto shown = [&] {
        QStringList texts;
        const auto snapshot = test::UiSnapshot::describe(socket);
        for (const test::UiWindow& window : snapshot ? snapshot->windows : QList<test::UiWindow>{})
            for (const test::UiItem& item : window.items)
                if (!item.text.isEmpty() && window.shows(item))
                    texts.append(item.text);
        return texts.join(QLatin1Char('\n'));
    };
    const auto composer = [&] {
        for (const QString& name : desktop.ownElementNames(field))
            if (name.startsWith(QStringLiteral("Ask ")))
                return name;
        return QString();
    };

    // The chat, from the tray's Settings..., and a question typed but not sent.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Assistant"), 20s))
        << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return !composer().isEmpty(); }, 20s)) << shown().toStdString();
    const QString unsent = QStringLiteral("what did the dentist say about the crown");
    ASSERT_TRUE(desktop.clickOwnElement(field, composer(), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(unsent)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shown().contains(unsent); }, 20s)) << shown().toStdString();

    // Signed out and in as Grace in the window's account popover.
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Account"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Sign Out"), 20s)) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Sign out successful"), 30s)) << log();
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Email"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("grace@example.com"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Password"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("battery staple"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kAccountButton, QStringLiteral("Sign In"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Sign in successful")) >= 2; }, 30s)) << log();

    EXPECT_TRUE(test::waitUntil([&] { return !shown().contains(unsent) && !composer().isEmpty(); }, 20s))
        << "the last account's question is still on screen\n" << shown().toStdString();
    EXPECT_EQ(desktop.backend().passwordSignInCount(), 2);
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
