#pragma once

// Text delivery as the application delegate uses it: the one entry every piece of output passes
// (a finished dictation, a live preview, a transformed text, an assistant answer), which decides in
// a fixed order between the application's own focused input, a strict paste into the exact place
// that had the focus when the recording started (or, where that place offers no accessible text,
// such as a terminal, a paste into the very window the recording began in), a best-effort paste
// into the application the user most likely means, or no delivery at all (the caller shows a panel
// or copies the text; a trigger-key dictation in History is not copied: the pill says where it is). It answers
// at once with a TextDeliveryDisposition; an external paste runs afterwards and its result finishes
// the dictation: the overlay, the cycle, the memory for later decisions, the history record and the
// caller's callback.
//
// Beside the entry: the memory of recent external dictations for later decisions (capture before,
// read-back after, the replacement plan), the copy-only recovery, the end of a generated text's
// delivery with its panel fallback, and the spoken edit commands (undo, delete the last insertion,
// word or sentence), which reach only the application that received the text.
//
// Main thread.

#include "delivery/InAppTextInputRouter.h"
#include "delivery/LastInsertionTracker.h"
#include "delivery/RecentExternalDictationContext.h"
#include "delivery/TextDeliveryCoordinator.h"
#include "delivery/TextDeliveryHost.h"
#include "delivery/TextDeliveryService.h"
#include "input/capture/CursorContextSnapshot.h"
#include "platform/Scheduler.h"
#include "text/ComposedTextCommandIntent.h"

#include <QMap>
#include <QProcessEnvironment>

#include <memory>

namespace ploxen {

class Accessibility;
class SelectionCapture;
class TextInjectionAccessibilityChecking;
class TextInjectionSelectionProviding;
class TextInjectionWorkspaceProviding;

// A later dictation's decision, applied in place to the recorded trailing text.
struct LaterDecisionReplacementPlan {
    RecentExternalDictationContext context;
    QString expectedVisibleText;  // the recorded trailing block, ending at the cursor
    QString replacementText;
};

class TextDelivery final : public TextDeliveryService {
public:
    struct Services {
        TextDeliveryHost* host = nullptr;
        TextDeliveryCoordinator* coordinator = nullptr;
        InAppTextInputRouter* inApp = nullptr;
        // The injector's own views of the permission and of the focused element (the latter keeps
        // password fields out).
        TextInjectionAccessibilityChecking* accessibility = nullptr;
        TextInjectionWorkspaceProviding* workspace = nullptr;
        TextInjectionSelectionProviding* selection = nullptr;
        // Editable evidence and the cursor context of other applications.
        SelectionCapture* capture = nullptr;
        // The desktop's accessibility tree: whose focused element the evidence is. Null: the
        // selection capture's answer is taken as it is.
        const Accessibility* desktopAccessibility = nullptr;
        LastInsertionTracker* tracker = nullptr;
        Scheduler* scheduler = nullptr;
        QProcessEnvironment environment;
    };

    // How long after a paste the target is read to record the text for later decisions.
    static constexpr Duration recentDeliveryCheckDelay = std::chrono::milliseconds(360);
    // Focus on an input of another application counts as evidence for this long.
    static constexpr Duration recentExternalEditableFocusWindow = std::chrono::seconds(2);

    explicit TextDelivery(Services services);
    ~TextDelivery() override;

    // --- TextDeliveryService -----------------------------------------------------------------
    TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection& injection) override;
    bool shouldInjectIntoActivePloxenInput() const override;
    // Backspaces into the application that received the last text only.
    bool deleteLastCharacters(int count) override;
    // Undo into the application that received the last paste only.
    void undoLastInjection() override;
    void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text, const QString& panelLanguage,
                                                                       const QString& source) override;
    // The workspace's names of a transformed selection that is no translation; any other label
    // given with one is the language it was translated into.
    static inline const QString summaryLabel = QStringLiteral("Summary");
    static inline const QString rewriteLabel = QStringLiteral("Rewrite");
    // What the workspace calls it: "Translation — German", "Translation" without a language, or
    // the document's own name ("Summary").
    static QString summaryWorkspaceTopic(const QString& panelLanguage);
    void presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& panelLanguage,
                                                    const QString& source) override;

    // --- Recovery and generated text ---------------------------------------------------------
    // What the user is told when a dictation of the trigger key found no place to type where it began.
    static inline const QString noPlaceToTypeMessage =
        QStringLiteral("Nothing was pasted: no text field had the focus where you began dictating. The text is in History.");
    // The same where the focus there is in a password field, which never gets a dictation.
    static inline const QString passwordFieldMessage =
        QStringLiteral("Nothing is typed into a password field. Nothing was pasted; the text is in History.");

    // Which way an external delivery went, for the words of one that put nothing in.
    enum class NotPastedRoad {
        recordingTarget,  // the exact place a dictation began in
        window,           // the window a dictation began in, which offers no text (a terminal)
        bestEffort,       // the application the text was meant for
    };
    // Where the text is after such a delivery.
    struct NotPastedTextPlace {
        enum class Kind {
            history,        // only in History; the clipboard is the user's
            copied,         // on the clipboard, pasted with `pasteKey` ("Press Ctrl+V to paste.")
            copyFailed,     // nowhere new: the clipboard refused it
            newerCopyKept,  // the user copied something meanwhile, which stays
        };
        Kind kind = Kind::history;
        QString pasteKey;
        bool inHistory = false;
    };
    // What the user is told: why nothing went in, as the injector knows it, and where the text is.
    static QString nothingPastedWords(TextInjectionRefusal refusal, NotPastedRoad road, const NotPastedTextPlace& place);
    // A paste the target took but that could not be read back there.
    static QString unverifiedPasteWords(bool inHistory);
    // Puts the trimmed text on the clipboard and says so on the overlay, naming the key that
    // pastes it into `targetApplicationId` (the application the text was meant for, when known);
    // whether it is there.
    bool copyTextForManualPaste(const QString& text, const std::optional<QString>& targetApplicationId = std::nullopt);
    // Turns the entry's disposition for a generated text into the end of the interaction; none
    // while an external delivery is still on its way (it finishes the interaction itself).
    std::optional<TextDeliveryResult> completeGeneratedTextDelivery(TextDeliveryDisposition outcome, const QString& text,
                                                                    const QString& panelLanguage, const QString& successSource,
                                                                    const QString& panelSource, bool allowPanelFallback,
                                                                    bool copyOnPanelFallback,
                                                                    const std::function<void()>& onInjectedSuccess);
    // Finishes the task's (else the current) cycle as delivered after a text went in and collapses
    // the pill; whether this call finished it.
    bool completeOverlayAfterFirstInjection(const QString& source);
    // Finishes the cycle because the output shows in a panel; whether this call finished it.
    bool completeOverlayAfterVisiblePanelDelivery(const QString& source);
    // Seconds to wait for the overlay's release animation with an extra hold (none without one).
    static double overlayReleaseWait(std::optional<double> remainingSeconds, double additionalHold);

    // --- Spoken edit commands ----------------------------------------------------------------
    enum class DeletionUnit { lastInsertion, lastWord, lastSentence };
    // Erases the unit of the last insertion with backspaces in the application that received it;
    // what is erased is never erased again.
    void deleteLast(DeletionUnit unit, std::function<void(TextInputCommandResult)> completion);
    // Why backspaces counted from the last insertion may not go out now, as the user reads it;
    // none when they may: the focused element (read over accessibility) belongs to the application
    // that received the insertion, is no password field, and its text before the cursor still ends
    // with that insertion. Anything else (the user typed on, moved the cursor, focused another
    // field or a password prompt) would erase what Ploxen did not write.
    std::optional<QString> lastInsertionDeletionRefusal() const;
    void undo(int count, std::function<void(TextInputCommandResult)> completion);

    // --- Later decisions ---------------------------------------------------------------------
    std::optional<RecentExternalDictationContext> captureRecentExternalDictationContext();
    void verifyAndRecordRecentExternalDictationDelivery(const QString& text, const RecentExternalDictationContext& context);
    std::optional<LaterDecisionReplacementPlan> laterDecisionReplacementPlan(const QString& rawText,
                                                                             const RecentExternalDictationContext& context);

    // --- Cloud clean-up context -------------------------------------------------------------
    // The application text should go to: the one captured for the recording, else the likely one.
    std::optional<RunningApplicationInfo> preferredExternalAppForInjection() const;
    // The text around the cursor in that application, with the selection and whole-document
    // fallbacks, for the cloud clean-up. None from a password field: its text would leave the
    // machine.
    std::optional<CursorContextSnapshot> captureCursorContextForCleanup(const std::optional<RunningApplicationInfo>& app);

    // --- Evidence ----------------------------------------------------------------------------
    bool hasRecentExternalEditableFocus() const;
    bool hasLikelyExternalInjectionTarget(const std::optional<RunningApplicationInfo>& preferredExternalApp) const;
    // An editable element has the focus in that very application (the desktop-wide focus in
    // another one is no evidence for it).
    bool isConfirmedEditable(const std::optional<RunningApplicationInfo>& app) const;

    // A text command with any transform will need the managed cloud: its credentials are readied
    // now, so its first request does not wait for them. Nobody waits for the readying.
    void prewarmManagedTextCommandCredentialsIfNeeded(const ComposedTextCommandIntent& intent) override;

    // The line the Fn-with-Control command path traces: details sorted as "key=value" pairs.
    static QString fnControlTraceLine(const QString& event, const QMap<QString, QString>& details);
    static void logFnControlTrace(const QString& event, const QMap<QString, QString>& details);

    InAppTextInputRouter& inAppRouter() { return *services_.inApp; }

private:
    struct ExternalDelivery;

    void beginProvisionalExternalPreview(const QString& text, const std::optional<ExactTextReplacementTarget>& target,
                                         const std::optional<RunningApplicationInfo>& targetApp);
    void beginTrackedExternalDelivery(std::shared_ptr<ExternalDelivery> delivery);
    void finalizeExternalDelivery(const TextInjectionOutcome& outcome, const ExternalDelivery& delivery);
    // Puts the trimmed text on the clipboard without a word on the overlay; the sentence naming
    // the key that pastes it into `targetApplicationId`, or none when it could not be copied.
    std::optional<QString> copyForManualPaste(const QString& text, const std::optional<QString>& targetApplicationId);
    void noteOutcome(ExternalDeliveryPolicy policy, TextDeliveryDisposition disposition);
    std::optional<QUuid> resolvedCycle() const;
    bool isRunning(const RunningApplicationInfo& app) const;
    // Runs `effect` once the overlay's release animation (and `hold`) is over, as a post-terminal
    // effect of `cycle`.
    void afterOverlayRelease(const QUuid& cycle, double hold, std::function<void()> effect);

    Services services_;
    // The cycle of the dictation the entry last sent to copy-only recovery; its completion says so.
    std::optional<QUuid> copyOnlyRecoveryCycle_;
    // Whether the focus was in a password field of the application the text was meant for then.
    bool copyOnlyRecoveryInPasswordField_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
