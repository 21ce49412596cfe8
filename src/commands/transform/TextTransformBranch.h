#pragma once

// An AI command that works on text the user did not dictate ("translate this into German", "make
// this more formal", "summarize this page"), run for the post-transcription task: it finds the
// source (the selection taken with the recording or read now; for a command about what is on
// screen, the window, its focused text and the screen text), resolves one pending transform,
// runs it through the transform coordinator, and shows the result: typed into the application
// it came from, or in a panel when it cannot go in or was never meant to. Every road ends the
// dictation's cycle. Nothing is shown, typed or remembered once the cycle or the account has
// changed. A value type over its operations. Main thread.

#include "commands/transform/TextTransformCommand.h"
#include "commands/transform/TextTransformCoordinator.h"
#include "commands/transform/TextTransformPresentation.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "platform/Date.h"

#include <QMap>

namespace ploxen {

class TextTransformBranch {
public:
    struct Operations {
        // The cycle is still the current one and its account is current.
        std::function<bool(const DictationCycleID& cycle)> canApplyEffect;
        std::function<Date()> now;

        // --- Sources ----------------------------------------------------------------------
        // Brings back the application the user worked in when this one is in front.
        std::function<QCoro::Task<void>()> reactivatePreviousWorkApp;
        // A fresh capture of the selection, with the clipboard fallback; the read never holds the
        // main thread and gives up (none) at its budget.
        std::function<QCoro::Task<std::optional<CapturedTextSnapshot>>()> captureSelectionSnapshot;
        // The previous work application's window and its focused text (read as the selection is).
        std::function<std::optional<CapturedWindowScreenshot>()> captureWindowScreenshot;
        std::function<QCoro::Task<std::optional<CapturedTextSnapshot>>()> captureFocusedTextSnapshot;
        // The screen's recognised text, or why it could not be read.
        std::function<QCoro::Task<Result<CapturedTextSnapshot, QString>>()> captureScreenText;

        // --- Choices ----------------------------------------------------------------------
        std::function<TextCommandDeliveryTarget(bool autoInject, bool hasStrongSelectionEvidence)> resolveDeliveryTarget;
        std::function<bool()> instantSelectedTextRewriteEnabled;
        std::function<bool()> useLocalLLM;

        // --- Work -------------------------------------------------------------------------
        TextTransformCoordinator::SummarizeScreenshot summarizeScreenshot;
        TextTransformCoordinator::SummarizeScreenText summarizeScreenText;
        // One transform as a text command over the lanes.
        std::function<QCoro::Task<Result<TextTransformResult, TextCommandError>>(TextTransformCommand::Run job)> runCommand;

        // --- Effects ----------------------------------------------------------------------
        // The pill's command status while the transform runs.
        std::function<void(const QString& status)> showProcessingStatus;
        // The pill's failure with its message; ends the cycle.
        std::function<void(const QString& message, double seconds, const DictationCycleID& cycle)> completeCompactFailure;
        std::function<void(bool success, const DictationCycleID& cycle)> completeWithoutInjection;
        // A short notice on the pill in the processing style, for `seconds`.
        std::function<void(const QString& text, double seconds)> showTransientInfo;
        // Shows a document about a screen that could not be read in a panel, ending the cycle.
        std::function<void(const ScreenSummaryDocument& document, const DictationCycleID& cycle)> presentIncompleteCapture;
        TextTransformEffectPresenter::Operations presenter;
        // Types the result where the user works; the target is the captured application.
        std::function<TextDeliveryDisposition(const TextTransformInjectionPresentation& presentation)> deliver;
        std::function<void(const QString& source)> completeAfterInjection;
        std::function<void(const QString& stage, TextTransformKind kind, TextTransformSource source, const Date& startedAt)> logTiming;
        std::function<void(const QString& source, const QString& title, const QString& body, const QMap<QString, QString>& metadata)>
            recordMemoryEvent;
        // Tells the processing watchdog that the dictation made progress.
        std::function<void()> noteProgress;
    };

    explicit TextTransformBranch(Operations operations) : ops_(std::move(operations)) {}

    // The whole branch; never throws; the cycle has ended (or is no longer this task's) after it.
    // What wrote the text it showed (the model whose answer it is, or where a text no model wrote
    // came from); none when it showed nothing or does not know.
    QCoro::Task<std::optional<TextAuthor>> run(PostTranscriptionTaskRequest request) const;

    static constexpr double kScreenTextFailureSeconds = 2.6;
    static inline const QString kNoSourceMessage = QStringLiteral("Select text or speak the content to transform");
    static inline const QString kUnreadableScreenMessage =
        QStringLiteral("No readable on-screen content was captured. Please bring the target window to front and try again.");
    // A document saying the screen could not be read, with the reason among its notes.
    static ScreenSummaryDocument incompleteScreenCaptureDocument(ScreenSummaryMode mode,
                                                                 const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                 const QString& failureMessage);

    // Logs how long a transform took to reach `stage`:
    // "⚡ [Ploxen][TextTransform] kind=… source=… stage=… elapsedMs=…", the whole milliseconds from
    // `startedAt` to `now` (none below zero when the clock stepped back).
    static void logTextTransformTiming(const QString& stage, TextTransformKind kind, TextTransformSource source,
                                       const Date& startedAt, const Date& now);

private:
    Operations ops_;
};

}  // namespace ploxen
