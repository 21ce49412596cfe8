// Draws the recording pill in its main states, in the dark and the light look, on the display it
// is given (an Xvfb server, where Qt Quick renders through Mesa like on a desktop), and writes one
// PNG per state and look into the folder named on the command line: pill-<state>-<look>.png.
// The pill's screenshot test compares them with the reference images kept in the repository.

#include "support/EventLoop.h"
#include "platform/KeepGraphicsDriver.h"
#include "ui/overlay/NodePreviewPanel.h"
#include "ui/overlay/OverlayPillFonts.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/overlay/QuickOverlayWindowHost.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/SpringValue.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>

#include <cstdio>
#include <functional>

using namespace ploxen;

namespace {

struct PillShot {
    const char* name;
    std::function<void(OverlayWindow&)> drive;
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    OverlayPillFonts::setFamilyForTesting(QStringLiteral("DejaVu Sans"));

    const PillShot shots[] = {
        {"mini", [](OverlayWindow&) {}},
        {"listening", [](OverlayWindow& w) { w.setState(OverlayState::listening); }},
        {"locked", [](OverlayWindow& w) {
             w.setLockedMode(true);
             w.setState(OverlayState::locked);
         }},
        {"processing", [](OverlayWindow& w) {
             w.setState(OverlayState::processing);
             w.setProcessingStatus(QStringLiteral("Thinking..."));
         }},
        {"success", [](OverlayWindow& w) {
             w.setState(OverlayState::success);
             w.setSuccessStatus(QStringLiteral("Pasted"));
         }},
        {"error", [](OverlayWindow& w) { w.setState(OverlayState::error); }},
        {"permission-hint", [](OverlayWindow& w) {
             w.showPermissionHint(PermissionIssueKind::microphoneMissing, std::nullopt);
         }},
        // Texts longer than a pill's line: shown whole, on two lines where they need them.
        {"long-hint", [](OverlayWindow& w) {
             w.setState(OverlayState::processing);
             w.setProcessingStatus(QStringLiteral("Virtual audio input detected. Choose your real microphone in the sound "
                                                  "settings, then dictate again."));
         }},
        {"toast", [](OverlayWindow& w) { w.showToast(QStringLiteral("I couldn't finish that yet. Try again."), 4.0); }},
        // A toast over a finished command's look: the pill makes room for the whole text.
        {"toast-over-success", [](OverlayWindow& w) {
             w.setState(OverlayState::success);
             w.setSuccessStatus(QStringLiteral("Done"));
             w.showToast(QStringLiteral("Countdown started: 5 minutes"), 4.0);
         }},
    };
    int failures = 0;
    for (bool light : {false, true}) {
        PloxenAppearance::apply(light);
        for (const PillShot& shot : shots) {
            test::VirtualTime time;
            setUiFrameSchedulerForTesting(&time.scheduler());
            OverlayWindow::Services services;
            services.scheduler = &time.scheduler();
            auto host = std::make_unique<QuickOverlayWindowHost>(false);
            QuickOverlayWindowHost* quickHost = host.get();
            services.host = std::move(host);
            {
                OverlayWindow window(std::move(services), true, false);
                time.settle();
                shot.drive(window);
                // Long enough for every size spring, fade and shake to settle, short of the hint's end.
                time.advance(secondsToDuration(1.2));
                quickHost->window()->requestUpdate();
                test::waitUntil([&] { return quickHost->window()->isExposed(); }, std::chrono::milliseconds(3000));
                test::processEvents();
                const QImage image = quickHost->window()->grabWindow();
                const QString file = out.filePath(QStringLiteral("pill-%1-%2.png")
                                                      .arg(QString::fromLatin1(shot.name), light ? QStringLiteral("light")
                                                                                                 : QStringLiteral("dark")));
                if (image.isNull() || !image.save(file)) {
                    std::fprintf(stderr, "could not draw or write %s\n", qPrintable(file));
                    ++failures;
                }
            }
            setUiFrameSchedulerForTesting(nullptr);
        }
    }
    keepGraphicsDriverLoaded();
    return failures == 0 ? 0 : 1;
}
