#pragma once

// The presenters of research effects. The follow-up presenter shows the effect of a follow-up on
// earlier results (toasts, hints, the clipboard, an insertion into the focused application, a
// document, an answer, a how-to guide, a saved note) and says with its receipt whether the host
// still has to complete the dictation cycle. The primary presenter's receipts tell the host how a
// primary research presentation ended. Value types over their operations, main thread only.

#include "research/ResearchPresentationAssembly.h"
#include "settings/WriteConfirmation.h"

#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>

namespace ploxen {

class ResearchFollowUpEffectPresenter {
public:
    struct Operations {
        std::function<void(const QString& text)> showToast;
        std::function<void(const QString& text, double seconds)> showHint;
        std::function<void(const QString& text)> writeClipboard;
        // Inserts the text into the focused application in place of its selection.
        std::function<void(const QString& text)> injectText;
        std::function<void(const ResearchSummaryDocument& document)> presentDocument;
        std::function<void()> markOverlaySuccess;
        std::function<QCoro::Task<void>(QString topic, FactualAnswer answer)> presentAnswer;
        std::function<void(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results)> presentHowTo;
        // Saves the text as a new note; false when nothing was saved.
        std::function<bool(const QString& text)> saveNote;
        // Once the notes saved so far were written: whether the last write reached the disk.
        WriteConfirmation::Check notesWritten;
        std::function<void(const QString& text)> showContextualToast;
    };

    // What the host still has to do after an effect: complete the cycle with `source` once the
    // insertion was delivered, then show the deferred toast.
    struct Receipt {
        enum class Kind { requiresCycleCompletion, completed };
        Kind kind = Kind::completed;
        QString source;
        QString deferredToast;

        std::optional<QString> cycleCompletionSource() const
        {
            return kind == Kind::requiresCycleCompletion ? std::optional(source) : std::nullopt;
        }
        friend bool operator==(const Receipt&, const Receipt&) = default;
    };

    explicit ResearchFollowUpEffectPresenter(Operations operations) : ops_(std::move(operations)) {}

    QCoro::Task<Receipt> apply(ResearchPresentationEffect effect) const;
    void applyDeferredPresentation(const Receipt& receipt) const;

    static constexpr double kHintSeconds = 3.0;
    static inline const QString kNoteNotSavedMessage = QStringLiteral("Couldn't save the research to notes");
    static inline const QString kNothingToCopyMessage = QStringLiteral("The summary came back empty. Nothing was copied.");

private:
    Operations ops_;
};

// How a primary research presentation ended, for the host.
struct ResearchPrimaryEffectReceipt {
    enum class Kind {
        answerFallbackFinalization,  // the host force-finalises the cycle: reason, failed
        directWorkspaceAttempted,    // results went straight to the workspace: resultCount
        completed,
        failedWithoutFallback,
    };
    Kind kind = Kind::completed;
    QString reason;
    bool failed = false;
    int resultCount = 0;

    friend bool operator==(const ResearchPrimaryEffectReceipt&, const ResearchPrimaryEffectReceipt&) = default;
};

// What the primary presenter is told about the host's research status.
struct ResearchPrimaryEffectPresenterContext {
    bool showOverlayResearchStatus = true;
    bool shouldShowResearchNotchProgress = false;
    // A presentation reached the user; unset without a research session.
    std::function<void()> onResearchPresented;
};

// Applies the effects of a primary research outcome: the overlay, the notch progress and its
// expanded research panel, the panel under the notch, the summary workspace, the browser, the
// research session store and the log. Its receipt tells the host what is left to finish.
class ResearchPrimaryEffectPresenter {
public:
    using Context = ResearchPrimaryEffectPresenterContext;
    using Receipt = ResearchPrimaryEffectReceipt;

    // One request to show results or a how-to guide in a research panel.
    struct PanelRequest {
        QString topic;
        QList<PaperResult> results;
        ResearchDisplayMode displayMode = ResearchDisplayMode::resultsList;
        std::optional<HowToGuide> howToGuide;
        std::function<void()> onOpenSearch;  // empty: no open-search control
        std::function<void()> onOpenDocument;
        std::function<void()> onDidPresent;
    };

    struct Operations {
        std::function<void()> setOverlayError;
        std::function<void(const QString& text)> showOverlayToast;
        std::function<void()> resetOverlayToMini;
        std::function<void()> hideOverlayAIPresentation;
        // false: skipped (stale or out of date)
        std::function<QCoro::Task<bool>(QString topic, FactualAnswer answer)> presentAnswer;
        std::function<void(const QString& topic, const QString& text, const QList<PaperResult>& sources)> presentArticle;
        // false: nothing was shown (the account changed).
        std::function<bool(const QString& topic, const ResearchSummaryDocument& document, const QList<PaperResult>& sources)> presentBrief;
        // A question's answer shown as a brief rather than in the answer panel: kept in the
        // research history and for the next follow-up, as the panel keeps its answers.
        std::function<void(const QString& topic, const QString& answer, const QList<PaperResult>& sources)> keepAnswer;
        // Whether an article or brief on this topic was just presented ("article_workspace",
        // "brief_workspace"): a repeat is not shown again. Asking records a presentation that is
        // not a repeat. Empty: nothing is a repeat.
        std::function<bool(const QString& topic, const QString& source)> repeatsRecentPresentation;
        std::function<void(const QString& text, const QString& phase)> presentProcessingStatus;
        std::function<void()> markNotchReady;
        std::function<void(const ResearchIntent& intent, const QList<PaperResult>& results)> storeResearchSession;
        std::function<void(const PanelRequest& request)> presentPanel;
        std::function<void(const PanelRequest& request)> presentExpandedResearch;
        std::function<void(const QUrl& url)> openURL;
        std::function<void(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results)> openHowToWorkspace;
        std::function<void(const QString& topic, const QList<PaperResult>& results)> openResultsWorkspace;
        std::function<bool()> compactPresentationEnabled;
        std::function<void()> cancelNotchPresentation;
        std::function<void(const QString& message, double seconds)> showVisibleFailure;
        std::function<void(int resultCount)> logResearchSuccess;
        std::function<void(ResearchFailurePolicy::Reason reason)> logResearchFailure;
        // The research-notes text of a topic and its results, the body of a brief built for a
        // lookup that came without a summary document.
        std::function<QString(const QString& topic, const QList<PaperResult>& results)> researchNotes;
    };

    static constexpr double kVisibleFailureSeconds = 4.6;

    ResearchPrimaryEffectPresenter(Context context, Operations operations)
        : context(std::move(context)), operations(std::move(operations))
    {
    }

    Context context;
    Operations operations;

    QCoro::Task<Receipt> apply(ResearchPrimaryPresentationEffect effect) const;
    // The overlay and the success line of results that went to the workspace, once the host has
    // finished their session; nothing for any other receipt.
    void applyDeferredPresentation(const Receipt& receipt) const;

    // The success and failure log lines.
    static void logSuccess(int resultCount);
    static void logFailure(ResearchFailurePolicy::Reason reason);
};

}  // namespace ploxen
