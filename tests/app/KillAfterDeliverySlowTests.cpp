// A dictation whose text reached the user's field is in history even when Ploxen is killed outright
// (SIGKILL, as a crash or a power cut would end it) the next moment. The real `ploxen` on the
// desktop harness, signed in, dictating with the trigger key while speech plays into the
// microphone; killed at moments spread over the second after the text landed, fifty times.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

constexpr int kKillRounds = 50;

TEST(KillAfterDeliverySlow, EveryDictationWhoseTextLandedIsInHistoryAfterAKill)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    // The desktop asks for less motion, so the recorder orb holds still through the fifty launches
    // (about 0.8 CPU-s a round); what is killed, delivered and kept does not move with it, and the
    // moving orb stays covered by the other desktop tests.
    ASSERT_TRUE(desktop.setDesktopSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                                          QStringLiteral("false")))
        << desktop.error().toStdString();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    // A second and a bit of speech: enough for a dictation, and each of the fifty rounds plays it.
    wav.write(test::speechLikeWav(48000, 1.2));
    wav.close();

    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        // The session is kept (in the desktop's keyring) from the first round on.
        if (round == 0)
            ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
        ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.clearField()) << desktop.error().toStdString();

        ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
        ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
        const QString delivered = desktop.fieldText();

        // Killed at a moment spread over the second after the text landed: 0, 20, ... 980 ms.
        const qint64 killAfterMs = 20 * round;
        QElapsedTimer landed;
        landed.start();
        test::waitUntil([&] { return landed.elapsed() >= killAfterMs; }, 5s);
        ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();

        // The history the next launch reads; the files listed on a failure are every file of the
        // home holding one, so that a copy beside the account's suite shows where it came from.
        const QList<QJsonObject> entries = desktop.historyEntries();
        ASSERT_EQ(entries.size(), round + 1) << "killed " << killAfterMs << " ms after \"" << delivered.toStdString() << "\" landed\n"
                                             << "files holding a history:\n" << desktop.filesHoldingHistory().toStdString() << "\n"
                                             << log();
        EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), delivered) << "killed " << killAfterMs << " ms after\n"
                                                                                  << desktop.filesHoldingHistory().toStdString();
    }
}

}  // namespace
