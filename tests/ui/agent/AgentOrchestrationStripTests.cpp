// The orchestration strip's texts: title and state by which frames are present, the selected
// candidate and specialists, score pills (with a dash for a score that is no number), agenda rows.

#include "ui/agent/AgentOrchestrationStrip.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;

namespace {

// The title comes from the id, and the lane is the same for each candidate. That fixed lane is
// where the "Read Only" pill in the last test of this file comes from.
AssistantAgentPlannerCandidatePayload stripCandidate(const char* id, const char* status, double score)
{
    AssistantAgentPlannerCandidatePayload c;
    c.id = QString::fromUtf8(id);
    c.title = QStringLiteral("Title ") + c.id;
    c.status = QString::fromUtf8(status);
    c.score = score;
    c.executionLane = QStringLiteral("read_only");
    return c;
}

// With the default "idle" status a specialist is not marked as selected, so a test that leaves it
// alone sees only what the spawned count or an explicit id picks. The title "Helper a" is what the
// subtitle joins.
AssistantAgentSubagentCandidatePayload stripSpecialist(const char* id, const char* status = "idle")
{
    AssistantAgentSubagentCandidatePayload c;
    c.id = QString::fromUtf8(id);
    c.title = QStringLiteral("Helper ") + c.id;
    c.status = QString::fromUtf8(status);
    return c;
}

// The counts 9 and 2 stay fixed whatever number of rows is appended. Because they disagree with
// the list, a test can tell a text built from the counts ("2/9 steps") from one built from the
// rows ("+2 more agenda steps").
AssistantAgentPlanGraphPayload stripAgenda(int steps)
{
    AssistantAgentPlanGraphPayload agenda;
    agenda.status = QStringLiteral("in_progress");
    agenda.stepCount = 9;
    agenda.completedStepCount = 2;
    for (int i = 0; i < steps; ++i)
        agenda.steps.append(AssistantAgentPlanGraphStepPayload{QString::number(i), i + 1});
    return agenda;
}

}  // namespace

TEST(AgentOrchestrationStrip, DisplayFormsAndScores)
{
    // Underscores and hyphens both become spaces, and each word keeps only its first letter in
    // upper case, so an all-capitals word is lowered too: "API_KEY" reads "Api Key".
    EXPECT_EQ(AgentOrchestrationStrip::displayForm(QStringLiteral("read_only_parallel")), QStringLiteral("Read Only Parallel"));
    EXPECT_EQ(AgentOrchestrationStrip::displayForm(QStringLiteral("API_KEY")), QStringLiteral("Api Key"));
    EXPECT_EQ(AgentOrchestrationStrip::displayForm(QStringLiteral("needs-user-input")), QStringLiteral("Needs User Input"));

    struct StripScoreCase {
        double score;
        const char* percent;
    };
    // A score up to 1 is read as a fraction and a larger one as a percentage already: 0.875 gives
    // 87.5 and so 88%, while 1.5 gives 2% and not 150%. Halves round away from zero, which is why
    // 0.005 and -0.005 become 1% and -1%. 1e300 is a finite number, yet far too large for an
    // integer, and gets the same dash as NaN and infinity.
    const StripScoreCase cases[] = {
        {0.875, "88%"}, {1, "100%"}, {1.5, "2%"}, {87, "87%"}, {0.005, "1%"}, {-0.005, "-1%"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2013"}, {std::numeric_limits<double>::infinity(), "\u2013"},
        {1e300, "\u2013"},
    };
    for (const StripScoreCase& c : cases)
        EXPECT_EQ(AgentOrchestrationStrip::percentText(c.score).toStdString(), c.percent) << c.score;
    // No scaling happens here: 0.9 becomes "1", where the percent form of the same score would be
    // 90%.
    EXPECT_EQ(AgentOrchestrationStrip::roundedText(0.9), QStringLiteral("1"));
    EXPECT_EQ(AgentOrchestrationStrip::roundedText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2013"));
}

TEST(AgentOrchestrationStrip, TitleAndStateFollowTheFramesPresent)
{
    AssistantAgentRenderPayload p;
    // A frame that is present but holds only defaults is enough for the title, and the state word
    // falls back to "Active" when there is no candidate to take it from.
    p.plannerFrame = AssistantAgentPlannerFramePayload{};
    EXPECT_EQ(AgentOrchestrationStrip(p).title(), QStringLiteral("Planner"));
    EXPECT_EQ(AgentOrchestrationStrip(p).stateWord(), QStringLiteral("Active"));

    // An id that matches no candidate does not leave the selection empty: "a" is picked, and its
    // status supplies the state word. "a" is both first in the list and higher in score, so this
    // case does not tell which of the two decides.
    p.plannerFrame->selectedCandidateId = QStringLiteral("missing");
    p.plannerFrame->candidates = {stripCandidate("a", "chosen_one", 0.5), stripCandidate("b", "other", 0.2)};
    EXPECT_EQ(AgentOrchestrationStrip(p).selectedPlannerCandidate()->id, QStringLiteral("a"));
    EXPECT_EQ(AgentOrchestrationStrip(p).stateWord(), QStringLiteral("Chosen One"));
    // A matching id wins over position and score: "b" is second and has 0.2 against 0.5.
    p.plannerFrame->selectedCandidateId = QStringLiteral("b");
    EXPECT_EQ(AgentOrchestrationStrip(p).selectedPlannerCandidate()->id, QStringLiteral("b"));

    p.agentLoop = AssistantAgentLoopPayload{};
    EXPECT_EQ(AgentOrchestrationStrip(p).title(), QStringLiteral("Planner"));  // a loop without an agenda
    // The planner frame is still set, so this shows that an agenda outranks it for both title and
    // state.
    p.agentLoop->planGraph = stripAgenda(2);
    EXPECT_EQ(AgentOrchestrationStrip(p).title(), QStringLiteral("Agenda"));
    EXPECT_EQ(AgentOrchestrationStrip(p).stateWord(), QStringLiteral("In Progress"));

    // Frames are added to the same payload and none is removed, so each new title also proves
    // precedence: specialists over agenda, agenda over planner.
    p.subagentSpawner = AssistantAgentSubagentSpawnerPayload{};
    p.subagentSpawner->status = QStringLiteral("running");
    EXPECT_EQ(AgentOrchestrationStrip(p).title(), QStringLiteral("Local specialists"));
    EXPECT_EQ(AgentOrchestrationStrip(p).stateWord(), QStringLiteral("Running"));
}

TEST(AgentOrchestrationStrip, SelectedSpecialistsAndAgendaRows)
{
    AssistantAgentRenderPayload p;
    p.subagentSpawner = AssistantAgentSubagentSpawnerPayload{};
    // The reference points into the optional's value, so the optional must not be reset or emptied
    // while it is in use. Each check builds a new strip after the edit and therefore reads the
    // current lists.
    auto& spawner = *p.subagentSpawner;
    spawner.candidates = {stripSpecialist("a"), stripSpecialist("b"), stripSpecialist("c")};
    EXPECT_EQ(AgentOrchestrationStrip(p).selectedSubagentCandidates().size(), 1);  // spawnedCount 0 lists one
    // No specialist is marked selected and no id is given, so the count takes that many from the
    // front: 2 lists "a" and "b".
    spawner.spawnedCount = 2;
    EXPECT_EQ(AgentOrchestrationStrip(p).selectedSubagentCandidates().size(), 2);
    EXPECT_EQ(AgentOrchestrationStrip(p).subtitle(), QStringLiteral("Helper a + Helper b"));

    // Five of the six are selected by status, and the idle "b" is added by its id below, which
    // makes six. The spawned count is still 2 here, so it does not cap an explicit selection.
    spawner.candidates = {stripSpecialist("a", "selected"), stripSpecialist("b"), stripSpecialist("c", "selected"),
                          stripSpecialist("d", "selected"), stripSpecialist("e", "selected"), stripSpecialist("f", "selected")};
    spawner.selectedSubagentIds = {QStringLiteral("b")};
    EXPECT_EQ(AgentOrchestrationStrip(p).selectedSubagentCandidates().size(), 6);
    EXPECT_EQ(AgentOrchestrationStrip(p).compactSummary(), QStringLiteral("6 specialists"));

    AssistantAgentRenderPayload q;
    q.agentLoop = AssistantAgentLoopPayload{};
    // Of six rows four are visible, and the hidden number is 6 - 4 = 2. Counting from the agenda's
    // own total of 9 would have given 5.
    q.agentLoop->planGraph = stripAgenda(6);
    q.agentLoop->evaluation = AssistantAgentLoopEvaluationPayload{};
    q.agentLoop->evaluation->score = 0.9;
    const AgentOrchestrationStrip strip(q);
    EXPECT_EQ(strip.visiblePlanGraphSteps().size(), 4);
    EXPECT_EQ(strip.hiddenStepsText(), QStringLiteral("+2 more agenda steps"));
    // This text uses the agenda's counts, 2 of 9, and the evaluation score rounded to a whole
    // number, 0.9 to 1.
    EXPECT_EQ(strip.compactSummary(), QStringLiteral("2/9 steps \u00b7 quality 1"));
    // Four rows is the boundary: all are visible, and the text is empty instead of "+0".
    q.agentLoop->planGraph = stripAgenda(4);
    EXPECT_EQ(AgentOrchestrationStrip(q).hiddenStepsText(), QString());

    AssistantAgentRenderPayload none;
    // A spawner without candidates gives an empty subtitle. The general sentence appears only once
    // the spawner is gone and a bare planner frame is left.
    none.subagentSpawner = AssistantAgentSubagentSpawnerPayload{};
    EXPECT_EQ(AgentOrchestrationStrip(none).subtitle(), QString());
    none.subagentSpawner.reset();
    none.plannerFrame = AssistantAgentPlannerFramePayload{};
    EXPECT_EQ(AgentOrchestrationStrip(none).subtitle(), QStringLiteral("Bounded local specialist lanes selected."));
}

TEST(AgentOrchestrationStrip, PillsAndGuardrailsInTheirOrder)
{
    AssistantAgentRenderPayload p;
    // Planner, loop and spawner are all filled, so the expected lists below fix the order between
    // the sources as well as the text of each entry.
    p.plannerFrame = AssistantAgentPlannerFramePayload{};
    p.plannerFrame->strategy = QStringLiteral("ranked_tools");
    p.plannerFrame->candidates = {stripCandidate("a", "selected", 0.875)};
    p.plannerFrame->guardrails.noHiddenToolDispatch = true;
    p.agentLoop = AssistantAgentLoopPayload{};
    p.agentLoop->coordinator.strategy = QStringLiteral("single_lane");
    p.agentLoop->resourceBudget = AssistantAgentResourceBudgetPayload{};
    p.agentLoop->resourceBudget->maxIterations = 4;
    p.agentLoop->resourceBudget->maxToolCalls = 8;
    p.agentLoop->resourceBudget->unboundedRetryAllowed = true;
    p.subagentSpawner = AssistantAgentSubagentSpawnerPayload{};
    p.subagentSpawner->spawnMode = QStringLiteral("read_only_parallel");
    p.subagentSpawner->spawnedCount = 2;
    p.subagentSpawner->maxConcurrent = 3;
    p.subagentSpawner->guardrails.maxConcurrentEnforced = true;
    p.subagentSpawner->parallelExecution = AssistantAgentSubagentParallelExecutionPayload{};
    p.subagentSpawner->parallelExecution->strategy = QStringLiteral("fan_out");
    p.subagentSpawner->parallelExecution->actualConcurrent = 2;
    p.subagentSpawner->parallelExecution->maxConcurrent = 3;
    const AgentOrchestrationStrip strip(p);
    // Pills run from the planner through the loop to the spawner and its parallel execution,
    // although the title prefers the spawner. The iteration limit gets no pill; it shows up only
    // in the guardrail text.
    EXPECT_EQ(strip.pills(), (QStringList{"Ranked Tools", "Read Only", "88%", "Single Lane", "max 8 tools",
                                          "Read Only Parallel", "2/3", "Fan Out", "parallel 2"}));
    // The order differs from the pills: after the planner's guardrail come the spawner's entries,
    // and the loop's budget follows them. Strategy names are in lower case here, "fan out" against
    // the pill's "Fan Out".
    EXPECT_EQ(strip.guardrailText(), QStringLiteral("no hidden tool dispatch \u00b7 concurrency capped \u00b7 parallel executed 2/3 "
                                                    "\u00b7 fan out \u00b7 bounded 4 iterations \u00b7 max 8 tools \u00b7 "
                                                    "no background work"));
}
