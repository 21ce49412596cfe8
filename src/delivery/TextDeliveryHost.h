#pragma once

// What text delivery reads of, and asks of, the application around it: the recording state and
// the target captured at its start, the dictation cycle and the guards of its late effects, the
// overlay, the trigger key's health, the history record, the latency telemetry, correction
// learning and the panels a text can fall back to. The application implements it; the default
// bodies answer as an application without any of these (nothing recording, no cycle, nothing
// shown), so a missing part never makes a delivery look successful. Main thread.

#include "delivery/RecentDictationDecisionBuffer.h"
#include "input/HotkeyInputState.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "records/DeliveryResults.h"
#include "settings/HotkeyType.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

// How a short overlay hint looks.
enum class DeliveryHintStyle { notice, success };

class TextDeliveryHost {
public:
    virtual ~TextDeliveryHost() = default;

    // --- The application ---------------------------------------------------------------------
    virtual bool isApplicationActive() const { return false; }
    // The current recording was started by the automation hooks.
    virtual bool isAutomationRecording() const { return false; }
    // The current recording is plain dictation started with the trigger key.
    virtual bool isPlainTriggerKeyDictation() const { return false; }

    // --- The recording and its target --------------------------------------------------------
    // A dictation is recording, processing, or its overlay has not completed yet.
    virtual bool isDictationInFlight() const { return false; }
    // The external application in front when the recording started.
    virtual std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const { return std::nullopt; }
    // The focused editable place at the recording's start.
    virtual std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const { return std::nullopt; }
    // Without such a place: the window the recording began in, when it offers no accessible text
    // (a terminal).
    virtual std::optional<DesktopWindow> capturedExternalDeliveryWindow() const { return std::nullopt; }
    // The external application text should go to now (the trigger key's capture decides).
    virtual std::optional<RunningApplicationInfo> preferredExternalApp() const { return std::nullopt; }

    // --- The dictation cycle -----------------------------------------------------------------
    // The cycle the running code acts for, and the application's current one.
    virtual std::optional<QUuid> taskCycleID() const { return std::nullopt; }
    virtual std::optional<QUuid> currentCycleID() const { return std::nullopt; }
    virtual bool canApplyEffect(const QUuid& /*cycle*/) const { return false; }
    // Runs `effect` only while the account, the current cycle and the cycle's state still allow
    // effects of `cycle`; whether it ran.
    virtual bool applyCycleEffect(const QUuid& /*cycle*/, const std::function<void()>& /*effect*/) { return false; }
    // As applyCycleEffect, for effects after the cycle's end: it may have ended, but no newer one
    // may have begun.
    virtual bool applyPostTerminalEffect(const QUuid& /*cycle*/, const std::function<void()>& /*effect*/) { return false; }

    // --- The overlay -------------------------------------------------------------------------
    virtual bool isOverlayCompletionPending() const { return false; }
    // Finishes the cycle as delivered and collapses the overlay; whether this call finished it.
    virtual bool completeOverlayAfterFirstInjection(const QString& /*source*/, const std::optional<QUuid>& /*cycle*/)
    {
        return false;
    }
    // Finishes the cycle as completed without injection and shows the message; whether this call
    // finished it.
    virtual bool completeOverlayWithoutInjection(bool /*success*/, const std::optional<QString>& /*message*/,
                                                 bool /*preserveNodePreview*/, const std::optional<QUuid>& /*cycle*/)
    {
        return false;
    }
    virtual void showTransientHint(const QString& /*text*/, double /*seconds*/, DeliveryHintStyle /*style*/) {}
    // Seconds left of the overlay's release animation; none without an overlay.
    virtual std::optional<double> overlayReleasePoofRemainingSeconds() const { return std::nullopt; }
    virtual void setPassiveInputFocusActive(bool /*active*/, const QString& /*reason*/) {}

    // --- Panels ------------------------------------------------------------------------------
    virtual void showTranslationResultPanel(const QString& /*text*/, const QString& /*targetLanguage*/) {}
    // The same panel, leaving the clipboard alone until the user copies from it.
    virtual void showResultPanelWithoutCopying(const QString& /*text*/, const QString& /*targetLanguage*/) {}
    virtual void playResearchResultSound() {}
    // Whether the summary workspace exists here; without it a translated selection is shown in
    // the generated-text panel instead.
    virtual bool hasSummaryWorkspace() const { return false; }
    // Shows a translated selection as a document in the summary workspace (its owner is the
    // account of the moment; a topic shown moments ago is not shown again).
    virtual void showTranslationInSummaryWorkspace(const QString& /*topic*/, const QString& /*text*/) {}

    // --- The trigger key and the focus of other applications ---------------------------------
    virtual HotkeyType currentHotkey() const { return HotkeyType::fn; }
    virtual HotkeyInputState hotkeyInputState() const { return HotkeyInputState::missingAccessibility; }
    virtual bool isFnConflictLikely() const { return false; }
    virtual bool isExternalInputFieldFocused() const { return false; }
    virtual std::optional<QDateTime> lastExternalInputFieldFocusChangedAt() const { return std::nullopt; }

    // --- History, telemetry, learning --------------------------------------------------------
    virtual void recordDeliveryInHistory(const QUuid& /*historyEntryId*/, TextDeliveryResult /*result*/) {}
    // Before a dictation is pasted: its history entry shows `text` and is on disk when `saved`
    // runs (once, on the main thread), so a process killed right after the paste loses nothing.
    virtual void saveHistoryEntryBeforeDelivery(const QUuid& /*historyEntryId*/, const QString& /*text*/,
                                                std::function<void()> saved)
    {
        saved();
    }
    virtual void noteDeliveryStarted() {}
    virtual void noteDeliveryOutcome(const QString& /*code*/) {}
    virtual void noteDeliveryCompleted(const QDateTime& /*at*/) {}
    virtual void noteVisiblePanelPresented() {}
    virtual void beginCorrectionMonitoring(const QString& /*insertedText*/, const std::optional<AccessibleElement>& /*element*/,
                                           const std::optional<RunningApplicationInfo>& /*application*/,
                                           bool /*awaitInjectedBaseline*/)
    {
    }

    // Starts readying the managed cloud's credentials (no forced refresh) and returns at once.
    virtual void prewarmManagedCloudCredentials() {}

    // --- Later decisions ---------------------------------------------------------------------
    // The one buffer of recently verified dictations; none without one.
    virtual RecentDictationDecisionBuffer* recentDictationDecisionBuffer() { return nullptr; }
    // A decision spoken in `currentText` applied to `previousText`; none when it holds none.
    virtual std::optional<QString> projectedLaterDecisionText(const QString& /*previousText*/,
                                                              const QString& /*currentText*/) const
    {
        return std::nullopt;
    }
};

}  // namespace ploxen
