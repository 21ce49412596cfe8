#pragma once

// The texts of the strip that shows how the agent organised an answer: a planner that weighed
// candidate tools, an agent loop with an agenda, or bounded local specialists.

#include "agent/AssistantAgentRenderPayload.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class AgentOrchestrationStrip {
public:
    explicit AgentOrchestrationStrip(const AssistantAgentRenderPayload& payload);

    std::optional<AssistantAgentPlannerFramePayload> planner;
    std::optional<AssistantAgentLoopPayload> loop;
    std::optional<AssistantAgentPlanGraphPayload> agenda;
    std::optional<AssistantAgentSubagentSpawnerPayload> spawner;

    static constexpr int shownSpecialists = 3;
    static constexpr int shownSteps = 4;

    // "read_only_parallel" as "Read Only Parallel".
    static QString displayForm(const QString& code);
    // A candidate's score as a percentage: at most 1 is a fraction, above it already a percentage.
    // "–" for a score that is not a finite number or does not fit an integer.
    static QString percentText(double score);
    // A score rounded to an integer, or "–".
    static QString roundedText(double score);

    std::optional<AssistantAgentPlannerCandidatePayload> selectedPlannerCandidate() const;
    QList<AssistantAgentSubagentCandidatePayload> selectedSubagentCandidates() const;
    QList<AssistantAgentPlanGraphStepPayload> visiblePlanGraphSteps() const;
    // "+2 more agenda steps", or empty.
    QString hiddenStepsText() const;
    QString title() const;
    QString stateWord() const;
    QString subtitle() const;
    QStringList pills() const;
    QString guardrailText() const;
    QString compactSummary() const;
};

}  // namespace ploxen
