#pragma once

// Puts text into another application the way a user would: brings the target to the front, writes
// the text to the clipboard, posts the paste keystroke, and afterwards puts the user's own
// clipboard back. Two ways in:
//  - `inject`: into a given application or, without one, the external application the trigger
//    key's capture prefers. Never read back: `pastedUnverified` once the target fetched the text.
//  - `deliver`: into the exact window captured when the recording started. Refused (`blocked`)
//    unless that very process comes to the front in time with the same window and an editable,
//    non-password element focused, and nobody wrote the clipboard in between; read back after the
//    paste: `pastedVerified` only when the text stands in front of the cursor; nothing went in
//    (`failedRecoverably`, `neverFetched`) when the target never asked for the clipboard.
//  - `deliverToWindow`: into one window (by its id) that offers no text to read back, such as a
//    terminal. Refused (`blocked`) unless that very window, still its application's, is in front
//    when the keystroke goes; never read back: `pastedUnverified` once the window fetched the text.
//    `inject` and `deliverToWindow` report that nothing went in (`failedRecoverably`,
//    `neverFetched`) when the target never asked for the text.
// It also takes back or changes what it delivered: exact in-place replacement of the text before
// the cursor (through the accessibility interface), undo and backspaces.
//
// Rules that hold for every operation:
//  - Operations run one at a time in the order they were asked for: a delivery waits until the one
//    before it has put the clipboard back, so neither its text nor the user's clipboard is mixed up
//    with another's, and texts arrive in order.
//  - Keystrokes go only to the target: when it is not in front once the activation wait ends,
//    nothing is pasted, typed or deleted (`blocked`), whatever else is in front.
//  - The user's clipboard is put back after every paste, verified or not, unless someone copied
//    something else meanwhile; that newer copy is never overwritten.
//  - Nothing is pasted where the keyboard focus is in a password field.
//  - Undo goes only to the application that received this injector's last paste, and never undoes
//    more pastes than it made there; never to a terminal, where the undo key stops the program.
//  - A paste of the primary selection (xterm's Shift+Insert) puts the text on the clipboard too,
//    so a terminal set up to paste the clipboard with that key never pastes the user's own copy;
//    both come back.
// Main thread only (`deliver` and `replaceExactTrailingText` move there themselves). Every delay
// runs on the scheduler, so the event loop keeps answering the target's clipboard requests.

#include "delivery/TextInjectionAdapters.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "records/DeliveryResults.h"
#include "records/ExactTextReplacementResult.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

// Why a delivery put nothing in, where the words told to the user depend on it.
enum class TextInjectionRefusal {
    none,
    targetGone,        // the window closed, its application quit, or its id now names another's
    targetNotInFront,  // it did not come to the front in time, or left it before the paste
    targetChanged,     // another window or field of the target has the focus than at the recording
    passwordField,     // the keyboard focus there is in a password field
    pasteKeyNotSent,   // the paste keystroke could not be posted
    neverFetched,      // the keystroke went, but the target never asked for the text: nothing took it
};

// Whether a delivery sets its text off from what stands before the cursor (TextBeforeCursorSpacing):
// in a field, read there right before the clipboard is written; in a window without text to read
// (a terminal), the end of what this injector pasted there last, while no key has been typed since.
// A live preview is pasted as given: it is taken back by its own length.
enum class StrictDeliverySpacing { asGiven, setOffFromTextBeforeCursor };

// How one delivery ended, and whether the user's clipboard was taken over by a newer copy while it
// ran: then that copy stays, and no recovery may copy over it.
struct TextInjectionOutcome {
    TextDeliveryResult result = TextDeliveryResult::failedRecoverably;
    bool clipboardTakenOver = false;
    TextInjectionRefusal refusal = TextInjectionRefusal::none;

    friend bool operator==(const TextInjectionOutcome&, const TextInjectionOutcome&) = default;
};

class TextInjector {
public:
    struct Adapters {
        TextInjectionAccessibilityChecking* accessibility = nullptr;
        TextInjectionWorkspaceProviding* workspace = nullptr;
        TextInjectionPasteboardProviding* pasteboard = nullptr;
        // X11's primary selection, for the terminals that paste it; null: they get Ctrl+Shift+V.
        TextInjectionPasteboardProviding* primarySelection = nullptr;
        TextInjectionKeyboardEventSending* keyboard = nullptr;
        TextInjectionSelectionProviding* selection = nullptr;
        Scheduler* scheduler = nullptr;
        TextInjectionDeliveryObserving* observer = nullptr;
    };

    struct Timing {
        Duration activationTimeout = std::chrono::milliseconds(180);
        // Between the clipboard write and the paste keystroke.
        Duration clipboardSettleDelay = std::chrono::milliseconds(6);
        // Between the clipboard write and putting the user's clipboard back. Never before a read-back
        // has given its verdict.
        Duration clipboardRestoreDelay = std::chrono::milliseconds(900);
        // How long a strict paste is read back before it counts as unverified, from the moment
        // the target fetched the text; the time our own reads wait for its answers is not counted.
        Duration pasteVerificationWindow = std::chrono::milliseconds(180);
        // How long after the keystroke the target may take to fetch the text, and the latest a
        // read-back may start: on a busy machine an X11 target asks for the clipboard late.
        Duration pasteVerificationLimit = std::chrono::seconds(3);
        // After erase or undo keys, how long what stands before the cursor is not read for the
        // space in front of a dictation: the target may not have taken the keys yet, and would
        // show the end of what they take away.
        Duration editKeysSettleTime = std::chrono::seconds(2);
    };

    static constexpr Duration activationPollInterval = std::chrono::milliseconds(6);
    static constexpr Duration pasteVerificationPollInterval = std::chrono::milliseconds(6);
    static constexpr Duration pasteVerificationWindow = std::chrono::milliseconds(180);
    static constexpr int pasteVerificationMaximumAttempts = 30;
    static constexpr int maximumAtomicReplacementCharacters = 1600;

    using DeliveryCompletion = std::function<void(const TextInjectionOutcome&)>;
    using CommandCompletion = std::function<void(TextInputCommandResult)>;
    using ReplacementCompletion = std::function<void(ExactTextReplacementResult)>;

    explicit TextInjector(Adapters adapters);
    TextInjector(Adapters adapters, Timing timing);
    // Every completion not called yet is called now, as the operation ended before its end: a
    // delivery whose keystroke went `pastedUnverified`, any other `blocked`; a command `failed`,
    // a replacement `activationFailed`, a paste of the clipboard false. At quit the scheduler
    // runs none of their steps again, and whoever awaits them would wait for good.
    ~TextInjector();
    TextInjector(const TextInjector&) = delete;
    TextInjector& operator=(const TextInjector&) = delete;

    // Best effort. The completion is called once, on the main thread; for an empty text before
    // this call returns.
    void inject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp, DeliveryCompletion completion);
    // Strict. Refusals that need no waiting (empty text, no permission, target gone) are reported
    // before the call returns when it is made on the main thread. With `setOffFromTextBeforeCursor`
    // the text pasted and read back may carry one space in front.
    void deliver(const QString& text, const ExactTextReplacementTarget& target, DeliveryCompletion completion,
                 StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven);
    // Into that one window, with its application's paste keystroke. The completion is called once,
    // on the main thread; for an empty text or without the permission before this call returns.
    // With `setOffFromTextBeforeCursor` the text pasted may carry one space in front.
    void deliverToWindow(const QString& text, const DesktopWindow& window, DeliveryCompletion completion,
                         StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven);
    // Pastes whatever the clipboard holds into `targetApp` (brought to the front first); the
    // completion hears whether the keystroke was posted. No clipboard transaction, no read-back.
    void pasteCurrentClipboard(const std::optional<RunningApplicationInfo>& targetApp, std::function<void(bool)> completion);

    // Replaces `expectedText`, which must end at the cursor of the exact target, by
    // `replacementText`, through the accessibility interface.
    void replaceExactTrailingText(const QString& expectedText, const QString& replacementText,
                                  const ExactTextReplacementTarget& target, ReplacementCompletion completion);
    // Undo keystrokes into the application that received the last paste (a count below 1 is one).
    void undoLastInjections(int count, CommandCompletion completion);
    void undoLastInjection(CommandCompletion completion) { undoLastInjections(1, std::move(completion)); }
    // Backspaces into `targetApp` (else the application of the last paste). False when refused at
    // once (the completion has then been called).
    bool deleteLastCharacters(int count, const std::optional<RunningApplicationInfo>& targetApp,
                              CommandCompletion completion);

    // The process is ending, so no deferred step will run again: a paste whose restore step is
    // still to come puts the user's clipboard back now (unless someone copied something else
    // meanwhile), and nothing waiting in line is started. A clipboard manager then keeps the
    // user's contents, not the dictated text. What did not end is reported when the injector goes.
    void giveClipboardBackBeforeExit();

    // The application of the last paste, and how many pastes into it are not undone yet.
    std::optional<RunningApplicationInfo> lastInjectionTarget() const { return lastInjectionTarget_; }
    int undoablePasteCount() const { return undoablePasteCount_; }
    // Whether an operation is running or waiting (for tests and diagnostics).
    bool isBusy() const { return laneBusy_; }

private:
    struct Transaction;

    // Operations wait here for their turn.
    void enterLane(std::function<void()> operation);
    void leaveLane();

    // What the clipboard held when an operation began (nothing when it could not be read), and
    // its change count then.
    struct ClipboardMark {
        std::optional<TextInjectionPasteboardSnapshot> contents;
        quint64 changeCount = 0;
    };

    void runInject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp, DeliveryCompletion completion);
    void runInjectFrom(const ClipboardMark& before, const QString& text, const std::optional<RunningApplicationInfo>& targetApp,
                       DeliveryCompletion completion);
    void runDeliver(const QString& text, const ExactTextReplacementTarget& target, DeliveryCompletion completion,
                    StrictDeliverySpacing spacing);
    void runDeliverFrom(const ClipboardMark& before, const QString& text, const ExactTextReplacementTarget& target,
                        DeliveryCompletion completion, StrictDeliverySpacing spacing);
    // The text as it is pasted into the exact target, which is in front now.
    QString spacedForTarget(const QString& text, const ExactTextReplacementTarget& target, StrictDeliverySpacing spacing);
    void runDeliverToWindowFrom(const ClipboardMark& before, const QString& text, const DesktopWindow& window,
                                DeliveryCompletion completion, StrictDeliverySpacing spacing);
    // The text as it is pasted into that window, which is in front now.
    QString spacedForWindow(const QString& text, const DesktopWindow& window, StrictDeliverySpacing spacing) const;
    // A window paste that went in: what ends the window's input now, as long as no key is typed.
    void noteWindowPaste(const Transaction& transaction);
    void runTransaction(const QString& text, const std::optional<TextInjectionApplicationReference>& preferredTarget,
                        const std::optional<ExactTextReplacementTarget>& strictTarget, DeliveryCompletion completion,
                        const ClipboardMark& before, const std::optional<DesktopWindow>& window = std::nullopt);
    void writeClipboard(const std::shared_ptr<Transaction>& transaction,
                        std::optional<TextInjectionPasteboardSnapshot> userContents,
                        std::optional<TextInjectionPasteboardSnapshot> clipboardContents);
    // Puts the user's clipboard back where a paste of the primary selection wrote the text too,
    // unless someone copied there since; then runs `next`.
    void restoreSecondBoard(const std::shared_ptr<Transaction>& transaction, std::function<void()> next);
    void settle(const std::shared_ptr<Transaction>& transaction);
    void paste(const std::shared_ptr<Transaction>& transaction);
    void abandonTransaction(const std::shared_ptr<Transaction>& transaction, const QString& why, TextDeliveryResult result,
                            TextInjectionRefusal refusal = TextInjectionRefusal::none);
    void pasteCurrentClipboardInLane(const std::optional<RunningApplicationInfo>& targetApp, std::function<void(bool)> completion);
    // Runs `next` with what `board` holds (nothing when its holder did not answer), while this
    // injector exists.
    void readClipboard(TextInjectionPasteboardProviding& board,
                       std::function<void(std::optional<TextInjectionPasteboardSnapshot>)> next);
    void checkClipboardHolds(const std::shared_ptr<Transaction>& transaction, std::function<void(bool)> next);
    void finishVerification(const std::shared_ptr<Transaction>& transaction, bool verified);
    // The target never asked for the text: nothing was pasted.
    void finishUnfetched(const std::shared_ptr<Transaction>& transaction);
    // Without a read-back: waits for the target to fetch the text, up to the fetch limit.
    void awaitFetch(const std::shared_ptr<Transaction>& transaction);
    void restoreStep(const std::shared_ptr<Transaction>& transaction);
    void finishTransaction(const std::shared_ptr<Transaction>& transaction);

    // Waits until `processIdentifier` is in front or the time-out passes; reports which.
    void waitUntilFrontmost(std::optional<qint64> processIdentifier, Duration timeout, std::function<void(bool)> done);
    // Reports whether the exact target came to the front in time; `whenGone` runs instead when
    // this injector goes away during the wait.
    void pollForExactActivation(const ExactTextReplacementTarget& target, Duration timeout, std::function<void(bool)> done,
                                std::function<void()> whenGone);
    void pollForPasteVerification(const std::shared_ptr<Transaction>& transaction, int remainingAttempts);
    bool passesVerification(const std::optional<ExactTrailingTextSnapshot>& current,
                            const std::optional<ExactTrailingTextSnapshot>& prePaste,
                            const ExactTextReplacementTarget& target, const QString& text) const;

    std::optional<TextInjectionApplicationReference> exactRunningApplication(const ExactTextReplacementTarget& target) const;
    // The application of `window` while that window still exists as its own; none otherwise.
    std::optional<TextInjectionApplicationReference> windowApplication(const DesktopWindow& window) const;
    bool isWindowInFront(quint64 window) const;
    bool sendPasteCommand(PasteKeystroke keystroke);
    void sendKeystrokes(int count, bool undo, CommandCompletion completion);
    void notePaste(const std::optional<RunningApplicationInfo>& application);
    // A paste noted at its keystroke that nothing took: it is not there to be undone.
    void forgetPaste(const std::optional<RunningApplicationInfo>& application);
    // Why a strict target is not ready for the paste, as far as can be told now.
    TextInjectionRefusal strictRefusal(const ExactTextReplacementTarget& target) const;
    void noteForeignCopy() { ++*foreignCopiesSeen_; }
    // Reports `clipboardTakenOver` when a foreign copy was seen between the request and its end.
    DeliveryCompletion reportingForeignCopies(DeliveryCompletion completion) const;
    // A delivery's completion as its steps call it: held until called, and reporting foreign copies.
    DeliveryCompletion heldDeliveryCompletion(DeliveryCompletion completion);
    // A refusal before this operation wrote the clipboard: taken over when it changed since
    // `before`. Ends the operation's turn in the lane.
    void refuseBeforeWrite(const ClipboardMark& before, DeliveryCompletion completion,
                           TextInjectionRefusal refusal = TextInjectionRefusal::none);

    // `completion` as called once, kept here too until then with `cutShort`, what it hears when
    // this injector goes before the operation ends.
    template <typename Completion, typename Value>
    Completion heldUntilCalled(Completion completion, Value cutShort);

    // Runs `step` after `delay` on the scheduler, only while this injector exists.
    void after(Duration delay, std::function<void()> step);
    void afterOr(Duration delay, std::function<void()> step, std::function<void()> whenGone);
    SteadyTime now() const;

    Adapters adapters_;
    Timing timing_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    bool laneBusy_ = false;
    std::deque<std::function<void()>> lane_;
    // The completions of the operations asked for, until each has been called.
    struct HeldCompletion {
        std::function<bool()> waiting;
        std::function<void()> cutShort;
    };
    std::vector<HeldCompletion> heldCompletions_;
    // The clipboard transaction whose restore step is still to come, if any.
    std::weak_ptr<Transaction> openTransaction_;

    std::optional<RunningApplicationInfo> lastInjectionTarget_;
    int undoablePasteCount_ = 0;
    std::optional<SteadyTime> lastEditKeysSentAt_;
    // The last paste into a window without text to read back: the character it ended with, and
    // the typed-key count right after its own paste key.
    struct WindowPaste {
        quint64 window = 0;
        QChar last;
        quint64 typedKeys = 0;
    };
    std::optional<WindowPaste> lastWindowPaste_;
    // Copies by someone else that an operation found on the clipboard; a delivery whose wait saw
    // one reports the clipboard taken over, so no recovery copies over the user's new copy.
    std::shared_ptr<quint64> foreignCopiesSeen_ = std::make_shared<quint64>(0);
};

}  // namespace ploxen
