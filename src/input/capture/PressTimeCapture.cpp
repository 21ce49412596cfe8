/*
 * Remembers, for a key press, the application to deliver to and the selection held at that moment.
 * Activations and presses feed the remembered applications, which are checked again for still
 * being external when one is picked for activation. A selection read runs either directly or
 * through the reader elsewhere; in the second case the reader's answer and a timer race to
 * settleSelectionRead, and the first to arrive ends the read. The consume methods then hand a
 * result out once and empty its slot.
 */
#include "input/capture/PressTimeCapture.h"

#include "input/capture/CapturedTextLength.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

namespace {

const QString kPressTimeCaptureTag = QStringLiteral("[HotkeyManager]");

QString pressTimeCaptureNameOf(const RunningApplicationInfo& app)
{
    return app.localizedName.isEmpty() ? QStringLiteral("Unknown") : app.localizedName;
}

}  // namespace

// The workspace, isProcessRunning and waitAfterActivation are called without a check and must be
// set; trace may be left unset.
PressTimeCapture::PressTimeCapture(Services services) : services_(std::move(services)) {}

// The activation observer captures this object, so it has to be removed before the object goes.
PressTimeCapture::~PressTimeCapture()
{
    stop();
}

void PressTimeCapture::start()
{
    // A second start must not register again: it would overwrite the token, and the first observer
    // could no longer be removed.
    if (activationToken_)
        return;
    activationToken_ = services_.workspace->onDidActivateApplication(
        [this](const RunningApplicationInfo& app) { updateLastKnownExternalApp(app, QStringLiteral("workspaceDidActivate")); });
    // The observer reports activations from now on, so the application already in front has to be
    // taken in by hand.
    if (const auto front = services_.workspace->frontmostApplication())
        updateLastKnownExternalApp(*front, QStringLiteral("startup"));
}

void PressTimeCapture::stop()
{
    if (activationToken_)
        services_.workspace->removeObserver(*activationToken_);
    activationToken_.reset();
}

bool PressTimeCapture::isExternal(const std::optional<RunningApplicationInfo>& app) const
{
    // A window under the application's own id is the application's, also when a helper process
    // of its own draws it (the summary workspace's view).
    return app && app->processIdentifier != services_.ownProcessIdentifier && !SelectionCapture::isPloxen(app->bundleIdentifier)
           && services_.isProcessRunning(app->processIdentifier);
}

void PressTimeCapture::trace(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details)
{
    if (services_.trace)
        services_.trace(event, token, details);
}

// A rejected application leaves the earlier one in place, so bringing one of the application's own
// windows to the front does not erase the last external one. The result tells savePreviousApp
// whether the front application qualified.
bool PressTimeCapture::updateLastKnownExternalApp(const RunningApplicationInfo& app, const QString& reason)
{
    if (!isExternal(app))
        return false;
    lastKnownExternalApp_ = app;
    LogLine(kPressTimeCaptureTag).text(QStringLiteral("Tracking external app: ") + pressTimeCaptureNameOf(app) + QStringLiteral(" | reason=") + reason);
    return true;
}

void PressTimeCapture::savePreviousApp()
{
    assertMainThread("PressTimeCapture::savePreviousApp");
    const auto front = services_.workspace->frontmostApplication();
    if (!front)
        return;
    // Cleared before either branch, so a fallback application is never paired with the window of
    // an earlier press.
    previousWindow_.reset();
    if (updateLastKnownExternalApp(*front, QStringLiteral("hotkeyPress"))) {
        previousApp_ = front;
        // The very window the press was made over, while it still is that application's.
        if (auto window = services_.workspace->frontmostWindow();
            window && window->application.processIdentifier == front->processIdentifier
            && window->application.bundleIdentifier == front->bundleIdentifier)
            previousWindow_ = std::move(window);
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("Saved previous app: ") + pressTimeCaptureNameOf(*front));
        return;
    }
    // The front application is not external here, for example when the key was pressed over one of
    // the application's own windows. The last external one stands in, without a window, if it
    // still runs.
    if (isExternal(lastKnownExternalApp_)) {
        previousApp_ = lastKnownExternalApp_;
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("Saved fallback previous app: ") + pressTimeCaptureNameOf(*lastKnownExternalApp_));
        return;
    }
    LogLine(kPressTimeCaptureTag).text(QStringLiteral("No external app candidate to save as previous app"));
}

// Tries the front application, then the one saved at the press, then the last one seen, and checks
// each at the time of the call. With an own window in front and the saved application gone, the
// last one seen is returned.
std::optional<RunningApplicationInfo> PressTimeCapture::preferredExternalAppForInjection() const
{
    for (const auto& candidate : {services_.workspace->frontmostApplication(), previousApp_, lastKnownExternalApp_}) {
        if (isExternal(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<RunningApplicationInfo> PressTimeCapture::activatePreferredExternalApp()
{
    const auto target = preferredExternalAppForInjection();
    if (!target) {
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("No preferred external app to activate"));
        return std::nullopt;
    }
    const auto front = services_.workspace->frontmostApplication();
    // Already in front: activation and its blocking wait are both skipped.
    if (front && front->processIdentifier == target->processIdentifier) {
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("Preferred external app already frontmost: ") + pressTimeCaptureNameOf(*target));
        return target;
    }
    LogLine(kPressTimeCaptureTag).text(QStringLiteral("Activating preferred external app: ") + pressTimeCaptureNameOf(*target));
    services_.workspace->activate(target->processIdentifier);
    services_.waitAfterActivation(activationSettleDelay);
    return target;
}

// Unlike activatePreferredExternalApp, this ignores which application is in front and goes back to
// the one the press saved.
void PressTimeCapture::activatePreviousApp()
{
    std::optional<RunningApplicationInfo> candidate;
    if (isExternal(previousApp_)) {
        candidate = previousApp_;
    } else if (isExternal(lastKnownExternalApp_)) {
        candidate = lastKnownExternalApp_;
        // The fallback becomes the saved application, and the window is dropped because it
        // belonged to the one replaced.
        previousApp_ = candidate;
        previousWindow_.reset();
    } else {
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("No previous app to activate"));
        return;
    }
    LogLine(kPressTimeCaptureTag).text(QStringLiteral("Activating previous app: ") + pressTimeCaptureNameOf(*candidate));
    services_.workspace->activate(candidate->processIdentifier);
    services_.waitAfterActivation(activationSettleDelay);
}

// Reads nothing yet. The token is stored with the chord, so the later capture can still be traced
// to this press after the current token has changed.
void PressTimeCapture::deferSelectionCaptureAtPress(const QString& chord)
{
    pendingDeferredSelectionCapture_ = PendingCapture{chord, currentFnPillLatencyToken_};
    trace(QStringLiteral("selection_deferred"), currentFnPillLatencyToken_, {{QStringLiteral("chord"), chord}});
}

// Without a reader elsewhere the selection is in place when this returns. With one, it stays empty
// until the read settles, and callers wait through whenSelectionSettles.
void PressTimeCapture::captureSelectionAtPressFast(const QString& chord, const std::optional<QUuid>& token)
{
    assertMainThread("PressTimeCapture::captureSelectionAtPressFast");
    const std::optional<QUuid> pressToken = token ? token : currentFnPillLatencyToken_;
    const SteadyTime started = services_.clock->now();
    trace(QStringLiteral("selection_capture_start"), pressToken,
          {{QStringLiteral("chord"), chord}, {QStringLiteral("fallback"), QStringLiteral("false")}});
    LogLine(kPressTimeCaptureTag).text(QStringLiteral("📋 Fast selection capture (%1, AX-only)").arg(chord));
    // Both are required, because without the scheduler nothing would end a read whose answer does
    // not come.
    if (!services_.readSelectionElsewhere || !services_.scheduler) {
        capturedSelectionAtPress_ = services_.selectionCapture->captureSelectionSnapshot(std::nullopt, false);
        logSelectionCaptured(chord, pressToken, started);
        return;
    }
    // A newer press replaces the read of an earlier one, whose waiters go with it.
    const quint64 number = ++selectionReads_;
    capturedSelectionAtPress_.reset();
    // Set up before the reader starts, since settleSelectionRead drops an answer whose number does
    // not match the read under way.
    selectionRead_ = SelectionRead{number, chord, pressToken, started, {}};
    // The two callbacks below can run after this object is gone. They test this pointer before
    // touching any member, which suffices because both run on the main thread.
    const std::weak_ptr<int> alive = lifetime_;
    // The deadline is taken from the real steady clock, as the reader expects, while the traced
    // elapsed time comes from the injected clock.
    const SteadyTime deadline = std::chrono::steady_clock::now() + selectionReadBudget;
    services_.readSelectionElsewhere(services_.workspace->frontmostApplication(), deadline,
                                     [this, alive, number, deadline](std::optional<CapturedTextSnapshot> snapshot) {
                                         // Nothing found by the deadline: the reader was cut short.
                                         const bool cutShort = !snapshot && std::chrono::steady_clock::now() >= deadline;
                                         if (!alive.expired())
                                             settleSelectionRead(number, snapshot, cutShort);
                                     });
    // Runs even when the reader has answered. After an answer at 120 ms, the call at 400 ms finds
    // no read with its number and does nothing.
    services_.scheduler->schedule(selectionReadBudget, [this, alive, number] {
        if (!alive.expired())
            settleSelectionRead(number, std::nullopt, true);
    });
}

void PressTimeCapture::settleSelectionRead(quint64 number, const std::optional<CapturedTextSnapshot>& snapshot, bool timedOut)
{
    if (!selectionRead_ || selectionRead_->number != number) {
        // A timer firing after the answer is the normal course and stays silent; an answer that
        // comes too late is worth a line.
        if (!timedOut)
            LogLine(kPressTimeCaptureTag).text(QStringLiteral("ℹ️ Late selection capture dropped (its press has an answer already)"));
        return;
    }
    // Moved out and cleared before the waiters run, so they see no read under way and the stored
    // result. A waiter may then start a new read or clear the capture without disturbing the list
    // being walked.
    SelectionRead read = std::move(*selectionRead_);
    selectionRead_.reset();
    capturedSelectionAtPress_ = snapshot;
    if (timedOut) {
        LogLine(kPressTimeCaptureTag)
            .text(QStringLiteral("⏱️ Fast selection capture timed out after %1 ms (continuing without a selection)")
                      .arg(std::chrono::duration_cast<std::chrono::milliseconds>(selectionReadBudget).count()));
    }
    logSelectionCaptured(read.chord, read.token, read.startedAt);
    for (const std::function<void()>& then : read.whenSettled)
        then();
}

void PressTimeCapture::logSelectionCaptured(const QString& chord, const std::optional<QUuid>& token, SteadyTime startedAt)
{
    const qint64 elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(services_.clock->now() - startedAt).count();
    if (capturedSelectionAtPress_) {
        LogLine(kPressTimeCaptureTag)
            .text(QStringLiteral("✅ Fast selection captured chars=%1")
                      .arg(CapturedTextLength::graphemeCount(capturedSelectionAtPress_->normalizedText())));
    } else {
        LogLine(kPressTimeCaptureTag).text(QStringLiteral("ℹ️ Fast selection empty (continuing without clipboard fallback)"));
    }
    trace(QStringLiteral("selection_capture_end"), token,
          {{QStringLiteral("chord"), chord},
           {QStringLiteral("elapsed_ms"), QString::number(elapsedMs)},
           {QStringLiteral("has_selection"), capturedSelectionAtPress_ ? QStringLiteral("1") : QStringLiteral("0")}});
}

// On false the caller has to carry on by itself, since the selection is already as final as it
// will get.
bool PressTimeCapture::whenSelectionSettles(std::function<void()> then)
{
    if (!selectionRead_)
        return false;
    selectionRead_->whenSettled.push_back(std::move(then));
    return true;
}

void PressTimeCapture::captureSelectionSnapshotAtPress()
{
    // Read elsewhere, the classic key's press is as little held up as a chord's.
    if (services_.readSelectionElsewhere && services_.scheduler) {
        captureSelectionAtPressFast(QStringLiteral("classic_press"), currentFnPillLatencyToken_);
        return;
    }
    capturedSelectionAtPress_ = services_.selectionCapture->captureSelectionSnapshot(std::nullopt, false);
}

// Dropping the read also discards its waiters and makes its answer unwelcome. The counter is not
// reset: if read 3 is cleared, the next is 4, so a late answer to 3 cannot pass for it. The
// remembered applications stay.
void PressTimeCapture::clearPressTimeCapture()
{
    selectionRead_.reset();
    capturedSelectionAtPress_.reset();
    pendingDeferredSelectionCapture_.reset();
    currentFnPillLatencyToken_.reset();
}

// With a reader elsewhere this normally returns none, because the read has only just begun; that
// does not yet mean nothing was selected.
std::optional<CapturedTextSnapshot> PressTimeCapture::captureDeferredSelectionAtPress(const QString& chord,
                                                                                      const std::optional<QUuid>& token)
{
    captureSelectionAtPressFast(chord, token);
    return capturedSelectionAtPress_;
}

// Hands the owed capture out once; a second call gets none until another press defers one.
std::optional<PressTimeCapture::PendingCapture> PressTimeCapture::consumePendingDeferredSelectionCapture()
{
    return std::exchange(pendingDeferredSelectionCapture_, std::nullopt);
}

std::optional<CapturedTextSnapshot> PressTimeCapture::consumeCapturedSelectionSnapshot()
{
    return std::exchange(capturedSelectionAtPress_, std::nullopt);
}

// Empties the same slot as consumeCapturedSelectionSnapshot, so whichever of the two is called
// first gets the selection.
std::optional<QString> PressTimeCapture::consumeCapturedSelection()
{
    const auto snapshot = consumeCapturedSelectionSnapshot();
    return snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
}

}  // namespace ploxen
