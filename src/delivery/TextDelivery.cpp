/*
 * Decides where a finished piece of text goes and takes it there: into the application's own
 * focused input, by a paste into another application, onto a panel, or onto the clipboard with
 * words naming the key that pastes it. injectTextRespectingAssistantFocus is the entry and answers
 * at once; for a tracked external paste it answers "pending", and a detached coroutine pastes
 * through the coordinator before finalizeExternalDelivery settles notice, overlay, history and
 * callback. completeGeneratedTextDelivery turns the other answers into a panel, a copy or a
 * closing notice. The entry leaves a copy-only recovery mark that this method later consumes.
 * Deferred work that comes back to the object first tests the shared alive_ flag, and cycle ids
 * tie late results to the dictation they came from.
 */
#include "delivery/TextDelivery.h"

#include "delivery/PasteKeystrokePolicy.h"

#include "delivery/ExternalInjectionPolicy.h"
#include "delivery/SupportedBrowser.h"
#include "delivery/TextInjectionAdapters.h"
#include "diagnostics/QAAutomationFiles.h"
#include "input/capture/AXTextInputDetector.h"
#include "input/capture/CapturedTextLength.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Async.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"
#include "platform/SharedPromise.h"

#include <algorithm>

namespace ploxen {

namespace {

const QString kInjectionRouteTag = QStringLiteral("[InjectionRoute]");

void logRoute(const QString& text) { LogLine(kInjectionRouteTag).text(text); }

void logPolicy(const QString& keyValues) { LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️")).text(keyValues); }

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }


// Why nothing went in, as the first sentence of the user's words: "dictatedInto" for a delivery
// of a dictation to the place it began in, the text was meant for an application otherwise.
// Empty when nothing is known beyond that nothing was pasted.
QString refusalSentence(TextInjectionRefusal refusal, bool window, bool dictatedInto)
{
    // Only three reasons depend on the arguments: a gone or hidden target is worded by
    // dictatedInto, a password by window. So targetGone on the best-effort road reads "The app the
    // text was meant for was closed." There is no default label, which lets a compiler point out
    // an enumerator that is added without words.
    switch (refusal) {
    case TextInjectionRefusal::targetGone:
        return dictatedInto ? QStringLiteral("The window you dictated into was closed.")
                            : QStringLiteral("The app the text was meant for was closed.");
    case TextInjectionRefusal::targetNotInFront:
        return dictatedInto ? QStringLiteral("The window you dictated into stayed behind.")
                            : QStringLiteral("The app the text was meant for stayed behind.");
    case TextInjectionRefusal::targetChanged:
        return QStringLiteral("Target changed.");
    case TextInjectionRefusal::passwordField:
        // A terminal's program asking for a password shows no field.
        return window ? QStringLiteral("The window you dictated into is asking for a password.")
                      : QStringLiteral("Nothing is typed into a password field.");
    case TextInjectionRefusal::pasteKeyNotSent:
        return QStringLiteral("The paste key could not be sent.");
    case TextInjectionRefusal::neverFetched:
        return QStringLiteral("The app did not take the text.");
    case TextInjectionRefusal::none:
        break;
    }
    return QString();
}

QString sentences(const QString& first, const QString& second)
{
    // An empty first sentence must not leave a leading space in the notice, so the second is then
    // returned alone.
    return first.isEmpty() ? second : first + QLatin1Char(' ') + second;
}

}  // namespace

QString TextDelivery::nothingPastedWords(TextInjectionRefusal refusal, NotPastedRoad road, const NotPastedTextPlace& place)
{
    // Most cases only choose the second half of the notice, and the last line puts the reason in
    // front. For example targetChanged on the recordingTarget road, copied, with "Press Ctrl+V to
    // paste." gives "Target changed. Nothing was pasted; text was copied. Press Ctrl+V to paste."
    // Two cases return early with complete words of their own and must not get a reason prepended.
    const bool window = road == NotPastedRoad::window;
    QString where;
    switch (place.kind) {
    case NotPastedTextPlace::Kind::history:
        // The window road has always named the window, even without a reason.
        if (window && refusal == TextInjectionRefusal::none)
            return QStringLiteral("Nothing was pasted into the window you dictated into. The text is in History.");
        where = QStringLiteral("Nothing was pasted; the text is in History.");
        break;
    // pasteKey is a whole sentence with its own full stop, as copyForManualPaste returns it, so it
    // is appended unchanged. The literal has to keep its trailing space.
    case NotPastedTextPlace::Kind::copied:
        where = QStringLiteral("Nothing was pasted; text was copied. ") + place.pasteKey;
        break;
    case NotPastedTextPlace::Kind::copyFailed:
        where = QStringLiteral("Nothing was pasted, and clipboard copy failed.");
        break;
    case NotPastedTextPlace::Kind::newerCopyKept:
        // The reason would make the notice too long to read; that the user's copy stays is what
        // matters now.
        return place.inHistory ? QStringLiteral("Nothing was pasted, and your new copy was kept. The text is in History.")
                               : QStringLiteral("Nothing was pasted, and your new copy was kept.");
    }
    // The window and recordingTarget roads both lead back to where the dictation began, so both
    // speak of "the window you dictated into"; only bestEffort speaks of an app the text was meant
    // for.
    return sentences(refusalSentence(refusal, window, road != NotPastedRoad::bestEffort), where);
}

QString TextDelivery::unverifiedPasteWords(bool inHistory)
{
    // The user's clipboard came back: the text is reachable only where History holds it.
    return inHistory ? QStringLiteral("Pasted, but the target could not be verified. The text is in History.")
                     : QStringLiteral("Pasted, but the target could not be verified.");
}

// One tracked external delivery on its way.
struct TextDelivery::ExternalDelivery {
    // The entry fills the first seven fields by position, so their order here is part of the
    // contract; window and spacing have defaults and are set afterwards by name. The text is kept
    // without the separating space, because history and the later read-back work with the words
    // alone.
    QString text;
    // At most one of strictTarget and window is set, since the entry asks for a window only when
    // there is no target. With neither set the delivery is best effort towards targetApp.
    std::optional<ExactTextReplacementTarget> strictTarget;
    // Used on the best-effort road only, and even there it may be empty when no application could
    // be chosen.
    std::optional<RunningApplicationInfo> targetApp;
    // When present, the entry is saved before the paste and gets the final result afterwards. It
    // also decides whether a refused text can be left in History instead of being copied.
    std::optional<QUuid> historyEntryId;
    // When present, a paste that went in is read back later to feed the buffer of recent
    // dictations.
    std::optional<RecentExternalDictationContext> context;
    // The cycle the result belongs to. Without one the result is only logged as ignored after the
    // paste, and neither the notice nor the callback follows.
    std::optional<QUuid> cycle;
    // Gets the final result, which can differ from what the coordinator reported because the
    // recovery steps may have changed it.
    std::function<void(TextDeliveryResult)> onCompleted;
    // The recording's window without accessible text, which the text goes to instead.
    std::optional<DesktopWindow> window = std::nullopt;
    // Reaches the coordinator for window and strict deliveries; the best-effort call takes no
    // spacing.
    StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven;
};

TextDelivery::TextDelivery(Services services) : services_(std::move(services))
{
    // qFatal ends the process here, so the other methods can use these pointers without testing
    // them. desktopAccessibility is not in the list and may be null: code that needs it has to
    // check first, as isConfirmedEditable and lastInsertionDeletionRefusal do.
    if (!services_.host || !services_.coordinator || !services_.inApp || !services_.accessibility || !services_.workspace
        || !services_.selection || !services_.capture || !services_.tracker || !services_.scheduler)
        qFatal("TextDelivery needs every service");
}

// Callbacks hold a weak_ptr to this flag and test both that it locks and that it is true. Writing
// false matters because a callback that has it locked would keep the flag from expiring, and
// expiry alone would then not show that the object is gone.
TextDelivery::~TextDelivery() { *alive_ = false; }

std::optional<QUuid> TextDelivery::resolvedCycle() const
{
    // A running task's cycle takes precedence over the current one, and the result is empty when
    // the host has neither. Callers treat an empty cycle as nothing to complete.
    const std::optional<QUuid> task = services_.host->taskCycleID();
    return task ? task : services_.host->currentCycleID();
}

void TextDelivery::noteOutcome(ExternalDeliveryPolicy policy, TextDeliveryDisposition disposition)
{
    // The entry notes no start for a preview, so its end is not noted either and the record stays
    // that of tracked deliveries.
    if (policy != ExternalDeliveryPolicy::provisionalPreview)
        services_.host->noteDeliveryOutcome(toString(disposition));
}

bool TextDelivery::shouldInjectIntoActivePloxenInput() const { return services_.inApp->shouldInjectIntoActivePloxenInput(); }

// --- The entry ------------------------------------------------------------------------------------------

TextDeliveryDisposition TextDelivery::injectTextRespectingAssistantFocus(const Injection& injection)
{
    TextDeliveryHost& host = *services_.host;
    // Whatever produced it (a recogniser, a model, a feed), no control character reaches a field
    // or a terminal: a NUL would cut the paste, an escape end a bracketed paste and run the rest.
    const QString text = CapturedTextLength::trimmed(withoutControlCharacters(injection.text));
    // Tested after control characters and surrounding white space are gone, so a text made of
    // nothing else ends here, before a start is noted or a target looked up.
    if (text.isEmpty())
        return TextDeliveryDisposition::failed;

    // The same preference as resolvedCycle, but the task's cycle is kept apart because it is the
    // one checked for being stale just below.
    const std::optional<QUuid> taskCycle = host.taskCycleID();
    const std::optional<QUuid> cycle = taskCycle ? taskCycle : host.currentCycleID();
    if (taskCycle && !host.canApplyEffect(*taskCycle)) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
            .text(QStringLiteral("Ignoring delivery from stale task cycle=%1").arg(taskCycle->toString(QUuid::WithoutBraces).toUpper()));
        // Returns without noteOutcome on purpose of order: no start has been noted yet, so there
        // is nothing to close.
        return TextDeliveryDisposition::failed;
    }

    const ExternalDeliveryPolicy policy = injection.externalDeliveryPolicy;
    const bool tracked = policy != ExternalDeliveryPolicy::provisionalPreview;
    // From here on a tracked delivery counts as started, so each return below that a tracked
    // delivery can reach has to pass through noteOutcome first. A new early return needs the same
    // call, or the start stays without a disposition.
    if (tracked) {
        QAAutomationFiles::writeCapturedOutputIfNeeded(services_.environment, text, host.isAutomationRecording());
        host.noteDeliveryStarted();
    }

    // The application's own focused input.
    InAppTextInputRouter& inApp = *services_.inApp;
    // The own input comes before the external checks, so a text that may not leave the
    // application, or has no accessibility permission, can still land in a focused input here.
    if (injection.allowPloxenInputInjection && inApp.shouldInjectIntoActivePloxenInput()) {
        // The dereference relies on shouldInjectIntoActivePloxenInput having just answered yes, so
        // keep the two calls next to each other.
        const InAppTextInputRouter::Target target = *inApp.activeTarget();
        if (target == InAppTextInputRouter::Target::assistantComposer
            && injection.injectionMode == PloxenTextInjectionMode::replaceSelection) {
            // There is no return here: control leaves this block and goes on to the external road,
            // where the text may still find another application.
            logRoute(QStringLiteral("Skipping assistant composer replace-selection injection"));
        } else {
            logRoute(QStringLiteral("Using in-app text target: ") + AppNotifications::toString(target));
            if (!inApp.postPloxenTextInjection(text, target, injection.injectionMode, injection.previousPreviewText)) {
                // Only the input's own answer says the text is there.
                logRoute(QStringLiteral("In-app input did not take the text -> panel fallback"));
                // A refusal by the input ends the delivery. Going on to the external checks could
                // put a text meant for this application into another one.
                noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
                return TextDeliveryDisposition::fallbackToPanel;
            }
            if (PloxenTextInjectionModes::shouldTrackDictionaryLearningAfterInjection(injection.injectionMode)
                && !host.isAutomationRecording()) {
                LogLine(QStringLiteral("[CorrectionMonitor]"))
                    .text(QStringLiteral("Arming via in-app injection route (mode=%1 target=%2)")
                              .arg(toString(injection.injectionMode), AppNotifications::toString(target)));
                // The lambda takes the host pointer, a copy of the text and the alive_ flag
                // instead of `this` or the injection, which is only a reference and may be gone
                // when the scheduler runs it. The flag stands guard for the host pointer as well.
                TextDeliveryHost* hostPointer = &host;
                std::weak_ptr<bool> alive = alive_;
                services_.scheduler->schedule(Duration::zero(), [alive, hostPointer, text] {
                    const auto lock = alive.lock();
                    if (lock && *lock)
                        hostPointer->beginCorrectionMonitoring(text, std::nullopt, std::nullopt, false);
                });
            }
            noteOutcome(policy, TextDeliveryDisposition::injectedIntoPloxenInput);
            return TextDeliveryDisposition::injectedIntoPloxenInput;
        }
    }

    if (!injection.allowExternalInjection) {
        logRoute(QStringLiteral("External injection disabled -> panel fallback"));
        noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
        return TextDeliveryDisposition::fallbackToPanel;
    }
    if (!services_.accessibility->isProcessTrusted()) {
        logRoute(QStringLiteral("Accessibility unavailable -> external injection failed"));
        noteOutcome(policy, TextDeliveryDisposition::failed);
        // Answers failed, not fallbackToPanel. completeGeneratedTextDelivery offers the panel or a
        // copy for both, but its branch that leaves the text in History accepts only
        // fallbackToPanel.
        return TextDeliveryDisposition::failed;
    }
    if (ExternalInjectionPolicy::shouldKeepOutputInsideTuskelForHotkeyConflict(host.currentHotkey(), host.hotkeyInputState(),
                                                                              host.isFnConflictLikely())) {
        logRoute(QStringLiteral("Fn conflict-prone session -> keeping output inside Ploxen"));
        noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
        return TextDeliveryDisposition::fallbackToPanel;
    }

    const bool inFlight = host.isDictationInFlight();
    // The application is chosen in falling order of certainty: the caller's override, then, while
    // a dictation is in flight, the one captured for it, then the host's present preference. It
    // may still be empty afterwards, and the steps below have to cope with that.
    std::optional<RunningApplicationInfo> chosen = injection.preferredExternalAppOverride;
    if (!chosen && inFlight)
        chosen = host.capturedPreferredExternalApp();
    if (!chosen)
        chosen = host.preferredExternalApp();
    // A terminal is recognised by its paste keystroke: whatever does not take the standard one is
    // refused. An unknown application is not refused at this point.
    if (injection.refuseTerminalTargets && chosen
        && PasteKeystrokePolicy::keystroke(chosen->bundleIdentifier) != PasteKeystroke::standard) {
        logRoute(QStringLiteral("Terminal target refused -> panel fallback"));
        noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
        return TextDeliveryDisposition::fallbackToPanel;
    }

    // While a dictation is in flight only the exact place of its start may get the text, or,
    // where that place offers no text to paste into and read back (a terminal), the very window
    // it began in, with that window's own paste keystroke.
    if (inFlight) {
        // The window is asked for only when there is no exact target. With a target in process 41
        // and a chosen application in process 57, exact is false and no window is considered, so
        // the delivery ends in recovery instead of going somewhere near.
        const std::optional<ExactTextReplacementTarget> target = host.capturedExternalDeliveryTarget();
        const std::optional<DesktopWindow> window = target ? std::nullopt : host.capturedExternalDeliveryWindow();
        const bool exact = target && chosen && chosen->processIdentifier == target->processIdentifier;
        // Never a browser's window: its address bar and page take a paste as well as a field does.
        const bool inWindow = window && chosen && chosen->processIdentifier == window->application.processIdentifier
                              && chosen->bundleIdentifier == window->application.bundleIdentifier
                              && !SupportedBrowsers::from(window->application.bundleIdentifier);
        if (!exact && !inWindow) {
            logRoute(QStringLiteral("🛡️ Missing exact recording-time target -> copy-only recovery"));
            if (tracked) {
                // Remembered for completeGeneratedTextDelivery, which compares it with the cycle
                // it is finishing and then tells the user where the text is without touching the
                // clipboard. Previews leave no mark, as no closing notice follows from them.
                copyOnlyRecoveryCycle_ = cycle;
                // A password field offers no place to paste: it is what the user is told about.
                copyOnlyRecoveryInPasswordField_ = chosen && services_.selection->isFocusOnPasswordField(chosen->processIdentifier);
            }
            noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
            return TextDeliveryDisposition::fallbackToPanel;
        }
        if (!tracked) {
            if (inWindow) {
                // A preview there could be neither read back nor taken back.
                logRoute(QStringLiteral("Preview withheld from a window without accessible text"));
                return TextDeliveryDisposition::fallbackToPanel;
            }
            // Past the check for a window, exact must hold, so target is set and the preview takes
            // the strict road.
            beginProvisionalExternalPreview(text, target, std::nullopt);
            return TextDeliveryDisposition::externalDeliveryPending;
        }
        if (inWindow)
            logRoute(QStringLiteral("🪟 Recording-time window without accessible text -> paste with its own keystroke"));
        // Shared ownership, because the coroutine and the effect it hands to the host both need
        // the delivery after this method has returned.
        auto delivery = std::make_shared<ExternalDelivery>();
        *delivery = {text, target, std::nullopt, injection.historyEntryId, injection.recentExternalDictationContext, cycle,
                     injection.onExternalDeliveryCompleted};
        if (inWindow)
            delivery->window = window;
        // Setting off from the text before the cursor is asked for only on this in-flight road;
        // the best-effort branch further down does not look at the flag.
        if (injection.setOffFromTextBeforeCursor)
            delivery->spacing = StrictDeliverySpacing::setOffFromTextBeforeCursor;
        beginTrackedExternalDelivery(delivery);
        noteOutcome(policy, TextDeliveryDisposition::externalDeliveryPending);
        return TextDeliveryDisposition::externalDeliveryPending;
    }

    // Best effort, from the evidence about the chosen application.
    const bool confirmedEditable = isConfirmedEditable(chosen);
    // Strong selection evidence from the caller counts as recent focus by itself, and the age of
    // the last focus change is then not consulted.
    const bool recentFocus = injection.hasStrongSelectionEvidence || hasRecentExternalEditableFocus();
    const bool previousApp = hasLikelyExternalInjectionTarget(chosen);
    const std::optional<QString> bundleIdentifier = chosen ? std::optional(chosen->bundleIdentifier) : std::nullopt;
    // Asked before shouldAttemptExternalInjection, so that a block for a browser wins even where
    // the general policy would say yes.
    if (ExternalInjectionPolicy::shouldBlockBrowserGuessWithoutEditableEvidence(confirmedEditable, recentFocus, bundleIdentifier)) {
        logRoute(QStringLiteral("Blocking browser guess without editable focus evidence to avoid browser chrome/history"));
        noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
        return TextDeliveryDisposition::fallbackToPanel;
    }
    if (ExternalInjectionPolicy::shouldAttemptExternalInjection(confirmedEditable, recentFocus, previousApp,
                                                               injection.requireConfirmedEditableTarget, bundleIdentifier)) {
        if (!confirmedEditable)
            logRoute(QStringLiteral("Best-effort external injection (confirmed=0 recentFocus=%1 previousApp=%2)")
                         .arg(flag(recentFocus), flag(previousApp)));
        if (!tracked) {
            // With no exact target the preview goes by best effort to the chosen application,
            // which can be empty here.
            beginProvisionalExternalPreview(text, std::nullopt, chosen);
            return TextDeliveryDisposition::externalDeliveryPending;
        }
        logRoute(QStringLiteral("deliveryPolicy=") + ExternalDeliveryPolicies::logName(policy).value_or(QString()));
        auto delivery = std::make_shared<ExternalDelivery>();
        *delivery = {text, std::nullopt, chosen, injection.historyEntryId, injection.recentExternalDictationContext, cycle,
                     injection.onExternalDeliveryCompleted};
        beginTrackedExternalDelivery(delivery);
        noteOutcome(policy, TextDeliveryDisposition::externalDeliveryPending);
        return TextDeliveryDisposition::externalDeliveryPending;
    }
    logRoute(QStringLiteral("No plausible external target -> panel fallback (confirmed=%1 recentFocus=%2 previousApp=%3 requireConfirmed=%4)")
                 .arg(flag(confirmedEditable), flag(recentFocus), flag(previousApp), flag(injection.requireConfirmedEditableTarget)));
    noteOutcome(policy, TextDeliveryDisposition::fallbackToPanel);
    return TextDeliveryDisposition::fallbackToPanel;
}

bool TextDelivery::isConfirmedEditable(const std::optional<RunningApplicationInfo>& app) const
{
    // Without an application nothing can be confirmed; the answer is no, and the weaker evidence
    // has to carry the decision.
    if (!app)
        return false;
    const std::optional<AccessibleElement> element = services_.capture->focusedEditableElement(app);
    if (!element)
        return false;
    // The focused element must belong to the application's own process, or an editable field of
    // another application would count as confirmation. Where no desktopAccessibility is given, the
    // element found by the capture is accepted as it is.
    return !services_.desktopAccessibility
           || services_.desktopAccessibility->processIdentifier(*element) == app->processIdentifier;
}

bool TextDelivery::hasRecentExternalEditableFocus() const
{
    const TextDeliveryHost& host = *services_.host;
    // Two things are needed: a field is focused now, and that focus changed recently. A field
    // focused long ago does not count even if it still has the focus, and a missing time of change
    // counts as no evidence.
    if (!host.isExternalInputFieldFocused())
        return false;
    const std::optional<QDateTime> changedAt = host.lastExternalInputFieldFocusChangedAt();
    if (!changedAt)
        return false;
    // Measured on the scheduler's clock in wall time, as the stored moment is a QDateTime. The
    // limit is inclusive: an age equal to the window still counts.
    const qint64 age = changedAt->msecsTo(services_.scheduler->clock().wallNow());
    return age <= std::chrono::duration_cast<std::chrono::milliseconds>(recentExternalEditableFocusWindow).count();
}

bool TextDelivery::hasLikelyExternalInjectionTarget(const std::optional<RunningApplicationInfo>& preferredExternalApp) const
{
    // An empty argument falls back to the host's preference, so the answer may concern an
    // application that the caller did not name.
    const std::optional<RunningApplicationInfo> app = preferredExternalApp ? preferredExternalApp
                                                                           : services_.host->preferredExternalApp();
    if (!app || !isRunning(*app))
        return false;
    // An application without an id is not this one.
    return !SelectionCapture::isPloxen(app->bundleIdentifier.isEmpty() ? std::nullopt : std::optional(app->bundleIdentifier));
}

bool TextDelivery::isRunning(const RunningApplicationInfo& app) const
{
    const std::optional<TextInjectionApplicationReference> running = services_.workspace->application(app.processIdentifier);
    // An application that the workspace does not know counts as not running, just like one that
    // has terminated.
    return running && !running->isTerminated();
}

// --- External pastes --------------------------------------------------------------------------------------

void TextDelivery::beginProvisionalExternalPreview(const QString& text, const std::optional<ExactTextReplacementTarget>& target,
                                                   const std::optional<RunningApplicationInfo>& targetApp)
{
    TextDeliveryCoordinator* coordinator = services_.coordinator;
    // The lambda captures nothing and gets everything as parameters. A coroutine's by-value
    // parameters are copied into its frame, while captures live in the lambda object, which is a
    // temporary gone by the time a suspended coroutine resumes. No member is touched after the
    // await, so no alive_ check is needed; the result is only logged.
    startDetached(
        [](TextDeliveryCoordinator* coordinator, QString text, std::optional<ExactTextReplacementTarget> target,
           std::optional<RunningApplicationInfo> targetApp) -> QCoro::Task<void> {
            if (target) {
                const TextInjectionOutcome outcome = co_await coordinator->deliverStrict(text, *target);
                logRoute(QStringLiteral("Provisional strict preview result=") + toString(outcome.result));
            } else {
                const TextInjectionOutcome outcome = co_await coordinator->deliverBestEffort(text, targetApp);
                logRoute(QStringLiteral("Provisional preview result=") + toString(outcome.result));
            }
        }(coordinator, text, target, targetApp),
        QStringLiteral("provisional external preview"));
}

void TextDelivery::beginTrackedExternalDelivery(std::shared_ptr<ExternalDelivery> delivery)
{
    // As in the preview, state is passed as parameters so that it survives suspension. `self` is a
    // plain pointer here, so it must be checked against alive after each co_await before it is
    // used again.
    startDetached(
        [](TextDelivery* self, std::weak_ptr<bool> alive, std::shared_ptr<ExternalDelivery> delivery) -> QCoro::Task<void> {
            TextDeliveryCoordinator* coordinator = self->services_.coordinator;
            // The entry is saved before the paste because the closing words may say "The text is
            // in History", and because a refused text may be left there with no copy made.
            // Swapping the two steps could make that notice untrue.
            if (delivery->historyEntryId) {
                SharedPromise<bool> saved;
                self->services_.host->saveHistoryEntryBeforeDelivery(*delivery->historyEntryId, delivery->text,
                                                                     [saved]() mutable { saved.resolve(true); });
                co_await saved.wait();
                // The object may have been destroyed while the save was awaited. Leaving here
                // means the paste does not start.
                const auto lock = alive.lock();
                if (!lock || !*lock)
                    co_return;
            }
            // The order of the tests matches the one that picks the road in
            // finalizeExternalDelivery; keep them in step, or the notice would describe another
            // road than the one taken.
            TextInjectionOutcome outcome;
            // What the user sees in the field or the terminal: set off from the text it follows.
            // History and the recent dictations keep the words alone.
            if (delivery->window)
                outcome = co_await coordinator->deliverToWindow(delivery->text, *delivery->window, delivery->spacing);
            else if (delivery->strictTarget)
                outcome = co_await coordinator->deliverStrict(delivery->text, *delivery->strictTarget, delivery->spacing);
            else
                outcome = co_await coordinator->deliverBestEffort(delivery->text, delivery->targetApp);
            // A second check, since the paste was another suspension. If the object is gone the
            // text may already be in the field, but nothing is reported.
            const auto lock = alive.lock();
            if (!lock || !*lock)
                co_return;
            if (!delivery->cycle) {
                LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
                    .text(QStringLiteral("Ignoring external delivery result without cycle"));
                co_return;
            }
            // Finalising goes through the host together with the cycle, so that the host can judge
            // whether this result still applies. The lambda shares the delivery and copies the
            // outcome, which keeps both valid after the coroutine has ended.
            self->services_.host->applyCycleEffect(*delivery->cycle,
                                                   [self, outcome, delivery] { self->finalizeExternalDelivery(outcome, *delivery); });
        }(this, alive_, std::move(delivery)),
        QStringLiteral("external delivery"));
}

void TextDelivery::finalizeExternalDelivery(const TextInjectionOutcome& outcome, const ExternalDelivery& delivery)
{
    TextDeliveryHost& host = *services_.host;
    // A copy, because the recovery below may change it. The latency outcome, the history record
    // and the callback all get the changed value, while outcome keeps the refusal that the words
    // are built from.
    TextDeliveryResult result = outcome.result;
    const bool inHistory = delivery.historyEntryId.has_value();
    const NotPastedRoad road = delivery.window         ? NotPastedRoad::window
                               : delivery.strictTarget ? NotPastedRoad::recordingTarget
                                                       : NotPastedRoad::bestEffort;
    // What the user is told when nothing went in: why, and where the text is.
    std::optional<QString> nothingPasted;
    switch (result) {
    case TextDeliveryResult::pastedVerified:
        if (delivery.context)
            verifyAndRecordRecentExternalDictationDelivery(delivery.text, *delivery.context);
        break;
    case TextDeliveryResult::pastedUnverified:
        if (delivery.context)
            verifyAndRecordRecentExternalDictationDelivery(delivery.text, *delivery.context);
        // A paste that could not be verified shows this hint for 4 seconds and still completes the
        // overlay below like a verified one, as the text most likely went in.
        host.showTransientHint(unverifiedPasteWords(inHistory), 4.0, DeliveryHintStyle::notice);
        break;
    case TextDeliveryResult::copiedForManualPaste:
    case TextDeliveryResult::blocked:
    case TextDeliveryResult::failedRecoverably:
        // Checked before the other recoveries, because copying the text would overwrite the newer
        // copy. With refusal targetChanged and a history entry the result becomes blocked, and the
        // words are "Nothing was pasted, and your new copy was kept. The text is in History.",
        // without the reason.
        if (outcome.clipboardTakenOver) {
            // Somebody copied something while the delivery ran: that copy is theirs to keep.
            result = TextDeliveryResult::blocked;
            logRoute(QStringLiteral("Clipboard changed during delivery -> recovery copy skipped, the newer copy stays"));
            nothingPasted = nothingPastedWords(outcome.refusal, road, {NotPastedTextPlace::Kind::newerCopyKept, {}, inHistory});
        } else if (inHistory
                   && (delivery.window || outcome.refusal == TextInjectionRefusal::passwordField
                       || outcome.refusal == TextInjectionRefusal::neverFetched)) {
            // The text is in History already: the user's clipboard stays theirs (it is back after
            // a paste that nothing took), and the words say where the text went. A copy would
            // invite a paste into the password field that was refused, and take a dictation said
            // there to the clipboard's keepers.
            if (outcome.refusal != TextInjectionRefusal::neverFetched)
                result = TextDeliveryResult::blocked;
            // For neverFetched the result stays as the coordinator gave it, and only the words are
            // set: "The app did not take the text. Nothing was pasted; the text is in History."
            // The other refusals have just been turned into blocked.
            nothingPasted = nothingPastedWords(outcome.refusal, road, {NotPastedTextPlace::Kind::history, {}, true});
            logRoute(QStringLiteral("Nothing pasted -> the text stays in History, the clipboard the user's"));
        } else {
            // The key that pastes into the application the text was meant for (a terminal's own).
            const std::optional<QString> target = delivery.strictTarget ? std::optional(delivery.strictTarget->bundleIdentifier)
                                                  : delivery.targetApp      ? std::optional(delivery.targetApp->bundleIdentifier)
                                                  : delivery.window         ? std::optional(delivery.window->application.bundleIdentifier)
                                                                            : std::nullopt;
            // The result is either the sentence naming the paste key or nothing when the clipboard
            // could not be set. It decides both the final result and the words, so the user is not
            // told to paste a copy that was not made.
            const std::optional<QString> pasteKey = copyForManualPaste(delivery.text, target);
            result = pasteKey ? TextDeliveryResult::copiedForManualPaste : TextDeliveryResult::failedRecoverably;
            nothingPasted = nothingPastedWords(
                outcome.refusal, road,
                pasteKey ? NotPastedTextPlace{NotPastedTextPlace::Kind::copied, *pasteKey, inHistory}
                         : NotPastedTextPlace{NotPastedTextPlace::Kind::copyFailed, {}, inHistory});
        }
        break;
    case TextDeliveryResult::insertedIntoPloxen:
        break;
    }

    // Runs after the recovery, so the outcome noted is the final one: a strict paste that was
    // refused and then copied counts as copied, not as blocked.
    host.noteDeliveryOutcome(TextDeliveryResults::dictationLatencyOutcomeValue(result));
    // nothingPasted is set in each branch that leaves the text unpasted, so it alone separates the
    // two ways of closing the overlay. Calling both would complete it twice for one delivery.
    if (nothingPasted) {
        // One notice says why, where the text is and how to paste it: a hint of its own would
        // give way to these words a moment later.
        host.completeOverlayWithoutInjection(false, *nothingPasted, false, delivery.cycle);
    } else {
        switch (result) {
        case TextDeliveryResult::insertedIntoPloxen:
            host.completeOverlayAfterFirstInjection(QStringLiteral("ploxen-delivery"), delivery.cycle);
            break;
        case TextDeliveryResult::pastedVerified:
            host.completeOverlayAfterFirstInjection(QStringLiteral("verified-external-delivery"), delivery.cycle);
            break;
        case TextDeliveryResult::pastedUnverified:
            host.completeOverlayAfterFirstInjection(QStringLiteral("unverified-external-delivery"), delivery.cycle);
            break;
        // These results come with nothingPasted set and so take the branch above; the labels keep
        // the switch complete over the enumeration.
        case TextDeliveryResult::copiedForManualPaste:
        case TextDeliveryResult::blocked:
        case TextDeliveryResult::failedRecoverably:
            break;  // worded above
        }
    }
    if (delivery.historyEntryId)
        host.recordDeliveryInHistory(*delivery.historyEntryId, result);
    // Called last, when the overlay and the history record are already settled, so a callback sees
    // the finished state.
    if (delivery.onCompleted)
        delivery.onCompleted(result);
}

std::optional<QString> TextDelivery::copyForManualPaste(const QString& text, const std::optional<QString>& targetApplicationId)
{
    // The user pastes it by hand: the same text a paste of ours would have delivered.
    const QString clean = withoutControlCharacters(text);
    TextDeliveryCoordinator& coordinator = *services_.coordinator;
    // An empty return means that the clipboard could not be set, and otherwise the string is the
    // sentence with the key to press. Callers use it as both success flag and wording, so it must
    // not be empty text on success.
    if (coordinator.copyForManualPaste(clean) != TextDeliveryResult::copiedForManualPaste) {
        logRoute(QStringLiteral("Failed to copy recovery text to clipboard"));
        return std::nullopt;
    }
    // A terminal reads Ctrl+V as a key of its own; the classic X terminals paste the primary
    // selection, which then holds the text too (without one they get Ctrl+Shift+V, as a paste of
    // ours would).
    switch (PasteKeystrokePolicy::keystroke(targetApplicationId)) {
    case PasteKeystroke::standard: return QStringLiteral("Press Ctrl+V to paste.");
    case PasteKeystroke::terminalPrimarySelection:
        if (coordinator.copyToPrimarySelectionForManualPaste(clean))
            return QStringLiteral("Press Shift+Insert to paste.");
        [[fallthrough]];
    case PasteKeystroke::terminal: break;
    }
    return QStringLiteral("Press Ctrl+Shift+V to paste.");
}

bool TextDelivery::copyTextForManualPaste(const QString& text, const std::optional<QString>& targetApplicationId)
{
    const std::optional<QString> paste = copyForManualPaste(text, targetApplicationId);
    if (!paste)
        return false;
    // For callers with no notice of their own: the hint joins both parts, as in "Copied. Press
    // Ctrl+V to paste." finalizeExternalDelivery calls copyForManualPaste directly, since it puts
    // the key into its single notice.
    services_.host->showTransientHint(QStringLiteral("Copied. ") + *paste, 5.0, DeliveryHintStyle::success);
    return true;
}

// --- Recent external dictations ---------------------------------------------------------------------------

std::optional<RecentExternalDictationContext> TextDelivery::captureRecentExternalDictationContext()
{
    TextDeliveryHost& host = *services_.host;
    // Each refusal logs a short reason and gives up the whole context. Without a context the
    // dictation is still delivered, only not read back and recorded afterwards.
    const auto fail = [](const QString& reason) -> std::optional<RecentExternalDictationContext> {
        logPolicy(QStringLiteral("strictContextCapture=failed reason=") + reason);
        return std::nullopt;
    };
    std::optional<RunningApplicationInfo> app = host.capturedPreferredExternalApp();
    if (!app)
        app = host.preferredExternalApp();
    const std::optional<QString> appIdentifier =
        app && !app->bundleIdentifier.isEmpty() ? std::optional(app->bundleIdentifier) : std::nullopt;
    // Both tests on app come after the test that it exists, as the order of the || requires. An
    // empty identifier is passed on as no identifier, not as an empty string.
    if (!app || !isRunning(*app) || SelectionCapture::isPloxen(appIdentifier))
        return fail(QStringLiteral("preferred_app"));
    SelectionCapture& capture = *services_.capture;
    const std::optional<ActiveApplicationSnapshot> appSnapshot = capture.captureActiveApplicationSnapshot(app);
    if (!appSnapshot)
        return fail(QStringLiteral("app_snapshot"));
    // A password field is never read, not even for this.
    if (services_.selection->isFocusOnPasswordField(app->processIdentifier))
        return fail(QStringLiteral("cursor_snapshot"));
    const std::optional<CursorContextSnapshot> cursor = capture.captureCursorContextSnapshot(app, false, false);
    if (!cursor)
        return fail(QStringLiteral("cursor_snapshot"));
    // Only an insertion point with nothing selected will do. With a selection, a paste would
    // replace text instead of following beforeCursor, and the text before the cursor would no
    // longer describe what the new dictation continues.
    if (cursor->captureMethod != CursorContextCaptureMethod::accessibilityCursorRange || !cursor->selectedText.isEmpty()) {
        // Logs the method and the length of the selection, not its content, which is the user's
        // own text.
        logPolicy(QStringLiteral("strictContextCapture=failed reason=cursor_range method=%1 selected=%2")
                      .arg(toString(cursor->captureMethod))
                      .arg(CapturedTextLength::graphemeCount(cursor->selectedText)));
        return std::nullopt;
    }
    // The two snapshots come from separate calls, and the focus may have moved between them.
    // Differing application or title means that the cursor text may belong to another window, so
    // it is not paired with this one.
    if (appSnapshot->bundleIdentifier != cursor->bundleIdentifier || appSnapshot->windowTitle != cursor->windowTitle)
        return fail(QStringLiteral("scope_mismatch"));
    const auto scope = RecentDictationDecisionBuffer::Scope::make(appSnapshot->bundleIdentifier, qint32(app->processIdentifier),
                                                                  appSnapshot->windowTitle);
    const auto target = ExactTextReplacementTarget::make(appSnapshot->bundleIdentifier, appSnapshot->processIdentifier,
                                                         appSnapshot->windowTitle);
    // Both identities are built from the same application, process and title, and either can be
    // refused. They serve different ends: the scope finds earlier dictations in the buffer, the
    // target is what is read back from or replaced.
    if (!scope || !target)
        return fail(QStringLiteral("target_identity"));
    return RecentExternalDictationContext{*scope, *target, cursor->beforeCursor};
}

bool TextDelivery::completeOverlayAfterFirstInjection(const QString& source)
{
    return services_.host->completeOverlayAfterFirstInjection(source, std::nullopt);
}

std::optional<RunningApplicationInfo> TextDelivery::preferredExternalAppForInjection() const
{
    if (std::optional<RunningApplicationInfo> captured = services_.host->capturedPreferredExternalApp())
        return captured;
    return services_.host->preferredExternalApp();
}

std::optional<CursorContextSnapshot> TextDelivery::captureCursorContextForCleanup(const std::optional<RunningApplicationInfo>& app)
{
    if (!services_.capture)
        return std::nullopt;
    // The password check comes before the capture, so the text around the cursor is not read at
    // all there. With no application given, the check is made without a process.
    if (services_.selection && services_.selection->isFocusOnPasswordField(app ? std::optional(app->processIdentifier) : std::nullopt)) {
        logPolicy(QStringLiteral("cursorContext=skipped reason=password_field"));
        return std::nullopt;
    }
    return services_.capture->captureCursorContextSnapshot(app, true, true);
}

void TextDelivery::verifyAndRecordRecentExternalDictationDelivery(const QString& text, const RecentExternalDictationContext& context)
{
    const QString trimmed = CapturedTextLength::trimmed(text);
    // An empty text would match the end of whatever the field holds, so it is not worth recording.
    if (trimmed.isEmpty())
        return;
    std::weak_ptr<bool> alive = alive_;
    // The read-back waits for recentDeliveryCheckDelay instead of following the paste at once.
    // Text and context are captured by value, because the delivery they come from may be gone by
    // then.
    services_.scheduler->schedule(recentDeliveryCheckDelay, [this, alive, trimmed, context] {
        const auto lock = alive.lock();
        if (!lock || !*lock)
            return;
        // Fetched when the check runs, not when it is planned, because the host may have no buffer
        // at that time.
        RecentDictationDecisionBuffer* buffer = services_.host->recentDictationDecisionBuffer();
        if (!buffer)
            return;
        const std::optional<ExactTrailingTextSnapshot> snapshot =
            services_.selection->captureExactTrailingTextSnapshot(context.replacementTarget, int(trimmed.size()));
        if (snapshot && snapshot->matches(context.replacementTarget, trimmed)) {
            buffer->recordExternalDelivery(trimmed, context.scope, true, true);
            logPolicy(QStringLiteral("recentDecisionRecord=verified chars=%1").arg(CapturedTextLength::graphemeCount(trimmed)));
        } else {
            // A mismatch empties the buffer altogether instead of skipping this one turn. Earlier
            // turns followed by an unknown text can no longer be taken as one unbroken block to
            // replace.
            buffer->reset();
            logPolicy(QStringLiteral("recentDecisionRecord=discarded reason=delivery_not_exact"));
        }
    });
}

std::optional<LaterDecisionReplacementPlan> TextDelivery::laterDecisionReplacementPlan(const QString& rawText,
                                                                                       const RecentExternalDictationContext& context)
{
    RecentDictationDecisionBuffer* buffer = services_.host->recentDictationDecisionBuffer();
    if (!buffer)
        return std::nullopt;
    // The block must fit both the scope and the text now before the cursor, so words that were
    // edited or left behind since are not planned for replacement.
    const auto block = buffer->eligibleTrailingBlock(context.scope, context.visibleTextBeforeCursor);
    if (!block)
        return std::nullopt;
    // The host works out the combined wording from what is visible and what was just said. An
    // empty result means that there is no later decision to apply, and the new dictation is to be
    // handled as an ordinary one.
    const std::optional<QString> projection = services_.host->projectedLaterDecisionText(block->visibleText, rawText);
    if (!projection)
        return std::nullopt;
    logPolicy(QStringLiteral("laterDecisionPlan=ready priorTurns=%1 priorChars=%2 replacementChars=%3")
                  .arg(block->turns.size())
                  .arg(block->replacementCharacterCount())
                  .arg(CapturedTextLength::graphemeCount(*projection)));
    // The plan only describes the change: where, which visible text is to go, and what takes its
    // place. Nothing is deleted or typed here.
    return LaterDecisionReplacementPlan{context, block->visibleText, *projection};
}

// --- Spoken edit commands -----------------------------------------------------------------------------------

bool TextDelivery::deleteLastCharacters(int count)
{
    return services_.coordinator->injector().deleteLastCharacters(count, services_.tracker->lastApplication(), nullptr);
}

void TextDelivery::undoLastInjection() { undo(1, nullptr); }

void TextDelivery::undo(int count, std::function<void(TextInputCommandResult)> completion)
{
    services_.coordinator->injector().undoLastInjections(count, std::move(completion));
}

void TextDelivery::deleteLast(DeletionUnit unit, std::function<void(TextInputCommandResult)> completion)
{
    LastInsertionTracker& tracker = *services_.tracker;
    // Anything that is neither lastWord nor lastSentence erases the whole last insertion, so a new
    // unit needs a branch of its own here.
    const int count = unit == DeletionUnit::lastWord       ? tracker.deletionCountForLastWord()
                      : unit == DeletionUnit::lastSentence ? tracker.deletionCountForErasingLastSentence()
                                                           : tracker.deletionCountForLastInsertion();
    const std::optional<RunningApplicationInfo> target = tracker.lastApplication();
    // With nothing to erase or no application on record, the completion is told failed right here,
    // before the method returns. Callers must be ready for that immediate call.
    if (count < 1 || !target) {
        if (completion)
            completion(TextInputCommandResult::failed);
        return;
    }
    LastInsertionTracker* trackerPointer = &tracker;
    // Taken before the keys are sent, as the mark of the insertion that is being erased. If it
    // differs on completion, the tracker already describes another insertion, and taking count off
    // that one would make later deletions wrong.
    const std::optional<QString> erasedFrom = tracker.lastText();
    services_.coordinator->injector().deleteLastCharacters(
        count, target, [trackerPointer, count, erasedFrom, completion](TextInputCommandResult result) {
            // Erased once, never again; a newer insertion meanwhile is left as it is.
            if (result == TextInputCommandResult::sent && trackerPointer->lastText() == erasedFrom)
                trackerPointer->noteErased(count);
            if (completion)
                completion(result);
        });
}

std::optional<QString> TextDelivery::lastInsertionDeletionRefusal() const
{
    // An empty return means that the deletion may go ahead; otherwise the string is the sentence
    // for the user. The checks run from what is on record, over the focus, to the text itself, so
    // the field is read only once it is known to be the right one.
    const LastInsertionTracker& tracker = *services_.tracker;
    const std::optional<QString> inserted = tracker.lastText();
    const std::optional<RunningApplicationInfo> application = tracker.lastApplication();
    if (!inserted || inserted->isEmpty() || !application)
        return QStringLiteral("Nothing dictated to delete");
    const Accessibility* ax = services_.desktopAccessibility;
    // Without desktopAccessibility there is no focused element, and the next test refuses. That
    // test asks about focused first, which keeps a null ax from being used.
    const std::optional<AccessibleElement> focused = ax ? ax->focusedElement(std::nullopt) : std::nullopt;
    if (!focused || ax->processIdentifier(*focused) != application->processIdentifier)
        return QStringLiteral("The field you dictated into is not focused. Nothing was deleted.");
    // Must stay ahead of the read below, so that no text is taken from a password field.
    if (AXTextInputDetector::isSecureTextElement(*ax, *focused))
        return QStringLiteral("A password field is focused. Nothing was deleted.");
    const int length = int(inserted->size());
    const std::optional<AccessibleTextRange> cursor = AXTextInputDetector::selectedTextRange(*ax, *focused);
    // Reads exactly as many units before the cursor as were inserted: with the cursor at 20 and 5
    // units inserted, the range starts at 15. A selection is not accepted, and the test against
    // length keeps the start from becoming negative.
    const std::optional<QString> before =
        cursor && cursor->length == 0 && cursor->location >= length
            ? AXTextInputDetector::stringForRange(*ax, *focused, {cursor->location - length, length})
            : std::nullopt;
    // inserted is known to hold a value, so an empty before is unequal to it. A range that could
    // not be read therefore refuses the deletion just like a text that was changed.
    if (before != inserted)
        return QStringLiteral("The text changed since you dictated it. Nothing was deleted.");
    return std::nullopt;
}

// --- Generated text and panels ------------------------------------------------------------------------------

std::optional<TextDeliveryResult> TextDelivery::completeGeneratedTextDelivery(TextDeliveryDisposition outcome, const QString& text,
                                                                              const QString& panelLanguage,
                                                                              const QString& successSource,
                                                                              const QString& panelSource, bool allowPanelFallback,
                                                                              bool copyOnPanelFallback,
                                                                              const std::function<void()>& onInjectedSuccess)
{
    TextDeliveryHost& host = *services_.host;
    const int length = CapturedTextLength::graphemeCount(text);
    if (host.isPlainTriggerKeyDictation()) {
        LogLine(QStringLiteral("[BetaParity]"))
            .text(QStringLiteral("trigger=plain_fn_delivery outcome=%1 panelAllowed=%2 panelLanguage=%3 textLength=%4")
                      .arg(toString(outcome), flag(allowPanelFallback), panelLanguage)
                      .arg(length));
    }
    switch (outcome) {
    case TextDeliveryDisposition::injectedIntoPloxenInput:
    case TextDeliveryDisposition::injectedIntoExternalApp:
        // The caller's success step runs before the overlay is completed, so whatever it sets up
        // is in place when the overlay goes.
        if (onInjectedSuccess)
            onInjectedSuccess();
        host.completeOverlayAfterFirstInjection(successSource, std::nullopt);
        return outcome == TextDeliveryDisposition::injectedIntoPloxenInput ? TextDeliveryResult::insertedIntoPloxen
                                                                           : TextDeliveryResult::pastedUnverified;
    // No result yet: the coroutine started by the entry completes the overlay and reports later.
    // Completing anything here would end the overlay before the paste is decided.
    case TextDeliveryDisposition::externalDeliveryPending:
        return std::nullopt;
    case TextDeliveryDisposition::panelPresented:
    case TextDeliveryDisposition::fallbackToPanel:
    case TextDeliveryDisposition::failed:
        break;
    }
    // The user pastes the copy where the text was meant to go.
    std::optional<RunningApplicationInfo> intended = host.isDictationInFlight() ? host.capturedPreferredExternalApp() : std::nullopt;
    // While in flight, the application captured for the dictation is preferred to the present one,
    // as in the entry, so that the paste key named to the user fits the place the text was meant
    // for.
    if (!intended)
        intended = host.preferredExternalApp();
    const std::optional<QString> intendedId = intended ? std::optional(intended->bundleIdentifier) : std::nullopt;
    // The panel road returns before the recovery mark is consumed, so a mark can outlive this
    // call. The comparison of cycles further down keeps such a leftover from being applied to a
    // later dictation.
    if (allowPanelFallback) {
        presentGeneratedTextPanelAfterOverlayReset(text, panelLanguage, panelSource);
        // Without a copy the result is blocked although the panel shows the text: nothing was
        // pasted, and nothing is on the clipboard.
        if (!copyOnPanelFallback)
            return TextDeliveryResult::blocked;
        return copyTextForManualPaste(text, intendedId) ? TextDeliveryResult::copiedForManualPaste : TextDeliveryResult::failedRecoverably;
    }
    LogLine(QStringLiteral("[BetaParity]"))
        .text(QStringLiteral("suppressing_generated_text_panel outcome=%1 panelLanguage=%2 textLength=%3")
                  .arg(toString(outcome), panelLanguage)
                  .arg(length));
    // A dictation of the trigger key that found no place to go where it began is in History
    // already: the words say so, and the user's clipboard stays theirs.
    const std::optional<QUuid> recoveryCycle = std::exchange(copyOnlyRecoveryCycle_, std::nullopt);
    // Both marks are cleared as they are read, whether or not the condition below holds, so one
    // recorded recovery serves at most one delivery.
    const bool inPasswordField = std::exchange(copyOnlyRecoveryInPasswordField_, false);
    // All parts are needed: a mark must exist, belong to the cycle being finished, and come from a
    // plain trigger-key dictation. Otherwise the text might not be in History, and the copy below
    // is what keeps it within reach.
    if (outcome == TextDeliveryDisposition::fallbackToPanel && recoveryCycle && recoveryCycle == resolvedCycle()
        && host.isPlainTriggerKeyDictation()) {
        logRoute(QStringLiteral("No place to type where the recording began -> the text stays in History, the clipboard the user's"));
        host.completeOverlayWithoutInjection(false, inPasswordField ? passwordFieldMessage : noPlaceToTypeMessage, false,
                                             recoveryCycle);
        return TextDeliveryResult::blocked;
    }
    const bool copied = copyTextForManualPaste(text, intendedId);
    // The overlay is completed whether or not the copy succeeded, as long as a cycle is known; the
    // result returned is what tells the two apart.
    if (const std::optional<QUuid> cycle = resolvedCycle())
        host.completeOverlayWithoutInjection(true, std::nullopt, false, cycle);
    return copied ? TextDeliveryResult::copiedForManualPaste : TextDeliveryResult::failedRecoverably;
}

bool TextDelivery::completeOverlayAfterVisiblePanelDelivery(const QString& source)
{
    TextDeliveryHost& host = *services_.host;
    if (!host.isOverlayCompletionPending())
        return false;
    const std::optional<QUuid> cycle = resolvedCycle();
    // True is returned only when this very call completed the overlay. The presenting methods rely
    // on that to decide on the extra hold.
    if (!cycle || !host.completeOverlayWithoutInjection(true, std::nullopt, false, cycle))
        return false;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("✅")).text(QStringLiteral("Visible panel delivery complete (%1)").arg(source));
    host.noteVisiblePanelPresented();
    return true;
}

double TextDelivery::overlayReleaseWait(std::optional<double> remainingSeconds, double additionalHold)
{
    // Without an overlay there is nothing to wait for.
    if (!remainingSeconds)
        return 0;
    // Negative inputs count as 0 and the sum is capped at 1.4 seconds. With 0.3 remaining and a
    // hold of 0.42 the wait is 0.72; with 1.2 remaining the sum of 1.62 becomes 1.4.
    const double wait = std::min(1.4, std::max(0.0, *remainingSeconds) + std::max(0.0, additionalHold));
    // A wait of 0.01 seconds or less is treated as none.
    return wait > 0.01 ? wait : 0;
}

void TextDelivery::afterOverlayRelease(const QUuid& cycle, double hold, std::function<void()> effect)
{
    // The remaining time is read now, before the wait. Callers that complete the overlay first
    // must do so before calling this, so that the value already reflects it.
    const double wait = overlayReleaseWait(services_.host->overlayReleasePoofRemainingSeconds(), hold);
    std::weak_ptr<bool> alive = alive_;
    TextDeliveryHost* host = services_.host;
    // The effect is moved into the task and then handed to the host with its cycle instead of
    // being run directly, so the host has the last word on whether it still applies after the
    // wait.
    services_.scheduler->schedule(secondsToDuration(wait), [alive, host, cycle, effect = std::move(effect)] {
        const auto lock = alive.lock();
        if (lock && *lock)
            host->applyPostTerminalEffect(cycle, effect);
    });
}

void TextDelivery::presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& panelLanguage,
                                                              const QString& source)
{
    // Without a cycle there is nothing to tie the panel to, and it is not shown.
    const std::optional<QUuid> cycle = resolvedCycle();
    if (!cycle)
        return;
    // The extra 0.42 seconds apply only when the overlay was completed by this call. If it had
    // been completed earlier, only its remaining release time counts.
    const bool completedNow = completeOverlayAfterVisiblePanelDelivery(source);
    TextDeliveryHost* host = services_.host;
    // Captures the host and copies of the strings, not `this`, so the check in afterOverlayRelease
    // is enough for it.
    afterOverlayRelease(*cycle, completedNow ? 0.42 : 0.0, [host, text, panelLanguage] {
        host->showTranslationResultPanel(text, panelLanguage);
        host->playResearchResultSound();
    });
}

void TextDelivery::presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text, const QString& panelLanguage,
                                                                                 const QString& source)
{
    const std::optional<QUuid> cycle = resolvedCycle();
    if (!cycle)
        return;
    const bool completedNow = completeOverlayAfterVisiblePanelDelivery(source);
    TextDeliveryHost* host = services_.host;
    // This effect calls a member function and so captures `this`. It carries its own alive check,
    // since the one in afterOverlayRelease covers only the moment when the effect is handed to the
    // host.
    std::weak_ptr<bool> alive = alive_;
    afterOverlayRelease(*cycle, completedNow ? 0.42 : 0.0, [this, alive, host, text, panelLanguage] {
        const auto lock = alive.lock();
        if (!lock || !*lock)
            return;
        // Asked when the effect runs, not when the panel was requested, so a workspace closed or
        // opened during the wait is taken into account.
        if (!host->hasSummaryWorkspace()) {
            // The panel stands in for the workspace, and the clipboard stays the user's until
            // they copy from it.
            host->showResultPanelWithoutCopying(text, panelLanguage);
            host->playResearchResultSound();
            return;
        }
        // No application is named, so the hint gives the paste key chosen for an unknown target.
        // The workspace is shown even if the copy fails.
        copyTextForManualPaste(text);
        host->showTranslationInSummaryWorkspace(summaryWorkspaceTopic(panelLanguage), text);
    });
}

QString TextDelivery::summaryWorkspaceTopic(const QString& panelLanguage)
{
    // Trimmed first, so that white space alone counts as no label. " French " gives "Translation —
    // French", while an empty label or "Translation" itself gives just "Translation" and avoids
    // saying it twice. The summary and rewrite labels stand alone, as they are not languages.
    const QString label = CapturedTextLength::trimmed(panelLanguage);
    if (label == summaryLabel || label == rewriteLabel)
        return label;
    if (label.isEmpty() || label == QLatin1String("Translation"))
        return QStringLiteral("Translation");
    return QStringLiteral("Translation — ") + label;
}

// --- Diagnostics ------------------------------------------------------------------------------------------------

QString TextDelivery::fnControlTraceLine(const QString& event, const QMap<QString, QString>& details)
{
    QStringList pairs;
    for (auto it = details.constBegin(); it != details.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    // Sorted as whole "key=value" strings, which can differ from the map's order by key: the keys
    // "a" and "a-b" come out as "a-b=1 a=2", because '-' sorts before '='. The order is the same
    // for the same details, which keeps trace lines comparable.
    pairs.sort();
    QString line = QStringLiteral("event=") + event;
    // The separating space is added only when there are details, so an event without them ends
    // right after its name. Event "down" with key "fn" gives "event=down key=fn".
    if (!pairs.isEmpty())
        line += QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
    return line;
}

void TextDelivery::prewarmManagedTextCommandCredentialsIfNeeded(const ComposedTextCommandIntent& intent)
{
    // Only a command that transforms text leads to the credentials being prepared; any other
    // returns without a log line.
    if (!intent.hasAnyTransform())
        return;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🌍")).text(QStringLiteral("TEXT COMMAND INTENT -> pre-warming managed cloud credentials"));
    services_.host->prewarmManagedCloudCredentials();
}

void TextDelivery::logFnControlTrace(const QString& event, const QMap<QString, QString>& details)
{
    LogLine(QStringLiteral("[FNCTRL_TRACE]"), QStringLiteral("🧭")).text(fnControlTraceLine(event, details));
}

}  // namespace ploxen
