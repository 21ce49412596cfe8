/*
 * Captures the text selected in another application and answers questions about where the focus
 * is. captureSelectionSnapshot asks the accessibility interface first and takes the clipboard road
 * only when the caller allows it, no application is named and the focus is not on a password
 * field. That road has a fixed order: beginClipboardCopy saves and empties the clipboard and sends
 * a copy shortcut, the caller waits, and finishClipboardCopy reads the result and puts the saved
 * contents back. Both roads end in a CapturedTextSnapshot with trimmed text and the source
 * application's metadata. The service pointers are used without a check, so they must be set and
 * outlive this object.
 */
#include "input/capture/SelectionCapture.h"

#include "input/capture/AXTextInputDetector.h"
#include "input/capture/CapturedTextLength.h"
#include "platform/Clipboard.h"
#include "platform/KeySynthesizer.h"
#include "platform/Log.h"
#include "platform/TerminalApplications.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ploxen {

namespace {

const QString kSelectionCaptureTag = QStringLiteral("[SelectionCapture]");

std::optional<QString> selectionCapturePresent(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Absent and blank text become the same answer, so callers test one condition: a selection of two
// spaces comes back as nullopt.
std::optional<QString> selectionCaptureTrimmedNonEmpty(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString t = value->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

SelectionCapture::SelectionCapture(SelectionCaptureServices services) : services_(std::move(services))
{
    LogLine(kSelectionCaptureTag).text(QStringLiteral("Initialized"));
}

QString SelectionCapture::ownApplicationId()
{
    // The desktop file name wins when one is set; otherwise the application name serves, so
    // isPloxen still has an id to compare with.
    const QString desktopId = QGuiApplication::desktopFileName();
    return desktopId.isEmpty() ? QCoreApplication::applicationName() : desktopId;
}

bool SelectionCapture::isPloxen(const std::optional<QString>& bundleIdentifier)
{
    // The exact id: an application whose id merely contains our name is someone else's.
    if (!bundleIdentifier || bundleIdentifier->isEmpty())
        return false;
    return bundleIdentifier->toLower() == ownApplicationId().toLower();
}

SelectionCapture::App SelectionCapture::preferredNonPloxenApp(const App& app) const
{
    // The named application is tried before the one in front. With our own application named and
    // an editor in front, the editor is returned. An application with an empty id counts as
    // foreign, because isPloxen is false without an id.
    for (const App& candidate : {app, services_.workspace->frontmostApplication()}) {
        if (candidate && !isPloxen(selectionCapturePresent(candidate->bundleIdentifier)))
            return candidate;
    }
    return std::nullopt;
}

SelectionCapture::AppMetadata SelectionCapture::appMetadata(const App& app) const
{
    // Without an application the one in front is described as it is at this call, so metadata
    // belongs right next to the read it describes.
    const App target = app ? app : services_.workspace->frontmostApplication();
    if (!target)
        return {};
    const std::optional<QString> identifier = selectionCapturePresent(target->bundleIdentifier);
    return {target->localizedName, identifier, isPloxen(identifier)};
}

bool SelectionCapture::isEditable(const AccessibleElement& element) const
{
    const Accessibility& ax = *services_.accessibility;
    // One sign is enough, and the checks stop at the first that holds, which spares further
    // accessibility reads.
    return AXTextInputDetector::isValueSettable(ax, element) || AXTextInputDetector::isSelectedTextRangeSettable(ax, element)
           || AXTextInputDetector::isTextInputElement(ax, element);
}

std::optional<AccessibleElement> SelectionCapture::focusedEditableElement(const App& preferredApp) const
{
    const Accessibility& ax = *services_.accessibility;
    // The search widens step by step: the focused element of the preferred application, then the
    // focus asked for without a process id, then an editable descendant of the focused window.
    std::optional<AccessibleElement> element =
        ax.focusedElement(preferredApp ? std::optional<qint64>(preferredApp->processIdentifier) : std::nullopt);
    if (!element)
        element = ax.focusedElement(std::nullopt);
    // editableElement may name another element for the same focus; when it has none, the focused
    // one serves, since isEditable has just accepted it.
    if (element && isEditable(*element))
        return AXTextInputDetector::editableElement(ax, *element).value_or(*element);

    const App app = preferredApp ? preferredApp : services_.workspace->frontmostApplication();
    if (!app)
        return std::nullopt;
    // Reached both when nothing is focused and when the focus is on something that takes no text.
    if (const auto window = ax.focusedWindow(app->processIdentifier)) {
        if (const auto found = AXTextInputDetector::bestEditableDescendant(ax, *window)) {
            LogLine(kSelectionCaptureTag).text(QStringLiteral("Using focused-window editable fallback for %1")
                                   .arg(app->localizedName.isEmpty() ? QStringLiteral("Unknown") : app->localizedName));
            return found;
        }
    }
    return std::nullopt;
}

bool SelectionCapture::isFocusedElementEditableWithin(const App& preferredApp, Duration budget) const
{
    Accessibility& ax = *services_.accessibility;
    // The deadline is one point in time shared by the reads below, not an allowance for each: with
    // a budget of 400 ms, reads that took 300 ms leave 100 ms for the rest.
    ax.setReadDeadline(std::chrono::steady_clock::now() + budget);
    const bool editable = focusedEditableElement(preferredApp).has_value();
    // The deadline is state of the accessibility object, which other methods use too; left in
    // place, it would still apply to their later reads after it had passed.
    ax.setReadDeadline(std::nullopt);
    return editable;
}

FocusedTextField SelectionCapture::focusedTextField(const App& preferredApp) const
{
    const std::optional<AccessibleElement> element = focusedEditableElement(preferredApp);
    if (!element)
        return {};
    return {true, AXTextInputDetector::isSingleLineField(*services_.accessibility, *element)};
}

std::optional<QString> SelectionCapture::focusedWindowTitle(const App& app) const
{
    if (!app)
        return std::nullopt;
    // A focused window settles the answer even when its name is blank: the result is then nullopt,
    // and the window list is not asked.
    if (const auto window = services_.accessibility->focusedWindow(app->processIdentifier))
        return selectionCaptureTrimmedNonEmpty(services_.accessibility->name(*window));
    if (services_.windowListTitle)
        return selectionCaptureTrimmedNonEmpty(services_.windowListTitle(app->processIdentifier));
    return std::nullopt;
}

bool SelectionCapture::focusIsOnPasswordField() const
{
    const std::optional<AccessibleElement> focused = services_.accessibility->focusedElement(std::nullopt);
    return focused && AXTextInputDetector::isSecureTextElement(*services_.accessibility, *focused);
}

std::optional<CapturedTextSnapshot> SelectionCapture::captureSelectionSnapshot(const App& preferredApp,
                                                                               bool useClipboardFallback)
{
    if (auto snapshot = selectedTextSnapshotFromAX(preferredApp))
        return snapshot;
    // The copy keystroke goes to whatever is in front, so it cannot serve a request that names an
    // application; for such a request the accessibility answer is final.
    if (useClipboardFallback && !preferredApp) {
        // A copy keystroke in a password field must not lift its text either.
        if (focusIsOnPasswordField())
            return std::nullopt;
        LogLine(kSelectionCaptureTag).text(QStringLiteral("🔄 AX API failed, trying clipboard fallback..."));
        return selectedTextSnapshotFromClipboard();
    }
    return std::nullopt;
}

CapturedSelectionReading SelectionCapture::readSelectionThroughAccessibility(const App& preferredApp)
{
    const Accessibility& ax = *services_.accessibility;
    // The counter is compared before and after the capture. If it stood at 7 and stands at 8 with
    // no snapshot, a read went unanswered; with a snapshot the difference is ignored, because the
    // selection was obtained anyway.
    const quint64 unanswered = ax.unansweredReads();
    CapturedSelectionReading reading{captureSelectionSnapshot(preferredApp, false)};
    reading.unanswered = !reading.snapshot && ax.unansweredReads() != unanswered;
    return reading;
}

std::optional<QString> SelectionCapture::getSelectedText()
{
    return captureSelection(false);
}

std::optional<QString> SelectionCapture::captureSelection(bool useClipboardFallback)
{
    // Naming no application is what leaves the clipboard fallback open to the caller's flag.
    const auto snapshot = captureSelectionSnapshot(std::nullopt, useClipboardFallback);
    return snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
}

std::optional<QString> SelectionCapture::getSelectedTextViaClipboard()
{
    // selectedTextSnapshotFromClipboard does not look at the kind of field itself, so the password
    // check has to come before the call.
    if (focusIsOnPasswordField())
        return std::nullopt;
    const auto snapshot = selectedTextSnapshotFromClipboard();
    return snapshot ? std::optional<QString>(snapshot->normalizedText()) : std::nullopt;
}

std::optional<CapturedTextSnapshot> SelectionCapture::selectedTextSnapshotFromAX(const App& preferredApp)
{
    const Accessibility& ax = *services_.accessibility;
    std::optional<AccessibleElement> element;
    // A named application is searched only through its own process id: its focused element, then
    // an editable place in its focused window. Without a name, the general focus is asked first
    // and the wider search of the application in front comes second.
    if (preferredApp) {
        element = ax.focusedElement(preferredApp->processIdentifier);
        if (!element) {
            if (const auto window = ax.focusedWindow(preferredApp->processIdentifier))
                element = AXTextInputDetector::bestEditableDescendant(ax, *window);
        }
    } else {
        element = ax.focusedElement(std::nullopt);
        if (!element)
            element = focusedEditableElement(services_.workspace->frontmostApplication());
    }
    if (!element) {
        LogLine(kSelectionCaptureTag).text(QStringLiteral("⚠️ Could not get focused element"));
        return std::nullopt;
    }
    const std::optional<QString> selected = selectionCaptureTrimmedNonEmpty(AXTextInputDetector::selectedText(ax, *element));
    if (!selected)
        return std::nullopt;
    const AppMetadata metadata = appMetadata(preferredApp);
    CapturedTextSnapshot snapshot(*selected, metadata.localizedName, metadata.bundleIdentifier, CapturedTextPath::selection,
                                  CapturedTextMethod::accessibilitySelection, metadata.isPloxenOwned);
    snapshot.fieldIsSingleLine = AXTextInputDetector::isSingleLineField(ax, *element);
    // Text that is not blank can still fail the snapshot's own test, so it is put to that test
    // before the capture is reported as a success.
    if (!snapshot.hasUsableText())
        return std::nullopt;
    LogLine(kSelectionCaptureTag)
        .text(QStringLiteral("✅ Captured selection (%1 chars)")
                  .arg(CapturedTextLength::graphemeCount(snapshot.normalizedText())));
    return snapshot;
}

std::optional<CapturedTextSnapshot> SelectionCapture::selectedTextSnapshotFromClipboard()
{
    const std::optional<ClipboardCopy> copy = beginClipboardCopy();
    if (!copy)
        return std::nullopt;
    // The application answers the keystroke in its own time; read at once, the clipboard could
    // still be as empty as beginClipboardCopy left it.
    services_.waitForCopy(clipboardCopyWait);
    return finishClipboardCopy(*copy, focusedElementIsSingleLine());
}

std::optional<SelectionCapture::ClipboardCopy> SelectionCapture::beginClipboardCopy()
{
    // A terminal hands Ctrl+C to the program running in it, which it interrupts: a terminal gets
    // its own copy shortcut, and one that has none (xterm) gets no keystroke at all.
    KeySynthesizer::Shortcut copy = KeySynthesizer::Shortcut::copy;
    const App frontmost = services_.workspace->frontmostApplication();
    switch (terminalKind(frontmost ? std::optional<QString>(frontmost->bundleIdentifier) : std::nullopt)) {
    case TerminalKind::none:
        break;
    case TerminalKind::clipboardKeys:
        copy = KeySynthesizer::Shortcut::copyInTerminal;
        break;
    case TerminalKind::primarySelection:
        LogLine(kSelectionCaptureTag).text(QStringLiteral("⏭️ No copy keystroke for this terminal; nothing captured"));
        return std::nullopt;
    }
    Clipboard& clipboard = *services_.clipboard;
    // Everything the user had copied, every format, goes back afterwards: contents whose
    // application did not answer in time could not go back, so nothing is copied over them.
    const std::optional<ClipboardSnapshot> saved = clipboard.snapshot();
    if (!saved) {
        LogLine(kSelectionCaptureTag)
            .text(QStringLiteral("⏭️ The clipboard's application did not answer in time; no copy keystroke over what it holds"));
        return std::nullopt;
    }
    ClipboardCopy started{*saved};
    // Emptying the clipboard is what tells a new copy from an old one. If "abc" stayed in place
    // and nothing was selected, finishClipboardCopy would take "abc" for the selection.
    clipboard.clear();
    if (!services_.keySynthesizer->send(copy)) {
        LogLine(kSelectionCaptureTag).text(QStringLiteral("❌ Failed to send the copy keystroke"));
        // The caller gets nullopt here and has nothing to pass to finishClipboardCopy, so the
        // emptied clipboard must be refilled before leaving.
        clipboard.restore(started.saved);
        return std::nullopt;
    }
    // From here the user's clipboard contents exist only in this value: the caller has to pass it
    // to finishClipboardCopy, even when it no longer wants the text.
    return started;
}

std::optional<CapturedTextSnapshot> SelectionCapture::finishClipboardCopy(const ClipboardCopy& copy, std::optional<bool> fieldIsSingleLine)
{
    Clipboard& clipboard = *services_.clipboard;
    const std::optional<ClipboardSnapshot> copied = clipboard.snapshot();
    // The restore follows the read directly and comes before every return below, so a failed read
    // or a blank copy also gives the user's contents back.
    clipboard.restore(copy.saved);
    if (!copied) {
        LogLine(kSelectionCaptureTag, {}, LogLevel::Warning)
            .text(QStringLiteral("⚠️ The copied selection could not be read in time: the application did not answer"));
        return std::nullopt;
    }

    const std::optional<QString> text = selectionCaptureTrimmedNonEmpty(copied->plainText());
    if (!text)
        return std::nullopt;
    const AppMetadata metadata = appMetadata(std::nullopt);
    CapturedTextSnapshot snapshot(*text, metadata.localizedName, metadata.bundleIdentifier, CapturedTextPath::selection,
                                  CapturedTextMethod::clipboardSelection, metadata.isPloxenOwned);
    snapshot.fieldIsSingleLine = fieldIsSingleLine;
    LogLine(kSelectionCaptureTag)
        .text(QStringLiteral("✅ Captured via clipboard chars=%1").arg(CapturedTextLength::graphemeCount(*text)));
    return snapshot;
}

std::optional<bool> SelectionCapture::focusedElementIsSingleLine() const
{
    const std::optional<AccessibleElement> focused = services_.accessibility->focusedElement(std::nullopt);
    // Three answers are possible: one line, several lines, or nullopt for not known, which must
    // not be read as false.
    return focused ? AXTextInputDetector::isSingleLineField(*services_.accessibility, *focused) : std::nullopt;
}

}  // namespace ploxen
