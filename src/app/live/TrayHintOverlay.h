#pragma once

// The recording pill's stand-in while the overlay has no real form in this build: it draws
// nothing, but the problems the pill would explain (a missing microphone, missing accessibility)
// still reach the user, as a message from the tray item.

#include "ui/overlay/OverlaySurface.h"

#include <functional>

namespace ploxen {

class TrayHintOverlay final : public OverlayFactory {
public:
    // Shows one message (title, text); the tray's, in the running application.
    using MessageSink = std::function<void(const QString& title, const QString& text)>;

    explicit TrayHintOverlay(MessageSink sink) : sink_(std::move(sink)) {}

    std::unique_ptr<OverlaySurface> makeOverlay(bool suppressBootAnimation, bool startHidden) override;

private:
    MessageSink sink_;
};

}  // namespace ploxen
