// A chord pressed on a desktop where the application in front answers the accessibility bus
// slowly, through the real `ploxen` (see support/PloxenOnDesktop.h): the field the user selected
// text in belongs to a Qt application that answers every accessibility request 700 ms late.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The first AI-command press after the launch, held while the user speaks: the recording starts
// at once and ends at the release, as a held chord does, the pill going back to rest; the
// selection read at the press, and the command's read after it, are given up after their budget
// instead of holding up the keys.
TEST(PressTimeCaptureOnDesktop, AChordHeldOverASlowApplicationRecordsUntilItIsReleased)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString words = QStringLiteral("thanks for the help guys");
    ASSERT_TRUE(desktop.startSlowAccessibleField(words, 700ms)) << desktop.error().toStdString();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000, 1.2)) > 0);
    wav.close();
    desktop.backend().setTranscriptionReply(QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("translate this to German")}})
                                                .toJson(QJsonDocument::Compact));
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Danke für die Hilfe, Leute"))});

    // Left Control and the trigger key held where the focus is, in the slow application.
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(desktop.holdKey(QStringLiteral("Control_L"), true) && desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    EXPECT_LT(held.elapsed(), 5000) << "the recording waited for the slow application\n" << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    test::pauseFor(std::chrono::milliseconds(std::max<qint64>(0, 2500 - held.elapsed())));
    ASSERT_TRUE(desktop.triggerKey(false) && desktop.holdKey(QStringLiteral("Control_L"), false)) << desktop.error().toStdString();

    // Released, the recording ends as a held chord's does: stopped, never locked hands-free.
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("phase=stop mode=aiCommand"), 15s)) << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome="), 90s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("tap locked AI command recording"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("released_before_activation"))) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Fast selection capture timed out after 400 ms"))) << log();
    // The command's own read of the selection after the recording is given up at its budget too,
    // off the main thread, instead of walking the slow application while the keys wait.
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Selection capture timed out after 400 ms"))) << log();
    // Instant rewrites are off: the field keeps what the user selected.
    EXPECT_EQ(desktop.slowFieldText(), words);
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
