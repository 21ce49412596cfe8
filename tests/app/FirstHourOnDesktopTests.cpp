// A new user's first hour, end to end, on the desktop harness (support/PloxenOnDesktop.h): the
// real executable, linked as scripts/run links it, with a fresh home and no automation switch. The
// main window comes back from the tray after it was closed; the account popover signs in against
// the loopback backend by clicks; the on-device speech model downloads from the loopback model hub
// (the tiny test model under the real model's name) and is verified; a dictation with the trigger
// key held while speech plays into the microphone lands in the GTK field.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "speech/SonvaleModelCache.h"
#include "support/EventLoop.h"
#include "support/FakeModelHub.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/TinyTransducerModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kFirstHourMainWindow = QStringLiteral("Ploxen");

// A window that drew something: more than a handful of colours in its area of the screen.
bool firstHourDrawn(const QImage& screen, const QRect& area)
{
    QSet<QRgb> colours;
    const QImage part = screen.copy(area);
    for (int y = 0; y < part.height(); y += 4) {
        for (int x = 0; x < part.width(); x += 4)
            colours.insert(part.pixel(x, y));
    }
    return colours.size() > 8;
}

TEST(FirstHourOnDesktop, TrayMainWindowSignInModelDownloadAndAHeldKeyDictation)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };

    // The hub publishes the tiny model under the on-device model's name; nothing is installed.
    QTemporaryDir model;
    ASSERT_TRUE(model.isValid());
    ASSERT_TRUE(test::writeTinyTransducerModel(model.path())) << test::tinyModelUnavailableReason().toStdString();
    test::FakeModelHub hub;
    ASSERT_TRUE(hub.addFolder(SonvaleModelCache::Options{}.v3Repository, model.path()));
    ASSERT_TRUE(hub.start());
    desktop.environment().insert(QStringLiteral("HF_ENDPOINT"), hub.endpoint().toString());
    desktop.environment().insert(QStringLiteral("HF_HUB_CACHE"), desktop.workPath(QStringLiteral("hub-cache")));

    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    // A user's copy runs without the automation switch; signing in by clicks needs none.
    desktop.environment().remove(QAAutomationAutorunPolicy::kMasterSwitch);
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();

    // A first launch shows the main window, drawn. Closed from its title bar, the tray icon brings
    // it back. (The pill's window has the application's name too, and is small.)
    const auto mainWindow = [&]() -> std::optional<QRect> {
        const std::optional<QRect> frame = desktop.windowFrame(kFirstHourMainWindow);
        return frame && frame->height() > 400 ? frame : std::nullopt;
    };
    const auto mainWindowDrawn = [&] {
        const std::optional<QRect> client = desktop.windowClientArea(kFirstHourMainWindow);
        return mainWindow() && client && firstHourDrawn(desktop.screenshot(), *client);
    };
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Settings window shown"), 60s)) << log();
    ASSERT_TRUE(test::waitUntil(mainWindowDrawn, 30s)) << "the main window did not show\n" << log();
    // The first-run setup comes up over it; this user closes it to look around first.
    ASSERT_TRUE(desktop.dismissFirstRunSetup()) << desktop.error().toStdString() << "\n" << log();
    // The title bar's left part (the pill hangs over its middle) takes the focus, then Alt+F4
    // closes the window that has it.
    const auto closeMainWindow = [&] {
        const std::optional<QRect> frame = mainWindow();
        const std::optional<QRect> client = desktop.windowClientArea(kFirstHourMainWindow);
        ASSERT_TRUE(frame && client && client->top() > frame->top());
        ASSERT_TRUE(desktop.clickAt(QPoint(frame->left() + frame->width() / 5, (frame->top() + client->top()) / 2)));
        ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == kFirstHourMainWindow; }, 20s))
            << "the main window did not take the focus: " << desktop.activeWindowTitle().toStdString();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
        ASSERT_TRUE(test::waitUntil([&] { return !mainWindow().has_value(); }, 20s)) << "the main window did not close";
    };
    closeMainWindow();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(desktop.clickTrayIcon(1)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil(mainWindowDrawn, 30s)) << "the tray did not open the main window\n" << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("could not be made"))) << log();

    // Signed in by clicks in the account popover, which the tray offers while the main window is
    // put away (with the window showing, the account is its own layer there).
    closeMainWindow();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(desktop.signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")))
        << desktop.error().toStdString() << "\n" << log();

    // The trigger key held while speech plays: the model is fetched for this first dictation, and
    // the recording starts once it has loaded; the recognised words land in the field.
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::speechLikeWav(48000));
    wav.close();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 120s)) << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
    const QString delivered = desktop.fieldText();
    // The recognizer was the on-device model, fetched whole from the hub and checked against the
    // digests the hub publishes.
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("parakeet_install_metrics"))) << log();
    EXPECT_EQ(hub.downloads().size(), 4) << hub.downloads().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), delivered);
}

}  // namespace
