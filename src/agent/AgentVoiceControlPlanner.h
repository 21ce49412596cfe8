#pragma once

#include "agent/AgentVoiceControlPlan.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The deterministic first reading of an agent command: fixed word and phrase rules, no model,
// no settings, no I/O. Every function is pure and safe on any thread.
namespace AgentVoiceControlPlanner {

// The plan of an agent command: the first of the specialised builders below that reads it (system
// and application plans, then plans on the selected file, then find-and-open), else the bare file
// search or the taxonomy plan, whichever reads it more precisely; none for an empty command or one
// no rule reads.
std::optional<AgentVoiceControlPlan> plan(const QString& command);

// What one native tool does for the user; each takes the trimmed command.
std::optional<AgentVoiceControlPlan> undoPlan(const QString& command);
std::optional<AgentVoiceControlPlan> shortcutPlan(const QString& command);
std::optional<AgentVoiceControlPlan> reminderPlan(const QString& command);
std::optional<AgentVoiceControlPlan> notePlan(const QString& command);
std::optional<AgentVoiceControlPlan> selectedTextPlan(const QString& command);
std::optional<AgentVoiceControlPlan> clipboardPlan(const QString& command);
std::optional<AgentVoiceControlPlan> activeApplicationPlan(const QString& command);
std::optional<AgentVoiceControlPlan> openLocalApplicationPlan(const QString& command);
std::optional<AgentVoiceControlPlan> openURLPlan(const QString& command);
// Acting on a file: the user's selection, or for research the folder the command names.
std::optional<AgentVoiceControlPlan> researchToFilePlan(const QString& command);
std::optional<AgentVoiceControlPlan> editSelectedFilePlan(const QString& command);
std::optional<AgentVoiceControlPlan> fileContentTransformPlan(const QString& command);
std::optional<AgentVoiceControlPlan> copySelectedItemPlan(const QString& command);
// Carries the new name (the words after the last "to"/"into") in `entities`, or asks for one.
std::optional<AgentVoiceControlPlan> renameSelectedItemPlan(const QString& command);
// Files moved or copied into a folder ("put the images from Downloads in Pictures", "copy the
// invoices to Documents", "put a copy of the invoice on my desktop"): the source folder in
// `paths`, the destination in `targetRoots` (a well-known folder as "~/…") and as said in
// `entities`. Whether it copies is the folder resolver's reading (`saysCopy`).
std::optional<AgentVoiceControlPlan> fileTransferPlan(const QString& command);
// A new folder ("make a folder named Receipts on the Desktop"): its name in `entities` (or a
// question for it), the folder it goes in as `targetRoots`.
std::optional<AgentVoiceControlPlan> createFolderPlan(const QString& command);
// A plain search of the user's files ("find my notes about the boat", "where is my tax return"):
// a read-only plan that lists matches.
std::optional<AgentVoiceControlPlan> findLocalFilePlan(const QString& command);
// The same search for a thing said without "my" or a word of a kind of file ("where's the boat
// papers", "find the lease"): whether it is a file is for the caller to tell by what is there.
std::optional<AgentVoiceControlPlan> findNamedThingPlan(const QString& command);

bool looksLikeShortcutRunIntent(const QString& normalizedText);
bool looksLikeShortcutListIntent(const QString& normalizedText);
std::optional<QString> runShortcutName(const QString& command);
std::optional<QString> reminderTitle(const QString& command);
std::optional<QString> noteTitle(const QString& command);
// A web address in the command, with "https://" put in front of a bare domain; file names are not
// addresses.
std::optional<QString> extractedURLHint(const QString& command);

// The taxonomy fallback: a broad kind of agent work, or a clarifying plan for a short command
// acting on an unnamed target ("move it"); none when no rule matches.
std::optional<AgentVoiceControlPlan> taxonomyPlan(const QString& command);
// An explicit request to open a local file ("open the invoice pdf"): a plan that opens the best
// match, or asks which file when no name is left.
std::optional<AgentVoiceControlPlan> findAndOpenLocalFilePlan(const QString& command);
// The same for a thing said without a word of a kind of file ("open the boat papers"): whether it
// is a file is for the caller to tell by what is there.
std::optional<AgentVoiceControlPlan> findAndOpenNamedThingPlan(const QString& command);
// Little more than a file name and a kind word ("feature plan markdown file"): a plan that only
// lists matches.
std::optional<AgentVoiceControlPlan> bareLocalFileSearchPlan(const QString& command);
bool isBlockedAmbiguousCommand(const QString& normalizedText);
// A copy asked after, not asked for: "what files did I copy", "which file have I copied", "the
// files I've just copied". Given normalized text.
bool asksAfterACopy(const QString& normalizedText);
// The file manager by name: "the file manager", "the files app", or one of this desktop's (Thunar,
// Nautilus, Dolphin, Nemo, Caja, PCManFM). Given normalized text.
bool namesTheFileManager(const QString& normalizedText);
// What is open asked after, not an application to open: "what page is open in Firefox", "which
// tab do I have open", "is Chromium open". Given normalized text.
bool asksWhatIsOpen(const QString& normalizedText);
bool isExplicitSelectedFinderItemReference(const QString& normalizedText);

// The text without white space and punctuation at either end.
QString trimmedSpaceAndPunctuation(const QString& text);
// Lower case, diacritics off (ß stays), anything but a-z, 0-9, äöüß and white space turned into
// a space, white space collapsed and trimmed. Every word rule is tested against this.
QString normalized(const QString& text);
// `word` standing alone: at the start or after white space, and at the end or before white space.
bool containsWord(const QString& word, const QString& text);
// A substring test for an entry holding a space, otherwise the whole-word test.
bool mentions(const QString& entry, const QString& normalizedText);

QStringList extractedQuotedEntities(const QString& command);
QStringList extractedPathHints(const QString& command);
QStringList extractedAppHints(const QString& normalizedText);
QStringList extractedServiceHints(const QString& normalizedText);
QStringList extractedConstraintHints(const QString& normalizedText);
// The folder a command points at, written with "~" for home; at most one.
QStringList inferredTargetRoots(const QString& command);
QStringList fileTypeHints(const QString& normalizedText);
QStringList nameHints(const QString& cleanedQuery);
// The file name left of an explicit "find and open" request / of a bare or implied search.
QString cleanedLocalFileSearchQuery(const QString& command);
QString cleanedPassiveLocalFileSearchQuery(const QString& command);

// Patterns that can backtrack on long input only read this much of a command: hints sit near
// its start, and an adversarial text must not cost the caller more than a few milliseconds.
inline constexpr qsizetype kPatternTextLimit = 2000;

}  // namespace AgentVoiceControlPlanner

}  // namespace ploxen
