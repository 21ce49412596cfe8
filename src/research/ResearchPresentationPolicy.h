#pragma once

// The presentation decisions several hosts share: the notch kind a research command opens with,
// whether a factual answer (or an agent's final output) is long or structured enough for the
// summary workspace rather than the answer panel, whether an answer is a deterministic utility
// answer and whether its question still matches the command's topic, and how research sources
// are merged and ranked before they go to the assistant as context. Pure functions.

#include "records/NotchCommandKind.h"
#include "research/ResearchRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::ResearchPresentationPolicy {

// A summary for a follow-up, else by the kind (a host without an intent passes `lookup`).
NotchCommandKind notchMode(ResearchIntentKind intentKind, bool followUp);

bool shouldRouteFactualAnswerToSummaryWorkspace(const QString& topic, const FactualAnswer& answer);
bool shouldRouteAgentWorkflowOutputToSummaryWorkspace(const QString& query, const QStringList& executedToolNames,
                                                      const QString& finalMessage, bool forceSummaryForResearch);
bool isDeterministicUtilityAnswer(const FactualAnswer& answer);
bool isAnswerQuestionAlignedWithTopic(const QString& topic, const QString& question);

// `primary` then `fallback`, the first of each address (compared without letter case), stopping
// at `limit` (positive).
QList<PaperResult> mergeSources(const QList<PaperResult>& primary, const QList<PaperResult>& fallback, int limit);
// At least eight sources deduplicated: the four with the most informative snippets first, then
// the rest in their input order.
QList<PaperResult> prioritizeContextSources(const QList<PaperResult>& sources, int minimumSources);

}  // namespace ploxen::ResearchPresentationPolicy
