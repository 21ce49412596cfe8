// The account popover of the real `ploxen` on a desktop with a tray (see
// support/PloxenOnDesktop.h), used as a person does: opened from the tray menu, looked at on the
// screen, its buttons clicked and its fields typed into through XTest, against the loopback
// account backend.

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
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
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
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
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, 10s));

    // Signed in, the popover offers the sign-out; after it the form comes back.
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString();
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

}  // namespace
