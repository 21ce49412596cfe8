#pragma once

// What a finished agent run really achieved, judged from its steps and above all from the JSON
// its tools returned, never from the agent's closing words alone: the best file-search answer of
// the run, whether each required tool family produced something usable, whether the needed tools
// were called at all, the failure to report when a tool failed, the closing texts that carry no
// answer, and the one honest sentence to show when the agent's own text is missing. Pure: the
// only outside reading, the availability snapshot behind recovery texts, is handed in.

#include "agent/ActionResult.h"
#include "agent/AgentAvailabilitySnapshot.h"
#include "agent/AgentStep.h"
#include "agent/AgentToolingRequirements.h"
#include "agent/AssistantFileOperationContext.h"
#include "agent/LocalFileSearch.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ploxen::AgentOutcomeChecks {

// --- File-search answers -----------------------------------------------------------------------
// The best file-search response among the run's tool results: success before no matches before
// unsupported before unavailable, the earliest of each.
std::optional<LocalFileSearchResponse> localFileSearchResponse(const QList<AgentStep>& steps);
// The runtime's own find or list tool's JSON as a file-search response, filtered to the request.
std::optional<LocalFileSearchResponse> openDozuveFileSearchResponse(const std::optional<QString>& output);
QList<LocalFileSearchItem> filteredOpenDozuveFileSearchItems(const QList<LocalFileSearchItem>& items,
                                                             const std::optional<QString>& root, const QString& query);
QSet<QString> openDozuveRequestedExtensions(const QString& foldedQuery);

// --- Tool families -----------------------------------------------------------------------------
bool isLocalFileSearchToolCall(const std::optional<QString>& toolName);
bool isFilesystemToolCall(const std::optional<QString>& toolName);
bool isFetchToolCall(const std::optional<QString>& toolName);
bool isLocalApplicationToolCall(const std::optional<QString>& toolName);
bool isDesktopContextToolCall(const std::optional<QString>& toolName);
bool isSelectedTextToolCall(const std::optional<QString>& toolName);
bool isClipboardToolCall(const std::optional<QString>& toolName);
// The read of what the user picked in the file manager ("get_finder_selection"): the files a
// request about them is answered with, so a call of it reaches the files as a file tool's does.
bool isFileManagerSelectionToolCall(const std::optional<QString>& toolName);

bool hasUsableFetchOutcome(const QList<AgentStep>& steps, const QString& finalText);
bool hasUsableRunCommandOutcome(const QList<AgentStep>& steps);
bool hasUsableLocalAppOutcome(const QList<AgentStep>& steps);
bool hasUsableOpenURLOutcome(const QList<AgentStep>& steps);
bool hasUsableDesktopContextOutcome(const QList<AgentStep>& steps);
bool hasUsableSelectedTextOutcome(const QList<AgentStep>& steps);
bool hasUsableClipboardOutcome(const QList<AgentStep>& steps);
bool hasUsableMacOSAutomationOutcome(const QList<AgentStep>& steps);
// Every required family was called at least once (results play no part); false without any call.
bool requiredToolsWereUsed(const QList<AgentStep>& steps, const AgentToolingRequirements& requirements);
// None of the families is required, or the first required one whose check passes exists.
bool hasUsableRequiredOutcome(const QList<AgentStep>& steps, const QString& trimmedFinalText,
                              const AgentToolingRequirements& requirements, bool requiresOpenTopLocalFileMatchProof);

// The failure of a run that needed the files and never looked at them: the model's own words
// quoted when it answered in words without any tool, else that the agent did not look.
ActionResult filesNotLookedAt(const QList<AgentStep>& steps, const QString& finalText, const QString& recovery);
// A change the run asked for and the runtime refused (a new folder, a move, an undo), with none
// proposed after it: what was refused and why, and that nothing changed. None otherwise. Its way
// out never gives back the words `asked`.
std::optional<ActionResult> refusedChangeFailure(const QList<AgentStep>& steps, const QString& asked = {});
// A document the run tried to read that holds no text to give (a kind that is not text, a PDF
// without text), with no file read after all: what the runtime said of each, in its words. None
// otherwise.
std::optional<ActionResult> unreadableDocumentFailure(const QList<AgentStep>& steps);

// The failure of a run that did not use, or did not usefully use, the families it needed: the
// runtime's own refusal first, then which family did not trigger its tools or gave nothing
// usable; none when the run may stand. Its way out fits the request `asked` and never gives its
// words back as the example (`AgentRecoveryHints`).
std::optional<ActionResult> requiredToolValidationFailure(const QList<AgentStep>& steps, const QString& finalText,
                                                          const AgentToolingRequirements& requirements,
                                                          bool requiresOpenTopLocalFileMatchProof,
                                                          const AgentAvailabilitySnapshot& snapshot, const QString& asked = {});

// --- Filesystem judgements ---------------------------------------------------------------------
// Absolute paths in free tool text ("~" expanded, "\/" read as "/"), in order, duplicates kept.
QStringList extractPathsFromToolOutput(const QString& text);
bool hasSuccessfulOpenProof(const QList<AgentStep>& steps);
bool hasHonestNoMatchFilesystemOutcome(const QList<AgentStep>& steps);
// Decided by the tools' results alone: what the agent's closing words name proves nothing.
bool hasUsableFilesystemOutcome(const QList<AgentStep>& steps, const QString& finalText, bool requiresLocalFileSearch,
                                bool requiresOpenTopLocalFileMatchProof);
std::optional<ActionResult> toolResultFailure(const QList<AgentStep>& steps, const AgentToolingRequirements& requirements,
                                              const AgentAvailabilitySnapshot& snapshot, const QString& asked = {});
bool isLowSignalAgentAnswer(const QString& text);
bool isLowSignalFilesystemAnswer(const QString& text);

// --- Readable answers --------------------------------------------------------------------------
// One sentence on what the successful tool results show; none when there is nothing honest to say.
std::optional<QString> fallbackReadableAnswer(const QString& request, const QList<AgentStep>& steps,
                                              const std::optional<AssistantFileOperationContext>& fileOperation);
std::optional<QString> macOSAutomationReadableAnswer(const QList<AgentStep>& steps);
bool containsLikelyWebEvidence(const std::optional<QString>& text);

}  // namespace ploxen::AgentOutcomeChecks
