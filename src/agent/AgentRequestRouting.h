#pragma once

// How the router reads an agent request before it goes to the runtime: whether it is about local
// files and in which way (a read-only look or a folder reorganisation to confirm), which tool
// families the run must be given and seen to use, and whether the words hint at agent work at
// all. Pure text rules over the request, the user's home folder and the rule planner; no state.

#include "agent/AgentToolingRequirements.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantActionRouter.h"
#include "agent/AssistantFileOperationContext.h"

#include <QDir>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen::AgentRequestRouting {

// The request as the command it gives, case kept: first without the padding the spoken commands
// are read without (`CommandPaddingNormalizer::commandText`: fillers, a greeting, a preamble,
// "never mind, ...", courtesies, fillers inside), then through the router's normaliser, with the
// courtesies people wrap a command in taken off ("can you", "could you please", "I want to",
// "tell me" before a question, a closing "for me", "please" or mark) and "what is" read as
// "what's". Every detector here reads this text, and so do the chat's quick answers, so a command
// reads the same however it was typed or said.
QString commandText(const QString& text);
// The command text lower-cased, diacritics folded, trimmed.
QString foldedRequest(const QString& text);
// The command text lower-cased and trimmed (diacritics kept).
QString loweredRequest(const QString& text);

// --- File operations ---------------------------------------------------------------------------
// The file operation the words ask for: a look (`inspect`, nothing changes) or a reorganisation
// (`plan`, confirmed before anything moves); none for other requests and for an explicit batch
// move. A folder named in the words comes back canonical (no "." or ".."); one outside the home
// folder, or the file system's root, needs the user's confirmation even for a look.
std::optional<AssistantFileOperationContext> detectedFileOperationContext(const QString& request,
                                                                          const QString& home = QDir::homePath());
// "move the pdfs in ~/Downloads into one folder called Invoices": a path, a move verb, a batch
// kind and a gathering phrase.
bool isExplicitBatchFileMoveIntent(const QString& request, const QString& home = QDir::homePath());
// The path written in the request, else the Downloads, Desktop or Documents folder or home that
// it names; canonical.
std::optional<QString> explicitTargetRootPath(const QString& request, const QString& home = QDir::homePath());
bool requiresFileSearchIntent(const QString& request, const QString& home = QDir::homePath());
// Given folded text: a file name with a known extension, or a place with an open/find verb.
bool looksLikeBareLocalFilenameTarget(const QString& folded);
// A question about what the user's own files say, however it is put: which of them mentions a
// thing ("which of my files talks about the harbour fees"), whether any does, what a named one
// says ("what does report.txt say"), what a document they keep says ("how long does the pumpkin
// go in the oven according to the recipe I saved"), what one named by what it is about says
// ("according to my car service file, which garage ...", "what does my letter to the landlord
// say"). Read once per text. Only the agent's read tools answer it: no
// search by name does, and the chat model would make the answer up. Every road reads this one
// vocabulary: the chat's hand-off, the AI keys' and the agent keys' spoken commands.
bool asksWhatTheFilesSay(const QString& text, const QString& home = QDir::homePath());
// Whether finding files is all the words ask: a search for them, where they are, whether the user
// has them, which there are, or the files named alone ("the invoice from March"); not what they
// say, nor a question a search leaves unanswered ("according to my garden plan, when should the
// tulips go in"). A plan that only finds a file ends a request only when this holds.
bool aFileSearchAnswers(const QString& text, const QString& home = QDir::homePath());

// --- Questions about a file ----------------------------------------------------------------------
// The tools a question about what a file says is handed over with: the file tools, and the local
// file search that finds the file unless the words give its path (it is read there), ask what a
// folder holds or point at the file manager's picks. Every road that knows such a question sets
// them here: our vocabulary's (`asksWhatTheFilesSay`) and a model's plan that found a file in words
// the vocabulary does not know.
AgentToolingRequirements withTheToolsToReadAFile(const QString& request, AgentToolingRequirements requirements,
                                                 const QString& home = QDir::homePath());
// The hand-off of a question only a model's plan showed to be about a file (`found` finds or opens
// one, and finding is not all the words ask): the tools to read it, a look at files (nothing
// changes) when no file operation was read, and as the hand-off's plan the model's, a search that
// only reads for the file it named, unless the words' own plan searches for one already.
void handOffTheFileToRead(const QString& request, const AgentVoiceControlPlan& found, AgentToolingRequirements& requirements,
                          std::optional<AssistantFileOperationContext>& fileOperation, std::optional<AgentVoiceControlPlan>& plan,
                          const QString& home = QDir::homePath());

// --- Tool families -----------------------------------------------------------------------------
// The families a request needs; the file-system integration server and local file search each
// imply the file tools.
AgentToolingRequirements agentToolingRequirements(const QString& request,
                                                  const std::optional<AssistantFileOperationContext>& fileOperation,
                                                  const QString& home = QDir::homePath());
bool requiresLocalFileSearchIntent(const QString& text, const std::optional<AssistantFileOperationContext>& fileOperation,
                                   const QString& home = QDir::homePath());
bool requiresFilesystemMCPIntent(const QString& text, const std::optional<AssistantFileOperationContext>& fileOperation,
                                 const QString& home = QDir::homePath());
bool isDirectoryInspectionIntent(const QString& text, const QString& home = QDir::homePath());
bool isUndoFileOperationFollowUpIntent(const QString& text);
bool requiresFetchIntent(const QString& text);
bool isWorkspaceShellIntent(const QString& text);
// Lower-cased, diacritics folded, trimmed (no normaliser).
QString shortcutNormalizedInput(const QString& text);
// A Shortcut of the operating system, not a keyboard shortcut.
bool mentionsMacOSShortcut(const QString& text);
bool looksLikeShortcutListIntent(const QString& text);
bool looksLikeShortcutRunIntent(const QString& text);

// The plan as sorted-key JSON text.
std::optional<QString> encodedVoicePlanPayload(const AgentVoiceControlPlan& plan);

// Words that hint at agent work: a workflow phrase, a local file search or a web fetch.
bool matchesWorkflowHintHeuristic(const QString& text);

// --- The calendar --------------------------------------------------------------------------------
// A question about what is on the user's calendar ("what's on my calendar next week", "do I have
// any meetings tomorrow", "when is my next appointment", "am I free on Friday"): agent work, as a
// calendar check is, and never a look at a folder ("what's on" names no folder here). Adding an
// event, the meetings Ploxen recorded and events in the world are none, and so is a question that
// asks what a document says (`asksWhatTheFilesSay`), such as one whose words name a document the
// user keeps ("when is my next check-up according to my vaccination schedule").
bool asksWhatIsOnTheCalendar(const QString& text, const QString& home = QDir::homePath());
// What the application says to such a question: nothing here reads the calendar, so neither the
// agent nor a model could tell what is on it; what it can do instead.
QString calendarNotReadableMessage();

// --- What the user has in front of them -------------------------------------------------------
// A request about the files the user picked in the file manager (copied there; this desktop's file
// managers show other programs no selection of their own): "list the files I copied", "what did I
// copy in the file manager", "which files have I selected", "summarize these files". The
// selection names them, so the run reads it and searches for nothing: a look at files without a
// local file search. Files copied to a folder ("the files I copied to Backup") are looked for
// there, and text copied is the clipboard's ("what did I copy").
bool asksAboutTheFileManagersPicks(const QString& text, const QString& home = QDir::homePath());
// A question about the page in front in the user's browser ("which page is open in Firefox", "what
// website am I on", "summarize the page I have open in Chromium"): the desktop context is read, no
// folder is looked at and no application is opened.
bool asksAboutTheBrowserPage(const QString& text);

// --- Follow-ups ----------------------------------------------------------------------------------
// A short follow-up to a look at files that names another folder ("what about downloads", "and
// the desktop?", "same for pictures"), read as the look the user asked for just before it (in the
// chat of `context`), at that folder: "list the files on my desktop", then "what about
// downloads", reads "list the files in ~/Downloads". None for any other text, or when the user's
// turn before it was no look at files.
std::optional<QString> lookAtFilesFollowedUp(const QString& input, const AssistantActionRouter::VoicePlanContext& context,
                                             const QString& home = QDir::homePath());
// A short follow-up to a move or a copy of files that names another file ("and the travel
// booking pdf too, into documents", "the lease as well", "same with the boarding passes"), read as
// that change of the file it names: to the folder it names, else to the folder the change before
// it went to. "move report.pdf to Archive", then "and the invoice too", reads "move the invoice to
// Archive". None for any other text, or when the user's turn before it was no such change.
std::optional<QString> changeOfFilesFollowedUp(const QString& input, const AssistantActionRouter::VoicePlanContext& context);
// The request a follow-up continues, read as that request (a look at another folder, the same
// change of another file); none for a request that follows up nothing.
std::optional<QString> followedUpRequest(const QString& input, const AssistantActionRouter::VoicePlanContext& context,
                                         const QString& home = QDir::homePath());

// --- Hand-off to the agent ---------------------------------------------------------------------
// What the hand-off asks of the text readers of other subsystems; a reader left empty answers no.
// The capabilities question and inline writing are the router's own tests, always applied.
struct AgentHandOffChecks {
    // The words ask to translate, correct grammar, rephrase or change the tone (given lowered).
    std::function<bool(const QString& lowered)> isTextTransformCommand;
    // The utility parser reads a quick answer (weather, time and the like; given lowered).
    std::function<bool(const QString& lowered)> isQuickAnswerRequest;
};
// Whether the request is agent work: local tools or a calendar question, else (unless a quick
// answer) the web, else a workflow hint; never a text transform or the capabilities question.
bool shouldPreferAgentWorkflow(const QString& input, const AgentHandOffChecks& checks, const QString& home = QDir::homePath());
// The agent workflow request for the input as passed (a look at files, a reorganisation plan,
// or the question which folder to organise when the words name none); none when the request is
// no agent work or an inline writing job. Its plan is the resolved plan of `context`.
std::optional<AssistantActionRequest> routeToAgentIfAvailable(const QString& input, bool useAssistant2Canary,
                                                              const AgentHandOffChecks& checks,
                                                              const AssistantActionRouter::VoicePlanContext& context,
                                                              const QString& home = QDir::homePath());

}  // namespace ploxen::AgentRequestRouting
