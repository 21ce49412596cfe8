#pragma once

// The recording pill window as the delegate drives it, and the factory that makes one. Without the
// overlay the factory makes a surface that shows nothing and only remembers whether the AI
// presentation is hidden.

#include "input/PermissionIssueKind.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class OverlaySurface {
public:
    enum class State { mini, idle, loading, listening, locked, processing, success, recoverable, error };
    using PermissionIssueKind = ploxen::PermissionIssueKind;

    virtual ~OverlaySurface() = default;
    // False for the surface that shows nothing (no overlay in this build).
    virtual bool isAvailable() const { return false; }
    virtual void close() {}
    virtual void setOnPassiveInputFocusChanged(std::function<void(bool focused)> /*handler*/) {}
    virtual void setOnClicked(std::function<void()> /*handler*/) {}
    virtual void setOnCancelRecording(std::function<void()> /*handler*/) {}
    virtual void setOnStopRecording(std::function<void()> /*handler*/) {}
    virtual void setState(State /*state*/) {}
    virtual void setDetachedProcessingPillEnabled(bool /*enabled*/) {}
    virtual void setAIPresentationHidden(bool hidden) { aiPresentationHidden_ = hidden; }
    virtual bool isAIPresentationHidden() const { return aiPresentationHidden_; }
    virtual bool isShowingRecoverableState() const { return false; }
    virtual void dismissHintPill(bool /*animated*/) {}
    virtual void resetTransientHintSurfaces(bool /*animated*/, bool /*clearModeBadge*/) {}
    virtual void resetToMini(bool /*preservingNodePreview*/) {}
    virtual void setLockedMode(bool /*locked*/) {}
    virtual void setModeBadge(const QString& /*text*/, const std::optional<QImage>& /*icon*/) {}
    virtual void setTranscribedText(const QString& /*text*/) {}
    virtual void setListeningHint(const QString& /*hint*/) {}
    virtual void setPartialText(const QString& /*text*/, float /*progress*/) {}
    virtual void showProcessingPill(const QString& /*text*/) {}
    virtual void showPermissionHint(PermissionIssueKind /*issue*/, const std::optional<QString>& /*detail*/) {}
    // A toast for `durationSeconds`, or for the pill's default toast duration when none is given.
    virtual void showToast(const QString& /*text*/, std::optional<double> /*durationSeconds*/) {}
    virtual bool canPresentStartupWarmupStatus() const { return false; }
    virtual void cancelStartupWarmupStatusFlow(const QString& /*reason*/) {}

private:
    bool aiPresentationHidden_ = false;
};

class OverlayFactory {
public:
    virtual ~OverlayFactory() = default;
    virtual std::unique_ptr<OverlaySurface> makeOverlay(bool /*suppressBootAnimation*/, bool /*startHidden*/)
    {
        return std::make_unique<OverlaySurface>();
    }
};

}  // namespace ploxen
