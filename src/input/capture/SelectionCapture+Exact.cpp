// Exact trailing-text evidence and in-place replacement of SelectionCapture. Every position and
// length is in UTF-16 code units.

#include "input/capture/AXTextInputDetector.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Log.h"
#include "platform/TerminalApplications.h"

namespace ploxen {

namespace {
const QString kSelectionCaptureExactTag = QStringLiteral("[SelectionCapture]");
// Tries per selection change; they follow one another without a wait.
constexpr int kRangeAttempts = 3;
}  // namespace

// Takes the focused element when it is editable, refined to the editable element found for it
// where there is one. Otherwise the focused window is searched for its best editable descendant,
// so the result need not have the focus itself.
std::optional<AccessibleElement> SelectionCapture::exactFocusedEditableElement(const RunningApplicationInfo& app) const
{
    const Accessibility& ax = *services_.accessibility;
    if (const auto focused = ax.focusedElement(app.processIdentifier); focused && isEditable(*focused))
        return AXTextInputDetector::editableElement(ax, *focused).value_or(*focused);
    if (const auto window = ax.focusedWindow(app.processIdentifier))
        return AXTextInputDetector::bestEditableDescendant(ax, *window);
    return std::nullopt;
}

// Confirms that the target still describes what is on the desktop and returns the editable element
// found now. The element is looked up anew on each call, so callers use the one returned here for
// the steps that follow. An unreadable title counts as a mismatch.
std::optional<AccessibleElement> SelectionCapture::checkTarget(const ExactTextReplacementTarget& target,
                                                               bool requireFrontmost) const
{
    const std::optional<RunningApplicationInfo> app = services_.runningApplication(target.processIdentifier);
    // The process id alone is not enough, as the system can give it to another application later;
    // an empty bundle id identifies nothing and is refused.
    if (!app || app->bundleIdentifier.isEmpty() || app->bundleIdentifier != target.bundleIdentifier)
        return std::nullopt;
    if (requireFrontmost) {
        const auto front = services_.workspace->frontmostApplication();
        if (!front || front->processIdentifier != target.processIdentifier)
            return std::nullopt;
    }
    const std::optional<QString> title = focusedWindowTitle(app);
    if (!title || *title != target.windowTitle)
        return std::nullopt;
    return exactFocusedEditableElement(*app);
}

// A lighter check than `checkTarget`, for use between steps: it confirms the front process and
// window title but does not look up the element again.
bool SelectionCapture::stillFrontmostWithTitle(const ExactTextReplacementTarget& target) const
{
    const auto front = services_.workspace->frontmostApplication();
    if (!front || front->processIdentifier != target.processIdentifier)
        return false;
    const std::optional<QString> title = focusedWindowTitle(front);
    return title && *title == target.windowTitle;
}

bool SelectionCapture::setRangeValueAndVerify(AccessibleTextRange range, const AccessibleElement& element, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!services_.accessibility->setSelection(element, range))
            continue;
        // A request reported as successful need not have moved the selection, so only an equal
        // range read back counts. A refused request and a differing range each use up one attempt.
        const auto readBack = AXTextInputDetector::selectedTextRange(*services_.accessibility, element);
        if (readBack && *readBack == range)
            return true;
    }
    return false;
}

// Makes a target only while an editable element can be found. The application need not be in front
// here; the functions that read or replace text check that themselves.
std::optional<ExactTextReplacementTarget> SelectionCapture::captureExactEditableTarget(const App& preferredApp)
{
    if (!services_.accessibility->isTrusted() || !preferredApp)
        return std::nullopt;
    if (!services_.runningApplication(preferredApp->processIdentifier) || preferredApp->bundleIdentifier.isEmpty()
        || isPloxen(preferredApp->bundleIdentifier))
        return std::nullopt;
    if (!exactFocusedEditableElement(*preferredApp))
        return std::nullopt;
    return ExactTextReplacementTarget::make(preferredApp->bundleIdentifier, qint32(preferredApp->processIdentifier),
                                            focusedWindowTitle(preferredApp));
}

// The counterpart for windows that show no editable text to accessibility. It returns the given
// window unchanged once its owner matches the preferred application in both process and bundle id
// and still runs.
std::optional<DesktopWindow> SelectionCapture::captureTextlessWindowTarget(const App& preferredApp,
                                                                           const std::optional<DesktopWindow>& window) const
{
    if (!services_.accessibility->isTrusted() || !preferredApp || !window)
        return std::nullopt;
    const RunningApplicationInfo& owner = window->application;
    if (owner.processIdentifier != preferredApp->processIdentifier || owner.bundleIdentifier != preferredApp->bundleIdentifier
        || owner.bundleIdentifier.isEmpty() || isPloxen(owner.bundleIdentifier) || !services_.runningApplication(owner.processIdentifier))
        return std::nullopt;
    // Tested before the terminal exception below, so a focused password field is refused in a
    // terminal too.
    const std::optional<AccessibleElement> focused = services_.accessibility->focusedElement(owner.processIdentifier);
    if (focused && AXTextInputDetector::isSecureTextElement(*services_.accessibility, *focused))
        return std::nullopt;
    // A terminal's own view is no editable text, whatever its toolkit tells the bus; anything
    // else shown focused there would not take the paste as text.
    if (terminalKind(owner.bundleIdentifier) == TerminalKind::none && focused)
        return std::nullopt;
    LogLine(kSelectionCaptureExactTag)
        .text(QStringLiteral("Recording-time window without accessible text: ") + owner.bundleIdentifier);
    return window;
}

// With `requireFrontmost` false, a target in the background can be ready as well; the title and
// the editable element are still required.
bool SelectionCapture::isExactEditableTargetReady(const ExactTextReplacementTarget& target, bool requireFrontmost)
{
    return services_.accessibility->isTrusted() && checkTarget(target, requireFrontmost).has_value();
}

std::optional<ExactTrailingTextSnapshot> SelectionCapture::captureExactTrailingTextSnapshot(
    const ExactTextReplacementTarget& target, int expectedUTF16Length)
{
    if (expectedUTF16Length < 1)
        return std::nullopt;
    const std::optional<AccessibleElement> element = checkTarget(target, true);
    if (!element)
        return std::nullopt;
    const Accessibility& ax = *services_.accessibility;
    const auto range = AXTextInputDetector::selectedTextRange(ax, *element);
    // The text must fit before the selection: with the location at 12 and 5 units expected, the
    // range read is {7, 5}; with the location at 3 the start would be negative.
    if (!range || range->location < expectedUTF16Length || range->length < 0)
        return std::nullopt;
    const auto trailing = AXTextInputDetector::stringForRange(
        ax, *element, {range->location - expectedUTF16Length, expectedUTF16Length});
    // The user may have changed windows while the text was read, so the front process and title
    // are confirmed once more before it counts as evidence.
    if (!trailing || !stillFrontmostWithTitle(target))
        return std::nullopt;
    return ExactTrailingTextSnapshot{target, *trailing, range->length, range->location};
}

// Separates two outcomes: no result means the target is lost, while evidence with an empty
// `trailingSnapshot` means the target holds but its text could not be read. A caller must check
// both levels.
std::optional<ExactPrePasteEvidence> SelectionCapture::captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                                    int expectedUTF16Length)
{
    if (expectedUTF16Length < 1 || !services_.accessibility->isTrusted())
        return std::nullopt;
    const std::optional<AccessibleElement> element = checkTarget(target, true);
    if (!element)
        return std::nullopt;
    const Accessibility& ax = *services_.accessibility;
    ExactPrePasteEvidence evidence;
    const auto range = AXTextInputDetector::selectedTextRange(ax, *element);
    if (range && range->location >= expectedUTF16Length && range->length >= 0) {
        if (const auto trailing = AXTextInputDetector::stringForRange(
                ax, *element, {range->location - expectedUTF16Length, expectedUTF16Length}))
            evidence.trailingSnapshot = ExactTrailingTextSnapshot{target, *trailing, range->length, range->location};
    }
    // The whole check is repeated after the reads, also when they gave nothing, so that empty
    // evidence still vouches for the target.
    if (!services_.accessibility->isTrusted() || !checkTarget(target, true))
        return std::nullopt;
    return evidence;
}

// Selects the expected text before the cursor, replaces it and verifies the outcome. With "hello
// wrld", the cursor at 10 and "wrld" expected, it selects {6, 4}; after writing "world" the cursor
// goes to 11. Up to `setRangeValueAndVerify` nothing has been changed, so those failures return
// directly.
ExactTextReplacementResult SelectionCapture::replaceExactTrailingText(const ExactTextReplacementTarget& target,
                                                                      const QString& expectedText,
                                                                      const QString& replacementText)
{
    using R = ExactTextReplacementResult;
    // `size` counts UTF-16 units, the same unit as the ranges; an emoji such as 😀 counts as 2.
    const int expectedLength = int(expectedText.size());
    if (expectedLength < 1)
        return R::contextMismatch;
    const std::optional<AccessibleElement> found = checkTarget(target, true);
    if (!found)
        return R::contextMismatch;
    const AccessibleElement element = *found;
    Accessibility& ax = *services_.accessibility;

    const auto range = AXTextInputDetector::selectedTextRange(ax, element);
    // Only a bare cursor is accepted. `restoreCursor` relies on this, since it puts back an empty
    // range and could not bring back a selection.
    if (!range || range->length != 0 || range->location < expectedLength)
        return R::contextMismatch;
    const int location = range->location;
    const int start = location - expectedLength;
    const auto before = AXTextInputDetector::stringForRange(ax, element, {start, expectedLength});
    if (!before || *before != expectedText)
        return R::contextMismatch;
    // Asked while the selection is still untouched, so an element that refuses changes needs no
    // restoring.
    if (!AXTextInputDetector::isSelectedTextRangeSettable(ax, element)
        || !AXTextInputDetector::isSelectedTextSettable(ax, element))
        return R::inputEventFailed;

    // Every failure after the selection was touched puts the cursor back where it was.
    const auto restoreCursor = [&](R whenRestored) {
        // The caller's reason is reported only if the cursor is confirmed back; otherwise the
        // unknown selection state takes precedence over it.
        return setRangeValueAndVerify({location, 0}, element, kRangeAttempts) ? whenRestored : R::selectionStateUnverified;
    };
    // A failed attempt may still have moved the selection, so the cursor is restored here too.
    if (!setRangeValueAndVerify({start, expectedLength}, element, kRangeAttempts))
        return restoreCursor(R::inputEventFailed);
    if (!stillFrontmostWithTitle(target))
        return restoreCursor(R::contextMismatch);
    // The content may have changed since `before` was read, so the text actually selected is
    // compared before anything is overwritten.
    const auto selected = AXTextInputDetector::selectedText(ax, element);
    if (!selected || *selected != expectedText)
        return restoreCursor(R::contextMismatch);
    if (!ax.replaceText(element, {start, expectedLength}, replacementText))
        return restoreCursor(R::inputEventFailed);

    // The replacement was accepted, so from here the old cursor position no longer applies and no
    // path uses `restoreCursor`.
    const int replacementLength = int(replacementText.size());
    const auto written = AXTextInputDetector::stringForRange(ax, element, {start, replacementLength});
    const bool contentVerified = written && *written == replacementText;
    // Done even when the content could not be verified; the two results are passed on separately,
    // so a misplaced cursor is not mistaken for a failed write.
    const bool cursorRestored = setRangeValueAndVerify({start + replacementLength, 0}, element, kRangeAttempts);
    if (!cursorRestored)
        LogLine(kSelectionCaptureExactTag).text(QStringLiteral("⚠️ Exact replacement applied but cursor restoration was unavailable"));
    return ExactTextReplacementResults::afterAppliedMutation(contentVerified, cursorRestored);
}

}  // namespace ploxen
