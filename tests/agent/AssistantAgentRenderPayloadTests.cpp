/*
 * Checks two yes-or-no questions asked of an agent's render payload: whether it holds anything
 * worth showing, and whether its tool traces prove that something was opened. Both tests run
 * tables of small cases, changing one part of an otherwise bare payload, and then use the fully
 * filled sample payload as a counterpart. In the first test the sample must count as renderable;
 * in the second it shows that content outside the traces has no influence on the proof.
 */
#include "agent/AssistantAgentRenderPayload.h"

#include "support/AssistantPayloadSamples.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace renderChecks {

using Payload = AssistantAgentRenderPayload;

// The fill step is a plain function pointer, so the lambdas in the table cannot capture anything.
// They can still use the blank text because it lives at namespace scope.
struct Case {
    const char* name;
    void (*fill)(Payload&);
    bool renderable;
};

// Text that trims to nothing: tabs, line breaks, no-break and ideographic spaces, U+0085, U+2028.
const QString blank = QStringLiteral(" \t\n\r\u000B\u000C\u00A0\u3000\u0085\u2028\u2029");

}  // namespace renderChecks

// For optional parts, presence is what counts and not content: a default-constructed structured
// payload, receipt or task frame already makes the payload renderable. Markdown and reasoning are
// trimmed first, so whitespace alone does not count, whereas a zero-width space is not whitespace
// to Qt and does.
TEST(AssistantAgentRenderPayload, RenderableContentIsAnythingButTheQuerySummaryModeAndBlankText)
{
    using namespace renderChecks;
    const Payload full = test::sampleRenderPayload();
    const std::vector<Case> cases{
        {"only the query, a summary, a mode and blank text",
         [](Payload& p) {
             p.markdown = blank;
             p.progressSummary = QStringLiteral("Working");
             p.fileOperationMode = AssistantFileOperationMode::plan;
         },
         false},
        {"blank reasoning", [](Payload& p) { p.reasoningDetails = QStringLiteral("\n\n"); }, false},
        {"a zero-width space is text", [](Payload& p) { p.markdown = QStringLiteral("\u200B"); }, true},
        {"markdown", [](Payload& p) { p.markdown = QStringLiteral(" Done "); }, true},
        {"an empty structured payload", [](Payload& p) { p.structuredPayload = AssistantAgentStructuredPayload{}; }, true},
        {"reasoning", [](Payload& p) { p.reasoningDetails = QStringLiteral("because"); }, true},
        {"one error entry", [](Payload& p) { p.errors = {AssistantAgentErrorPayload{.message = QStringLiteral("Failed")}}; }, true},
        {"a planner frame", [](Payload& p) { p.plannerFrame = AssistantAgentPlannerFramePayload{}; }, true},
        {"a progress step", [](Payload& p) { p.progressSteps = test::sampleRenderPayload().progressSteps; }, true},
        {"a tool trace", [](Payload& p) { p.toolTraces = test::sampleRenderPayload().toolTraces; }, true},
        {"a file result", [](Payload& p) { p.fileResults = test::sampleRenderPayload().fileResults; }, true},
        {"a file group", [](Payload& p) { p.fileGroups = test::sampleRenderPayload().fileGroups; }, true},
        {"a file plan", [](Payload& p) { p.filePlan = test::sampleRenderPayload().filePlan; }, true},
        {"a receipt", [](Payload& p) { p.fileExecutionReceipt = AssistantAgentFileExecutionReceiptPayload{}; }, true},
        {"a confirmation", [](Payload& p) { p.actionConfirmations = test::sampleRenderPayload().actionConfirmations; }, true},
        {"a task frame", [](Payload& p) { p.taskFrame = AssistantAgentTaskFramePayload{}; }, true},
        {"a tool pool", [](Payload& p) { p.toolPool = AssistantAgentToolPoolPayload{}; }, true},
        {"a loop frame", [](Payload& p) { p.agentLoop = AssistantAgentLoopPayload{}; }, true},
        {"a spawner frame", [](Payload& p) { p.subagentSpawner = AssistantAgentSubagentSpawnerPayload{}; }, true},
        {"a transcript", [](Payload& p) { p.sidechainTranscript = AssistantAgentSidechainTranscriptPayload{}; }, true},
        {"a compaction report", [](Payload& p) { p.contextCompaction = AssistantAgentContextCompactionPayload{}; }, true},
        {"a memory frame", [](Payload& p) { p.memoryFrame = AssistantAgentMemoryFramePayload{}; }, true},
    };
    for (const Case& c : cases) {
        // Every case starts from a query and blank markdown, neither of which counts, so a true
        // result can only come from what the fill step adds.
        Payload payload{.query = QStringLiteral("sort my files"), .markdown = blank};
        c.fill(payload);
        EXPECT_EQ(payload.hasRenderableContent(), c.renderable) << c.name;
    }
    EXPECT_TRUE(full.hasRenderableContent());
}

// Proof comes in two forms. An open_file trace may carry "opened" at the top level of its result,
// while a read_file trace needs it nested under "openProof", where the string "true" is accepted
// too. Results that are not JSON objects are passed over, and an error trace earlier in the list
// does not block a later good one.
TEST(AssistantAgentRenderPayload, OnlyANonErrorTraceWhoseResultObjectProvesTheOpenCounts)
{
    // Id, title and the remaining optional field are the same for every trace, leaving tool,
    // result and error flag as the only differences between cases.
    const auto trace = [](QString tool, std::optional<QString> result, bool isError = false) {
        return AssistantAgentToolTracePayload{test::sampleUuid(1), std::move(tool), QStringLiteral("Open"), std::nullopt, std::move(result), isError};
    };
    const QString opened = QStringLiteral(R"({"opened":true})");
    struct Proof {
        const char* name;
        QList<AssistantAgentToolTracePayload> traces;
        bool proven;
    };
    const std::vector<Proof> cases{
        {"no traces", {}, false},
        {"an error trace proves nothing", {trace(QStringLiteral("open_file"), opened, true)}, false},
        {"a later trace that proves it", {trace(QStringLiteral("open_file"), opened, true), trace(QStringLiteral("open_file"), opened)}, true},
        {"a trace without a result", {trace(QStringLiteral("open_file"), std::nullopt)}, false},
        {"plain text and an array are skipped",
         {trace(QStringLiteral("open_file"), QStringLiteral("opened")), trace(QStringLiteral("open_file"), QStringLiteral("[{\"opened\":true}]"))},
         false},
        {"another tool's own word does not count", {trace(QStringLiteral("read_file"), opened)}, false},
        {"another tool's open proof counts", {trace(QStringLiteral("read_file"), QStringLiteral(R"({"openProof":{"opened":"true"}})"))}, true},
    };
    for (const Proof& c : cases) {
        AssistantAgentRenderPayload payload{.query = QStringLiteral("q"), .markdown = QStringLiteral("m")};
        payload.toolTraces = c.traces;
        // Nothing but the traces is read: a sample's files, receipt and text change nothing.
        AssistantAgentRenderPayload full = test::sampleRenderPayload();
        // Replaces the sample's own traces, which could otherwise decide the outcome, so both
        // payloads must give the same answer for the same traces.
        full.toolTraces = c.traces;
        EXPECT_EQ(payload.hasSuccessfulOpenProof(), c.proven) << c.name;
        EXPECT_EQ(full.hasSuccessfulOpenProof(), c.proven) << c.name;
    }
}

}  // namespace
}  // namespace ploxen
