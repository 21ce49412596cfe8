#pragma once

// The action router of the running application: routing reads reminders with the multilingual
// reminder detector, research with the lexicon's phrases and messages with the message detector;
// execution saves notes and reminders in the settings store, runs the work timer, reads the
// newest meeting, creates calendar events through the calendar service and answers research from
// the research services, and runs agent workflows on the agent runtime, for the account that
// asked. Note drawers and task connectors have no road here yet: those actions answer that they
// are unavailable. Main thread.

#include "agent/AssistantActionRouter.h"
#include "assistant/AssistantChatTurns.h"

namespace ploxen {

class AccountDataScope;
class AssistantMemoryStore;
struct AssistantActionProposal;
class CalendarIntegrationService;
class CountdownTimerEngine;
class LiveAgentRuntime;
class SettingsStore;
class WorkTimerEngine;

namespace LiveAssistantActions {

struct Services {
    SettingsStore* settings = nullptr;
    AccountDataScope* accountScope = nullptr;
    WorkTimerEngine* workTimer = nullptr;
    CalendarIntegrationService* calendar = nullptr;
    // The chat whose dismissed calendar cards the history entries they were said under tell of.
    AssistantMemoryStore* memory = nullptr;
    // The account's countdown, which a timer asked for with its length starts.
    CountdownTimerEngine* countdown = nullptr;
    // The present moment the chat's words are read at and its actions run at; none: the
    // system's clock.
    std::function<Date()> now = {};
};
// Set once the application made them; cleared (all null) before they go.
void use(const Services& services);
// The runtime agent workflows run on; none (also before the application made one): they answer
// that the agent is unavailable.
void useAgentRuntime(LiveAgentRuntime* runtime);

// What a stop of the countdown does first on the AI keys (the ringing alarm silenced, a finished
// countdown's card answered), for the chat's stops too: what it ended ("Countdown alert
// dismissed"), or nothing when none waited; unbound (also before the application binds it):
// nothing.
void useTimerStopPreparation(std::function<std::optional<QString>()> prepare);

AssistantActionRouter::RoutingServices routingServices();
// The answer to a question about a timer ("how long is left on the timer?", "wie lange läuft der
// Timer noch"), as the AI keys answer it: what the timer it reaches says of itself now; none for
// any other text.
std::optional<QString> timerStatus(const QString& text);
AssistantActionRouter router();
// Saves a captured text (the selection, what is on screen) as the router's `addNote` asks: in the
// settings store, for the account it was captured for only.
std::function<std::optional<QUuid>(const AssistantActionRouter::Operations::NoteToSave& note, const AccountDataLease& lease)>
captureSaver(SettingsStore* settings, AccountDataScope* scope);
// The chat's explicit route: the front's reading of the text (no calendar connector writes).
std::optional<AssistantActionRequest> routeExplicitAction(const QString& text);
// The to-do the text asks for, read as the chat reads it; none when its explicit route is no to-do.
// The AI keys, the agent's keys and the wake phrase read their words with it.
std::optional<AssistantActionRequest> toDoRequest(const QString& text);
// The same said over another application's selected text: where the words only point at the
// to-do ("add this to my to-do list", "Mach daraus eine Aufgabe"), the selection saved as it.
std::optional<AssistantActionRequest> toDoRequest(const QString& text, const std::optional<QString>& selectedText);
// Whether the words ask what is on the user's to-do list, read as the chat reads them: the chat
// answers it from the To Do drawer, and the AI keys, the agent's keys and the wake phrase hand it
// to the chat.
bool asksForTheToDoList(const QString& text);
// A calendar event the text asks for, read now as the chat reads it: a card to confirm with the
// time said, or (a time that did not read) a request that creates nothing and says why.
std::optional<AssistantActionRequest> calendarEventRequest(const QString& text);
// The calendar request of words said on the keys: read bare (`commandText`), or as said where the
// padding taken off held the request ("can I get a calendar event …"), as the routing reads them.
std::optional<AssistantActionRequest> calendarEventRequest(const QString& commandText, const QString& rawText);
// The same for the event a selected text names ("add this to my calendar").
std::optional<AssistantActionRequest> selectedCalendarEventRequest(const QString& selectedText);
// The payload key naming the history entry a spoken calendar request (or note move) was recorded
// under: once its event is created or refused, the entry says so.
inline const QString kSpokenHistoryEntryKey = QStringLiteral("spokenHistoryEntry");
// What that entry says while the card waits for the user's click, and once it ran.
QString waitingCalendarHistoryText(const AssistantActionRequest& request);
QString finishedCalendarHistoryText(const AssistantActionRequest& request, const ActionResult& result);
// And once the user dismissed its card: nothing was added.
QString dismissedCalendarHistoryText(const AssistantActionProposal& card);
// The same for a note's move said with the keys (the entry's key is the same): while its card
// waits, once it ran (what the move said) and once the user dismissed it (nothing was moved).
QString waitingNoteMoveHistoryText(const AssistantActionRequest& request);
QString dismissedNoteMoveHistoryText(const AssistantActionProposal& card);
// Runs the request for the lease's account. A direct change kept with `keepDirectChange` is
// finished in its record once what it changed is on disk.
QCoro::Task<ActionResult> execute(AssistantActionRequest request, AccountDataLease lease);
// A direct change of the account's data the chat makes (a note, a to-do, a reminder, a work timer
// command, a calendar event, a note's move): its record kept in the account's task records under
// `link` before it runs, with the request's words (`asked`) and what it was asked to do (and the
// work timer as it was before); false for a request that changes none, or when it could not be
// written.
QCoro::Task<bool> keepDirectChange(AssistantActionRequest request, QString link, QString asked);
// The direct changes the application died making, settled from what the account's data holds
// now (done with what it did; failed when nothing of it is there, saying so and how to ask
// again); what each kept change ended as, by its link, goes to `tell`, and the records of those
// settled here are closed once it has them on disk.
QCoro::Task<void> settleDirectChanges(AssistantChatTurns::Operations::TellKeptChanges tell);
// What a typed native command's change (a copy of files) kept under `link` ended as, as the
// account's task records tell it once it ended; none while it runs, and for a direct change of the
// account's data, whose settling tells it with what its live reply carries (the note it made).
std::optional<QString> nativeCommandOutcome(const QString& link);
// What the chat says of a direct change the application died making before any of it was made:
// "Ploxen closed before this was done; no reminder was set. Send it again to set it.".
QString notMadeBeforeClosing(AssistantActionIntent intent);
// A card as an adjustment the user typed for it changes it (a calendar event's card: its time,
// length or title), or the words that say why nothing changed; none for a card of another kind.
std::optional<Result<AssistantActionRouter::RevisedCalendarEvent, QString>> reviseCard(const AssistantActionProposal& card,
                                                                                       const QString& adjustment);
// What a card's action did when it already happened though its outcome was never kept (the
// application died in between), read from what is on disk: a calendar card's event the calendar
// holds under the card's id (History's entry for it says so too); a file change an agent card's
// click began, as the account's task records, read back at launch, tell it (done, or partly
// done); a note move whose note is in the card's drawer and was in another when the card was
// made; the note, to-do or reminder a card made, which has the card's id. None when it has not
// happened.
QCoro::Task<std::optional<ActionResult>> actionAlreadyDone(AssistantActionProposal card);
// What keeps a waiting card's change from being made now, read from the disk as the change's own
// road would find it: an agent card's file that is no longer where it moves it from, a name taken
// where it moves it or makes a folder, an undo whose change is no longer the newest that can be
// undone; a note move whose note was deleted. The words say it and ask to send the request again.
// None for a card that can still be carried out, and for every other kind.
std::optional<QString> whyCardCannotRun(const AssistantActionProposal& card);

}  // namespace LiveAssistantActions
}  // namespace ploxen
