/*
 * Wires an OverlayWindow to fakes that write into the harness's own fields, so a test acts through
 * the window and reads the outcome from host, panel, latencyMarks or focusReport. Nothing waits on
 * a real clock: timers run on the scheduler of VirtualTime, and a test moves them with advance or
 * settle. The service callbacks capture the harness itself, so it has to stay in place while its
 * window lives.
 */
#pragma once

// One overlay window on a recording fake host, in virtual time, with the log captured.

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/overlay/OverlayWindowFakes.h"

#include <memory>

namespace ploxen::test {

struct OverlayWindowHarness {
    explicit OverlayWindowHarness(bool separatePoof = true, bool suppressBoot = true, bool startHidden = false,
                                  int idleMinutes = 5, TopOfScreenLayout* layout = nullptr,
                                  ScreenEdgeReservation* topStrip = nullptr)
    {
        OverlayWindow::Services services;
        services.topLayout = layout;
        services.topStrip = topStrip;
        services.scheduler = &time.scheduler();
        services.host = std::make_unique<FakeOverlayWindowHost>(host);
        services.previewPanel = std::make_unique<FakeNodePreviewPanel>(panel);
        services.useSeparatePoofWindow = separatePoof;
        services.idlePillAutoHideMinutes = [this] { return idleMinutes_; };
        services.currentLatencyToken = [] { return std::optional<QUuid>(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}"))); };
        services.logLatencyMark = [this](const QString& mark, const std::optional<QUuid>&, const QMap<QString, QString>& details) {
            // Each mark is kept as mark:state, for example overlay_order_front:listening; the
            // token is left out of the record.
            latencyMarks << mark + QLatin1Char(':') + details.value(QStringLiteral("state"));
        };
        services.noteFirstTokenVisible = [this] { ++firstTokens; };
        services.startInputFocusMonitoring = [this](std::function<void(bool)> report) { focusReport = std::move(report); };
        services.stopInputFocusMonitoring = [this] { focusReport = nullptr; };
        // Status widths as a fixed-pitch font would give them: 6 points a character.
        services.view.measureStatusText = [](const QString& text) { return 6.0 * text.size(); };
        // Set before the window is built, so that a read of the auto-hide minutes during
        // construction already gets the requested value, not the default 5.
        idleMinutes_ = idleMinutes;
        window = std::make_unique<OverlayWindow>(std::move(services), suppressBoot, startHidden);
        // Runs the work that construction queued, so tests start from a settled window.
        time.settle();
    }

    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    void settle() { time.settle(); }
    OverlayPillView& view() { return window->view(); }
    // The pointer over the pill's centre (global coordinates).
    void pointerOnPill() { host.cursor = window->pillRectOnScreen().center(); }
    void pointerAway() { host.cursor = QPointF(-1000, -1000); }

    LogCapture log;
    VirtualTime time;
    FakeOverlayWindowHost::State host;
    FakeNodePreviewPanel::State panel;
    QStringList latencyMarks;
    int firstTokens = 0;
    std::function<void(bool)> focusReport;
    int idleMinutes_ = 5;
    // Declared last so that it is destroyed first: its services hold references to the fields
    // above and must not outlive them.
    std::unique_ptr<OverlayWindow> window;
};

}  // namespace ploxen::test
