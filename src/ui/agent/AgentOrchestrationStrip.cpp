#include "ui/agent/AgentOrchestrationStrip.h"

#include <cmath>

namespace ploxen {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

QString steps(const AssistantAgentPlanGraphPayload& agenda)
{
    return QStringLiteral("%1/%2 steps").arg(agenda.completedStepCount).arg(agenda.stepCount);
}

}  // namespace

AgentOrchestrationStrip::AgentOrchestrationStrip(const AssistantAgentRenderPayload& payload)
    : planner(payload.plannerFrame)
    , loop(payload.agentLoop)
    , spawner(payload.subagentSpawner)
{
    if (loop)
        agenda = loop->planGraph;
}

QString AgentOrchestrationStrip::displayForm(const QString& code)
{
    QString words = QString(code).replace(u'_', u' ').replace(u'-', u' ');
    bool wordStart = true;
    for (QChar& c : words) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return words;
}

QString AgentOrchestrationStrip::roundedText(double score)
{
    const double rounded = std::round(score);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18)
        return QStringLiteral("\u2013");
    return QString::number(qint64(rounded));
}

QString AgentOrchestrationStrip::percentText(double score)
{
    const QString value = roundedText(score <= 1 ? score * 100 : score);
    return value == QStringLiteral("\u2013") ? value : value + u'%';
}

std::optional<AssistantAgentPlannerCandidatePayload> AgentOrchestrationStrip::selectedPlannerCandidate() const
{
    if (!planner || planner->candidates.isEmpty())
        return std::nullopt;
    for (const AssistantAgentPlannerCandidatePayload& candidate : planner->candidates) {
        if (candidate.id == planner->selectedCandidateId)
            return candidate;
    }
    return planner->candidates.first();
}

QList<AssistantAgentSubagentCandidatePayload> AgentOrchestrationStrip::selectedSubagentCandidates() const
{
    if (!spawner)
        return {};
    QList<AssistantAgentSubagentCandidatePayload> selected;
    for (const AssistantAgentSubagentCandidatePayload& candidate : spawner->candidates) {
        if (spawner->selectedSubagentIds.contains(candidate.id) || candidate.status == QLatin1String("selected"))
            selected.append(candidate);
    }
    if (selected.isEmpty())
        selected = spawner->candidates.mid(0, qMax<qint64>(spawner->spawnedCount, 1));
    return selected;
}

QList<AssistantAgentPlanGraphStepPayload> AgentOrchestrationStrip::visiblePlanGraphSteps() const
{
    return agenda ? agenda->steps.mid(0, shownSteps) : QList<AssistantAgentPlanGraphStepPayload>{};
}

QString AgentOrchestrationStrip::hiddenStepsText() const
{
    const qsizetype hidden = agenda ? agenda->steps.size() - visiblePlanGraphSteps().size() : 0;
    return hidden > 0 ? QStringLiteral("+%1 more agenda steps").arg(hidden) : QString();
}

QString AgentOrchestrationStrip::title() const
{
    if (planner && !spawner && !agenda)
        return QStringLiteral("Planner");
    if (!spawner && agenda)
        return QStringLiteral("Agenda");
    return QStringLiteral("Local specialists");
}

QString AgentOrchestrationStrip::stateWord() const
{
    const auto candidate = selectedPlannerCandidate();
    if (candidate && !spawner && !agenda)
        return displayForm(candidate->status);
    if (!spawner)
        return agenda ? displayForm(agenda->status) : QStringLiteral("Active");
    return displayForm(spawner->status);
}

QString AgentOrchestrationStrip::subtitle() const
{
    QStringList titles;
    for (const AssistantAgentSubagentCandidatePayload& candidate : selectedSubagentCandidates()) {
        if (!candidate.title.trimmed().isEmpty())
            titles.append(candidate.title);
    }
    if (!titles.isEmpty())
        return titles.join(QStringLiteral(" + "));
    if (agenda && !agenda->objective.trimmed().isEmpty())
        return agenda->objective.trimmed();
    if (const auto candidate = selectedPlannerCandidate()) {
        if (!candidate->title.trimmed().isEmpty())
            return candidate->title.trimmed();
        if (!candidate->reason.trimmed().isEmpty())
            return candidate->reason.trimmed();
    }
    if (spawner)
        return spawner->reason;
    return QStringLiteral("Bounded local specialist lanes selected.");
}

QStringList AgentOrchestrationStrip::pills() const
{
    QStringList pills;
    if (planner)
        pills << displayForm(planner->strategy);
    if (const auto candidate = selectedPlannerCandidate())
        pills << displayForm(candidate->executionLane) << percentText(candidate->score);
    if (loop) {
        pills << displayForm(loop->coordinator.strategy);
        if (loop->resourceBudget)
            pills << QStringLiteral("max %1 tools").arg(loop->resourceBudget->maxToolCalls);
        if (loop->evaluation)
            pills << QStringLiteral("quality ") + roundedText(loop->evaluation->score);
    }
    if (agenda)
        pills << steps(*agenda) << displayForm(agenda->status);
    if (spawner) {
        pills << displayForm(spawner->spawnMode) << QStringLiteral("%1/%2").arg(spawner->spawnedCount).arg(spawner->maxConcurrent);
        if (const auto& policy = spawner->dispatchPolicy) {
            pills << displayForm(policy->executionMode);
            if (policy->parallelPromotionStatus)
                pills << displayForm(*policy->parallelPromotionStatus);
        }
        if (const auto& parallel = spawner->parallelExecution)
            pills << displayForm(parallel->strategy) << QStringLiteral("parallel %1").arg(parallel->actualConcurrent);
    }
    return pills;
}

QString AgentOrchestrationStrip::guardrailText() const
{
    QStringList items;
    if (planner) {
        const auto& g = planner->guardrails;
        if (g.noHiddenToolDispatch)
            items << QStringLiteral("no hidden tool dispatch");
        if (g.noModelFallbackForLocalActions)
            items << QStringLiteral("no model fallback for local actions");
        if (g.confirmationRequiredForMutation)
            items << QStringLiteral("confirmation required for mutation");
    }
    if (spawner) {
        const auto& g = spawner->guardrails;
        if (g.noExternalProcesses)
            items << QStringLiteral("no external processes");
        if (g.noBackgroundWatchers)
            items << QStringLiteral("no background watchers");
        if (g.parentLoopBounded)
            items << QStringLiteral("bounded parent loop");
        if (g.maxConcurrentEnforced)
            items << QStringLiteral("concurrency capped");
        if (const auto& policy = spawner->dispatchPolicy) {
            items << QStringLiteral("actual max concurrent %1").arg(policy->actualMaxConcurrent)
                  << QStringLiteral("read-only budget %1").arg(policy->plannedReadOnlyMaxConcurrent);
            if (policy->parallelPromotionStatus)
                items << QStringLiteral("parallel ") + displayForm(*policy->parallelPromotionStatus).toLower();
        }
        if (const auto& parallel = spawner->parallelExecution) {
            items << QStringLiteral("parallel executed %1/%2").arg(parallel->actualConcurrent).arg(parallel->maxConcurrent)
                  << displayForm(parallel->strategy).toLower();
        }
    }
    if (loop && loop->resourceBudget) {
        const auto& budget = *loop->resourceBudget;
        items << QStringLiteral("bounded %1 iterations").arg(budget.maxIterations)
              << QStringLiteral("max %1 tools").arg(budget.maxToolCalls);
        if (!budget.backgroundWorkAllowed)
            items << QStringLiteral("no background work");
        if (!budget.unboundedRetryAllowed)
            items << QStringLiteral("no unbounded retry");
    }
    if (loop && loop->evaluation) {
        items << (loop->evaluation->passed ? QStringLiteral("quality gate passed") : QStringLiteral("quality gate needs repair"));
        if (!loop->evaluation->constraintViolations.isEmpty())
            items << QStringLiteral("violations ") + loop->evaluation->constraintViolations.join(QStringLiteral(", "));
    }
    return items.join(kDot);
}

QString AgentOrchestrationStrip::compactSummary() const
{
    QStringList segments;
    if (agenda)
        segments << steps(*agenda);
    if (loop && loop->evaluation)
        segments << QStringLiteral("quality ") + roundedText(loop->evaluation->score);
    if (const qsizetype n = selectedSubagentCandidates().size(); n > 0)
        segments << QStringLiteral("%1 specialist%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    return segments.join(kDot);
}

}  // namespace ploxen
