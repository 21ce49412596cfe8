#pragma once

// The post-transcription task of the running application: the clean-up through the processing
// service and the text polisher's guards, delivery through the delivery entry, the history entry
// in the settings store, the latency telemetry, and the delegate's cycle guards once the delegate
// is attached.

#include "commands/transform/TextTransformBranch.h"
#include "dictation/completion/PostTranscriptionTask.h"
#include "research/ResearchAnswerPanel.h"
#include "research/ResearchBranch.h"

#include <QPointer>

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class NotchPresentationCoordinator;
class ResearchSummaryPanelController;
class SummaryWorkspaceController;

class AccountDataScope;
class AppDelegate;
class Clipboard;
class DictationLatencyTelemetry;
class LiveTextDelivery;
class PressTimeCapture;
class ResearchMapPreviewWindow;
struct ResearchMapPreviewRequest;
class Scheduler;
class LocalLLMProcessor;
class SelectionCapture;
class SettingsStore;
class TuskelScreenTextCapture;
class WindowScreenshotCapture;
class CaptureReader;
class Workspace;

class LivePostTranscription {
public:
    struct Dependencies {
        SettingsStore& settings;
        LiveTextDelivery& delivery;
        DictationLatencyTelemetry& latency;
        // The clean-up engine; null: the processing service's default.
        std::shared_ptr<DictationProcessingService> processing;
        // The automation status words (a no-op unless automation asked for them).
        std::function<void(const QString& word)> writeStatus = {};
        // The automation capture file (a no-op unless automation asked for it).
        std::function<void(const QString& text)> writeCapturedOutput = {};
        // Saving the selection: where it is read, the application to bring back, the account
        // it is saved for, and the pages a saved note and the reminders open. Null: no selection
        // is read again, no application brought back; every saved capture is refused.
        Scheduler* scheduler = nullptr;
        SelectionCapture* selectionCapture = nullptr;
        PressTimeCapture* press = nullptr;
        Workspace* workspace = nullptr;
        AccountDataScope* accountScope = nullptr;
        std::function<void(const std::optional<QUuid>& noteId)> openNotes = {};
        std::function<void()> openReminders = {};
        // The rest of a time command's effects: the main window, its work timer section, the
        // timer displays, the sounds of a reminder set and of one refused, and the notch. Unset:
        // that effect is skipped.
        std::function<void()> openSettings = {};
        std::function<void()> showWorkTimer = {};
        std::function<void()> refreshWorkTimerUI = {};
        std::function<void()> playNoteSaved = {};
        std::function<void()> playError = {};
        std::function<void(bool force)> cancelNotch = {};
        // Where a research follow-up puts its text before typing it; null: nothing is copied.
        Clipboard* clipboard = nullptr;
        // The screen's text and the work application's window picture, for commands about what
        // is on screen. Null: the screen cannot be read, and no picture is taken.
        TuskelScreenTextCapture* screenText = nullptr;
        WindowScreenshotCapture* windowScreenshots = nullptr;
        // The on-device model that writes a research answer from web hints; null: the hints'
        // snippets answer.
        LocalLLMProcessor* localModel = nullptr;
        // The notch presentation, for the research progress and the expanded research shown
        // there; unset: research shows in the panel below the notch.
        std::function<NotchPresentationCoordinator*()> notch = {};
        // Reads the selection, the focused text and the focused field away from the main thread;
        // null: they are read on `selectionCapture`, here.
        CaptureReader* captureReader = nullptr;
    };

    explicit LivePostTranscription(Dependencies dependencies);
    ~LivePostTranscription();

    // Until a delegate is attached, no cycle can take effects: a started task drops its result.
    void attach(AppDelegate& delegate);
    PostTranscriptionTaskStarter& starter() { return task_; }
    // Where research documents, articles, guides and result lists open (summaries and screen
    // summaries through the research summary panel); none: the result panel.
    void setSummaryWorkspace(SummaryWorkspaceController* workspace, ResearchSummaryPanelController* panel)
    {
        summaryWorkspace_ = workspace;
        summaryPanel_ = panel;
    }

private:
    PostTranscriptionTask::Operations operations();
    // The transform of selected or on-screen text, bound to this desktop.
    TextTransformBranch::Operations textTransformOperations();
    // Research commands and follow-ups, over this build's research services.
    ResearchBranch::Operations researchOperations(const DictationCycleID& cycle);
    ResearchPrimaryEffectPresenter::Operations primaryPresenterOperations(const DictationCycleID& cycle, const AccountDataLease& lease);
    // The answer panel of one research command, for the account it started under.
    ResearchAnswerPanel answerPanel();
    void bindResearch(PostTranscriptionTask::Operations& ops);
    // Brings back the application the user worked in when this one, or nothing, is in front.
    QCoro::Task<void> reactivatePreviousWorkApp();
    // The map card of an answer about a place; its link opens in the browser.
    void showMapPreview(const ResearchMapPreviewRequest& request);

    Dependencies d_;
    QPointer<AppDelegate> delegate_;
    SummaryWorkspaceController* summaryWorkspace_ = nullptr;
    ResearchSummaryPanelController* summaryPanel_ = nullptr;
    PostTranscriptionTask task_;
    std::unique_ptr<ResearchMapPreviewWindow> mapPreview_;
};

}  // namespace ploxen
