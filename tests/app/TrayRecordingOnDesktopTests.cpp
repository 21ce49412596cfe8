// A recording started from the tray menu, through the real `ploxen` on the desktop harness with a
// system tray: no key is held for it, so it runs for as long as the user speaks and stops when
// they choose "Stop Recording"; its text then lands in the field the user was typing in, like any
// dictation, and the user's clipboard comes back. The desktop runs the application's periodic
// health checks every 3 s (PLOXEN_HEALTH_CHECK_SECONDS) instead of every 15 s, so that the user
// need not speak for 15 s to outlast one.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kTrayRecordingEarlierCopy = QStringLiteral("copied before the tray recording");

TEST(TrayRecordingOnDesktop, RunsUntilStoppedFromTheMenuAndDeliversIntoTheField)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    desktop.environment().insert(QStringLiteral("PLOXEN_HEALTH_CHECK_SECONDS"), QStringLiteral("3"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
    ASSERT_TRUE(desktop.setClipboard(kTrayRecordingEarlierCopy)) << desktop.error().toStdString();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::speechLikeWav(48000));
    wav.close();

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Start Recording"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    // The user speaks for 8 s: longer than the 3 s between two runs of the health checks, one of
    // which stops a push-to-talk recording whose key is not held.
    for (int sentence = 0; sentence < 4; ++sentence)
        ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("orphaned push-to-talk"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Stopping recording"))) << log();

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Stop Recording"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
    const QString delivered = desktop.fieldText();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == kTrayRecordingEarlierCopy; }, 10s)) << desktop.clipboard().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), delivered);
    const QJsonObject record = entries[0].value(QStringLiteral("processingRecord")).toObject();
    EXPECT_EQ(record.value(QStringLiteral("deliveryResult")).toString(), QStringLiteral("pastedVerified")) << log();
}

}  // namespace
