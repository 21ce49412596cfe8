// A hung inference worker under the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h):
// the worker is stopped with SIGSTOP while the user dictates into a GTK field. The application
// notices well before its processing watchdog, replaces the worker, retries once from the kept
// audio and types the text; the pill keeps showing the work and nobody blames the speech.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The log from the first line containing `from` on.
QString logFrom(const QString& log, const QString& from)
{
    const qsizetype at = log.indexOf(from);
    return at < 0 ? QString() : log.mid(at);
}

// The times (seconds since 1970) of the "Transcription START at" lines.
QList<double> transcriptionStarts(const QString& log)
{
    static const QString kMarker = QStringLiteral("Transcription START at ");
    QList<double> starts;
    for (qsizetype at = log.indexOf(kMarker); at >= 0; at = log.indexOf(kMarker, at + 1)) {
        const qsizetype from = at + kMarker.size();
        const qsizetype end = log.indexOf(QLatin1Char('\n'), from);
        starts.append(log.mid(from, end < 0 ? -1 : end - from).trimmed().toDouble());
    }
    return starts;
}

TEST(HungWorkerOnDesktop, AWorkerStoppedWhileRecordingIsReplacedAndTheDictationRetriedOnce)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::speechLikeWav(48000));
    wav.close();

    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    const QList<qint64> stopped = desktop.inferenceWorkers();
    ASSERT_FALSE(stopped.isEmpty()) << "the recognizer's worker is not running\n" << log();
    for (qint64 pid : stopped)
        ASSERT_TRUE(test::signalProcess(pid, SIGSTOP));
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();

    ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
    const QString delivered = desktop.fieldText();
    // The stopped worker was ended, not left behind.
    for (qint64 pid : stopped)
        EXPECT_FALSE(test::processRuns(pid)) << "worker " << pid << " is still there";
    ASSERT_TRUE(desktop.stopPloxen());
    const QString all = desktop.logText();
    const QString afterRelease = logFrom(all, QStringLiteral("Recording completed!"));
    ASSERT_FALSE(afterRelease.isEmpty()) << log();

    // The ping found the stopped worker; the processing watchdog never had to.
    EXPECT_TRUE(afterRelease.contains(QStringLiteral("reason=the inference worker stopped answering"))) << log();
    EXPECT_FALSE(afterRelease.contains(QStringLiteral("Processing watchdog"))) << log();
    // Noticed well before the processing watchdog's 20 s without progress: the retry started
    // within half of that after the first attempt.
    const QList<double> starts = transcriptionStarts(afterRelease);
    ASSERT_EQ(starts.size(), 2) << log();
    EXPECT_LT(starts[1] - starts[0], 10.0) << log();
    // One retry, told as the stall it was.
    EXPECT_EQ(afterRelease.count(QStringLiteral("Retryable dictation failure reason=transcriptionStalled attempt=0")), 1) << log();
    EXPECT_FALSE(afterRelease.contains(QStringLiteral("Couldn't catch that"))) << log();
    // From the release to the retry's start the pill is never put to rest.
    const QString untilRetry = afterRelease.left(afterRelease.indexOf(QStringLiteral("Retryable dictation failure")));
    EXPECT_FALSE(untilRetry.contains(QStringLiteral("(resetToMini)"))) << untilRetry.toStdString();

    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), delivered);
}

}  // namespace
