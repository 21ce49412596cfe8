#include "app/live/LiveTextDelivery.h"

#include "text/CorrectionMonitor.h"
#include "text/ThoughtAwareDictationPolicy.h"

#include "app/AppDelegate.h"
#include "app/shell/ShellNotifications.h"
#include "delivery/InAppTextInputRouter.h"
#include "delivery/LastInsertionTracker.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryCoordinator.h"
#include "delivery/TextInjector.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "input/HotkeyManager.h"
#include "input/HotkeyService.h"
#include "input/capture/AccessibilityMonitor.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/x11/X11GlobalPointerMonitor.h"
#include "records/DictationProcessingRecord.h"
#include "research/SummaryWorkspaceController.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/TranslationResultPanel.h"

#include <QGuiApplication>

namespace ploxen {

namespace {

void postTransientHint(NotificationCenter& notifications, const QString& text, double seconds, DeliveryHintStyle style)
{
    ShellNotifications::TransientProcessingInfo info;
    info.text = text;
    info.duration = seconds;
    info.style = style == DeliveryHintStyle::success ? OverlayHintPillStyle::success : OverlayHintPillStyle::notice;
    notifications.post(QString(ShellNotifications::transientProcessingInfoRequested), nullptr, info.userInfo());
}

// How long quitting waits for the clipboard manager to take the clipboard over (as long as Qt's
// own hand-over at exit would).
constexpr Duration kClipboardHandOverLimit = std::chrono::seconds(5);

}  // namespace

LiveTextDelivery::LiveTextDelivery(Dependencies dependencies) : d_(std::move(dependencies))
{
    tracker_ = std::make_unique<LastInsertionTracker>(d_.scheduler.clock());
    accessibilityAdapter_ = std::make_unique<SystemTextInjectionAccessibilityChecker>(d_.accessibility);
    SystemTextInjectionWorkspace::Services workspace;
    workspace.workspace = &d_.workspace;
    workspace.runningApplication = d_.runningApplication;
    workspace.preferredExternalApp = d_.preferredExternalApp;
    workspace.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    workspaceAdapter_ = std::make_unique<SystemTextInjectionWorkspace>(std::move(workspace));
    clipboardAdapter_ = std::make_unique<SystemTextInjectionPasteboard>(d_.clipboard);
    if (d_.primarySelection)
        primaryAdapter_ = std::make_unique<SystemTextInjectionPasteboard>(*d_.primarySelection);
    // The trigger key's listener hears every key of the session: whether one was typed into a
    // terminal since the last paste there.
    keyboardAdapter_ = std::make_unique<SystemTextInjectionKeyboardEventSender>(
        d_.keySynthesizer, [hotkeys = d_.hotkeyManager]() -> std::optional<quint64> {
            HotkeyManager* manager = hotkeys ? hotkeys() : nullptr;
            return manager ? manager->typedKeyCount() : std::nullopt;
        });
    selectionAdapter_ = std::make_unique<SystemTextInjectionSelectionProvider>(d_.capture, d_.accessibility);
    SystemTextInjectionDeliveryObserver::Services observing;
    observing.tracker = tracker_.get();
    observing.scheduler = &d_.scheduler;
    observing.isQAAutomationRun = d_.environment.value(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION")) == QLatin1String("1");
    observing.beginCorrectionMonitoring = [this](const QString& text, const std::optional<AccessibleElement>& element,
                                                 const std::optional<RunningApplicationInfo>& application, bool awaitBaseline) {
        beginCorrectionMonitoring(text, element, application, awaitBaseline);
    };
    observing.noteDeliveryCompleted = [this](const QDateTime& at) { noteDeliveryCompleted(at); };
    observer_ = std::make_unique<SystemTextInjectionDeliveryObserver>(std::move(observing));
    // Learns from the user's own fix of dictated text in the field it went into (only that field,
    // never a password field): the pair waits in the dictionary's suggestions for a confirmation.
    CorrectionMonitor::Environment monitoring;
    monitoring.accessibility = &d_.accessibility;
    monitoring.scheduler = &d_.scheduler;
    monitoring.registerSuggestion = [settings = &d_.settings](const LearnedCorrection& pair) {
        return settings->registerLearnedCorrection(pair.source, pair.target, true);
    };
    monitoring.showFeedback = d_.showCorrectionFeedback;
    correctionMonitor_ = std::make_unique<CorrectionMonitor>(std::move(monitoring));

    TextInjector::Adapters adapters;
    adapters.accessibility = accessibilityAdapter_.get();
    adapters.workspace = workspaceAdapter_.get();
    adapters.pasteboard = clipboardAdapter_.get();
    adapters.primarySelection = primaryAdapter_.get();
    adapters.keyboard = keyboardAdapter_.get();
    adapters.selection = selectionAdapter_.get();
    adapters.scheduler = &d_.scheduler;
    adapters.observer = observer_.get();
    injector_ = std::make_unique<TextInjector>(adapters);
    // A paste's restore step would never run once the event loop has ended: the user's clipboard
    // comes back, then goes to the desktop's clipboard manager (when one runs) while this process
    // still serves the manager's requests, so that it outlives the application.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        quitConnection_ = QObject::connect(application, &QCoreApplication::aboutToQuit,
                                           [injector = injector_.get(), clipboard = &d_.clipboard] {
                                               injector->giveClipboardBackBeforeExit();
                                               clipboard->handOverBeforeExit(kClipboardHandOverLimit);
                                           });
    }
    injecting_ = std::make_unique<TextInjectorDeliveryInjecting>(*injector_);
    manualCopier_ = std::make_unique<SystemManualTextPasteboardCopier>(d_.clipboard, d_.primarySelection);
    coordinator_ = std::make_unique<TextDeliveryCoordinator>(*injecting_, *manualCopier_);

    InAppTextInputRouter::Services inApp;
    inApp.notifications = &d_.notifications;
    inApp.isApplicationActive = [this] { return isApplicationActive(); };
    inApp.isExternalInputFieldFocused = [this] { return isExternalInputFieldFocused(); };
    inApp.setPassiveInputFocusActive = [this](bool active, const QString& reason) { setPassiveInputFocusActive(active, reason); };
    inApp.activeTargetChanged = [this](std::optional<AppNotifications::PloxenTextInputTarget> target) {
        if (!delegate_)
            return;
        std::optional<PloxenTextInputTarget> own;
        if (target)
            own = *target == AppNotifications::PloxenTextInputTarget::assistantComposer ? PloxenTextInputTarget::assistantComposer
                                                                                        : PloxenTextInputTarget::noteEditor;
        delegate_->syncActivePloxenTextInputTarget(own);
    };
    inApp_ = std::make_unique<InAppTextInputRouter>(std::move(inApp));

    TextDelivery::Services services;
    services.host = this;
    services.coordinator = coordinator_.get();
    services.inApp = inApp_.get();
    services.accessibility = accessibilityAdapter_.get();
    services.workspace = workspaceAdapter_.get();
    services.selection = selectionAdapter_.get();
    services.capture = &d_.capture;
    services.desktopAccessibility = &d_.accessibility;
    services.tracker = tracker_.get();
    services.scheduler = &d_.scheduler;
    services.environment = d_.environment;
    delivery_ = std::make_unique<TextDelivery>(std::move(services));

    // A later decision of one account never reaches text delivered for another.
    if (d_.accountScope) {
        accountObserver_ = d_.accountScope->notificationCenter().addObserver(
            AccountDataScope::kAccountDataDidChange, d_.accountScope, [this](const Notification&) {
                if (RecentDictationDecisionBuffer* buffer = recentDictationDecisionBuffer())
                    buffer->reset();
            });
    }
}

LiveTextDelivery::~LiveTextDelivery() { QObject::disconnect(quitConnection_); }

TextDeliveryService& LiveTextDelivery::service() { return *delivery_; }

void LiveTextDelivery::attach(AppDelegate& delegate) { delegate_ = &delegate; }

void LiveTextDelivery::syncPassiveInputFocusState(const QString& reason)
{
    inApp_->syncPassiveInputFocusState(reason);
}

// --- The application and the recording --------------------------------------------------------------

bool LiveTextDelivery::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool LiveTextDelivery::isAutomationRecording() const
{
    return delegate_ && delegate_->state().currentRecordingTrigger == RecordingTriggerSource::qaAutomation;
}

bool LiveTextDelivery::isPlainTriggerKeyDictation() const
{
    return delegate_ && delegate_->state().currentInputMode == InputMode::dictation
           && delegate_->state().currentRecordingTrigger == RecordingTriggerSource::hotkey;
}

bool LiveTextDelivery::isDictationInFlight() const
{
    if (!delegate_)
        return false;
    const AppDelegateState& state = delegate_->state();
    const HotkeyManager* manager = d_.hotkeyManager ? d_.hotkeyManager() : nullptr;
    // The overlay's completion is pending from the start, before any cycle: only a cycle that can
    // still end makes it count.
    const bool pendingCycle = state.overlayCompletionState == OverlayCompletionState::pending && state.currentDictationCycleID
                              && state.dictationCycleFinalizer.canApplyEffect(*state.currentDictationCycleID);
    return state.isRecording || (manager && manager->isProcessing()) || pendingCycle;
}

TextCommandDeliveryEvidence LiveTextDelivery::deliveryTargetEvidence()
{
    TextCommandDeliveryEvidence evidence;
    evidence.currentHotkey = currentHotkey();
    evidence.hotkeyInputState = hotkeyInputState();
    evidence.hotkeyConflictLikely = isFnConflictLikely();
    // What the recording captured still describes the present while it records, is processed or
    // awaits its overlay completion.
    evidence.recordingCaptureIsCurrent = isDictationInFlight();
    if (delegate_) {
        evidence.capturedHadEditableFocusAtRecordingStart = delegate_->state().capturedHadEditableFocusAtRecordingStart;
        evidence.capturedPreferredExternalApp = delegate_->state().capturedPreferredExternalAppForInjection;
    }
    SelectionCapture* capture = &d_.capture;
    evidence.focusedElementEditable = [capture] {
        return capture->isFocusedElementEditableWithin(std::nullopt, SelectionCapture::focusedFieldBudget);
    };
    evidence.preferredExternalAppForInjection = [this] { return preferredExternalApp(); };
    TextDelivery* delivery = delivery_.get();
    evidence.hasRecentExternalEditableFocus = [delivery] { return delivery->hasRecentExternalEditableFocus(); };
    evidence.hasLikelyExternalInjectionTarget = [delivery](const std::optional<RunningApplicationInfo>& app) {
        return delivery->hasLikelyExternalInjectionTarget(app);
    };
    evidence.shouldInjectIntoActivePloxenInput = [delivery] { return delivery->shouldInjectIntoActivePloxenInput(); };
    return evidence;
}

TextCommandDeliveryTarget LiveTextDelivery::resolveTextCommandDeliveryTarget(bool autoInject, bool hasStrongSelectionEvidence)
{
    return TextCommandDeliveryTargets::forTextCommand(deliveryTargetEvidence(), autoInject, hasStrongSelectionEvidence);
}

TextCommandDeliveryTarget LiveTextDelivery::resolveMessageComposeDeliveryTarget(bool autoInject)
{
    return TextCommandDeliveryTargets::forMessageCompose(deliveryTargetEvidence(), autoInject);
}

std::optional<RunningApplicationInfo> LiveTextDelivery::capturedPreferredExternalApp() const
{
    return delegate_ ? delegate_->state().capturedPreferredExternalAppForInjection : std::nullopt;
}

std::optional<ExactTextReplacementTarget> LiveTextDelivery::capturedExternalDeliveryTarget() const
{
    return delegate_ ? delegate_->state().capturedExternalDeliveryTarget : std::nullopt;
}

std::optional<DesktopWindow> LiveTextDelivery::capturedExternalDeliveryWindow() const
{
    return delegate_ ? delegate_->state().capturedExternalDeliveryWindow : std::nullopt;
}

std::optional<RunningApplicationInfo> LiveTextDelivery::preferredExternalApp() const
{
    return d_.preferredExternalApp ? d_.preferredExternalApp() : std::nullopt;
}

// --- The cycle ---------------------------------------------------------------------------------------

std::optional<QUuid> LiveTextDelivery::taskCycleID() const
{
    const std::optional<DictationCycleID> bound = DictationCycleTaskContext::cycleID();
    return bound ? std::optional(bound->rawValue()) : std::nullopt;
}

std::optional<QUuid> LiveTextDelivery::currentCycleID() const
{
    if (!delegate_ || !delegate_->currentDictationCycleID())
        return std::nullopt;
    return delegate_->currentDictationCycleID()->rawValue();
}

std::optional<QUuid> LiveTextDelivery::resolve(const std::optional<QUuid>& cycle) const
{
    if (cycle)
        return cycle;
    if (const std::optional<QUuid> bound = taskCycleID())
        return bound;
    return currentCycleID();
}

bool LiveTextDelivery::canApplyEffect(const QUuid& cycle) const
{
    return delegate_ && delegate_->state().dictationCycleFinalizer.canApplyEffect(DictationCycleID(cycle));
}

bool LiveTextDelivery::applyCycleEffect(const QUuid& cycle, const std::function<void()>& effect)
{
    return delegate_ && delegate_->apply(effect, DictationCycleID(cycle));
}

bool LiveTextDelivery::applyPostTerminalEffect(const QUuid& cycle, const std::function<void()>& effect)
{
    return delegate_ && delegate_->applyPostTerminalEffect(effect, DictationCycleID(cycle));
}

// --- The overlay -------------------------------------------------------------------------------------

bool LiveTextDelivery::isOverlayCompletionPending() const
{
    return delegate_ && delegate_->state().overlayCompletionState == OverlayCompletionState::pending;
}

bool LiveTextDelivery::completeOverlayAfterFirstInjection(const QString& source, const std::optional<QUuid>& cycle)
{
    const std::optional<QUuid> resolved = resolve(cycle);
    if (!delegate_ || !resolved || !delegate_->finishCycle(DictationCycleOutcome::delivered(), DictationCycleID(*resolved)))
        return false;
    if (d_.latency)
        d_.latency->finishSuccessAfterInjection();
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("✅"))
        .text(QStringLiteral("Injection complete (%1) -> collapsing overlay immediately").arg(source));
    if (d_.playResultSound)
        d_.playResultSound();
    delegate_->presentCompletionAfterFirstInjection(DictationCycleID(*resolved));
    return true;
}

bool LiveTextDelivery::completeOverlayWithoutInjection(bool success, const std::optional<QString>& message,
                                                       bool preserveNodePreview, const std::optional<QUuid>& cycle)
{
    const std::optional<QUuid> resolved = resolve(cycle);
    if (!delegate_ || !resolved
        || !delegate_->finishCycle(DictationCycleOutcome::completedWithoutInjection(success), DictationCycleID(*resolved)))
        return false;
    // On a later turn, so that what the caller notes right after (a panel shown) still counts.
    if (DictationLatencyTelemetry* latency = d_.latency) {
        const std::optional<QString> failureReason = success ? std::nullopt : message;
        d_.scheduler.schedule(Duration::zero(), [latency, success, failureReason] {
            latency->finishWithoutInjection(success, failureReason);
        });
    }
    delegate_->presentCompletionWithoutInjection(success, message, preserveNodePreview, DictationCycleID(*resolved));
    // The caller's words stay in sight after the result state: the hint comes once the step has run.
    // A failure's words follow its error look from the delegate's own step instead, so that the
    // hint's processing look never replaces the error look.
    if (message && success) {
        d_.scheduler.schedule(Duration::zero(), [notifications = &d_.notifications, text = *message] {
            postTransientHint(*notifications, text, 4.0, DeliveryHintStyle::success);
        });
    }
    return true;
}

void LiveTextDelivery::showTransientHint(const QString& text, double seconds, DeliveryHintStyle style)
{
    // The delivery's own words (where the text went), never dictated ones, as the failure words are.
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("💬")).text(QStringLiteral("Delivery words: ") + text);
    postTransientHint(d_.notifications, text, seconds, style);
}

void LiveTextDelivery::setPassiveInputFocusActive(bool active, const QString& reason)
{
    if (delegate_ && delegate_->overlayWindow())
        delegate_->overlayWindow()->setPassiveInputFocusActive(active, reason);
}

TranslationResultPanel& LiveTextDelivery::translationPanel()
{
    if (!translationPanel_) {
        TranslationResultPanel::Services services;
        services.clipboard = &d_.clipboard;
        translationPanelPointer_ = std::make_unique<X11GlobalPointerMonitor>();
        services.pointer = translationPanelPointer_.get();
        translationPanel_ = std::make_unique<TranslationResultPanel>(services);
    }
    return *translationPanel_;
}

void LiveTextDelivery::showTranslationResultPanel(const QString& text, const QString& targetLanguage)
{
    translationPanel().show(text, targetLanguage);
}

void LiveTextDelivery::showResultPanelWithoutCopying(const QString& text, const QString& targetLanguage)
{
    translationPanel().show(text, targetLanguage, TranslationResultPanel::Copying::onRequest);
}

bool LiveTextDelivery::hasSummaryWorkspace() const
{
    return summaryWorkspace_ && summaryWorkspace_->isAvailable();
}

void LiveTextDelivery::showTranslationInSummaryWorkspace(const QString& topic, const QString& text)
{
    const QString kind = topic.startsWith(QLatin1String("Translation")) ? QStringLiteral("Translation") : topic;
    // Nobody signed in, or an account that changed meanwhile, gets no workspace: the result
    // still shows, in the panel.
    if (!summaryWorkspace_ || !summaryWorkspace_->showTransformedSelection(topic, text, kind))
        translationPanel().show(text, QString(), TranslationResultPanel::Copying::onRequest);
}

// --- The trigger key, history, later decisions --------------------------------------------------------

HotkeyType LiveTextDelivery::currentHotkey() const
{
    return d_.settings.hotkey();
}

HotkeyInputState LiveTextDelivery::hotkeyInputState() const
{
    HotkeyManager* manager = d_.hotkeyManager ? d_.hotkeyManager() : nullptr;
    return manager ? manager->inputState().get() : TextDeliveryHost::hotkeyInputState();
}

bool LiveTextDelivery::isFnConflictLikely() const
{
    HotkeyManager* manager = d_.hotkeyManager ? d_.hotkeyManager() : nullptr;
    return manager && manager->isFnConflictLikely().get();
}

bool LiveTextDelivery::isExternalInputFieldFocused() const
{
    return d_.inputFocus && d_.inputFocus->isInputFieldFocused();
}

std::optional<QDateTime> LiveTextDelivery::lastExternalInputFieldFocusChangedAt() const
{
    return d_.inputFocus ? d_.inputFocus->lastInputFieldFocusChangedAt() : std::nullopt;
}

void LiveTextDelivery::recordDeliveryInHistory(const QUuid& historyEntryId, TextDeliveryResult result)
{
    d_.settings.updateHistoryProcessingRecord(historyEntryId, [result](const DictationProcessingRecord& record) {
        return record.recordingDelivery(result);
    });
}

void LiveTextDelivery::saveHistoryEntryBeforeDelivery(const QUuid& historyEntryId, const QString& text,
                                                      std::function<void()> saved)
{
    d_.settings.saveHistoryEntryBeforeDelivery(historyEntryId, text, std::move(saved));
}

void LiveTextDelivery::beginCorrectionMonitoring(const QString& insertedText, const std::optional<AccessibleElement>& element,
                                                 const std::optional<RunningApplicationInfo>& application, bool awaitInjectedBaseline)
{
    correctionMonitor_->beginMonitoring(insertedText, element,
                                        application ? std::optional<qint64>(application->processIdentifier) : std::nullopt,
                                        awaitInjectedBaseline);
}

std::optional<QString> LiveTextDelivery::projectedLaterDecisionText(const QString& previousText, const QString& currentText) const
{
    return ThoughtAwareDictationPolicy::projectedLaterDecisionText(previousText, currentText);
}

// --- Latency ------------------------------------------------------------------------------------------

void LiveTextDelivery::noteDeliveryStarted()
{
    if (d_.latency)
        d_.latency->noteDeliveryStarted();
}

void LiveTextDelivery::noteDeliveryOutcome(const QString& code)
{
    if (d_.latency)
        d_.latency->noteDeliveryOutcome(code);
}

void LiveTextDelivery::noteDeliveryCompleted(const QDateTime& at)
{
    // The injector reports the end without an outcome; the delivery entry notes that itself.
    if (d_.latency)
        d_.latency->noteDeliveryCompleted(std::nullopt, at);
}

void LiveTextDelivery::noteVisiblePanelPresented()
{
    if (d_.latency)
        d_.latency->noteVisiblePanelPresented();
}

RecentDictationDecisionBuffer* LiveTextDelivery::recentDictationDecisionBuffer()
{
    return delegate_ ? &delegate_->recentDictationDecisionBuffer() : nullptr;
}

void LiveTextDelivery::prewarmManagedCloudCredentials()
{
    if (d_.prewarmManagedCloudCredentials)
        d_.prewarmManagedCloudCredentials();
    // A text command may end in the summary workspace: its page loads while the model writes.
    if (summaryWorkspace_)
        summaryWorkspace_->prewarm();
}

}  // namespace ploxen
