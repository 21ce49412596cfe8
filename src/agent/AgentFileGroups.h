#pragma once

// The file cards of an answer about files: results from the runtime's structured payload, groups
// (declared by the agent or formed here by topic, file type or the requested view), the
// organisation plan and the receipt of a finished organisation. Pure functions over values, apart
// from fresh ids; any thread.

#include "agent/AgentStep.h"
#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"
#include "platform/Date.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AgentResultParser {

// The file and folder primary results of a file workflow's payload; none for another workflow.
QList<AssistantAgentFileResultPayload> structuredFileResults(const AssistantAgentStructuredPayload& payload);
// An internet date-time with a zone, else one with milliseconds and a numeric offset.
std::optional<Date> parsedDate(const std::optional<QString>& text);
// The file groups a file workflow's payload declares, as declared.
QList<AssistantAgentFileGroupPayload> structuredFileGroups(const AssistantAgentStructuredPayload& payload);
// "Media", "Code", "Finance", "Travel", "Personal", "Documents" or "Other".
QString topicalGroup(const AssistantAgentFileResultPayload& result);
// Groups of at most 10 shown entries, "Folders" first, the rest by title. The files of a look at
// one folder make one group named for that folder.
QList<AssistantAgentFileGroupPayload> buildFileGroups(const QList<AssistantAgentFileResultPayload>& results,
                                                      const std::optional<AssistantFileOperationContext>& fileOperation);
QList<AssistantAgentFileResultPayload> sortEntries(QList<AssistantAgentFileResultPayload> results, const std::optional<AssistantFileSortMode>& mode);
// The groups' entries inside the operation's target folder; empty groups dropped.
QList<AssistantAgentFileGroupPayload> filterFileGroups(const QList<AssistantAgentFileGroupPayload>& groups,
                                                       const std::optional<AssistantFileOperationContext>& fileOperation);
// One destination per group under the target folder; only while planning.
std::optional<AssistantAgentFilePlanPayload> buildFilePlan(const QList<AssistantAgentFileGroupPayload>& groups,
                                                           const std::optional<AssistantFileOperationContext>& fileOperation);
// The plan of the moves the runtime proposed and holds for the user's click: one destination per
// folder the moves go into, counting the files moved there; only while planning, and none
// without a proposed move. Its counts are what confirming the card does.
std::optional<AssistantAgentFilePlanPayload> buildProposedFilePlan(const QList<AgentStep>& steps,
                                                                   const std::optional<AssistantFileOperationContext>& fileOperation);
// What a finished organisation did, read from its tool steps; only while executing. A move counts
// once, when its result reports no error.
std::optional<AssistantAgentFileExecutionReceiptPayload> buildExecutionReceipt(const QList<AgentStep>& steps,
                                                                               const std::optional<AssistantFileOperationContext>& fileOperation);

}  // namespace ploxen::AgentResultParser
