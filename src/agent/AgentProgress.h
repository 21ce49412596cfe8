#pragma once

// What an agent run shows while it streams: one short label per step (the recording pill and the
// panel's status line), the notch phase of the step, and the checklist of progress rows an
// in-flight answer is drawn with. Pure functions over values; any thread.

#include "agent/AgentStep.h"
#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantFileOperationContext.h"
#include "records/NotchProgressPhase.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct AgentProgressToolLabels {
    QString running;
    QString completed;
    QString failed;
    friend bool operator==(const AgentProgressToolLabels&, const AgentProgressToolLabels&) = default;
};

namespace AgentFilesystemProgressScope {

// The folder named by the first of "directory", "path", "root", "targetPath", "target_root_path",
// "folder" that the arguments hold as a JSON text member.
std::optional<QString> extractedPath(const QString& arguments);
// The last component of that folder ("~" expanded), else Desktop, Downloads or Documents when the
// arguments mention one; none for blank arguments.
std::optional<QString> displayScope(const std::optional<QString>& arguments);

}  // namespace AgentFilesystemProgressScope

namespace AgentResultParser {

// Running, completed and failed labels of a tool by fragments of its lower-cased name; none for a
// tool outside the vocabulary.
std::optional<AgentProgressToolLabels> progressToolLabels(const QString& loweredToolName);
// Every row of that vocabulary, in its order (for checks of the words the labels use).
QList<AgentProgressToolLabels> allProgressToolLabels();
// Every step kind has a label and a phase.
QString progressLabel(const AgentStep& step);
NotchProgressPhase progressPhase(const AgentStep& step);
// The label as the pill shows it: one line, "Working" when blank, at most 42 characters.
QString progressPillText(const QString& label);
QString progressTitle(const AgentStep& step, const std::optional<AssistantFileOperationContext>& fileOperation);
// A tool output as one line of at most 180 characters; none when blank.
std::optional<QString> summarizedToolResult(const std::optional<QString>& output);
std::optional<QString> normalizedProgressKey(const AssistantAgentProgressStep& step);
// Repeats dropped, rows of one activity merged, at most the last six kept.
QList<AssistantAgentProgressStep> compactProgressSteps(const QList<AssistantAgentProgressStep>& steps);
// An answer in flight as the payload a finished one is drawn from: progress rows, the streamed
// text and the latest of the run's subagent, transcript, compaction, memory and planner frames.
AssistantAgentRenderPayload progressPayload(const QString& query, const QList<AgentStep>& steps, const QString& streamingText,
                                            const std::optional<QString>& progressSummary,
                                            const std::optional<AssistantFileOperationContext>& fileOperation);

}  // namespace AgentResultParser

}  // namespace ploxen
