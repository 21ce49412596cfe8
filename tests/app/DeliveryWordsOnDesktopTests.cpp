// What the pill says when a dictation can only be copied, through the real `ploxen` on a real
// desktop (support/PloxenOnDesktop.h), the user's own way: the trigger key held over the field
// while speech plays, the loopback cloud hearing the words. The judges are what the pill shows
// (its pixels read back as text, and its name on the accessibility bus), the log, and the
// clipboard the user then pastes from.

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"


#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kDeliveryWordsText{QStringLiteral("label"), QStringLiteral("static")};

// The pill's words on screen once they hold every one of `parts` (the pill eases to the size of
// a notice of two lines), or as last read after a few seconds.
QString pillTextOnScreenWhen(const test::PloxenOnDesktop& desktop, const QStringList& parts)
{
    QString shown;
    test::waitUntil(
        [&] {
            shown = desktop.pillWordsOnScreen();
            return std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return shown.contains(part); });
        },
        3s);
    return shown;
}

// Over the accessibility bus: the texts of Ploxen's windows that show.
bool pillNamed(const test::PloxenOnDesktop& desktop, const QString& words)
{
    return desktop.ownElementNames(kDeliveryWordsText).contains(words);
}

class DeliveryWordsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.setClipboard(QStringLiteral("the user's own copy"))) << desktop.error().toStdString();
    }

    std::string log() const { return desktop.logText().toStdString(); }

    // Read after the cycle's end, as a person and a screen reader would: the pill says `words`
    // over the accessibility bus and shows every one of `parts` on screen (kept as `picture`), for
    // as long as a failure's words show, three seconds at least.
    ::testing::AssertionResult toldOnThePill(const QString& words, const QStringList& parts, const QString& picture)
    {
        if (!test::waitUntil([&] { return pillNamed(desktop, words); }, 5s))
            return ::testing::AssertionFailure() << "the pill never said it: "
                                                 << desktop.ownElementNames(kDeliveryWordsText).join(QLatin1Char('\n')).toStdString();
        QElapsedTimer shownFor;
        shownFor.start();
        const QString shown = pillTextOnScreenWhen(desktop, parts);
        std::printf("[look] %s\n[pill] %s\n", test::keepScreenshot(desktop.screenshot(), picture).toStdString().c_str(),
                    shown.toStdString().c_str());
        if (!std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return shown.contains(part); }))
            return ::testing::AssertionFailure() << "the screen shows: " << shown.toStdString();
        if (!test::waitUntil([&] { return !pillNamed(desktop, words); }, 10s))
            return ::testing::AssertionFailure() << "the words never went";
        if (shownFor.elapsed() < 3000)
            return ::testing::AssertionFailure() << "shown for " << shownFor.elapsed() << " ms";
        return ::testing::AssertionSuccess();
    }

    test::PloxenOnDesktop desktop;
};

// The user moves on with Tab to the dialog's buttons while the words are still being
// recognised: the paste key goes to a button, which never asks for the text. The pill says that
// nothing was pasted and where the text is, long enough to read, to a screen reader too, and
// never that it was pasted; the user's own copy is back on the clipboard and History has the text.
TEST_F(DeliveryWordsOnDesktop, APasteNothingTookIsToldOnThePillForItsTimeAndNeverAsPasted)
{
    const QString said = QStringLiteral("Meet me at the north gate tonight");
    const QString words = QStringLiteral("The app did not take the text. Nothing was pasted; the text is in History.");
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(said, [&] { return desktop.pressKey(QStringLiteral("Tab")); }))
        << desktop.error().toStdString() << log();

    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Failure words: ") + words, 60s)) << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=false)"), 10s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Pasted, but"))) << log();
    EXPECT_TRUE(toldOnThePill(words, {QStringLiteral("nothing was pasted"), QStringLiteral("history")}, QStringLiteral("delivery-words-untaken")));

    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == QStringLiteral("the user's own copy"); }, 10s)) << desktop.clipboard().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), said + QLatin1Char('.'));
}

// The user clicks the dialog's Cancel while the words are still being recognised: the window is
// closed, so the text can only be copied. The pill says so and which key pastes it, long enough to
// read, to a screen reader too; the user opens a new field and pastes it there.
TEST_F(DeliveryWordsOnDesktop, ATextOnlyCopiedIsToldOnThePillWithTheKeyThatPastesIt)
{
    const QString said = QStringLiteral("Meet me at the north gate tonight");
    const QString words = QStringLiteral("The window you dictated into was closed. Nothing was pasted; text was copied. Press Ctrl+V to paste.");
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    const std::optional<QRect> dialog = desktop.windowClientArea(QStringLiteral("Target"));
    ASSERT_TRUE(dialog) << desktop.error().toStdString();
    const auto cancel = [&] {
        // Cancel sits at the dialog's lower left, under the field.
        return desktop.clickAt(dialog->bottomLeft() + QPoint(53, -28))
               && test::waitUntil([&] { return desktop.targetProcessId() == 0; }, 10s);
    };
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(said, cancel)) << desktop.error().toStdString() << log();

    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Failure words: ") + words, 60s)) << log();
    EXPECT_TRUE(toldOnThePill(words, {QStringLiteral("text was copied"), QStringLiteral("to paste")}, QStringLiteral("delivery-words-copied")));

    // The text is on the clipboard; a new field takes it with the key the pill named.
    EXPECT_EQ(desktop.clipboard(), said + QLatin1Char('.'));
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+v"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == said + QLatin1Char('.'); }, 10s)) << desktop.fieldText().toStdString();
}

// The user says "start a new paragraph" with the AI-command chord while a one-line field has the
// focus: nothing is pressed there, and the pill says why, long enough to read, to a screen reader
// too; the field keeps its text.
TEST_F(DeliveryWordsOnDesktop, ALineBreakRefusedInAOneLineFieldIsToldOnThePillForItsTime)
{
    const QString words = QStringLiteral("This field holds a single line. No line break was added.");
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Dear Sam")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("Dear Sam"); }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Start a new paragraph."))) << desktop.error().toStdString() << log();

    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("One-line field focused - line break not sent"), 60s)) << log();
    EXPECT_TRUE(toldOnThePill(words, {QStringLiteral("single line"), QStringLiteral("no line break")}, QStringLiteral("delivery-words-one-line")))
        << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("Dear Sam"));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
