/*
 * Builds an overlay window from the desktop's own services, after the application's callback has
 * had the chance to fill in or replace any of them.
 */
#include "ui/overlay/PillOverlayFactory.h"

#include "ui/overlay/QuickNodePreviewPanel.h"
#include "ui/overlay/QuickOverlayWindowHost.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/PlatformVisuals.h"

namespace ploxen {

// The host and the poof choice use one compositor reading, so they cannot disagree. The returned
// value owns the host and the preview panel, while `topLayout` points at a shared object.
OverlayWindow::Services PillOverlayFactory::liveServices()
{
    OverlayWindow::Services services;
    const bool compositor = PlatformVisuals::hasCompositor();
    services.host = std::make_unique<QuickOverlayWindowHost>(compositor);
    services.previewPanel = std::make_unique<QuickNodePreviewPanel>();
    services.topLayout = &TopOfScreenLayout::shared();
    // A poof window of its own needs translucency; without a compositor no poof can show.
    services.useSeparatePoofWindow = !PlatformVisuals::isTahoeOrLater() && compositor;
    return services;
}

std::unique_ptr<OverlaySurface> PillOverlayFactory::makeOverlay(bool suppressBootAnimation, bool startHidden)
{
    OverlayWindow::Services services = liveServices();
    if (configure_)
        configure_(services);
    return std::make_unique<OverlayWindow>(std::move(services), suppressBootAnimation, startHidden);
}

}  // namespace ploxen
