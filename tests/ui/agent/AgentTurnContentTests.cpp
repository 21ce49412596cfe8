// The sections of one agent answer: working details only in the panel and only until the answer
// has content of its own, files beside no plan or receipt, and banners shown once per distinct text.

#include "ui/agent/AgentTurnContent.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using TurnPresentation = AgentTurnContent::Presentation;

// The detail is filled with a text that must not surface, so a trace that carried it along would
// differ from the expected one, whose optional fields are empty.
AssistantAgentProgressStep turnContentStep(const char* title, AssistantAgentProgressStepState state)
{
    AssistantAgentProgressStep step;
    step.title = QString::fromUtf8(title);
    step.detail = QStringLiteral("never shown");
    step.state = state;
    return step;
}

// Fills every working section and the planner frame but gives the answer no content of its own. A
// case that changes one field can then be read as the effect of that field alone.
AssistantAgentRenderPayload turnContentWorkingPayload()
{
    AssistantAgentRenderPayload p;
    p.query = QStringLiteral("tidy my downloads");
    p.progressSteps = {turnContentStep("Scan", AssistantAgentProgressStepState::completed)};
    p.toolTraces = {AssistantAgentToolTracePayload{}};
    p.reasoningDetails = QStringLiteral("  Looking at the folder  ");
    p.plannerFrame = AssistantAgentPlannerFramePayload{};
    p.actionConfirmations = {AssistantAgentActionConfirmationPayload{QUuid::createUuid(), QStringLiteral("Moved"), {}, false}};
    return p;
}

}  // namespace

TEST(AgentTurnContent, WorkingDetailsShowInThePanelUntilTheAnswerHasContent)
{
    struct TurnContentCase {
        const char* name;
        std::function<void(AssistantAgentRenderPayload&)> change;
        TurnPresentation presentation;
        bool working;  // progress, tool calls, reasoning and confirmations
        bool strip;
    };
    // Blank markdown does not count as an answer, so the working details stay. Text, a file result
    // or a file group ends them but keeps the orchestration strip, while a plan or a receipt
    // removes the strip as well. In a bubble neither shows, even with nothing resolved.
    const TurnContentCase cases[] = {
        {"panel, nothing resolved", [](auto&) {}, TurnPresentation::panel, true, true},
        {"in a bubble", [](auto&) {}, TurnPresentation::inlineResolved, false, false},
        {"blank answer text", [](auto& p) { p.markdown = QStringLiteral(" \n\t"); }, TurnPresentation::panel, true, true},
        {"answer text", [](auto& p) { p.markdown = QStringLiteral("Done"); }, TurnPresentation::panel, false, true},
        {"a file result", [](auto& p) { p.fileResults = {AssistantAgentFileResultPayload{}}; }, TurnPresentation::panel, false, true},
        {"a file group", [](auto& p) { p.fileGroups = {AssistantAgentFileGroupPayload{}}; }, TurnPresentation::panel, false, true},
        {"a plan", [](auto& p) { p.filePlan = AssistantAgentFilePlanPayload{}; }, TurnPresentation::panel, false, false},
        {"a receipt", [](auto& p) { p.fileExecutionReceipt = AssistantAgentFileExecutionReceiptPayload{}; },
         TurnPresentation::panel, false, false},
    };
    for (const TurnContentCase& c : cases) {
        // Built anew for each case because the change edits it in place; a shared payload would
        // carry one case's content into the next.
        AssistantAgentRenderPayload p = turnContentWorkingPayload();
        c.change(p);
        const AgentTurnContent content(p, c.presentation);
        EXPECT_EQ(content.showsProgress(), c.working) << c.name;
        EXPECT_EQ(content.showsToolCalls(), c.working) << c.name;
        EXPECT_EQ(content.showsReasoning(), c.working) << c.name;
        EXPECT_EQ(content.shouldShowActionConfirmations(), c.working) << c.name;
        EXPECT_EQ(content.showsOrchestrationStrip(), c.strip) << c.name;
    }
}

TEST(AgentTurnContent, ProgressStepsBecomeTracesWithTheirStateWord)
{
    AssistantAgentRenderPayload p;
    p.progressSteps = {turnContentStep("Scan", AssistantAgentProgressStepState::active),
                       turnContentStep("Sort", AssistantAgentProgressStepState::completed),
                       turnContentStep("Move", AssistantAgentProgressStepState::failed)};
    AgentTurnContent content(p, TurnPresentation::panel);
    const QList<AgentTurnTrace> traces = content.progressStepTraces();
    ASSERT_EQ(traces.size(), 3);
    // The state word takes the place of the tool name: active becomes "running" and completed
    // becomes "done". The last field marks failure and is true only for the failed step below.
    EXPECT_EQ(traces[0], (AgentTurnTrace{p.progressSteps[0].id, "Scan", "running", std::nullopt, std::nullopt, false}));
    EXPECT_EQ(traces[1].toolName, QStringLiteral("done"));
    EXPECT_EQ(traces[2], (AgentTurnTrace{p.progressSteps[2].id, "Move", "failed", std::nullopt, std::nullopt, true}));

    EXPECT_EQ(content.progressHeader(), QStringLiteral("Progress"));
    // An empty summary is not the same as one never set: unset gives the default "Progress", while
    // an assigned empty text leaves the header empty.
    p.progressSummary = QString();
    EXPECT_EQ(AgentTurnContent(p, TurnPresentation::panel).progressHeader(), QString());
}

TEST(AgentTurnContent, FoundFilesCountGroupsTotalsOrResults)
{
    AssistantAgentRenderPayload p;
    p.fileResults = {AssistantAgentFileResultPayload{}};
    EXPECT_EQ(AgentTurnContent(p, TurnPresentation::panel).foundFilesHeader(), QStringLiteral("1 file found"));
    p.fileResults.append(AssistantAgentFileResultPayload{});
    EXPECT_EQ(AgentTurnContent(p, TurnPresentation::panel).foundFilesHeader(), QStringLiteral("2 files found"));

    AssistantAgentFileGroupPayload empty, one;
    // The total disagrees with the two items on purpose. The header "1 item" shows that the
    // group's total is counted and not its entries.
    one.totalCount = 1;
    one.items = {AssistantAgentFileEntryPayload{}, AssistantAgentFileEntryPayload{}};
    // Two file results are still in the payload, yet the header changes from "2 files found" to
    // the groups' sum, 0 + 1. Groups take over from results as soon as there are any.
    p.fileGroups = {empty, one};
    const AgentTurnContent grouped(p, TurnPresentation::inlineResolved);
    EXPECT_TRUE(grouped.showsFoundFiles());
    EXPECT_EQ(grouped.foundFilesHeader(), QStringLiteral("1 item"));
    // One group with a total of zero still decides the header; it does not fall back to the two
    // results.
    p.fileGroups = {empty};
    EXPECT_EQ(AgentTurnContent(p, TurnPresentation::panel).foundFilesHeader(), QStringLiteral("0 items"));

    // A plan hides both the found files and the answer text, although the payload still holds each
    // of them.
    p.filePlan = AssistantAgentFilePlanPayload{};
    p.markdown = QStringLiteral("Here is the plan");
    const AgentTurnContent planned(p, TurnPresentation::panel);
    EXPECT_FALSE(planned.showsFoundFiles());
    EXPECT_EQ(planned.visibleMarkdown(), QString());
}

TEST(AgentTurnContent, ConfirmationsShowOncePerDistinctText)
{
    AssistantAgentRenderPayload p;
    // Each confirmation gets a new id, so the checks can tell which of several equal texts was
    // kept.
    const auto confirmation = [](const char* action, const char* detail) {
        return AssistantAgentActionConfirmationPayload{QUuid::createUuid(), QString::fromUtf8(action), QString::fromUtf8(detail), false};
    };
    // Case and runs of whitespace do not count when texts are compared, so the second and third
    // are the same and the earlier one stays. The fourth has a detail and is therefore distinct,
    // and the first is dropped as blank. That leaves indexes 1 and 3.
    p.actionConfirmations = {confirmation("  ", " \n"), confirmation("Moved  Files", ""), confirmation("moved files", ""),
                             confirmation("Moved files", "to Archive")};
    const AgentTurnContent content(p, TurnPresentation::panel);
    const auto shown = content.distinctActionConfirmations();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].id, p.actionConfirmations[1].id);
    EXPECT_EQ(shown[1].id, p.actionConfirmations[3].id);

    // With nothing but a blank confirmation the whole section disappears, even in the panel where
    // it would otherwise show.
    p.actionConfirmations = {confirmation(" ", "")};
    EXPECT_FALSE(AgentTurnContent(p, TurnPresentation::panel).shouldShowActionConfirmations());
}

TEST(AgentTurnContent, RepairAdviceIsTitledByStatusThenCategory)
{
    struct TurnRepairCase {
        std::optional<QString> status;
        const char* action;
        const char* category;
        const char* markdown;
        std::optional<AgentRepairAdvice> advice;
    };
    // The status is looked at first: "not_retryable" gives "Stopped safely" although its category
    // is "not_found". Only a status without a title of its own lets the category decide, and an
    // unknown category ends at "Next safe step". The action is trimmed, and a blank one gives no
    // advice. In the last case the action is found in the answer despite its different case and
    // double space.
    const TurnRepairCase cases[] = {
        {std::nullopt, "Pick a folder", "", "", std::nullopt},
        {QStringLiteral("not_needed"), "Pick a folder", "", "", std::nullopt},
        {QStringLiteral("retrying"), "   ", "", "", std::nullopt},
        {QStringLiteral("needs_user_confirmation"), " Confirm the move ", "", "", AgentRepairAdvice{"Needs confirmation", "Confirm the move"}},
        {QStringLiteral("needs_user_input"), "Name the folder", "", "", AgentRepairAdvice{"Needs clearer target", "Name the folder"}},
        {QStringLiteral("not_retryable"), "Try later", "not_found", "", AgentRepairAdvice{"Stopped safely", "Try later"}},
        {QStringLiteral("other"), "Name it", "not_found", "", AgentRepairAdvice{"Needs clearer target", "Name it"}},
        {QStringLiteral("other"), "Name it", "timeout", "", AgentRepairAdvice{"Next safe step", "Name it"}},
        // The answer already says it.
        {QStringLiteral("other"), "Pick  a Folder", "", "Please pick a folder first.", std::nullopt},
    };
    for (const TurnRepairCase& c : cases) {
        AssistantAgentRenderPayload p;
        p.markdown = QString::fromUtf8(c.markdown);
        p.agentLoop = AssistantAgentLoopPayload{};
        // A case without a status gets a loop with no repair at all, so its action text is never
        // used.
        if (c.status) {
            AssistantAgentLoopRepairPayload repair;
            repair.status = *c.status;
            repair.safeRepairAction = QString::fromUtf8(c.action);
            repair.failureCategory = QString::fromUtf8(c.category);
            p.agentLoop->repair = repair;
        }
        EXPECT_EQ(AgentTurnContent(p, TurnPresentation::inlineResolved).repairAdvice(), c.advice) << c.status.value_or("none").toStdString();
    }
}

TEST(AgentTurnContent, ReasoningSnippetCutsAt120Characters)
{
    // Outer whitespace is trimmed, and inner runs, line breaks and tabs included, shrink to one
    // space.
    EXPECT_EQ(AgentTurnContent::compactReasoningSnippet(QStringLiteral("  a \n\t b  ")), QStringLiteral("a b"));
    // One such emoji takes two UTF-16 units, so 120 of them are 240 units and still fit uncut. At
    // 121 the text is cut to 120 and the ellipsis is added on top of the limit, not counted within
    // it.
    const QString emoji = QStringLiteral("\U0001F44D");
    EXPECT_EQ(AgentTurnContent::compactReasoningSnippet(emoji.repeated(120)), emoji.repeated(120));
    EXPECT_EQ(AgentTurnContent::compactReasoningSnippet(emoji.repeated(121)), emoji.repeated(120) + QChar(0x2026));
}
