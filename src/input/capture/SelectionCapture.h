#pragma once

// Reads what the user selected, focused or was typing in another application: the selection
// (accessibility first, then optionally a synthetic copy that leaves the user's whole clipboard
// as it was; a terminal's own copy shortcut in a terminal, never the Ctrl+C that would interrupt
// its program), the focused text, the text around the cursor, the active application, and the
// evidence for replacing just-delivered text in place. Keeps no state between calls; every call
// blocks the calling thread; CaptureReader runs the accessibility reads on a worker of its own.
// Password fields are never read.

#include "input/capture/ActiveApplicationSnapshot.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/CursorContextSnapshot.h"
#include "input/capture/FocusedTextField.h"
#include "records/ExactTextReplacementResult.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <functional>
#include <optional>

namespace ploxen {

class Clipboard;
class KeySynthesizer;

struct SelectionCaptureServices {
    Accessibility* accessibility = nullptr;
    Workspace* workspace = nullptr;
    Clipboard* clipboard = nullptr;
    KeySynthesizer* keySynthesizer = nullptr;
    // Blocks while the application answers the copy keystroke.
    std::function<void(Duration)> waitForCopy;
    // The running application with this process id; nullopt when it has quit or is unknown.
    std::function<std::optional<RunningApplicationInfo>(qint64)> runningApplication;
    // Optional: the title of the application's front real window from the window list, for
    // applications whose accessibility tree names no focused window.
    std::function<std::optional<QString>(qint64)> windowListTitle;
};

class SelectionCapture {
public:
    using App = std::optional<RunningApplicationInfo>;

    struct AppMetadata {
        std::optional<QString> localizedName;
        std::optional<QString> bundleIdentifier;
        bool isPloxenOwned = false;
    };

    explicit SelectionCapture(SelectionCaptureServices services);

    // How long the copy keystroke is given before the clipboard is read.
    static constexpr Duration clipboardCopyWait = std::chrono::milliseconds(50);

    // This application's own id, and whether `bundleIdentifier` is exactly it (case-insensitive).
    static QString ownApplicationId();
    static bool isPloxen(const std::optional<QString>& bundleIdentifier);

    // Selection.
    std::optional<CapturedTextSnapshot> captureSelectionSnapshot(const App& preferredApp, bool useClipboardFallback);
    // The selection through the accessibility interface only, telling an application that left a
    // read unanswered from one with nothing selected.
    CapturedSelectionReading readSelectionThroughAccessibility(const App& preferredApp);
    std::optional<QString> getSelectedText();
    std::optional<QString> captureSelection(bool useClipboardFallback);
    std::optional<QString> getSelectedTextViaClipboard();
    // The clipboard road in two halves, for a caller that waits between them without blocking:
    // the copy keystroke sent to the application in front with everything the user had copied
    // saved (none: no keystroke for this application, or it could not be sent), and the copied
    // text read, the user's clipboard given back. `fieldIsSingleLine` is the focused field's.
    struct ClipboardCopy {
        ClipboardSnapshot saved;
    };
    std::optional<ClipboardCopy> beginClipboardCopy();
    std::optional<CapturedTextSnapshot> finishClipboardCopy(const ClipboardCopy& copy, std::optional<bool> fieldIsSingleLine);
    // Whether the focused element is a password field, whose text is never lifted; and whether it
    // holds one line, as its states say.
    bool focusIsOnPasswordField() const;
    std::optional<bool> focusedElementIsSingleLine() const;

    // Focused text, cursor context, active application.
    std::optional<CapturedTextSnapshot> captureFocusedTextSnapshot(const App& preferredApp);
    std::optional<CursorContextSnapshot> captureCursorContextSnapshot(const App& preferredApp, bool includeClipboardFallback,
                                                                      bool includeFullDocumentFallback);
    std::optional<ActiveApplicationSnapshot> captureActiveApplicationSnapshot(const App& preferredApp);
    std::optional<QString> textValue(const AccessibleElement& element);

    // Exact replacement of just-delivered text.
    std::optional<ExactTextReplacementTarget> captureExactEditableTarget(const App& preferredApp);
    // Where no editable place exists to paste into and read back: `window` (the one the press was
    // made over) as the place a paste with its own keystroke goes, when it is `preferredApp`'s and
    // offers no accessible text at all: a terminal's window, or one whose application shows the
    // accessibility bus no focused element. None for this application, and when the focus shows
    // on a password field or on anything else that takes no typed text (a button, a list).
    std::optional<DesktopWindow> captureTextlessWindowTarget(const App& preferredApp, const std::optional<DesktopWindow>& window) const;
    bool isExactEditableTargetReady(const ExactTextReplacementTarget& target, bool requireFrontmost);
    std::optional<ExactTrailingTextSnapshot> captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& target,
                                                                              int expectedUTF16Length);
    std::optional<ExactPrePasteEvidence> captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                      int expectedUTF16Length);
    ExactTextReplacementResult replaceExactTrailingText(const ExactTextReplacementTarget& target,
                                                        const QString& expectedText, const QString& replacementText);

    // The accessibility interface this capture reads (the worker's own connection, for the
    // capture reader's worker), for a read of another kind made beside the capture's own.
    Accessibility* accessibility() const { return services_.accessibility; }

    // Shared lookups.
    App preferredNonPloxenApp(const App& app) const;
    AppMetadata appMetadata(const App& app) const;
    std::optional<AccessibleElement> focusedEditableElement(const App& preferredApp) const;
    bool isFocusedElementEditable(const App& preferredApp) const { return focusedEditableElement(preferredApp).has_value(); }
    // The same, asked on the thread that owns this capture's accessibility connection (the main
    // thread, where a text command's result is sent): the reads stop at `budget`, so an
    // application slow on the accessibility bus holds the caller no longer than that, and a field
    // that has not said by then is not known to take text. Not for the capture reader's worker,
    // whose reads carry their own deadline.
    bool isFocusedElementEditableWithin(const App& preferredApp, Duration budget) const;
    static constexpr Duration focusedFieldBudget = std::chrono::milliseconds(400);
    FocusedTextField focusedTextField(const App& preferredApp) const;
    bool isEditable(const AccessibleElement& element) const;
    std::optional<QString> focusedWindowTitle(const App& app) const;

private:
    std::optional<CapturedTextSnapshot> selectedTextSnapshotFromAX(const App& preferredApp);
    std::optional<CapturedTextSnapshot> selectedTextSnapshotFromClipboard();

    // Exact replacement helpers.
    std::optional<AccessibleElement> exactFocusedEditableElement(const RunningApplicationInfo& app) const;
    // The target's application is running with the same id and window title (and frontmost when
    // asked); its focused editable element, or nullopt.
    std::optional<AccessibleElement> checkTarget(const ExactTextReplacementTarget& target, bool requireFrontmost) const;
    bool stillFrontmostWithTitle(const ExactTextReplacementTarget& target) const;
    bool setRangeValueAndVerify(AccessibleTextRange range, const AccessibleElement& element, int attempts);

    SelectionCaptureServices services_;
};

}  // namespace ploxen
