// The on-device speech model cannot be downloaded, on the real `ploxen` and a real desktop (see
// support/PloxenOnDesktop.h) with the loopback model hub: the health file and a press of the
// trigger key say that the setup failed and why, and once the hub answers again the next press
// downloads the model.

#include "input/FnActivationEngine.h"
#include "speech/SonvaleModelCache.h"
#include "support/EventLoop.h"
#include "support/FakeModelHub.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/TinyTransducerModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QJsonObject speechSetupHealth(test::PloxenOnDesktop& desktop)
{
    QFile file(QDir(desktop.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Ploxen/health.json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

TEST(SpeechModelSetupOnDesktop, AFailedDownloadIsToldWithItsReasonAndTheNextTryRecovers)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString model = desktop.workPath(QStringLiteral("tiny-model"));
    ASSERT_TRUE(QDir().mkpath(model) && test::writeTinyTransducerModel(model)) << test::tinyModelUnavailableReason().toStdString();
    test::FakeModelHub hub;
    ASSERT_TRUE(hub.addFolder(SonvaleModelCache::Options{}.v3Repository, model));
    hub.setRedirectsDownloads(true);
    hub.setListingStatus(503);
    ASSERT_TRUE(hub.start());
    desktop.environment().insert(QStringLiteral("HF_ENDPOINT"), hub.endpoint().toString());
    desktop.environment().insert(QStringLiteral("HF_HUB_CACHE"), desktop.workPath(QStringLiteral("hub")));
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&desktop] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Hotkey manager healthy"), 60s)) << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();

    // A press tries again, fails again and says why; the health file shows the failed setup.
    const QString reason = QStringLiteral("The speech model download failed: the model hub answered HTTP 503 (service unavailable); try again later.");
    QElapsedTimer held;
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    held.start();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Local transcription setup failed: ") + reason, 30s)) << log();
    // A quick failure must not turn the press into a tap, which locks hands-free dictation and
    // makes the next press stop it: the user holds the key for as long as a held press lasts.
    const qint64 tapLimitMs = qint64(FnActivationEngine::plainFnTapToLockMaxDuration * 1000) + 150;
    if (held.elapsed() < tapLimitMs)
        QThread::msleep(static_cast<unsigned long>(tapLimitMs - held.elapsed()));
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
    // The pill names the failure (in words that fit it) and the banner gives the reason.
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Transient info: Speech model download failed"), 10s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Hint banner: ") + reason, 10s)) << log();
    QJsonObject health;
    EXPECT_TRUE(test::waitUntil([&] {
        health = speechSetupHealth(desktop);
        return health.value(QStringLiteral("local_transcription_setup_phase")).toString() == QLatin1String("Needs Attention");
    }, 20s)) << QJsonDocument(health).toJson().toStdString();
    EXPECT_EQ(health.value(QStringLiteral("effective_transcription_status")).toString(), QStringLiteral("Error: ") + reason);
    EXPECT_EQ(health.value(QStringLiteral("parakeet_init_state")).toString(), QStringLiteral("Error: ") + reason);
    EXPECT_EQ(health.value(QStringLiteral("last_error")).toString(), reason);

    // The hub answers again: the next press downloads the model (through the hub's redirect).
    hub.setListingStatus(200);
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("parakeet_install_metrics"), 60s)) << log();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        health = speechSetupHealth(desktop);
        return health.value(QStringLiteral("local_transcription_setup_phase")).toString() == QLatin1String("Ready");
    }, 60s)) << QJsonDocument(health).toJson().toStdString() << log();
    EXPECT_EQ(hub.downloads().size(), 4);
}

}  // namespace
