#pragma once

// The command hand-offs of the running application that this build has: translate mode over the
// process's text command runner, delivering like dictation; the agent command's task
// over the agent command coordinator, which asks the delegate's alert before a native tool action,
// and whose presenter shows its statuses on the pill and its answer in the assistant chat; a general
// assistant request (rewrite, answer, generate) over the text lanes with its kind's instructions;
// the universal fallback of an AI command answered from research in the answer panel; a calendar
// request, on the AI-command keys or the agent's, as the assistant chat's card. An agent
// command's workflow request is read as every hand-off to the agent reads it (`LiveAgentHandOff`).

#include "agent/AgentCommandCoordinator.h"
#include "commands/transform/TranslateMode.h"
#include "dictation/completion/AgentCommandTask.h"
#include "dictation/completion/GeneralAssistantFallback.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "commands/TranscriptionCommandRouting.h"

#include <QPointer>

#include <functional>

namespace ploxen {

class SummaryWorkspaceController;

class SettingsStore;

class AccountDataScope;
class AppDelegate;
class FileSelection;
class LiveTextDelivery;
class ProcessingStatusService;
class SettingsStore;
class Workspace;

class LiveAgentRuntime;
class ReminderNotificationCenterClient;

class LiveCompletionHandOffs final : public CompletionHandOffs {
public:
    struct Dependencies {
        AccountDataScope& accountScope;
        LiveTextDelivery& delivery;
        ProcessingStatusService& status;
        Workspace* workspace = nullptr;
        SettingsStore* settings = nullptr;
        std::function<void()> playErrorSound;
        // Research results of an earlier command are still open (follow-ups may refer to them).
        std::function<bool()> hasActiveResearchSession = {};
        // The files the user copied in the file manager; none: nothing is ever selected.
        const FileSelection* fileSelection = nullptr;
        // The agent runtime an agent workflow runs in.
        LiveAgentRuntime* agentRuntime = nullptr;
        // The reminders' notification centre, for the agent's reminders; none: not authorised.
        ReminderNotificationCenterClient* reminderCenter = nullptr;
    };

    explicit LiveCompletionHandOffs(Dependencies dependencies);
    ~LiveCompletionHandOffs() override;
    // The AI interaction is the delegate's; until it is attached no interaction is current. From
    // then on a change to files typed in the chat that the spoken agent command carries out with
    // a native tool (a copy) runs through the same flow and asks with the same alert.
    void attach(AppDelegate& delegate);

    CommandPreflight commandPreflight(const QString& text, DictationJobInputMode mode, bool externalSelectionAtPress,
                                      bool thoughtAwareActive) override;
    CommandRouting routeCommand(const QString& text, DictationJobInputMode mode, const CommandPreflight& preflight,
                                bool hasSelection) override;
    PostRoute postRouteDisposition(const QString& text, DictationJobInputMode mode, const CommandRouting& routing) override;
    // Asks back with what was heard and up to three commands to say instead, or says that
    // nothing usable was heard.
    bool presentUnrecognizedAICommandSuggestions(const QString& rawTranscription, const QString& normalizedCommandText,
                                                 const DictationCycleID& cycle) override;

    bool handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& request, const QString& rawPrompt,
                                       const std::optional<QString>& languageHint, bool autoInject, const DictationCycleID& cycle,
                                       const std::optional<QUuid>& historyEntry) override;
    bool handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query, const DictationCycleID& cycle,
                                          const std::optional<QUuid>& historyEntry) override;
    bool handleTranslateModeTranscription(const QString& text, const std::optional<QString>& sourceLanguageHint,
                                          const DictationCycleID& cycle) override;
    bool runAgentCommand(const AgentCommandRequest& request, bool recordHistory, const DictationCycleID& cycle,
                         const DictationProcessingRecord& heard) override;
    bool asksForCalendarEvent(const QString& commandText) override;
    // The chat holds the request as its own typed turn would (the user's words, then the card
    // with the time said, read now) and opens; the event is written only by the card's Run. Asked
    // to add "this" over a selection, the card holds the event the selected text names.
    bool handleCalendarEventRequest(const QString& rawText, const QString& commandText, const DictationCycleID& cycle,
                                    const std::optional<QUuid>& historyEntry, const std::optional<QString>& selectedText) override;
    // A to-do asked for, or the to-do list asked for, read as the chat reads them.
    bool asksForToDo(const QString& rawText) override;
    // The chat holds the request and makes the to-do as its own typed turn would, its reply below
    // the request; the cycle ends with that reply, and History's entry says what became of it. The
    // to-do list asked for is the chat's typed turn, shown in the chat.
    bool handleToDoRequest(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry,
                           const std::optional<QString>& selectedText) override;
    // Read by the chat with the account's notes and drawers now: a move of a note there is.
    bool asksToMoveANote(const QString& rawText) override;
    // The chat holds the request and offers the move's card (or says why there is none) and comes
    // up; History's entry says the move waits there, then what became of it.
    bool handleNoteMoveRequest(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry) override;
    std::optional<QString> frontmostApplicationName() override;
    bool hasFileManagerSelection(const QString& question) override;
    // Where the agent's finished workflows show their answer; none: the assistant chat.
    void setSummaryWorkspace(SummaryWorkspaceController* workspace) { summaryWorkspace_ = workspace; }

private:
    bool handleToDoListQuestion(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry);
    static constexpr double kUnrecognizedNoticeSeconds = 2.4;
    void showTransientProcessingInfo(const QString& text, double seconds);

    AgentCommandTask::Operations agentCommandOperations();
    TranslateMode::Operations translateModeOperations(const DictationCycleID& cycle);
    GeneralAssistantFallback::Operations generalAssistantOperations();

    Dependencies d_;
    // The request the last routing was for: its settings answer the post-route question.
    std::optional<TranscriptionCommandRoutingRequest> lastRoutingRequest_;
    QPointer<AppDelegate> delegate_;
    SummaryWorkspaceController* summaryWorkspace_ = nullptr;
    AgentCommandCoordinator agentCommands_;
};

}  // namespace ploxen
