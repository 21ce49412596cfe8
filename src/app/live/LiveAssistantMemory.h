#pragma once

// The running application's assistant memory: one store for the process, over the shared account
// scope, writing below the application's support folder on a save queue of its own, flushed when
// the application quits. The on-device model joins once the language-model stack exists.

#include "agent/AgentSessionStore.h"
#include "assistant/AssistantChatTextTransforms.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantKnowledgeResolver.h"
#include "assistant/AssistantLocalMemoryIndex.h"
#include "commands/compose/MessageComposer.h"
#include "assistant/AssistantMemoryStore.h"
#include "assistant/AssistantModelChoice.h"
#include "assistant/AssistantStoredContentSummaries.h"
#include "platform/CancellationToken.h"

namespace ploxen {

class AssistantKnowledgeRetrieval;
class LiveAgentRuntime;
class LiveTextDelivery;
class LocalLLMProcessor;
class PressTimeCapture;
class ResearchSummaryPanelController;
class ResearchSummaryService;
class Scheduler;
class SummaryWorkspaceController;
class SelectionCapture;
class SettingsStore;
class CaptureReader;
class Workspace;

namespace LiveAssistantMemory {

AssistantMemoryStore& store();
// The chat's typed turns over `store()`: explicit actions (notes, tasks, reminders, the work timer,
// calendar cards, the latest meeting) and research are routed and carried out by the action router
// for the account that asked; agent work (files, the web, apps) goes to the agent runtime.
AssistantChatTurns& turns();
// The routes of a typed turn, in their order: the action router's explicit actions, its research,
// then the agent hand-off (with the user's canary setting); the other operations are left empty.
AssistantChatTurns::Operations routeOperations();
// The chips a chat reply citing `sourceRefs` is offered: the action router's, a report only for
// analytical research.
QList<AssistantActionSuggestion> replySuggestions(const QString& question, const QList<AssistantSourceReference>& sourceRefs);
// A summary of the signed-in account's stored notes, meetings, reminders, dictations or research
// that `text` asks for ("summarize my Work drawer"); none when it asks for none.
std::optional<AssistantChatTurns::Operations::StoredSummary> storedContentSummary(const QString& text);
// What those summaries read and who writes them: `summaries` in Cloud mode, the on-device model
// of `memory` in Local mode (each must outlive the operations); the model asked is the one
// `modelChoice(settings)` names.
struct StoredSummaryParts {
    SettingsStore& settings;
    AssistantMemoryStore& memory;
    const AssistantKnowledgeRetrieval& retrieval;
    const ResearchSummaryService& summaries;
};
AssistantStoredContentSummaries::Operations storedSummaryOperations(const StoredSummaryParts& parts);
// The transform of the selected text that a chat message asks for (translate, fix the grammar,
// rewrite, in a tone); none for any other message.
std::optional<AssistantChatTextTransforms::Wish> chatTransformWish(const QString& text);
// The model compaction summarises with.
void useLocalModel(LocalLLMProcessor& processor);
// The model the user chose for the chat's model replies: the on-device one (Local mode) while
// on-device AI is on in `settings`, whether its selected model is on this machine, being
// downloaded or not there (also before `useLocalModel`, and with no model selected); the cloud
// model (Cloud mode) once the user turned it off.
AssistantModelChoice modelChoice(const SettingsStore& settings);
// The runtime the chat's agent turns and confirmed agent cards run on; none (also before the
// application made one): they answer that the agent is unavailable.
void useAgentRuntime(LiveAgentRuntime* runtime);
// How a typed change to files that the spoken agent command carries out with a native tool is
// carried out (the spoken command's own flow, its alert waiting for the user's click), answering
// the sentence the tool said; none (also before the application binds it): such a change goes to
// the agent as other agent work does.
// `link` is kept in the task record of the change it makes (see AssistantChatTurns).
using NativeCommandRunner = std::function<QCoro::Task<QString>(QString text, QString link)>;
void useNativeCommands(NativeCommandRunner runner);
// A workflow request on the runtime given to `useAgentRuntime`; none: it answers that the agent
// is unavailable (and says so in the log).
QCoro::Task<AssistantAgentExecutionOutcome> runAgentWorkflow(AssistantActionRequest request, QString query,
                                                             std::function<void(const AgentStep&)> onStep, CancellationToken token = {});
// The user's Stop: the chat's agent run ends at its next check, the runtime's stream included; a
// plain model reply still arrives.
void cancelTurn();
// The thread's agent conversation, for the runtime to continue.
AgentSessionStore::Memory agentConversations();
// The signed-in account's knowledge index, written below the application's support folder.
AssistantLocalMemoryIndex& knowledgeIndex();
// Citations read back from the signed-in account's notes, reminders, meetings, dictations,
// research, work periods and assistant events.
AssistantKnowledgeResolver knowledgeResolver();
// The same over `settings` and the events of `memory` (both must outlive the resolver).
AssistantKnowledgeResolver knowledgeResolver(SettingsStore& settings, AssistantMemoryStore& memory);
// A search of `index` for the account current when it is asked: records whose local item is gone
// (a deleted note, a removed reminder) leave the index first, so they are never found again.
using KnowledgeSearch = std::function<QCoro::Task<QList<AssistantKnowledgeRecord>>(QString query, int limit)>;
KnowledgeSearch knowledgeSearch(AssistantLocalMemoryIndex& index, AccountDataScope& scope, AssistantKnowledgeResolver resolver);
// Whether `sourceRef` names a local item ("note:<id>", "note-task:<id>:<task>", "meeting:<id>", ...)
// that `resolver` no longer finds.
bool namesGoneLocalItem(const QString& sourceRef, const AssistantKnowledgeResolver& resolver);

// The desktop the chat's transforms of another application's selection work on; until it is set
// (and after it is cleared with all null) such a request goes on as an ordinary turn.
struct Desktop {
    SelectionCapture* selection = nullptr;
    PressTimeCapture* press = nullptr;
    Workspace* workspace = nullptr;
    LiveTextDelivery* delivery = nullptr;
    Scheduler* scheduler = nullptr;
    // Reads the selection away from the main thread.
    CaptureReader* reader = nullptr;
};
void useDesktop(const Desktop& desktop);
// Where a chip's report opens (through the research summary panel), and its "Open Report" reopens
// it; none: the report says it could not be opened.
void useSummaryWorkspace(SummaryWorkspaceController* workspace, ResearchSummaryPanelController* panel);
// The message composer's services in the running application: the signed-in account's e-mail and
// the system user's full name as the sender.
MessageComposer::Services messageComposerServices();
// What the chat asks the message composer to draft for a typed request: the words, the one it goes
// to and what it says, as the message reader reads them.
MessageComposeRequest messageComposeRequest(const QString& text);
// The chat's readings of the account's notes (their drawers, texts and ids) over `settings`.
void bindNotes(AssistantChatTurns::Operations& operations, SettingsStore& settings);
// "conversational", "conversational_with_tools" (or its case name "conversationalWithTools"), ...
std::optional<AssistantConversationRoutingMode> routingMode(const QString& text);

}  // namespace LiveAssistantMemory
}  // namespace ploxen
