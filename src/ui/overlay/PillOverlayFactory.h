#pragma once

// Makes the real recording pill: the overlay window on a Qt Quick window, with the note and
// reminder preview panel, the separate poof window where a compositor can show it, and the
// services the pill reads from the rest of the application.

#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/OverlayWindow.h"

#include <functional>

namespace ploxen {

class PillOverlayFactory final : public OverlayFactory {
public:
    // Fills what the window reads of the rest of the application (settings, latency trace,
    // telemetry, focus monitor, the delegate's status layer); called for every window made.
    using Configure = std::function<void(OverlayWindow::Services&)>;

    explicit PillOverlayFactory(Configure configure = {}) : configure_(std::move(configure)) {}

    std::unique_ptr<OverlaySurface> makeOverlay(bool suppressBootAnimation, bool startHidden) override;

    // The services of a window on this desktop, before `configure` adds the application's.
    static OverlayWindow::Services liveServices();

private:
    Configure configure_;
};

}  // namespace ploxen
