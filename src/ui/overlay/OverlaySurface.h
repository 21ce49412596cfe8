#pragma once

// The recording pill window as the delegate drives it, and the factory that makes one. Without the
// overlay the factory makes a surface that shows nothing and only remembers whether the AI
// presentation is hidden.

#include "input/PermissionIssueKind.h"
#include "settings/TranslationTargetLanguage.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "ui/overlay/OverlayState.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class OverlaySurface {
public:
    using State = OverlayState;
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
    virtual State runtimeState() const { return State::mini; }
    virtual void setDetachedProcessingPillEnabled(bool /*enabled*/) {}
    virtual void setAIPresentationHidden(bool hidden) { aiPresentationHidden_ = hidden; }
    virtual bool isAIPresentationHidden() const { return aiPresentationHidden_; }
    virtual bool isShowingRecoverableState() const { return false; }
    virtual bool isShowingTransientResultState() const { return false; }
    virtual void dismissHintPill(bool /*animated*/) {}
    virtual void resetTransientHintSurfaces(bool /*animated*/, bool /*clearModeBadge*/) {}
    virtual void resetToMini(bool /*preservingNodePreview*/) {}
    virtual void setLockedMode(bool /*locked*/) {}
    virtual void setPassiveInputFocusActive(bool /*active*/, const QString& /*reason*/) {}
    virtual void setAudioLevel(float /*level*/) {}
    virtual void setModeBadge(const QString& /*text*/, const std::optional<QImage>& /*icon*/) {}
    // Removes the mode badge (text and icon).
    virtual void clearModeBadge() {}
    virtual void setTranscribedText(const QString& /*text*/) {}
    virtual void setListeningHint(const QString& /*hint*/) {}
    // Says `words` to a screen reader once, unasked, without showing them: for what happened
    // where no window of ours stays up to say it (a sign-in whose popover closed).
    virtual void announce(const QString& /*words*/) {}
    virtual void showAutoLockHint() {}
    virtual void setPartialText(const QString& /*text*/, float /*progress*/) {}
    virtual void clearPartialText() {}
    virtual void setProcessingStatus(const QString& /*text*/) {}
    virtual void setSuccessStatus(const QString& /*text*/) {}
    virtual void showProcessingPill(const QString& /*text*/) {}
    virtual void showDetachedStatusPill(const QString& /*text*/, OverlayHintPillStyle /*style*/, double /*durationSeconds*/) {}
    virtual void showPermissionHint(PermissionIssueKind /*issue*/, const std::optional<QString>& /*detail*/) {}
    virtual void showHotkeyPermissionMissingToast() {}
    // A toast for `durationSeconds`, or for the pill's default toast duration when none is given.
    virtual void showToast(const QString& /*text*/, std::optional<double> /*durationSeconds*/) {}
    // A toast keeps its time over a reset to mini (a notice of the dictation that just ended); a
    // cancel puts it away with this.
    virtual void dismissToast() {}
    virtual void setTranslationTargetPicker(const QList<TranslationTargetLanguage>& /*targets*/,
                                            const QString& /*selectedCode*/,
                                            std::function<void(const QString& code)> /*onSelect*/)
    {
    }
    virtual void clearTranslationTargetPicker() {}
    // Plays the poof that confirms an action; 0.55 s when no duration is given.
    virtual void triggerConfirmationPoof(std::optional<double> /*durationSeconds*/) {}
    // Seconds left of the release animation (0 when none plays); main thread only.
    virtual double releasePoofRemainingDuration() const { return 0; }
    // A card under the pill confirming a saved note or reminder for `durationSeconds` (4 s when
    // none); clickable when `onOpen` is given (and, for a note, its id).
    virtual void showNotePreview(const QString& /*text*/, const std::optional<QUuid>& /*noteId*/,
                                 std::optional<double> /*durationSeconds*/, std::function<void()> /*onOpen*/)
    {
    }
    virtual void showReminderPreview(const QString& /*text*/, std::optional<double> /*durationSeconds*/,
                                     std::function<void()> /*onOpen*/)
    {
    }
    // At rest: lets go of the windows the pill builds only to show a card (the note and reminder
    // card) while none shows; the next card builds them again. Gives how many were let go.
    virtual int releaseHiddenCards() { return 0; }
    virtual bool canPresentStartupWarmupStatus() const { return false; }
    // Ends the start-up warm-up state: briefly "Ploxen Ready" when asked and the pill may show it,
    // then the resting pill.
    virtual void completeStartupWarmupStatusFlow(bool /*showReadyState*/) {}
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
