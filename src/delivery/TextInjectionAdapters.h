#pragma once

// What the text injector needs of the desktop, as small interfaces: the accessibility permission,
// the frontmost application and activation, the clipboard, synthetic keystrokes, the focused text
// element of another application, and the follow-up bookkeeping of a delivery. The injector's
// sequencing and timing run unchanged against any implementation; the system ones are in
// SystemTextInjectionAdapters, the in-memory ones beside the tests. Delays and the clock come from
// the platform Scheduler. Everything is called on the main thread.

#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "records/ExactTextReplacementResult.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// One running application as the injector sees it. Whether it has ended is asked anew at every
// read, never cached.
struct TextInjectionApplicationReference {
    qint64 processIdentifier = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    // The desktop's description of the application, handed on to the bookkeeping.
    std::optional<RunningApplicationInfo> nativeApplication;
    std::function<bool()> isTerminatedProvider;
    std::function<void()> activateAction;

    // A reference without a way to ask counts as ended.
    bool isTerminated() const { return !isTerminatedProvider || isTerminatedProvider(); }
    void activate() const
    {
        if (activateAction)
            activateAction();
    }
};

// The whole clipboard as it was: every format with its bytes.
using TextInjectionPasteboardSnapshot = ClipboardSnapshot;

// Which keystroke pastes into the target: Ctrl+V; the terminals' Ctrl+Shift+V; or, for the
// classic X terminals, Shift+Insert, which pastes the primary selection instead of the clipboard.
enum class PasteKeystroke { standard, terminal, terminalPrimarySelection };

class TextInjectionAccessibilityChecking {
public:
    virtual ~TextInjectionAccessibilityChecking() = default;
    // Whether this process may read and drive other applications through the accessibility interface.
    virtual bool isProcessTrusted() const = 0;
};

class TextInjectionWorkspaceProviding {
public:
    virtual ~TextInjectionWorkspaceProviding() = default;
    virtual std::optional<qint64> frontmostProcessIdentifier() const = 0;
    // Whether this application itself is the active one.
    virtual bool isTuskelActive() const = 0;
    virtual TextInjectionApplicationReference reference(const RunningApplicationInfo& application) const = 0;
    // The running application with this process id, or none.
    virtual std::optional<TextInjectionApplicationReference> application(qint64 processIdentifier) const = 0;
    // The external application text should go to; changes nothing.
    virtual std::optional<TextInjectionApplicationReference> preferredExternalApplication() const = 0;
    // The same choice, brought to the front when it is not there yet.
    virtual std::optional<TextInjectionApplicationReference> activatePreferredExternalApplication() = 0;
    // The window in front, and one window by its id as it is now (none once it is gone); a
    // desktop that names no windows answers none to both.
    virtual std::optional<DesktopWindow> frontmostWindow() const { return std::nullopt; }
    virtual std::optional<DesktopWindow> window(quint64 identifier) const
    {
        Q_UNUSED(identifier);
        return std::nullopt;
    }
    // Brings that one window to the front; false when it cannot.
    virtual bool activateWindow(quint64 identifier)
    {
        Q_UNUSED(identifier);
        return false;
    }
};

// One selection of the desktop: the clipboard, or X11's primary selection. Reads of contents that
// another application holds answer later (on the event loop), or with nothing when that
// application does not hand them over in time; the injector goes on without them.
class TextInjectionPasteboardProviding {
public:
    using SnapshotRead = std::function<void(std::optional<TextInjectionPasteboardSnapshot>)>;

    virtual ~TextInjectionPasteboardProviding() = default;
    // Grows with every write by anyone.
    virtual quint64 changeCount() const = 0;
    // `done` hears whether a paste keystroke would insert something as text (plain text, HTML or
    // RTF); false when the contents could not be read.
    virtual void checkSupportedPastePayload(std::function<void(bool)> done) = 0;
    // The whole contents, or nothing when they could not be read.
    virtual void readSnapshot(SnapshotRead done) = 0;
    // Replaces the whole contents by one plain text; whether the write went through.
    virtual bool setString(const QString& text) = 0;
    // Replaces the whole contents by a snapshot (an empty one clears it).
    virtual void restore(const TextInjectionPasteboardSnapshot& snapshot) = 0;
    // Grows with every text this process copies onto the selection, the same text again included.
    virtual quint64 ownCopyCount() const = 0;
    // `done` hears whether the selection still holds what `setString(text)` wrote, `ownCopyCount`
    // being `copyMark` right after it: this process copied nothing since, and the contents are
    // still exactly `text` (a clipboard manager may have taken the selection over and offer it
    // again). False once anyone copied anything else, this process even the same text, or when the
    // contents could not be read.
    virtual void checkStillHolds(const QString& text, quint64 copyMark, std::function<void(bool)> done) = 0;
    // The same, answered here: for the process's last moments, when nothing can be waited for.
    // Contents another application holds may keep the caller for the read limit.
    virtual bool stillHoldsNow(const QString& text, quint64 copyMark) const = 0;
    // How many times another application has fetched contents this process put there.
    virtual quint64 outsideReadCount() const = 0;
    // Whether an application that pastes may still be waiting for this process to hand it the
    // contents: they are this process's own and nobody fetched them since `readMark` (an earlier
    // `outsideReadCount`). Such an application answers nothing else until it has them.
    virtual bool mayHaveWaitingReader(quint64 readMark) const = 0;
};

class TextInjectionKeyboardEventSending {
public:
    virtual ~TextInjectionKeyboardEventSending() = default;
    // Whether synthetic keystrokes can be made at all.
    virtual bool isAvailable() const = 0;
    // Each posts one keystroke; whether it was posted.
    virtual bool sendPaste(PasteKeystroke keystroke) = 0;
    virtual bool sendUndo() = 0;
    virtual bool sendBackspace() = 0;
    // How many keys other than modifiers and the trigger the session's keyboard has pressed so
    // far, this process's own keystrokes among them (each one key); none where the session's keys
    // are not heard.
    virtual std::optional<quint64> typedKeyCount() const { return std::nullopt; }
};

class TextInjectionSelectionProviding {
public:
    virtual ~TextInjectionSelectionProviding() = default;
    // That exact window is frontmost with an editable element focused (never a password field).
    virtual bool isExactEditableTargetReady(const ExactTextReplacementTarget& target) = 0;
    // The focused editable element of that application (else of the frontmost one).
    virtual std::optional<AccessibleElement> focusedEditableElement(const std::optional<RunningApplicationInfo>& preferredApp) = 0;
    // None when the exact target is not ready or the length is below 1; evidence without a
    // snapshot when the text before the cursor cannot be read.
    virtual std::optional<ExactPrePasteEvidence> captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                              int expectedUTF16Length) = 0;
    virtual std::optional<ExactTrailingTextSnapshot> captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& target,
                                                                                      int expectedUTF16Length) = 0;
    virtual ExactTextReplacementResult replaceExactTrailingText(const ExactTextReplacementTarget& target,
                                                                const QString& expectedText,
                                                                const QString& replacementText) = 0;
    // Whether the keyboard focus of that application (without one: wherever it is) is in a
    // password field. Dictated text is never pasted there.
    virtual bool isFocusOnPasswordField(std::optional<qint64> processIdentifier) = 0;
    // Whether a program in a terminal that application runs asks for a password now (sudo, ssh):
    // the terminal shows no field, but typed text would go into the secret.
    virtual bool isTerminalReadingSecret(qint64 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return false;
    }
};

class TextInjectionDeliveryObserving {
public:
    virtual ~TextInjectionDeliveryObserving() = default;
    // A paste keystroke (or an in-place replacement) put `text` into `application`.
    virtual void recordInsertion(const QString& text, const std::optional<AccessibleElement>& focusedElement,
                                 const std::optional<RunningApplicationInfo>& application) = 0;
    // A delivery that reached its paste attempt ended at `at`.
    virtual void noteDeliveryCompleted(const QDateTime& at) = 0;
};

}  // namespace ploxen
