/*
 * Turns agent steps into plain text lines for comparing against an expected list. stepSummary
 * starts with the step's kind, appends a `key=value` field for each optional value that is
 * present, and ends with the names of the frames it carries; stepSummaries does this for each
 * step, in list order. The field order is fixed, so equal steps give equal lines.
 */
#pragma once

// One line per agent step naming only what the step holds, so a table of expected steps reads as
// the runtime's answer does: `toolResult name=read_file content={"a":1} error=false`.

#include "agent/AgentStep.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::test {

inline QString stepSummary(const AgentStep& step)
{
    QStringList fields{toString(step.kind)};
    if (step.toolName)
        fields << QStringLiteral("name=") + *step.toolName;
    if (step.toolArguments)
        fields << QStringLiteral("args=") + *step.toolArguments;
    if (step.toolResultContent)
        fields << QStringLiteral("content=") + *step.toolResultContent;
    // The outer test asks whether a result flag exists, the inner one reads it: a flag holding
    // false still prints `error=false`.
    if (step.toolResultIsError)
        fields << (*step.toolResultIsError ? QStringLiteral("error=true") : QStringLiteral("error=false"));
    if (step.text)
        fields << QStringLiteral("text=") + *step.text;
    if (step.conversationId)
        fields << QStringLiteral("conversation=") + *step.conversationId;
    // Frames show by name only, as in `frames=taskFrame,agentLoop`, so two steps whose frames
    // differ only in content have the same summary.
    QStringList frames;
    if (step.taskFrame) frames << QStringLiteral("taskFrame");
    if (step.toolPool) frames << QStringLiteral("toolPool");
    if (step.agentLoop) frames << QStringLiteral("agentLoop");
    if (step.subagentSpawner) frames << QStringLiteral("subagentSpawner");
    if (step.sidechainTranscript) frames << QStringLiteral("sidechainTranscript");
    if (step.contextCompaction) frames << QStringLiteral("contextCompaction");
    if (step.memoryFrame) frames << QStringLiteral("memoryFrame");
    if (step.plannerFrame) frames << QStringLiteral("plannerFrame");
    if (!frames.isEmpty())
        fields << QStringLiteral("frames=") + frames.join(QLatin1Char(','));
    return fields.join(QLatin1Char(' '));
}

inline QStringList stepSummaries(const QList<AgentStep>& steps)
{
    QStringList out;
    for (const AgentStep& step : steps)
        out << stepSummary(step);
    return out;
}

}  // namespace ploxen::test
