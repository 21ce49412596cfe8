// Two dictations in a row into one GTK field, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the second goes where the first ended, and the field, read back over
// AT-SPI, reads as the user would have typed both, one space between the sentences.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(DictationsInARowOnDesktop, TheSecondSentenceIsSetOffFromTheFirstByASpace)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // The next press waits for the cycle to end, as a user who sees the text land would.
    const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };

    ASSERT_TRUE(desktop.clearField()) << desktop.error().toStdString();
    const QString first = QStringLiteral("Hello Anna, I'm running 10 minutes late.");
    qsizetype before = finishedCycles();
    ASSERT_TRUE(desktop.sayAsDictation(QStringLiteral("Hello Anna, I'm running ten minutes late."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == first; }, 30s)) << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();

    before = finishedCycles();
    ASSERT_TRUE(desktop.sayAsDictation(QStringLiteral("um so I think we should uh meet on Friday"))) << desktop.error().toStdString() << log();
    const QString both = first + QStringLiteral(" So I think we should meet on Friday.");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == both; }, 30s)) << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
