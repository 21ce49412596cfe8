#pragma once

// Text delivery of the running application: the injector over the real clipboard (and the primary
// selection for the classic X terminals), XTest keystrokes, the X11 workspace and AT-SPI through
// the selection capture; the delivery entry on top; and its view of the application delegate
// (recording state, cycle, overlay, history), which it gets once the delegate exists.

#include "delivery/TextDeliveryHost.h"
#include "commands/transform/TextCommandDeliveryTargets.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QPointer>
#include <QProcessEnvironment>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Accessibility;
class AccessibilityMonitor;
class AccountDataScope;
class AppDelegate;
class Clipboard;
class CorrectionMonitor;
struct LearnedCorrection;
class DictationLatencyTelemetry;
class GlobalPointerMonitor;
class HotkeyManager;
class InAppTextInputRouter;
class TranslationResultPanel;
class KeySynthesizer;
class LastInsertionTracker;
class NotificationCenter;
class Scheduler;
class SelectionCapture;
class SummaryWorkspaceController;
class SettingsStore;
class SystemManualTextPasteboardCopier;
class SystemTextInjectionAccessibilityChecker;
class SystemTextInjectionDeliveryObserver;
class SystemTextInjectionKeyboardEventSender;
class SystemTextInjectionPasteboard;
class SystemTextInjectionSelectionProvider;
class SystemTextInjectionWorkspace;
class TextDelivery;
class TextDeliveryCoordinator;
class TextDeliveryService;
class TextInjector;
class TextInjectorDeliveryInjecting;
class Workspace;

class LiveTextDelivery final : public TextDeliveryHost {
public:
    struct Dependencies {
        SettingsStore& settings;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        Accessibility& accessibility;
        Workspace& workspace;
        Clipboard& clipboard;
        Clipboard* primarySelection = nullptr;  // none: terminals get Ctrl+Shift+V
        // Null when no synthetic keystrokes can be made here.
        KeySynthesizer* keySynthesizer = nullptr;
        SelectionCapture& capture;
        std::function<std::optional<RunningApplicationInfo>(qint64)> runningApplication;
        std::function<std::optional<RunningApplicationInfo>()> preferredExternalApp;
        // The trigger key's manager, once it exists.
        std::function<HotkeyManager*()> hotkeyManager;
        QProcessEnvironment environment;
        // Whose data is current: recent dictations are forgotten when the account changes.
        AccountDataScope* accountScope = nullptr;
        // Tells the user that an edit of dictated text was queued as a dictionary suggestion.
        std::function<void(const LearnedCorrection&)> showCorrectionFeedback;
        // Readies the managed cloud's credentials for a coming text command; none: nothing to ready.
        std::function<void()> prewarmManagedCloudCredentials = {};
        // Where deliveries note their start, outcome and end; none: they are not timed.
        DictationLatencyTelemetry* latency = nullptr;
        // The sound of a result that reached the user's application; none: silent.
        std::function<void()> playResultSound = {};
        // Whether a text input of the application in front has the keyboard focus, and since
        // when; none: never.
        const AccessibilityMonitor* inputFocus = nullptr;
    };

    explicit LiveTextDelivery(Dependencies dependencies);
    ~LiveTextDelivery() override;

    TextDeliveryService& service();
    TextDelivery& delivery() { return *delivery_; }
    TextInjector& injector() { return *injector_; }
    // What the last dictation insertion left in the application that received it.
    LastInsertionTracker& tracker() { return *tracker_; }
    void attach(AppDelegate& delegate);
    // Puts the pill's passive focus look in step with the focus of other applications and of our
    // own inputs.
    void syncPassiveInputFocusState(const QString& reason);

    // Where a transform's result (inject into the application or keep in a panel) and a composed
    // message go, on the evidence of this moment and of the running recording.
    TextCommandDeliveryTarget resolveTextCommandDeliveryTarget(bool autoInject, bool hasStrongSelectionEvidence);
    TextCommandDeliveryTarget resolveMessageComposeDeliveryTarget(bool autoInject);

    // --- TextDeliveryHost ----------------------------------------------------------------------
    bool isApplicationActive() const override;
    bool isAutomationRecording() const override;
    bool isPlainTriggerKeyDictation() const override;
    bool isDictationInFlight() const override;
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const override;
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const override;
    std::optional<DesktopWindow> capturedExternalDeliveryWindow() const override;
    std::optional<RunningApplicationInfo> preferredExternalApp() const override;
    std::optional<QUuid> taskCycleID() const override;
    std::optional<QUuid> currentCycleID() const override;
    bool canApplyEffect(const QUuid& cycle) const override;
    bool applyCycleEffect(const QUuid& cycle, const std::function<void()>& effect) override;
    bool applyPostTerminalEffect(const QUuid& cycle, const std::function<void()>& effect) override;
    bool isOverlayCompletionPending() const override;
    bool completeOverlayAfterFirstInjection(const QString& source, const std::optional<QUuid>& cycle) override;
    bool completeOverlayWithoutInjection(bool success, const std::optional<QString>& message, bool preserveNodePreview,
                                         const std::optional<QUuid>& cycle) override;
    void showTransientHint(const QString& text, double seconds, DeliveryHintStyle style) override;
    void setPassiveInputFocusActive(bool active, const QString& reason) override;
    void showTranslationResultPanel(const QString& text, const QString& targetLanguage) override;
    void showResultPanelWithoutCopying(const QString& text, const QString& targetLanguage) override;
    bool hasSummaryWorkspace() const override;
    void showTranslationInSummaryWorkspace(const QString& topic, const QString& text) override;
    // The summary workspace a selection's transform result opens in; none: the result panel.
    void setSummaryWorkspace(SummaryWorkspaceController* workspace) { summaryWorkspace_ = workspace; }
    SummaryWorkspaceController* summaryWorkspace() const { return summaryWorkspace_; }
    HotkeyType currentHotkey() const override;
    HotkeyInputState hotkeyInputState() const override;
    bool isFnConflictLikely() const override;
    bool isExternalInputFieldFocused() const override;
    std::optional<QDateTime> lastExternalInputFieldFocusChangedAt() const override;
    void recordDeliveryInHistory(const QUuid& historyEntryId, TextDeliveryResult result) override;
    void saveHistoryEntryBeforeDelivery(const QUuid& historyEntryId, const QString& text, std::function<void()> saved) override;
    void noteDeliveryStarted() override;
    void noteDeliveryOutcome(const QString& code) override;
    void noteDeliveryCompleted(const QDateTime& at) override;
    void noteVisiblePanelPresented() override;
    RecentDictationDecisionBuffer* recentDictationDecisionBuffer() override;
    void beginCorrectionMonitoring(const QString& insertedText, const std::optional<AccessibleElement>& element,
                                   const std::optional<RunningApplicationInfo>& application, bool awaitInjectedBaseline) override;
    std::optional<QString> projectedLaterDecisionText(const QString& previousText, const QString& currentText) const override;
    void prewarmManagedCloudCredentials() override;

private:
    std::optional<QUuid> resolve(const std::optional<QUuid>& cycle) const;
    TextCommandDeliveryEvidence deliveryTargetEvidence();
    TranslationResultPanel& translationPanel();

    Dependencies d_;
    QMetaObject::Connection quitConnection_;
    QPointer<AppDelegate> delegate_;
    std::unique_ptr<LastInsertionTracker> tracker_;
    std::unique_ptr<SystemTextInjectionAccessibilityChecker> accessibilityAdapter_;
    std::unique_ptr<SystemTextInjectionWorkspace> workspaceAdapter_;
    std::unique_ptr<SystemTextInjectionPasteboard> clipboardAdapter_;
    std::unique_ptr<SystemTextInjectionPasteboard> primaryAdapter_;
    std::unique_ptr<SystemTextInjectionKeyboardEventSender> keyboardAdapter_;
    std::unique_ptr<SystemTextInjectionSelectionProvider> selectionAdapter_;
    std::unique_ptr<SystemTextInjectionDeliveryObserver> observer_;
    std::unique_ptr<TextInjector> injector_;
    std::unique_ptr<TextInjectorDeliveryInjecting> injecting_;
    std::unique_ptr<SystemManualTextPasteboardCopier> manualCopier_;
    std::unique_ptr<TextDeliveryCoordinator> coordinator_;
    std::unique_ptr<InAppTextInputRouter> inApp_;
    std::unique_ptr<TextDelivery> delivery_;
    std::unique_ptr<CorrectionMonitor> correctionMonitor_;
    std::unique_ptr<GlobalPointerMonitor> translationPanelPointer_;
    std::unique_ptr<TranslationResultPanel> translationPanel_;
    SummaryWorkspaceController* summaryWorkspace_ = nullptr;
    NotificationCenter::Token accountObserver_;
};

}  // namespace ploxen
