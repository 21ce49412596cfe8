#include "input/HotkeyEngine.h"

#include "platform/Scheduler.h"

namespace ploxen {

HotkeyEngine::HotkeyEngine(const HotkeyEngineServices& services)
{
    if (!services.scheduler || !services.modifierProbe || !services.latencyTrace)
        qFatal("HotkeyEngine needs every service of HotkeyEngineServices");
    dispatch_ = std::make_unique<HotkeyIntentDispatcher>(*services.scheduler, *services.modifierProbe, *services.latencyTrace);
    tap_ = std::make_unique<HotkeyEventTap>(HotkeyEventTap::Services{services.scheduler, services.listener,
                                                                     services.workspace, services.updateLastKnownExternalApp,
                                                                     services.modifierProbe});
    HotkeyManagerServices managerServices;
    managerServices.clock = &services.scheduler->clock();
    managerServices.capturedEventDeliveryQueue = services.capturedEventDeliveryQueue;
    managerServices.intentDispatch = dispatch_.get();
    managerServices.tapLifecycle = tap_.get();
    managerServices.pressCapture = services.pressCapture;
    managerServices.debugEventLog = services.debugEventLog;
    managerServices.keyEventMonitor = services.keyEventMonitor;
    managerServices.isAccessibilityTrusted = services.isAccessibilityTrusted;
    manager_ = std::make_unique<HotkeyManager>(managerServices);
    dispatch_->attach(*manager_);
    tap_->attach(*manager_);
}

HotkeyEngine::~HotkeyEngine()
{
    // Destroying the engine stops the listener first, while the manager still exists.
    tap_->stop();
    manager_.reset();
}

}  // namespace ploxen
