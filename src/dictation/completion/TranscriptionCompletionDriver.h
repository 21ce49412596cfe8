#pragma once

// The completion driver: takes the transcript of the active dictation cycle to a hand-off (a
// dismissal, a command, a translation, an agent command, the assistant) or to typed text. It
// freezes the transcript with the preflight verdict, hands commands to their owners, plans the
// route, delivers a plain dictation on the deterministic fast path in the same main-thread turn,
// hands model routes to the post-transcription task and writes the dictation's history entry
// before any delivery can finish. Every road ends the cycle exactly once, here or in the code it
// hands over to; every finish is checked, and a refused one (the cycle ended or was replaced)
// suppresses that road's visible effects.
//
// It owns no dictation state: it reads and writes the cycle state the recording cycle works on,
// and finishes the cycle through it. Main thread only.

#include "dictation/completion/TranscriptionCompletionService.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "platform/Clock.h"
#include "records/LocalLLMModel.h"

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AccountDataScope;
class CompletionHandOffs;
class DictationLatencyTelemetry;
class HotkeyService;
class NotificationCenter;
class PostTranscriptionTaskStarter;
class RecordingCycle;
class Scheduler;
class SettingsStore;
class TextDelivery;
class TextPolisher;
class TinyDictationEditorRuntime;
class VoiceCommand;
struct DictationProcessingRecord;
struct CommandExecutionResult;
class VoiceCommandService;
struct TranscriptionCompletionRun;

class TranscriptionCompletionDriver final : public TranscriptionCompletionService {
public:
    // None owned. Required: scheduler, accountScope, settings, notifications, polisher. The rest
    // may be null: no delivery (the text is kept in history and the cycle ends saying delivery is
    // unavailable), no latency recorder, the absent command subsystems and post-transcription task
    // of `CompletionHandOffs` and `PostTranscriptionTaskStarter`, no word-deletion editor.
    struct Services {
        Scheduler* scheduler = nullptr;
        AccountDataScope* accountScope = nullptr;
        SettingsStore* settings = nullptr;
        NotificationCenter* notifications = nullptr;
        HotkeyService* hotkeys = nullptr;
        TextPolisher* polisher = nullptr;
        TextDelivery* delivery = nullptr;
        DictationLatencyTelemetry* latency = nullptr;
        CompletionHandOffs* handOffs = nullptr;
        PostTranscriptionTaskStarter* postTask = nullptr;
        TinyDictationEditorRuntime* editor = nullptr;
        VoiceCommandService* voiceCommands = nullptr;
    };

    // Each may be left unset: it then answers false or none, or does nothing.
    struct Operations {
        // A wake-phrase recording's trimmed transcript is only a configured stop phrase.
        std::function<bool(const QString& trimmedText, bool stopPhrasesEnabled)> isWakeStopPhrase;
        std::function<void()> playErrorSound;
        // The file name of the last saved recording, for the processing trace.
        std::function<std::optional<QString>()> lastSavedRecordingFileName;
        // Whether a local model's files are downloaded, for the processing trace.
        std::function<bool(LocalLLMModel)> hasDownloadedLocalModel;
        std::function<bool()> isAdminAccount;
        // What the trigger key's press captured as selected, for a cycle that kept no snapshot.
        std::function<std::optional<CapturedTextSnapshot>()> capturedSelectionAtPress;
    };

    TranscriptionCompletionDriver(Services services, Operations operations = {});
    ~TranscriptionCompletionDriver() override;

    // The recording cycle whose state, guards and presentation the driver works through.
    void attach(RecordingCycle* cycle) { cycle_ = cycle; }

    // --- TranscriptionCompletionService ---
    bool transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& cycle) override;

private:
    // Entry, preflight verdicts and command hand-offs.
    void handleDisposition(TranscriptionCompletionRun& run);
    void dismiss(TranscriptionCompletionRun& run, const QString& reason, const QString& wakeWordReason, bool emptyResultHint);
    bool continueAfterPreflight(TranscriptionCompletionRun& run);
    void endUnavailable(TranscriptionCompletionRun& run, const QString& what, const QString& message);
    // A request for a calendar event, on the AI-command keys or the agent's: its words in
    // history, the request to the chat's card that waits for the user's click.
    void handOverCalendarEvent(TranscriptionCompletionRun& run);
    // Spoken voice commands; true when a command took the transcript over.
    bool handleVoiceCommand(TranscriptionCompletionRun& run);
    void runStatusOnlyCommand(TranscriptionCompletionRun& run, VoiceCommandService& commands, const VoiceCommand& command);
    void presentStatusOnlyResult(const DictationCycleID& cycleID, DictationJobInputMode inputMode, const VoiceCommand& command,
                                 const CommandExecutionResult& result);
    void startVoiceCommandTask(TranscriptionCompletionRun& run, VoiceCommandService& commands, const VoiceCommand& command);
    // The decision logs of command routing, the research ownership and the follow-up hint.
    void noteCommandRouting(TranscriptionCompletionRun& run);
    // Route inputs, plan and processing request.
    void planRoute(TranscriptionCompletionRun& run);
    // Fast path, hand-over and history.
    void finishRoute(TranscriptionCompletionRun& run);
    void runFastPath(TranscriptionCompletionRun& run);
    void handOverToModelProcessing(TranscriptionCompletionRun& run);
    void writeHistoryAndHandOver(TranscriptionCompletionRun& run);
    // The words of a command a model is to answer, in history as every road's are; the entry's
    // id, none when the run keeps no history.
    std::optional<QUuid> writeAnswerRequestHistory(TranscriptionCompletionRun& run);
    // The processing record of a command's words whose answer a later road writes: what heard
    // them, and nothing yet of what answers them.
    DictationProcessingRecord heardCommandRecord(const TranscriptionCompletionRun& run) const;

    SteadyTime now() const;
    void noteStep(const QString& name, SteadyTime startedAt);

    Services services_;
    Operations operations_;
    RecordingCycle* cycle_ = nullptr;
    // Tasks started here hold it weakly and stop once the driver is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
