#pragma once

// An in-memory desktop for the text injector: running applications with one text field each, a
// frontmost one that activation requests move (after a delay the test chooses, or never), the
// clipboard and the primary selection in memory, and a keyboard whose paste keystroke makes the
// frontmost application insert what the pasted selection holds, the way a real one does. The
// injector runs over the real system adapters of the clipboard and the keyboard on top of it.

#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextInjectionAdapters.h"
#include "delivery/TextInjector.h"
#include "platform/Clipboard.h"
#include "platform/RecordingKeySynthesizer.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace ploxen::test {

// One application's focused text field.
struct FakeTextField {
    QString text;
    int cursor = 0;  // UTF-16
    int selectionLength = 0;
    bool editable = true;
    bool password = false;
    // The field reports no caret location (some toolkits do not).
    bool reportsCaret = true;
    // The application reads the clipboard and inserts only this long after the keystroke.
    Duration pasteDelay = Duration::zero();
    // ...and shows the text only this long after it read the clipboard.
    Duration insertDelay = Duration::zero();
    // The application takes an erase or undo key only this long after it was sent (a busy machine).
    Duration editKeyDelay = Duration::zero();
    // Each read of the field keeps the reader waiting this long (a busy machine).
    Duration readDelay = Duration::zero();
    // The application fetches the clipboard on the keystroke but inserts nothing.
    bool dropsPaste = false;
    // The keystroke reaches a control that does not paste (a button): the clipboard is never
    // asked for.
    bool takesNoPaste = false;
    // Shift+Insert pastes the clipboard here, not the primary selection (an xterm set up so).
    bool shiftInsertPastesClipboard = false;
    // A program in this terminal asks for a password (its terminal reads lines without echo).
    bool readsSecret = false;
    QString windowTitle = QStringLiteral("Draft");
    // What the field held before each paste, newest last: undo goes back one.
    std::vector<std::pair<QString, int>> undoStack;
};

class FakeInjectionDesktop final : public TextInjectionAccessibilityChecking,
                                   public TextInjectionWorkspaceProviding,
                                   public TextInjectionSelectionProviding,
                                   public TextInjectionDeliveryObserving {
public:
    explicit FakeInjectionDesktop(Scheduler& scheduler);

    // --- Setting the scene ---------------------------------------------------------------------
    RunningApplicationInfo addApplication(const QString& bundleIdentifier, qint64 processIdentifier,
                                          const QString& name = QString());
    void quit(qint64 processIdentifier);
    FakeTextField& field(qint64 processIdentifier) { return fields_[processIdentifier]; }
    void setFrontmost(std::optional<qint64> processIdentifier) { frontmost_ = processIdentifier; }
    // How long an activation request takes to bring the application forward; none: never.
    void setActivationDelay(std::optional<Duration> delay) { activationDelay_ = delay; }
    void setTrusted(bool trusted) { trusted_ = trusted; }
    void setTuskelActive(bool active) { tuskelActive_ = active; }
    void setPreferredExternalApp(std::optional<qint64> processIdentifier) { preferred_ = processIdentifier; }
    ExactTextReplacementTarget targetOf(qint64 processIdentifier);
    // Windows of an application, each with a text of its own that a paste into it lands in (a
    // terminal's window, as its program reads it). The frontmost application's window in front is
    // the one last activated or brought forward, else its first.
    DesktopWindow addWindow(quint64 identifier, qint64 processIdentifier, const QString& title = QStringLiteral("Terminal"));
    FakeTextField& windowField(quint64 identifier) { return windowFields_[identifier]; }
    void closeWindow(quint64 identifier);
    void setFrontmostWindow(quint64 identifier);
    const std::vector<quint64>& windowActivations() const { return windowActivations_; }

    // --- What happened -------------------------------------------------------------------------
    const std::vector<qint64>& activations() const { return activations_; }
    struct Insertion {
        QString text;
        std::optional<qint64> processIdentifier;
    };
    const std::vector<Insertion>& insertions() const { return insertions_; }
    int deliveriesCompleted() const { return deliveriesCompleted_; }
    // For each read of a field's text: how often other applications had fetched the clipboard.
    const std::vector<quint64>& clipboardFetchesAtFieldReads() const { return fetchesAtReads_; }

    // --- The clipboard, the primary selection and the keyboard -----------------------------------
    InMemoryClipboard clipboard;
    InMemoryClipboard primary;
    RecordingKeySynthesizer keys;
    SystemTextInjectionPasteboard clipboardAdapter{clipboard};
    SystemTextInjectionPasteboard primaryAdapter{primary};
    // Keys the user typed on the session's keyboard; with `keysHeard` false nothing hears them.
    quint64 typedByUser = 0;
    bool keysHeard = true;
    // As the session-wide listener hears keys: the user's and every keystroke sent here.
    SystemTextInjectionKeyboardEventSender keyboard{&keys, [this]() -> std::optional<quint64> {
                                                        return keysHeard ? std::optional(typedByUser + keys.sendCount()) : std::nullopt;
                                                    }};

    // Replacement results to give instead of carrying the replacement out.
    std::optional<ExactTextReplacementResult> scriptedReplacement;

    // The injector over this desktop.
    TextInjector::Adapters adapters();

    // --- TextInjectionAccessibilityChecking ------------------------------------------------------
    bool isProcessTrusted() const override { return trusted_; }

    // --- TextInjectionWorkspaceProviding ---------------------------------------------------------
    std::optional<qint64> frontmostProcessIdentifier() const override { return frontmost_; }
    bool isTuskelActive() const override { return tuskelActive_; }
    TextInjectionApplicationReference reference(const RunningApplicationInfo& application) const override;
    std::optional<TextInjectionApplicationReference> application(qint64 processIdentifier) const override;
    std::optional<TextInjectionApplicationReference> preferredExternalApplication() const override;
    std::optional<TextInjectionApplicationReference> activatePreferredExternalApplication() override;
    std::optional<DesktopWindow> frontmostWindow() const override;
    std::optional<DesktopWindow> window(quint64 identifier) const override;
    bool activateWindow(quint64 identifier) override;

    // --- TextInjectionSelectionProviding ---------------------------------------------------------
    bool isExactEditableTargetReady(const ExactTextReplacementTarget& target) override;
    std::optional<AccessibleElement> focusedEditableElement(const std::optional<RunningApplicationInfo>& preferredApp) override;
    std::optional<ExactPrePasteEvidence> captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                      int expectedUTF16Length) override;
    std::optional<ExactTrailingTextSnapshot> captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& target,
                                                                              int expectedUTF16Length) override;
    ExactTextReplacementResult replaceExactTrailingText(const ExactTextReplacementTarget& target, const QString& expectedText,
                                                        const QString& replacementText) override;
    bool isFocusOnPasswordField(std::optional<qint64> processIdentifier) override;
    bool isTerminalReadingSecret(qint64 processIdentifier) override
    {
        return fields_.contains(processIdentifier) && fields_[processIdentifier].readsSecret;
    }

    // --- TextInjectionDeliveryObserving ----------------------------------------------------------
    void recordInsertion(const QString& text, const std::optional<AccessibleElement>& focusedElement,
                         const std::optional<RunningApplicationInfo>& application) override;
    void noteDeliveryCompleted(const QDateTime&) override { ++deliveriesCompleted_; }

private:
    void activate(qint64 processIdentifier);
    // The frontmost application reacts to a keystroke.
    void keystroke(const RecordingKeySynthesizer::Sent& sent);
    void insertPasted(FakeTextField& field, const QString& pasted);
    std::optional<ExactTrailingTextSnapshot> trailing(const ExactTextReplacementTarget& target, int length);

    Scheduler& scheduler_;
    std::map<qint64, RunningApplicationInfo> running_;
    std::map<qint64, FakeTextField> fields_;
    struct FakeWindow {
        qint64 process = 0;
        QString title;
    };
    std::map<quint64, FakeWindow> windows_;
    std::map<quint64, FakeTextField> windowFields_;
    std::optional<quint64> frontWindow_;
    std::vector<quint64> windowActivations_;
    std::optional<qint64> frontmost_;
    std::optional<qint64> preferred_;
    std::optional<Duration> activationDelay_ = Duration::zero();
    bool trusted_ = true;
    bool tuskelActive_ = false;
    std::vector<qint64> activations_;
    std::vector<Insertion> insertions_;
    int deliveriesCompleted_ = 0;
    std::vector<quint64> fetchesAtReads_;
};

}  // namespace ploxen::test
