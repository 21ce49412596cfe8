/*
 * Carries out the injector's requests by forwarding them to the workspace, clipboard, key
 * synthesizer, accessibility and selection capture objects. On the way it turns unusable values
 * into absent ones and missing optional services into a plain false or no action. Clipboard checks
 * that may need another application's contents answer through a callback, the others by return
 * value. Exact captures and replacements first ask whether the focus is on a password field.
 * Bookkeeping hooks are queued on the scheduler, so they run after the delivery code has returned.
 */
#include "delivery/SystemTextInjectionAdapters.h"

#include "delivery/LastInsertionTracker.h"
#include "input/capture/AXTextInputDetector.h"
#include "input/capture/SelectionCapture.h"
#include "platform/KeySynthesizer.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/TerminalApplications.h"

#include <algorithm>

namespace ploxen {

namespace {

// Turns an empty string into an absent value, so a reference has one form for an unknown id or
// name.
std::optional<QString> presentSystemText(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// The semicolon in the prefix admits parameters, as in "text/plain;charset=utf-8", but not a
// longer type name that merely starts the same way.
bool isPasteableFormat(const QString& format)
{
    return format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"))
           || format == QLatin1String("UTF8_STRING") || format == QLatin1String("text/html")
           || format == QLatin1String("text/rtf") || format == QLatin1String("application/rtf");
}

}  // namespace

// --- Workspace ------------------------------------------------------------------------------------

SystemTextInjectionWorkspace::SystemTextInjectionWorkspace(Services services) : services_(std::move(services))
{
    // The methods use these four without checking them, so a missing one stops the program at
    // construction instead of at some later call.
    if (!services_.workspace || !services_.runningApplication || !services_.preferredExternalApp
        || !services_.isApplicationActive)
        qFatal("SystemTextInjectionWorkspace needs every service");
}

std::optional<qint64> SystemTextInjectionWorkspace::frontmostProcessIdentifier() const
{
    const std::optional<RunningApplicationInfo> front = services_.workspace->frontmostApplication();
    // A process id below 1 names no single application, so it counts as no frontmost application.
    if (!front || front->processIdentifier < 1)
        return std::nullopt;
    return front->processIdentifier;
}

bool SystemTextInjectionWorkspace::isTuskelActive() const { return services_.isApplicationActive(); }

// The two closures hold copies of the lookup function, the process id and the workspace pointer,
// not this adapter. A reference may therefore outlive the adapter, but not the Workspace it points
// to.
TextInjectionApplicationReference SystemTextInjectionWorkspace::reference(const RunningApplicationInfo& application) const
{
    TextInjectionApplicationReference reference;
    reference.processIdentifier = application.processIdentifier;
    reference.bundleIdentifier = presentSystemText(application.bundleIdentifier);
    reference.localizedName = presentSystemText(application.localizedName);
    reference.nativeApplication = application;
    const auto running = services_.runningApplication;
    const qint64 process = application.processIdentifier;
    // Looks the process up at each call, so a reference made earlier notices when the application
    // quits.
    reference.isTerminatedProvider = [running, process] { return !running(process).has_value(); };
    Workspace* workspace = services_.workspace;
    reference.activateAction = [workspace, process] { workspace->activate(process); };
    return reference;
}

std::optional<TextInjectionApplicationReference> SystemTextInjectionWorkspace::application(qint64 processIdentifier) const
{
    const std::optional<RunningApplicationInfo> running = services_.runningApplication(processIdentifier);
    if (!running)
        return std::nullopt;
    return reference(*running);
}

std::optional<TextInjectionApplicationReference> SystemTextInjectionWorkspace::preferredExternalApplication() const
{
    const std::optional<RunningApplicationInfo> preferred = services_.preferredExternalApp();
    if (!preferred)
        return std::nullopt;
    return reference(*preferred);
}

// The returned reference tells which application was chosen, not that it is in front already. One
// that is in front is not activated again.
std::optional<TextInjectionApplicationReference> SystemTextInjectionWorkspace::activatePreferredExternalApplication()
{
    std::optional<TextInjectionApplicationReference> preferred = preferredExternalApplication();
    if (!preferred) {
        LogLine("[TextInjector]").text(QStringLiteral("No preferred external app to activate"));
        return std::nullopt;
    }
    // No pause here: the injector's activation wait runs on the event loop.
    if (frontmostProcessIdentifier() != preferred->processIdentifier)
        preferred->activate();
    return preferred;
}

// --- Clipboard --------------------------------------------------------------------------------------

void SystemTextInjectionPasteboard::checkSupportedPastePayload(std::function<void(bool)> done)
{
    // No contents, for instance from a read that failed, count as nothing to paste.
    clipboard_.read(readLimit_, [done = std::move(done)](std::optional<ClipboardSnapshot> contents) {
        if (!contents) {
            done(false);
            return;
        }
        if (contents->plainText()) {
            done(true);
            return;
        }
        // Only the format names are examined here. A clipboard offering just "image/png" gives
        // false, one with "text/html" gives true.
        done(std::any_of(contents->formats.begin(), contents->formats.end(),
                         [](const auto& format) { return isPasteableFormat(format.first); }));
    });
}

bool SystemTextInjectionPasteboard::setString(const QString& text)
{
    clipboard_.setText(text);
    // Reading the text back makes the result say whether the clipboard now holds it, not merely
    // that a write was requested.
    return clipboard_.text() == text;
}

void SystemTextInjectionPasteboard::checkStillHolds(const QString& text, quint64 copyMark, std::function<void(bool)> done)
{
    // The count alone cannot tell a copy from a clipboard manager's re-offer, and on X11 a copy
    // made a moment ago may not be counted yet; the contents tell both. The same words copied again
    // by this process (a dictation only copied for the user) are a copy of the user's to keep,
    // whoever serves them now. Our own contents are read at once.
    if (clipboard_.ownCopyCount() != copyMark) {
        // This answer comes before checkStillHolds() returns, so callers must be ready for the
        // callback during the call as well as later.
        done(false);
        return;
    }
    // The text is captured by copy because the caller's string may be gone when the read answers.
    clipboard_.read(readLimit_, [text, done = std::move(done)](std::optional<ClipboardSnapshot> contents) {
        done(contents && contents->plainText() == text);
    });
}

// Applies the same two conditions as checkStillHolds() but answers at once. The copy mark is
// compared first, so a differing one spares the read.
bool SystemTextInjectionPasteboard::stillHoldsNow(const QString& text, quint64 copyMark) const
{
    return clipboard_.ownCopyCount() == copyMark && clipboard_.text() == text;
}

// --- Keystrokes ---------------------------------------------------------------------------------------

bool SystemTextInjectionKeyboardEventSender::sendPaste(PasteKeystroke keystroke)
{
    if (!synthesizer_)
        return false;
    // Terminals usually pass Ctrl+V on to the running program, so they have paste shortcuts of
    // their own. The last one pastes the primary selection, so the text must have been put there
    // and not only on the clipboard.
    switch (keystroke) {
    case PasteKeystroke::standard:
        return synthesizer_->send(KeySynthesizer::Shortcut::paste);
    case PasteKeystroke::terminal:
        return synthesizer_->send(KeySynthesizer::Shortcut::pasteInTerminal);
    case PasteKeystroke::terminalPrimarySelection:
        return synthesizer_->send(KeySynthesizer::Shortcut::pasteSelectionInTerminal);
    }
    return false;
}

bool SystemTextInjectionKeyboardEventSender::sendUndo()
{
    // Without a synthesizer this is false and nothing is sent.
    return synthesizer_ && synthesizer_->send(KeySynthesizer::Shortcut::undo);
}

bool SystemTextInjectionKeyboardEventSender::sendBackspace()
{
    return synthesizer_ && synthesizer_->send(KeySynthesizer::Shortcut::deleteBackward);
}

// --- Focused text element --------------------------------------------------------------------------

bool SystemTextInjectionSelectionProvider::isFocusOnPasswordField(std::optional<qint64> processIdentifier)
{
    const std::optional<AccessibleElement> focused = accessibility_.focusedElement(processIdentifier);
    // False also when no focused element is found: it means that no password field was seen.
    return focused && AXTextInputDetector::isSecureTextElement(accessibility_, *focused);
}

bool SystemTextInjectionSelectionProvider::isTerminalReadingSecret(qint64 processIdentifier)
{
    return terminalReadsSecret(processIdentifier);
}

bool SystemTextInjectionSelectionProvider::isExactEditableTargetReady(const ExactTextReplacementTarget& target)
{
    // The password test comes first, so the capture is not consulted at all when the focus is in
    // such a field.
    return !isFocusOnPasswordField(target.processIdentifier) && capture_.isExactEditableTargetReady(target, true);
}

std::optional<AccessibleElement> SystemTextInjectionSelectionProvider::focusedEditableElement(
    const std::optional<RunningApplicationInfo>& preferredApp)
{
    return capture_.focusedEditableElement(preferredApp);
}

std::optional<ExactPrePasteEvidence> SystemTextInjectionSelectionProvider::captureExactPrePasteEvidence(
    const ExactTextReplacementTarget& target, int expectedUTF16Length)
{
    // The caller gets the same empty result as for a capture that yields nothing. The expected
    // length is in UTF-16 units, not in the user-perceived characters the decision buffer counts.
    if (isFocusOnPasswordField(target.processIdentifier))
        return std::nullopt;
    return capture_.captureExactPrePasteEvidence(target, expectedUTF16Length);
}

std::optional<ExactTrailingTextSnapshot> SystemTextInjectionSelectionProvider::captureExactTrailingTextSnapshot(
    const ExactTextReplacementTarget& target, int expectedUTF16Length)
{
    if (isFocusOnPasswordField(target.processIdentifier))
        return std::nullopt;
    return capture_.captureExactTrailingTextSnapshot(target, expectedUTF16Length);
}

ExactTextReplacementResult SystemTextInjectionSelectionProvider::replaceExactTrailingText(
    const ExactTextReplacementTarget& target, const QString& expectedText, const QString& replacementText)
{
    // Tested again here because the focus may have moved since an earlier snapshot. On a password
    // field nothing is replaced, and the caller sees a context mismatch.
    if (isFocusOnPasswordField(target.processIdentifier))
        return ExactTextReplacementResult::contextMismatch;
    return capture_.replaceExactTrailingText(target, expectedText, replacementText);
}

// --- Bookkeeping ------------------------------------------------------------------------------------

void SystemTextInjectionDeliveryObserver::recordInsertion(const QString& text, const std::optional<AccessibleElement>& focusedElement,
                                                          const std::optional<RunningApplicationInfo>& application)
{
    // Comes before the early returns below, so the insertion is tracked in automation runs too,
    // and when learning is not wired up.
    if (services_.tracker)
        services_.tracker->recordInsertion(text, application);
    if (services_.isQAAutomationRun) {
        LogLine("[CorrectionMonitor]").text(QStringLiteral("QA transcript persistence disabled - learning watch skipped"));
        return;
    }
    if (!services_.beginCorrectionMonitoring || !services_.scheduler)
        return;
    // The hook and its arguments are copied into the task, which does not refer to this observer
    // or to the caller's strings. A zero delay still goes through the scheduler.
    auto begin = services_.beginCorrectionMonitoring;
    services_.scheduler->schedule(Duration::zero(), [begin, text, focusedElement, application] {
        // The last argument is true only when the focused element is known.
        begin(text, focusedElement, application, focusedElement.has_value());
    });
}

void SystemTextInjectionDeliveryObserver::noteDeliveryCompleted(const QDateTime& at)
{
    if (!services_.noteDeliveryCompleted || !services_.scheduler)
        return;
    // The task carries the time it was given, so the telemetry hears when the delivery ended and
    // not when the task ran.
    auto note = services_.noteDeliveryCompleted;
    services_.scheduler->schedule(Duration::zero(), [note, at] { note(at); });
}

}  // namespace ploxen
