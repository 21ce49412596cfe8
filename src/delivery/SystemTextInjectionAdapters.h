#pragma once

// The text injector's adapters over this desktop's platform layers: accessibility over AT-SPI,
// the frontmost application and activation over the X11 workspace, the clipboard and the primary
// selection over QClipboard, keystrokes over XTest, the focused text element through the
// selection capture, and the bookkeeping through the last-insertion tracker and the hooks of
// correction learning and latency telemetry. Main thread only.

#include "delivery/TextInjectionAdapters.h"

#include <functional>

namespace ploxen {

class KeySynthesizer;
class LastInsertionTracker;
class Scheduler;
class SelectionCapture;

class SystemTextInjectionAccessibilityChecker final : public TextInjectionAccessibilityChecking {
public:
    explicit SystemTextInjectionAccessibilityChecker(const Accessibility& accessibility) : accessibility_(accessibility) {}
    bool isProcessTrusted() const override { return accessibility_.isTrusted(); }

private:
    const Accessibility& accessibility_;
};

class SystemTextInjectionWorkspace final : public TextInjectionWorkspaceProviding {
public:
    struct Services {
        Workspace* workspace = nullptr;
        // The running application with this process id; none once it has quit.
        std::function<std::optional<RunningApplicationInfo>(qint64)> runningApplication;
        // The external application text should go to (the trigger key's capture decides).
        std::function<std::optional<RunningApplicationInfo>()> preferredExternalApp;
        // Whether this application is the active one.
        std::function<bool()> isApplicationActive;
    };

    explicit SystemTextInjectionWorkspace(Services services);

    std::optional<qint64> frontmostProcessIdentifier() const override;
    bool isTuskelActive() const override;
    TextInjectionApplicationReference reference(const RunningApplicationInfo& application) const override;
    std::optional<TextInjectionApplicationReference> application(qint64 processIdentifier) const override;
    std::optional<TextInjectionApplicationReference> preferredExternalApplication() const override;
    std::optional<TextInjectionApplicationReference> activatePreferredExternalApplication() override;
    std::optional<DesktopWindow> frontmostWindow() const override { return services_.workspace->frontmostWindow(); }
    std::optional<DesktopWindow> window(quint64 identifier) const override { return services_.workspace->window(identifier); }
    bool activateWindow(quint64 identifier) override { return services_.workspace->activateWindow(identifier); }

private:
    Services services_;
};

// One selection through the Clipboard layer. Whether the selection still holds our text is
// decided by its contents and by this process's own copies: on X11 a clipboard manager re-owns
// every write, which moves the change count although nobody copied anything. Contents of another application are read on the event
// loop, each answer within `readLimit`.
class SystemTextInjectionPasteboard final : public TextInjectionPasteboardProviding {
public:
    explicit SystemTextInjectionPasteboard(Clipboard& clipboard, Duration readLimit = Clipboard::readLimit)
        : clipboard_(clipboard), readLimit_(readLimit)
    {
    }

    quint64 changeCount() const override { return clipboard_.changeCount(); }
    void checkSupportedPastePayload(std::function<void(bool)> done) override;
    void readSnapshot(SnapshotRead done) override { clipboard_.read(readLimit_, std::move(done)); }
    bool setString(const QString& text) override;
    void restore(const TextInjectionPasteboardSnapshot& snapshot) override { clipboard_.restore(snapshot); }
    quint64 ownCopyCount() const override { return clipboard_.ownCopyCount(); }
    void checkStillHolds(const QString& text, quint64 copyMark, std::function<void(bool)> done) override;
    bool stillHoldsNow(const QString& text, quint64 copyMark) const override;
    quint64 outsideReadCount() const override { return clipboard_.outsideReadCount(); }
    bool mayHaveWaitingReader(quint64 readMark) const override
    {
        return clipboard_.ownsContents() && clipboard_.outsideReadCount() == readMark;
    }

private:
    Clipboard& clipboard_;
    Duration readLimit_;
};

class SystemTextInjectionKeyboardEventSender final : public TextInjectionKeyboardEventSending {
public:
    // Without a synthesizer (no display, no XTEST) nothing can be sent. `typedKeys` counts the
    // session's typed keys (none: they are not heard).
    explicit SystemTextInjectionKeyboardEventSender(KeySynthesizer* synthesizer,
                                                    std::function<std::optional<quint64>()> typedKeys = {})
        : synthesizer_(synthesizer), typedKeys_(std::move(typedKeys))
    {
    }

    bool isAvailable() const override { return synthesizer_ != nullptr; }
    bool sendPaste(PasteKeystroke keystroke) override;
    bool sendUndo() override;
    bool sendBackspace() override;
    std::optional<quint64> typedKeyCount() const override { return typedKeys_ ? typedKeys_() : std::nullopt; }

private:
    KeySynthesizer* synthesizer_;
    std::function<std::optional<quint64>()> typedKeys_;
};

// Forwards to the selection capture, and keeps password fields out: a target whose focus is in
// one is never ready, and its text is never read.
class SystemTextInjectionSelectionProvider final : public TextInjectionSelectionProviding {
public:
    SystemTextInjectionSelectionProvider(SelectionCapture& capture, const Accessibility& accessibility)
        : capture_(capture), accessibility_(accessibility)
    {
    }

    bool isExactEditableTargetReady(const ExactTextReplacementTarget& target) override;
    std::optional<AccessibleElement> focusedEditableElement(const std::optional<RunningApplicationInfo>& preferredApp) override;
    std::optional<ExactPrePasteEvidence> captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                      int expectedUTF16Length) override;
    std::optional<ExactTrailingTextSnapshot> captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& target,
                                                                              int expectedUTF16Length) override;
    ExactTextReplacementResult replaceExactTrailingText(const ExactTextReplacementTarget& target, const QString& expectedText,
                                                        const QString& replacementText) override;
    bool isFocusOnPasswordField(std::optional<qint64> processIdentifier) override;
    bool isTerminalReadingSecret(qint64 processIdentifier) override;

private:
    SelectionCapture& capture_;
    const Accessibility& accessibility_;
};

class SystemTextInjectionDeliveryObserver final : public TextInjectionDeliveryObserving {
public:
    struct Services {
        LastInsertionTracker* tracker = nullptr;
        Scheduler* scheduler = nullptr;
        // An automation run (TUSKEL_ENABLE_DICTATION_QA_AUTOMATION=1): no correction learning.
        bool isQAAutomationRun = false;
        // Arms correction learning for inserted text; runs in a later turn of the main thread.
        std::function<void(const QString& text, const std::optional<AccessibleElement>& element,
                           const std::optional<RunningApplicationInfo>& application, bool awaitInjectedBaseline)>
            beginCorrectionMonitoring;
        // Tells the latency telemetry when a delivery ended; runs in a later turn.
        std::function<void(const QDateTime& at)> noteDeliveryCompleted;
    };

    explicit SystemTextInjectionDeliveryObserver(Services services) : services_(std::move(services)) {}

    void recordInsertion(const QString& text, const std::optional<AccessibleElement>& focusedElement,
                         const std::optional<RunningApplicationInfo>& application) override;
    void noteDeliveryCompleted(const QDateTime& at) override;

private:
    Services services_;
};

}  // namespace ploxen
