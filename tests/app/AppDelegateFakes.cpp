/*
 * Turns calls on the fakes into lines of text in a shared journal, and answers queries from plain
 * fields that a test can set beforehand. Commands append a line with their arguments, and some
 * also store a value for a later query or for the test. The const queries add nothing to the
 * journal, so polling does not disturb an expected sequence. Handlers that are stored wait until a
 * test calls them; observeState() also runs its callback at once, and
 * checkFnSystemActionIfNeeded() may use its callback without storing it. The exact text of a line
 * matters, down to commas and spaces.
 */
#include "app/AppDelegateFakes.h"

#include "records/AppNotifications.h"
#include "records/SoundScope.h"
#include "research/ResearchExecutionProgress.h"

namespace ploxen::test {

void FakeAccountSession::beginSavedSessionRestoreIfNeeded()
{
    j.add(QStringLiteral("Auth.beginSavedSessionRestoreIfNeeded"));
}

void FakeDiagnostics::bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>&)
{
    // The comma travels with the reason, so a bump of launch with reason cold gives
    // Diagnostics.bump(launch,cold), and without a reason Diagnostics.bump(launch). The third
    // argument is left out, so a test cannot check it here.
    j.add(QStringLiteral("Diagnostics.bump(%1%2)").arg(event, reason ? QStringLiteral(",") + *reason : QString()));
}

void FakeDiagnostics::startSnapshotTimerIfNeeded()
{
    j.add(QStringLiteral("Diagnostics.startSnapshotTimerIfNeeded"));
}

void FakeDiagnostics::emitSnapshotNow(const QString& trigger)
{
    j.add(QStringLiteral("Diagnostics.emitSnapshotNow(%1)").arg(trigger));
}

void FakeHealth::start(std::function<void()> tick)
{
    // The callback is kept but not run, and no timer is started. A test plays the periodic tick by
    // calling periodic() itself.
    periodic = std::move(tick);
    j.add(QStringLiteral("Health.start"));
}

void FakeHealth::stop()
{
    // periodic stays set after a stop, so a test that still calls it runs the caller's tick again.
    j.add(QStringLiteral("Health.stop"));
}

void FakeHealth::updateRuntimeHealthFile(const QString& trigger)
{
    j.add(QStringLiteral("Health.updateRuntimeHealthFile(%1)").arg(trigger));
}

void FakeHealth::runPlainFnDispatchWatchdogIfNeeded()
{
    j.add(QStringLiteral("Health.runPlainFnDispatchWatchdogIfNeeded"));
}

void FakeHealth::runRecordingReleaseRecoveryGuardIfNeeded()
{
    j.add(QStringLiteral("Health.runRecordingReleaseRecoveryGuardIfNeeded"));
}

void FakeHealth::runAIUIRecoveryGuardIfNeeded()
{
    j.add(QStringLiteral("Health.runAIUIRecoveryGuardIfNeeded"));
}

void FakeAutomation::scheduleQAAutomationAutorunIfNeeded()
{
    j.add(QStringLiteral("Automation.scheduleQAAutomationAutorunIfNeeded"));
}

void FakeAutomation::logBetaParityRuntimeContext(const QString& trigger)
{
    j.add(QStringLiteral("Automation.logBetaParityRuntimeContext(%1)").arg(trigger));
}

void FakeAutomation::processQAAutomationDictation(const QString& text, const RunningApplicationInfo& app)
{
    // Of the application, the bundle identifier alone is written. Both values go into one arg()
    // call, which fills the placeholders in a single pass, so a dictated text containing %2 is
    // copied as it stands and does not take in the next value.
    j.add(QStringLiteral("Automation.processQAAutomationDictation(%1,%2)").arg(text, app.bundleIdentifier));
}

void FakeMenuBar::setupMenuBar()
{
    j.add(QStringLiteral("MenuBar.setupMenuBar"));
}

void FakeMenuBar::refreshUpdateMenuItems()
{
    j.add(QStringLiteral("MenuBar.refreshUpdateMenuItems"));
}

void FakeMenuBar::setRecordingMenuItemTitle(const QString& title)
{
    j.add(QStringLiteral("MenuBar.setRecordingMenuItemTitle(%1)").arg(title));
}

void FakeMenuBar::hidePillComponentPreview()
{
    j.add(QStringLiteral("MenuBar.hidePillComponentPreview"));
}

void FakeMenuBar::handleShowPillComponentPreview()
{
    j.add(QStringLiteral("MenuBar.handleShowPillComponentPreview"));
}

void FakeMenuBar::handleTranscriptionRetryRequested(const Notification&)
{
    // The notification's contents are dropped, so the line proves that the request arrived but not
    // what it carried. The next handler does the same.
    j.add(QStringLiteral("MenuBar.handleTranscriptionRetryRequested"));
}

void FakeMenuBar::handleTransientProcessingInfoRequested(const Notification&)
{
    j.add(QStringLiteral("MenuBar.handleTransientProcessingInfoRequested"));
}

void FakeMenuBar::handleOnboardingDidComplete()
{
    j.add(QStringLiteral("MenuBar.handleOnboardingDidComplete"));
}

void FakeMenuBar::tryPresentPendingMenuBarWelcomePopover(const QString& trigger)
{
    j.add(QStringLiteral("MenuBar.tryPresentPendingMenuBarWelcomePopover(%1)").arg(trigger));
}

void FakeMenuBar::dismissMenuBarWelcomePopover(bool markSeen)
{
    j.add(QStringLiteral("MenuBar.dismissMenuBarWelcomePopover(%1)").arg(flag(markSeen)));
}

void FakeTimers::startWorkTimerPulseTimer()
{
    j.add(QStringLiteral("Timers.startWorkTimerPulseTimer"));
}

void FakeTimers::refreshWorkTimerUI()
{
    j.add(QStringLiteral("Timers.refreshWorkTimerUI"));
}

void FakeTimers::presentCountdownCompletionAlert(bool playSound)
{
    j.add(QStringLiteral("Timers.presentCountdownCompletionAlert(%1)").arg(flag(playSound)));
}

void FakeTimers::hideCountdownPopup()
{
    j.add(QStringLiteral("Timers.hideCountdownPopup"));
}

void FakeTimers::clearCountdownCompletionAlert(bool hidePopup, bool silence)
{
    // This line has a space after the comma, (true, false), where the other lines with several
    // arguments have none. An expected string must copy the space or it will not match.
    j.add(QStringLiteral("Timers.clearCountdownCompletionAlert(%1, %2)").arg(flag(hidePopup), flag(silence)));
}

void FakeWindows::prewarmSummaryWorkspace()
{
    j.add(QStringLiteral("Windows.prewarmSummaryWorkspace"));
}

void FakeWindows::prewarmSettingsWindowIfIdle()
{
    j.add(QStringLiteral("Windows.prewarmSettingsWindowIfIdle"));
}

namespace {

// Gives the enumerator as a word, so the journal does not depend on its numeric value. Every value
// other than withoutTheKeyboard reads as standard; a new enumerator would need its own branch to
// be told apart.
QString windowPresentationName(WindowService::Presentation presentation)
{
    return presentation == WindowService::Presentation::withoutTheKeyboard ? QStringLiteral("withoutTheKeyboard") : QStringLiteral("standard");
}

}  // namespace

void FakeWindows::openSettings(Presentation presentation)
{
    j.add(QStringLiteral("Windows.openSettings(%1)").arg(windowPresentationName(presentation)));
}

void FakeWindows::openAssistantChat(Presentation presentation)
{
    j.add(QStringLiteral("Windows.openAssistantChat(%1)").arg(windowPresentationName(presentation)));
}

void FakeWindows::hideSettings()
{
    j.add(QStringLiteral("Windows.hideSettings"));
}

void FakeWindows::scheduleStartupSettingsRevealIfAppropriate()
{
    j.add(QStringLiteral("Windows.scheduleStartupSettingsRevealIfAppropriate"));
}

int FakeWindows::visibleWindowCountExcludingOverlay() const
{
    // The open and hide calls do not change this count, so a test that expects a window to appear
    // or vanish adjusts visibleWindows by hand.
    return visibleWindows;
}

void FakeWindows::hideApplication()
{
    j.add(QStringLiteral("Windows.hideApplication"));
}

void FakeAgentRuntimeStop::stop()
{
    j.add(QStringLiteral("AgentRuntime.stop"));
}

bool FakeNotch::isNotchPresentationHidden() const
{
    return hidden;
}

void FakeNotch::setLaunchIntroOnHide(std::function<void()> handler)
{
    // Neither showLaunchIntroIfNeeded() nor hideLaunchIntroIfVisible() calls this handler, so a
    // test plays the end of the intro by calling onHide() itself.
    onHide = std::move(handler);
    j.add(QStringLiteral("Notch.setLaunchIntroOnHide"));
}

void FakeNotch::showLaunchIntroIfNeeded()
{
    j.add(QStringLiteral("Notch.showLaunchIntroIfNeeded"));
}

void FakeNotch::hideLaunchIntroIfVisible(bool immediately)
{
    j.add(QStringLiteral("Notch.hideLaunchIntroIfVisible(%1)").arg(flag(immediately)));
}

void FakeNotch::setAIPresentationPinned(bool pinned, const QString& reason)
{
    j.add(QStringLiteral("Notch.setAIPresentationPinned(%1,%2)").arg(flag(pinned), reason));
}

void FakeNotch::cancelAndHide(bool force)
{
    // hidden and owns keep their values here. A test that goes on to query the notch after this
    // call sets them itself.
    j.add(QStringLiteral("Notch.cancelAndHide(%1)").arg(flag(force)));
}

void FakeNotch::beginAICommand(NotchCommandKind mode, const std::optional<QString>& hint)
{
    // A missing hint is written as none, so the line then ends in ,none). An actual hint with the
    // text none gives the same line.
    j.add(QStringLiteral("Notch.beginAICommand(%1,%2)").arg(toString(mode), hint.value_or(QStringLiteral("none"))));
}

void FakeNotch::dismissResearchPanelForNewCommand()
{
    j.add(QStringLiteral("Notch.dismissResearchPanelForNewCommand"));
}

void FakeNotch::showCommandHintBanner(const QString& text, double seconds)
{
    j.add(QStringLiteral("Notch.showCommandHintBanner(%1,%2)").arg(text).arg(seconds));
}

void FakeOverlay::close()
{
    j.add(QStringLiteral("Overlay.close"));
}

void FakeOverlay::setOnPassiveInputFocusChanged(std::function<void(bool)> handler)
{
    // The four handler setters of the overlay store without a journal line, so wiring up an
    // overlay does not add to the expected sequence. A second call replaces the handler from the
    // first.
    onFocus = std::move(handler);
}

void FakeOverlay::setOnClicked(std::function<void()> handler)
{
    onClicked = std::move(handler);
}

void FakeOverlay::setOnCancelRecording(std::function<void()> handler)
{
    onCancel = std::move(handler);
}

void FakeOverlay::setOnStopRecording(std::function<void()> handler)
{
    onStop = std::move(handler);
}

void FakeOverlay::setState(State state)
{
    // The state is written as its enumerator number. Expected text built with the same cast
    // follows a reordering of the enumerators; a literal digit does not.
    j.add(QStringLiteral("Overlay.setState(%1)").arg(int(state)));
}

void FakeOverlay::setDetachedProcessingPillEnabled(bool enabled)
{
    j.add(QStringLiteral("Overlay.setDetachedProcessingPillEnabled(%1)").arg(flag(enabled)));
}

void FakeOverlay::setAIPresentationHidden(bool hidden)
{
    // The value is kept as well as logged because isAIPresentationHidden() reads it back; with the
    // line alone the caller would go on seeing the old state.
    aiHidden = hidden;
    j.add(QStringLiteral("Overlay.setAIPresentationHidden(%1)").arg(flag(hidden)));
}

bool FakeOverlay::isAIPresentationHidden() const
{
    return aiHidden;
}

bool FakeOverlay::isShowingRecoverableState() const
{
    // Set by the test alone. setState() does not touch it, so choosing a state there does not make
    // the overlay recoverable.
    return recoverable;
}

void FakeOverlay::dismissHintPill(bool animated)
{
    j.add(QStringLiteral("Overlay.dismissHintPill(%1)").arg(flag(animated)));
}

void FakeOverlay::resetTransientHintSurfaces(bool animated, bool clearBadge)
{
    j.add(QStringLiteral("Overlay.resetTransientHintSurfaces(%1,%2)").arg(flag(animated), flag(clearBadge)));
}

void FakeOverlay::resetToMini(bool preserving)
{
    j.add(QStringLiteral("Overlay.resetToMini(%1)").arg(flag(preserving)));
}

void FakeOverlay::setLockedMode(bool locked)
{
    j.add(QStringLiteral("Overlay.setLockedMode(%1)").arg(flag(locked)));
}

void FakeOverlay::setModeBadge(const QString& text, const std::optional<QImage>&)
{
    // The image is not written, so badges that differ just in their picture give the same line.
    j.add(QStringLiteral("Overlay.setModeBadge(%1)").arg(text));
}

void FakeOverlay::setTranscribedText(const QString& text)
{
    j.add(QStringLiteral("Overlay.setTranscribedText(%1)").arg(text));
}

void FakeOverlay::setListeningHint(const QString& hint)
{
    j.add(QStringLiteral("Overlay.setListeningHint(%1)").arg(hint));
}

void FakeOverlay::setPartialText(const QString& text, float)
{
    // The float is dropped, so updates with the same text and different values give identical
    // lines.
    j.add(QStringLiteral("Overlay.setPartialText(%1)").arg(text));
}

void FakeOverlay::showProcessingPill(const QString& text)
{
    j.add(QStringLiteral("Overlay.showProcessingPill(%1)").arg(text));
}

void FakeOverlay::showPermissionHint(PermissionIssueKind kind, const std::optional<QString>& detail)
{
    // The number goes in first and the free text second. Each arg() call fills the lowest
    // placeholder still present, and a number cannot bring in a placeholder of its own. Kind 1
    // without a detail gives (1,).
    j.add(QStringLiteral("Overlay.showPermissionHint(%1,%2)").arg(int(kind)).arg(detail.value_or(QString())));
}

void FakeOverlay::showToast(const QString& text, std::optional<double> duration)
{
    // A missing duration reads default, which keeps it distinct from an explicit 0.
    // QString::number() drops trailing zeros: 2.5 gives 2.5, and 3.0 gives 3.
    j.add(QStringLiteral("Overlay.showToast(%1,%2)")
              .arg(text, duration ? QString::number(*duration) : QStringLiteral("default")));
}

bool FakeOverlay::canPresentStartupWarmupStatus() const
{
    return canPresentWarmup;
}

void FakeOverlay::cancelStartupWarmupStatusFlow(const QString& reason)
{
    j.add(QStringLiteral("Overlay.cancelStartupWarmupStatusFlow(%1)").arg(reason));
}

std::unique_ptr<OverlaySurface> FakeOverlayFactory::makeOverlay(bool suppressBootAnimation, bool startHidden)
{
    j.add(QStringLiteral("Overlays.makeOverlay(%1,%2)").arg(flag(suppressBootAnimation), flag(startHidden)));
    // The overlay writes to the factory's own journal, so its lines fall in sequence with those of
    // the other services.
    auto overlay = std::make_unique<FakeOverlay>(j);
    // The plain pointer is taken before ownership leaves. Moving the unique_ptr does not move the
    // object, so last stays usable until the new owner destroys the overlay. Another makeOverlay()
    // call points it at the newer one.
    last = overlay.get();
    return overlay;
}

void FakeSpeech::startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason)
{
    j.add(QStringLiteral("Speech.startBackgroundLocalTranscriptionPreparationIfNeeded(%1)").arg(reason));
}

bool FakeSpeech::isTranscriptionInProgress() const
{
    return transcribing;
}

bool FakeSpeech::isEffectiveProviderPreparing() const
{
    return preparing;
}

void FakeSpeech::startStartupWarmupIfNeeded()
{
    j.add(QStringLiteral("Speech.startStartupWarmupIfNeeded"));
}

void FakeSpeech::startMicrophoneNameMonitoringIfNeeded()
{
    j.add(QStringLiteral("Speech.startMicrophoneNameMonitoringIfNeeded"));
}

bool FakeSpeech::setTranscriptionDelegate(AppDelegate* delegate)
{
    // A null delegate is stored too but writes no line, so clearing shows in the field and not in
    // the journal. The result is true in both cases.
    transcriptionDelegate = delegate;
    if (delegate)
        j.add(QStringLiteral("Speech.setTranscriptionDelegate"));
    return true;
}

void FakeSpeech::setWakeWordDelegate(AppDelegate* delegate)
{
    // The pointer is not kept here, so a null call leaves no trace in the journal or in a field.
    if (delegate)
        j.add(QStringLiteral("Speech.setWakeWordDelegate"));
}

void FakeSpeech::updateWakeWordListeningState(const QString& reason)
{
    j.add(QStringLiteral("Speech.updateWakeWordListeningState(%1)").arg(reason));
}

void FakeSpeech::stopWakeWordListening()
{
    j.add(QStringLiteral("Speech.stopWakeWordListening"));
}

QCoro::Task<LivePreviewTranscription> FakeSpeech::transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                  CancellationToken)
{
    // Shows the test which cycle the request named, since the journal line holds the audio alone.
    lastPreviewCycle = cycleID;
    j.add(QStringLiteral("Speech.transcribeForLivePreview(%1)").arg(QString::fromUtf8(audio)));
    // The bytes are read as UTF-8 text, which lets a test pass words in place of sound: abc comes
    // back as "preview of abc", in language en. The body has no co_await, so it does not suspend,
    // and the unnamed cancellation token is not consulted.
    co_return DictationLivePreviewTranscript{QStringLiteral("preview of ") + QString::fromUtf8(audio), QStringLiteral("en")};
}

bool FakeLocalLLM::isSelectedModelPreparing() const
{
    return preparing;
}

std::shared_ptr<void> FakeUpdates::observeState(std::function<void()> callback)
{
    // One callback is held at a time, so a second call replaces the first. It must not be empty,
    // because it is called below and an empty std::function throws.
    onState = std::move(callback);
    j.add(QStringLiteral("Updates.observeState"));
    // The observer runs once during registration, before the caller has the handle, so it must not
    // rely on having the handle yet.
    onState();
    // The handle is a token that owns no object. A shared_ptr built from a null pointer and a
    // deleter still runs the deleter when its last copy goes, and here that clears onState. Its
    // get() is null, so it tests false even while active. The deleter captures this, so the handle
    // must be gone before the fake is destroyed.
    return std::shared_ptr<void>(nullptr, [this](void*) { onState = nullptr; });
}

void FakeUpdates::refreshIfNeeded(bool force)
{
    j.add(QStringLiteral("Updates.refreshIfNeeded(%1)").arg(flag(force)));
}

void FakePermissions::requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger)
{
    j.add(QStringLiteral("Permissions.requestAccessibilityPermissionsIfNeeded(%1,%2)").arg(flag(prompt), trigger));
}

void FakePermissions::handleOnboardingPromptOwnerActivated()
{
    j.add(QStringLiteral("Permissions.handleOnboardingPromptOwnerActivated"));
}

void FakePermissions::handleOnboardingPromptOwnerDeactivated()
{
    j.add(QStringLiteral("Permissions.handleOnboardingPromptOwnerDeactivated"));
}

void FakePermissions::checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning)
{
    j.add(QStringLiteral("Permissions.checkFnSystemActionIfNeeded(%1)").arg(flag(when)));
    // The warning is delivered during the call, and needs both true from the caller and a
    // fnWarning set by the test. Otherwise the journal line is the one effect.
    if (when && fnWarning)
        showWarning(*fnWarning);
}

void FakeHotkeys::setDelegate(HotkeyManagerDelegate* d)
{
    delegate = d;
    // The line is written for a null delegate too, unlike in FakeAudio::setDelegate() and the
    // speech setters; hasDelegate() tells the two cases apart.
    j.add(QStringLiteral("Hotkeys.setDelegate"));
}

bool FakeHotkeys::hasDelegate() const
{
    return delegate != nullptr;
}

void FakeHotkeys::setCanOverrideProcessingBlock(std::function<bool()> check)
{
    // Kept for the test to call. setProcessing() and the other methods of this fake do not consult
    // it.
    canOverride = std::move(check);
    j.add(QStringLiteral("Hotkeys.setCanOverrideProcessingBlock"));
}

void FakeHotkeys::setOnProcessingLockedAttempt(std::function<void()> handler)
{
    onLockedAttempt = std::move(handler);
    j.add(QStringLiteral("Hotkeys.setOnProcessingLockedAttempt"));
}

void FakeHotkeys::start()
{
    // Setting startsRunning to false beforehand plays a start that does not take hold: the line is
    // written all the same, and isRunning() returns false.
    running = startsRunning;
    j.add(QStringLiteral("Hotkeys.start"));
}

void FakeHotkeys::stop()
{
    // running keeps its value, so isRunning() goes on answering as before. A test that needs a
    // stopped service sets the field.
    j.add(QStringLiteral("Hotkeys.stop"));
}

bool FakeHotkeys::isRunning() const
{
    return running;
}

HotkeyInputState FakeHotkeys::inputState() const
{
    return state;
}

void FakeHotkeys::ensureEventTapAlive()
{
    j.add(QStringLiteral("Hotkeys.ensureEventTapAlive"));
}

void FakeHotkeys::resetState()
{
    // processing, locked and keyDown stay as they are, so a test of what follows a reset changes
    // them itself.
    j.add(QStringLiteral("Hotkeys.resetState"));
}

bool FakeHotkeys::isHotkeyDown() const
{
    return keyDown;
}

bool FakeHotkeys::isProcessing() const
{
    return processing;
}

void FakeHotkeys::setProcessing(bool value)
{
    processing = value;
    j.add(QStringLiteral("Hotkeys.setProcessing(%1)").arg(flag(value)));
}

void FakeHotkeys::enterLockedMode()
{
    // locked is not changed by this or by stopLockedRecording(), so isLocked() follows the test's
    // setting alone.
    j.add(QStringLiteral("Hotkeys.enterLockedMode"));
}

void FakeHotkeys::stopLockedRecording()
{
    j.add(QStringLiteral("Hotkeys.stopLockedRecording"));
}

bool FakeHotkeys::consumeNextHotkeyPressLocked(bool defaultValue)
{
    // The preset answer serves one press. exchange() takes it and leaves the optional empty, so
    // with nextPressLocked set to true and a default of false the first call returns true and the
    // second false. A preset false also wins over a default of true, because value_or() looks at
    // whether a value is present.
    return std::exchange(nextPressLocked, std::nullopt).value_or(defaultValue);
}

bool FakeHotkeys::isLocked() const
{
    return locked;
}

HotkeyType FakeHotkeys::currentHotkey() const
{
    // A fixed answer; no field of this fake selects another key.
    return HotkeyType::fn;
}

bool FakeHotkeys::isFnPhysicallyDown() const
{
    return fnDown;
}

void FakeHotkeys::closeHotkeyRecoveryCircuitIfPossible(const QString& trigger)
{
    j.add(QStringLiteral("Hotkeys.closeHotkeyRecoveryCircuitIfPossible(%1)").arg(trigger));
}

void FakeHotkeys::updateHotkeyHealthUI(const QString& trigger)
{
    j.add(QStringLiteral("Hotkeys.updateHotkeyHealthUI(%1)").arg(trigger));
}

void FakeHotkeys::startAccessibilityRetryTimer()
{
    j.add(QStringLiteral("Hotkeys.startAccessibilityRetryTimer"));
}

void FakeHotkeys::evaluateHotkeyHealth(const QString& trigger)
{
    j.add(QStringLiteral("Hotkeys.evaluateHotkeyHealth(%1)").arg(trigger));
}

void FakeHotkeys::toggleDebugPanel()
{
    j.add(QStringLiteral("Hotkeys.toggleDebugPanel"));
}

void FakeAudio::setDelegate(AudioEngineDelegate* d)
{
    // Null is stored without a line, so detaching the delegate shows in the field but not in the
    // journal.
    delegate = d;
    if (d)
        j.add(QStringLiteral("Audio.setDelegate"));
}

void FakeAudio::prewarm()
{
    j.add(QStringLiteral("Audio.prewarm"));
}

void FakeAudio::setHotkeyHeld(bool held)
{
    // Not journaled. The optional starts empty, so a test can tell a missing call from a call with
    // false.
    hotkeyHeld = held;
}

bool FakeAudio::hasReceivedFirstBuffer() const
{
    return firstBuffer;
}

std::optional<QByteArray> FakeAudio::snapshotWAVDataForLivePreview(double minimum) const
{
    // The requested minimum is noted but does not filter: previewAudio is returned however short
    // it is, and an empty optional means no snapshot.
    lastPreviewMinimum = minimum;
    return previewAudio;
}

void FakeAudio::enableLockedMode(bool enforce, bool fromNow)
{
    j.add(QStringLiteral("Audio.enableLockedMode(%1,%2)").arg(flag(enforce), flag(fromNow)));
}

void FakeSound::setEnabled(bool enabled)
{
    j.add(QStringLiteral("Sound.setEnabled(%1)").arg(flag(enabled)));
}

void FakeSound::setSoundEffect(const QString& name)
{
    j.add(QStringLiteral("Sound.setSoundEffect(%1)").arg(name));
}

void FakeSound::setOutputVolume(float volume)
{
    j.add(QStringLiteral("Sound.setOutputVolume(%1)").arg(double(volume)));
}

void FakeSound::setScopeEnabled(SoundScope scope, bool enabled)
{
    // The number goes in before the word, each arg() call filling the lowest placeholder left.
    // Scope 1 switched off gives (1,false).
    j.add(QStringLiteral("Sound.setScopeEnabled(%1,%2)").arg(int(scope)).arg(flag(enabled)));
}

void FakeSound::stopLoop(std::optional<LoopOwner> owner)
{
    // No owner reads any. Every owner other than countdownDue reads reminderDue, so a further
    // enumerator would need a branch here to be told apart.
    j.add(QStringLiteral("Sound.stopLoop(%1)")
              .arg(!owner ? QStringLiteral("any") : *owner == LoopOwner::countdownDue ? QStringLiteral("countdownDue") : QStringLiteral("reminderDue")));
}

QString FakeMemory::formattedMemoryUsage() const
{
    // A constant, so text built from it is the same on each run.
    return QStringLiteral("1.0 MB");
}

MemoryStatus FakeMemory::memoryStatus() const
{
    return {};
}

void FakeMemory::performCleanup(bool aggressive)
{
    j.add(QStringLiteral("Memory.performCleanup(%1)").arg(flag(aggressive)));
}

void FakeReminders::startNoteReminderManager()
{
    j.add(QStringLiteral("Reminders.startNoteReminderManager"));
}

void FakeReminders::startReminderNotificationScheduler()
{
    j.add(QStringLiteral("Reminders.startReminderNotificationScheduler"));
}

void FakeReminders::hideReminderPopup()
{
    j.add(QStringLiteral("Reminders.hideReminderPopup"));
}

std::optional<QString> FakeCloudCredentials::deviceToken() const
{
    // Returned as the test set it, without a journal line. The two tokens are independent, so
    // either can be present alone.
    return device;
}

std::optional<QString> FakeCloudCredentials::cloudSessionToken() const
{
    return session;
}

void FakeRecordingCycle::startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger)
{
    // Logs the request and starts nothing. No completion, failure or level report follows, so a
    // test that needs an outcome has to bring it about.
    j.add(QStringLiteral("Cycle.startRecording(%1,%2,%3)").arg(flag(locked), toString(mode), toString(trigger)));
}

void FakeRecordingCycle::stopRecording()
{
    j.add(QStringLiteral("Cycle.stopRecording"));
}

void FakeRecordingCycle::cancelRecording()
{
    j.add(QStringLiteral("Cycle.cancelRecording"));
}

void FakeRecordingCycle::retryTranscription(const QUuid&)
{
    // The id is left out of the line, so retries of different ids look alike.
    j.add(QStringLiteral("Cycle.retryTranscription"));
}

void FakeRecordingCycle::showStillProcessingHintIfNeeded(const QString& source)
{
    j.add(QStringLiteral("Cycle.showStillProcessingHintIfNeeded(%1)").arg(source));
}

void FakeRecordingCycle::cancelPendingRecordingStart(const QString& reason)
{
    j.add(QStringLiteral("Cycle.cancelPendingRecordingStart(%1)").arg(reason));
}

TranslationTargetLanguage FakeRecordingCycle::configureTranslationTargetPickerForRecording()
{
    j.add(QStringLiteral("Cycle.configureTranslationTargetPickerForRecording"));
    return pickerTarget;
}

QString FakeRecordingCycle::dictationBadgeLabel() const
{
    // The middle dot is part of the label, so an expected string needs that same character.
    return QStringLiteral("Local · Dictation");
}

void FakeRecordingCycle::prepareForSystemSleep()
{
    j.add(QStringLiteral("Cycle.prepareForSystemSleep"));
}

void FakeRecordingCycle::logFnControlTrace(const QString& event, const QMap<QString, QString>&)
{
    // The map of details is dropped; the line holds the event name alone.
    j.add(QStringLiteral("Cycle.logFnControlTrace(%1)").arg(event));
}

void FakeRecordingCycle::handleAccountDataChanged()
{
    j.add(QStringLiteral("Cycle.handleAccountDataChanged"));
}

void FakeRecordingCycle::handleToggleRecording()
{
    j.add(QStringLiteral("Cycle.handleToggleRecording"));
}

void FakeRecordingCycle::handleStopLockedRecording()
{
    j.add(QStringLiteral("Cycle.handleStopLockedRecording"));
}

void FakeRecordingCycle::handleCancelRecording()
{
    j.add(QStringLiteral("Cycle.handleCancelRecording"));
}

void FakeRecordingCycle::syncPassiveInputFocusState(const QString& reason)
{
    j.add(QStringLiteral("Cycle.syncPassiveInputFocusState(%1)").arg(reason));
}

void FakeRecordingCycle::handleAssistantChatInputFocusChanged(const Notification&)
{
    j.add(QStringLiteral("Cycle.handleAssistantChatInputFocusChanged"));
}

void FakeRecordingCycle::handlePloxenTextInputFocusChanged(const Notification&)
{
    j.add(QStringLiteral("Cycle.handlePloxenTextInputFocusChanged"));
}

bool FakeRecordingCycle::setupEscKeyMonitor()
{
    j.add(QStringLiteral("Cycle.setupEscKeyMonitor"));
    // Reports success each time, as does setupTextEditingKeyMonitor(), so a caller's path for a
    // monitor that cannot be installed is not reached through this fake.
    return true;
}

bool FakeRecordingCycle::setupTextEditingKeyMonitor()
{
    j.add(QStringLiteral("Cycle.setupTextEditingKeyMonitor"));
    return true;
}

void FakeRecordingCycle::removeKeyMonitors()
{
    j.add(QStringLiteral("Cycle.removeKeyMonitors"));
}

void FakeRecordingCycle::audioLevelUpdated(float level)
{
    // Levels are collected apart from the journal, so a stream of them does not break up an
    // expected sequence of calls. They keep arrival order and duplicates, and clearing the journal
    // leaves them in place.
    levels.push_back(level);
}

void FakeRecordingCycle::recordingCompleted(const QByteArray&, const AudioCaptureEvidence&)
{
    // Neither the audio nor the evidence is kept, so a test can check that the completion arrived
    // and when, but not its contents.
    j.add(QStringLiteral("Cycle.recordingCompleted"));
}

void FakeRecordingCycle::recordingFailed(const RecordingError&)
{
    j.add(QStringLiteral("Cycle.recordingFailed"));
}

void FakeRecordingCycle::recordingLimitWarning(int seconds)
{
    j.add(QStringLiteral("Cycle.recordingLimitWarning(%1)").arg(seconds));
}

void FakeRecordingCycle::recordingLimitReached()
{
    j.add(QStringLiteral("Cycle.recordingLimitReached"));
}

std::vector<RunningApplicationInfo> FakeApplications::runningApplications(const QString& bundleIdentifier) const
{
    // Counted before the search, so a lookup that finds nothing counts as well.
    ++queries;
    std::vector<RunningApplicationInfo> out;
    for (const auto& app : running) {
        // The comparison is exact and case-sensitive. Several instances of one application are all
        // returned as copies, in the order of running; no match gives an empty vector.
        if (app.bundleIdentifier == bundleIdentifier)
            out.push_back(app);
    }
    return out;
}

bool FakeApplications::isTerminated(const RunningApplicationInfo& app) const
{
    // Looks at the process id alone and does not consult running. An application can be listed by
    // runningApplications() and count as terminated at the same time, which plays a process that
    // has ended but is still reported.
    return terminatedPids.count(app.processIdentifier) > 0;
}

void FakeApplications::openURL(const QUrl& url)
{
    j.add(QStringLiteral("Applications.openURL(%1)").arg(url.toString()));
}

void FakeProcessingStatus::presentAICommandProcessingStatus(const QString& text, const QString& phase)
{
    j.add(QStringLiteral("Status.presentAICommandProcessingStatus(%1,%2)").arg(text, phase));
}

void FakeProcessingStatus::presentDeterministicLoadingStatus(const QString& text, const QString& phase, const QString& prefix)
{
    j.add(QStringLiteral("Status.presentDeterministicLoadingStatus(%1,%2,%3)").arg(text, phase, prefix));
}

void FakeProcessingStatus::showVisibleAICommandFailure(const QString& text, double duration)
{
    j.add(QStringLiteral("Status.showVisibleAICommandFailure(%1,%2)").arg(text).arg(duration));
}

void FakeResearchPresentation::handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwns)
{
    // The full progress is kept for inspection, because the line shows just the notchOwns flag.
    answerProgress.push_back(progress);
    j.add(QStringLiteral("Research.handleResearchAnswerProgress(%1)").arg(flag(notchOwns)));
}

void FakeResearchPresentation::handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind kind,
                                         bool showOverlayStatus, const std::optional<QUuid>& session,
                                         bool structuredNews)
{
    // The two kinds go in first as numbers and fill %1 and %2; the texts then fill %3 to %5 in one
    // pass. Progress kind 2, intent kind 0, overlay status on, no session and structuredNews off
    // give (2,0,true,none,false).
    j.add(QStringLiteral("Research.handleResearchExecutionProgress(%1,%2,%3,%4,%5)")
              .arg(int(progress.kind))
              .arg(int(kind))
              .arg(flag(showOverlayStatus), session ? session->toString() : QStringLiteral("none"),
                   flag(structuredNews)));
}

void FakeResearchPresentation::beginResearchUISession(const QUuid& id, NotchCommandKind mode, const std::optional<QUuid>& token,
                                bool overlayOnly)
{
    // QUuid::toString() puts braces around the id, so an expected line must have them too. A
    // missing token reads none.
    j.add(QStringLiteral("Research.beginResearchUISession(%1,%2,%3,%4)")
              .arg(id.toString(), toString(mode), token ? token->toString() : QStringLiteral("none"),
                   flag(overlayOnly)));
}

void FakeResearchPresentation::markResearchPresenting(const QUuid& id)
{
    j.add(QStringLiteral("Research.markResearchPresenting(%1)").arg(id.toString()));
}

void FakeResearchPresentation::finishResearchUISession(const QUuid& id, bool failed, bool force)
{
    j.add(QStringLiteral("Research.finishResearchUISession(%1,%2,%3)").arg(id.toString(), flag(failed), flag(force)));
}

void FakeResearchPresentation::cancelPendingResearchOwnerTransition(const QString& reason)
{
    j.add(QStringLiteral("Research.cancelPendingResearchOwnerTransition(%1)").arg(reason));
}

TextDeliveryDisposition FakeDelivery::injectTextRespectingAssistantFocus(const Injection& injection)
{
    // The journal shows the text, while injections keeps the whole request for checks on its other
    // fields. Both grow even when the disposition returned to the caller is a failure.
    injections.push_back(injection);
    j.add(QStringLiteral("Delivery.inject(%1)").arg(injection.text));
    return disposition;
}

bool FakeDelivery::shouldInjectIntoActivePloxenInput() const
{
    return ploxenInputActive;
}

bool FakeDelivery::deleteLastCharacters(int count)
{
    j.add(QStringLiteral("Delivery.deleteLastCharacters(%1)").arg(count));
    // The answer does not depend on count. A test sets deleteAttempted to false to play a deletion
    // that was not attempted.
    return deleteAttempted;
}

void FakeDelivery::undoLastInjection()
{
    j.add(QStringLiteral("Delivery.undoLastInjection"));
}

void FakeDelivery::presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text, const QString& language,
                                                                       const QString& source)
{
    // The journaled name is shorter than the method's, so a search for the full method name finds
    // nothing. The same holds for the generated text panel below.
    j.add(QStringLiteral("Delivery.presentTranslatedSelection(%1,%2,%3)").arg(text, language, source));
}

void FakeDelivery::presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& language,
                                                    const QString& source)
{
    j.add(QStringLiteral("Delivery.presentGeneratedTextPanel(%1,%2,%3)").arg(text, language, source));
}

bool FakeProcessingStatus::syncOverlayWithNotchAIOwnership(const QString& phase, const std::optional<QUuid>&)
{
    j.add(QStringLiteral("Status.syncOverlayWithNotchAIOwnership(%1)").arg(phase));
    // notchShows is called anew each time, after the line is written, so a test can bind it to
    // changing state. It must hold a function; an empty one would throw.
    return notchShows();
}

}  // namespace ploxen::test
