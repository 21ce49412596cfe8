#include "ui/overlay/CommandHintBanner.h"

#include "support/EventLoop.h"
#include "support/OffscreenView.h"
#include "ui/theme/SpringValue.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class CommandHintBannerTest : public ::testing::Test {
protected:
    // The banner's frame clock is taken when it is built: virtual time first.
    CommandHintBannerTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        banner = std::make_unique<CommandHintBanner>(time.scheduler());
    }
    ~CommandHintBannerTest() override
    {
        banner.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QQuickItem* part(const char* name) const { return banner->content()->findChild<QQuickItem*>(QString::fromLatin1(name)); }

    test::VirtualTime time;
    std::unique_ptr<CommandHintBanner> banner;
};

TEST(CommandHintBannerFrame, FitsBetweenItsLimitsCentredBelowTheTop)
{
    const QRect screen(100, 30, 1200, 800);
    const struct { QSizeF fitting; std::optional<QRect> screen; QRect frame; } cases[] = {
        {{60, 20}, screen, {100 + 530, 30 + 76, 140, 40}},
        {{300, 50}, screen, {100 + 449, 106, 302, 52}},
        {{900, 120}, screen, {100 + 320, 106, 560, 78}},
        {{60, 20}, std::nullopt, {686, 76, 140, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandHintBanner::frameFor(c.fitting, c.screen), c.frame) << c.fitting.width();
}

TEST_F(CommandHintBannerTest, AShortMessageFadesInStaysItsTimeAndFadesOut)
{
    banner->show(QStringLiteral("  Copied  "));
    ASSERT_TRUE(banner->qmlIssues().isEmpty()) << banner->qmlIssues().join('\n').toStdString();
    EXPECT_EQ(banner->content()->property("text").toString(), QStringLiteral("Copied"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->takesClicks());
    EXPECT_FALSE(part("actionButton")->isVisible());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(banner->frame().size(), QSize(140, 40));
    EXPECT_EQ(banner->frame().top(), available.top() + 76);
    EXPECT_EQ(banner->frame().center().x(), available.center().x());
    EXPECT_DOUBLE_EQ(banner->opacity(), 0);
    advance(0.1);
    EXPECT_GT(banner->opacity(), 0.6);  // ease-out: most of the way early
    advance(0.2);
    EXPECT_DOUBLE_EQ(banner->opacity(), 1);
    advance(2.3);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_LT(banner->opacity(), 1);
    advance(0.2);
    EXPECT_FALSE(banner->isVisible());

    // A long message wraps to two lines in the widest banner.
    banner->show(QStringLiteral("The trigger key isn't responding — quit and reopen Ploxen to fix it. If that does not help, "
                                "check that no other program holds the key, then try again from the settings window."));
    EXPECT_EQ(banner->frame().width(), 560);
    EXPECT_LE(banner->frame().height(), 78);
    EXPECT_EQ(part("message")->property("lineCount").toInt(), 2);
}

TEST_F(CommandHintBannerTest, ANewerMessageGetsItsFullTimeEvenDuringAFadeOut)
{
    banner->show(QStringLiteral("First"), 2.5);
    advance(1);
    banner->show(QStringLiteral("Second"), 2.5);
    advance(2.4);
    EXPECT_DOUBLE_EQ(banner->opacity(), 1);
    advance(0.5);
    EXPECT_FALSE(banner->isVisible());

    // Shown while the earlier one fades out: the old fade's end leaves it alone.
    banner->show(QStringLiteral("Third"), 1);
    advance(1.05);
    EXPECT_LT(banner->opacity(), 1);
    banner->show(QStringLiteral("Fourth"), 2);
    advance(0.5);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_DOUBLE_EQ(banner->opacity(), 1);
    EXPECT_EQ(banner->content()->property("text").toString(), QStringLiteral("Fourth"));

    // Only white space: the banner on screen stays as it is.
    banner->show(QStringLiteral(" \n\t "));
    EXPECT_EQ(banner->content()->property("text").toString(), QStringLiteral("Fourth"));
    EXPECT_TRUE(banner->isHideScheduled());
}

TEST_F(CommandHintBannerTest, AnActionTakesClicksAndRunsOnceWhileTheBannerFades)
{
    int retries = 0;
    banner->show(QStringLiteral("Dictation failed"), 5, QStringLiteral("Retry"), [&] { ++retries; });
    advance(0.2);
    EXPECT_TRUE(banner->takesClicks());
    EXPECT_TRUE(part("actionButton")->isVisible());
    EXPECT_TRUE(part("sparkle")->isVisible());
    QMetaObject::invokeMethod(banner->content(), "action");
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(banner->isHideScheduled());
    advance(0.3);
    EXPECT_FALSE(banner->isVisible());
    QMetaObject::invokeMethod(banner->content(), "action");
    EXPECT_EQ(retries, 1);

    // The next message without an action lets clicks through again.
    banner->show(QStringLiteral("Copied"));
    EXPECT_FALSE(banner->takesClicks());
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// A hint shows for a few seconds without taking the focus: a screen reader hears it only as a
// notification on the accessibility bus in its words, under the application's windows, and reads
// the hint itself as a text.
TEST_F(CommandHintBannerTest, AHintIsANotificationOfTheApplicationNamedByItsWords)
{
    const QString moved = QStringLiteral("Moved ferry-timetable.pdf to Documents.");
    banner->show(moved);
    ASSERT_TRUE(banner->qmlIssues().isEmpty()) << banner->qmlIssues().join('\n').toStdString();
    advance(0.5);
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(part("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->role(), QAccessible::StaticText);
    EXPECT_EQ(message->text(QAccessible::Name), moved);
    EXPECT_TRUE(test::saidInWindow(part("message")).contains(moved)) << test::saidInWindow(part("message")).join(QStringLiteral(" | ")).toStdString();
    // The window is one of the application's on the bus.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    bool listed = false;
    for (int i = 0; i < application->childCount(); ++i) {
        if (QAccessibleInterface* child = application->child(i); child && child->object() == banner->window())
            listed = true;
    }
    EXPECT_TRUE(listed) << "the banner's window is not among the application's";
}

// The banner's first hint is heard once as it comes up: by one notification of its words, not by
// its text and a second notice of the same words besides.
TEST_F(CommandHintBannerTest, TheFirstHintIsHeardOnceAsItComesUp)
{
    const QString moved = QStringLiteral("Moved boat-papers.pdf to Documents.");
    banner->show(moved);
    advance(0.5);
    QStringList heard;
    for (QQuickItem* item : banner->content()->findChildren<QQuickItem*>()) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
        if (item->isVisible() && element && element->role() == QAccessible::Notification && !element->text(QAccessible::Name).isEmpty())
            heard << element->text(QAccessible::Name);
    }
    EXPECT_EQ(heard, QStringList{moved});
}

}  // namespace
}  // namespace ploxen
