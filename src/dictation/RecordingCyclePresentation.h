#pragma once

// What the recording cycle shows and asks of the shell around it: the recording pill, the notch's
// AI presentation and research panels, the tray's recording item, the work timer's menu, the wake
// phrase, prompts and the automation context line. The application delegate implements it over
// its overlay, notch and menu; every default body does nothing, as an absent surface does. Main
// thread only.

#include "dictation/DictationCycle.h"
#include "settings/TranslationTargetLanguage.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class DictationPresentationCoordinator;

class RecordingCyclePresentation {
public:
    // The pill's states and the hint pill's styles.
    enum class PillState { mini, idle, loading, listening, locked, processing, success, recoverable, error };
    enum class HintStyle { processing, notice, failure, success };

    virtual ~RecordingCyclePresentation() = default;

    // --- The recording pill ----------------------------------------------------------------------
    virtual void setPillState(PillState /*state*/) {}
    virtual void resetPillToMini(bool /*preservingNodePreview*/) {}
    virtual void setTranscribedText(const QString& /*text*/) {}
    virtual void setPartialText(const QString& /*text*/, float /*progress*/) {}
    virtual void clearPartialText() {}
    virtual void setProcessingStatus(const QString& /*text*/) {}
    virtual void setListeningHint(const QString& /*hint*/) {}
    // No label and no icon clears the badge.
    virtual void setModeBadge(const std::optional<QString>& /*label*/, const std::optional<QImage>& /*icon*/) {}
    // The user answers no to a command waiting for its confirmation (Escape): the question closes,
    // and nothing is changed.
    virtual void declineWaitingConfirmations() {}
    virtual void setLockedLook(bool /*locked*/) {}
    virtual void setAIPresentationHidden(bool /*hidden*/) {}
    virtual bool isAIPresentationHidden() const { return false; }
    // The pill shows the success or the error state.
    virtual bool isShowingTransientResultState() const { return false; }
    virtual void setAudioLevel(float /*level*/) {}
    virtual void resetTransientHintSurfaces(bool /*animated*/, bool /*clearModeBadge*/) {}
    virtual void setDetachedProcessingPillEnabled(bool /*enabled*/) {}
    virtual void showToast(const QString& /*text*/, double /*durationSeconds*/) {}
    // A toast outlives the pill's reset to mini; a cancel puts it away with this.
    virtual void dismissToast() {}
    virtual void showTranslationTargetPicker(const QList<TranslationTargetLanguage>& /*targets*/,
                                             const QString& /*selectedCode*/,
                                             std::function<void(const QString& code)> /*onSelect*/)
    {
    }
    virtual void clearTranslationTargetPicker() {}
    // Clears the hint surfaces, shows the AI presentation and sets the pill to processing with
    // `text` as its status.
    virtual void showProcessingPill(const QString& /*text*/) {}
    virtual void cancelLoadingPillSequencer() {}
    virtual void cancelStartupWarmupStatusFlow(const QString& /*reason*/) {}
    // A detached status pill in `style` for `durationSeconds`, after clearing the transient
    // surfaces (and the pill back to mini when nothing records).
    virtual void showTransientProcessingInfo(const QString& /*text*/, double /*durationSeconds*/, HintStyle /*style*/) {}
    // The transient hint banner, with a button running `action` when a title is given.
    virtual void showCommandHintBanner(const QString& /*text*/, double /*durationSeconds*/,
                                       const std::optional<QString>& /*actionTitle*/, std::function<void()> /*action*/)
    {
    }
    // The end of a cycle that finished without injection: success or the error, then the delayed
    // reset of the pill, each late step passing the post-terminal guard of `cycle`.
    virtual void presentCompletionWithoutInjection(bool /*success*/, const std::optional<QString>& /*errorMessage*/,
                                                   bool /*preserveNodePreview*/, const DictationCycleID& /*cycle*/)
    {
    }
    // The live preview of dictation; none while no delegate presents it.
    virtual DictationPresentationCoordinator* dictationPresentation() { return nullptr; }
    // The pill's confirmation animation, in its default length.
    virtual void triggerConfirmationPoof() {}
    // A saved note's preview beside the pill for `durationSeconds`; `onOpen` opens the note.
    virtual void showNotePreview(const QString& /*text*/, const std::optional<QUuid>& /*noteId*/, double /*durationSeconds*/,
                                 std::function<void()> /*onOpen*/)
    {
    }
    // The status of a running command: on the pill (or the notch when it owns the AI presentation),
    // as the compose flow shows it, or as a deterministic loading status of `ownerSourcePrefix`.
    virtual void presentAICommandProcessingStatus(const QString& /*text*/, const QString& /*phase*/) {}
    virtual void updateMessageComposeProcessingStatus(const QString& /*text*/, const QString& /*phase*/) {}
    virtual void presentDeterministicLoadingStatus(const QString& /*text*/, const QString& /*phase*/,
                                                   const QString& /*ownerSourcePrefix*/)
    {
    }
    // Whether the notch presents the research status of this command (never without a notch).
    virtual bool currentNotchOwnsResearchStatus(bool /*isOverlayOnly*/, bool /*modeIsAICommand*/) const { return false; }

    // --- The notch, the AI presentation and research panels ---------------------------------------
    virtual void setNotchAIPresentationPinned(bool /*pinned*/, const QString& /*reason*/) {}
    virtual void hideNotch(bool /*force*/) {}
    // The notch's progress at "Ready", its compact giving way to the research panel below it.
    virtual void markNotchReadyForExpandedPanel() {}
    virtual void completeAndRetractNotch() {}
    // Hides or shows the pill as the notch owns the AI presentation or not; true when it does.
    virtual bool syncOverlayWithNotchAIOwnership(const QString& /*phase*/, const std::optional<QUuid>& /*token*/) { return false; }
    // Hands the AI presentation of `token`'s interaction to the overlay for `phase`.
    virtual void handAIPresentationToOverlay(const QString& /*phase*/, const std::optional<QUuid>& /*token*/) {}
    virtual void cancelPendingResearchOwnerTransition(const QString& /*reason*/) {}
    // For log lines only.
    virtual QString notchStateDescription() const { return QStringLiteral("hidden"); }
    virtual bool isNotchCompactVisible() const { return false; }
    // What the notch shows is an AI command's (not a meeting's, a timer's or a due reminder's).
    virtual bool isNotchShowingAIPresentation() const { return isNotchCompactVisible(); }
    virtual bool isResearchPanelVisible() const { return false; }
    // An Escape that nothing took in our window `pressedIn` (the main window): the newest of our
    // windows that came up by themselves and close on Escape (an alert card, an answer panel)
    // takes it, as if pressed there. True when one showed and took it.
    virtual bool handEscapeToWindowThatCameUp(QObject* /*pressedIn*/) { return false; }
    virtual void closeResearchPanel(bool /*animated*/) {}
    virtual void closeResearchSummaryPanel() {}

    // --- The shell -----------------------------------------------------------------------------
    // The main window's notes page at a note, and its assistant chat.
    virtual void openNotes(const std::optional<QUuid>& /*noteId*/) {}
    virtual void openAssistantChat() {}
    virtual void setRecordingMenuItemTitle(const QString& /*title*/) {}
    virtual void refreshWorkTimerUI() {}
    virtual void updateWakeWordListeningState(const QString& /*reason*/) {}
    virtual void suppressStartupVisualNoise(const QString& /*reason*/) {}
    virtual void requestMicrophonePermissionsIfNeeded(const QString& /*trigger*/) {}
    virtual void logRuntimeContext(const QString& /*trigger*/) {}
};

}  // namespace ploxen
