/*
 * Builds sample records by plain assignment, with larger ones assembled from smaller ones.
 * sampleRenderPayload takes in the structured payload, the agent loop and the subagent spawner;
 * sampleThreadMetadata borrows its file results and sampleAgentStep its frames. Apart from the
 * constant confirmation token, each call returns a fresh value, so a test may alter its copy
 * freely. Ids and texts such as `sa-1`, `loop-1` and `j-1` recur across the functions, so a change
 * to one usually has to be made in the others too.
 */
#pragma once

// Assistant payload records with every field and frame filled in, for the payload tests and the
// chat-opening benchmark. Fixed ids and dates, so two builds are equal.

#include "agent/AgentStep.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantActionSuggestion.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantConversationRecords.h"
#include "records/AssistantKnowledgeRecord.h"

#include <QUuid>

namespace ploxen::test {

// Pads `n` with zeros to the twelve digits of the last group, so 7 ends in 000000000007. `n` must
// not be negative, since a minus sign makes the text unparsable and QUuid then yields a null id.
// The single samples below use 1 to 14, file results count from 100 and group entries from 10000.
inline QUuid sampleUuid(int n)
{
    return QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Built on the first call and handed out by reference, so the undo action of the structured
// payload and the undo context of the thread metadata carry the same token.
inline const QString& sampleConfirmationToken()
{
    static const QString token = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");
    return token;
}

// Shared by the thread metadata and the action request. Its `plan` mode and `byTopic` strategy
// differ from the `execute` and `byType` that sampleRenderPayload uses, so the samples together
// cover more than one enum value.
inline AssistantFileOperationContext sampleFileOperation()
{
    return {AssistantFileOperationMode::plan, QStringLiteral("/home/u/Downloads"), AssistantFileOrganizationStrategy::byTopic,
            AssistantFileSortMode::dateModified, true};
}

inline AssistantAgentStructuredPayload sampleStructuredPayload()
{
    AssistantAgentStructuredPayload p;
    p.version = 2;
    p.workflow = AssistantAgentStructuredWorkflow::file;
    p.executionMode = AssistantAgentStructuredExecutionMode::receipt;
    p.summary = QStringLiteral("Sorted 3 files");
    p.reasoningDetails = QStringLiteral("By topic");
    // Nested records here and below are filled by position. A member inserted or moved in one of
    // these structs shifts the values after it, and where the types still convert the compiler
    // does not complain.
    p.primaryResults = {{QStringLiteral("r1"), AssistantAgentStructuredPrimaryResultKind::fileGroup, QStringLiteral("Invoices"),
                         QStringLiteral("2 files"), QStringLiteral("body"), QStringLiteral("/home/u/Invoices"),
                         QStringLiteral("https://example.org"), 2048, QStringLiteral("2026-12-01T10:00:00Z"), 2, 4096,
                         {{QStringLiteral("a.pdf"), QStringLiteral("/home/u/Invoices/a.pdf"), AssistantAgentFileEntryKind::file, 1024,
                           QStringLiteral("yesterday")}},
                         1}};
    p.sections = {{QStringLiteral("s1"), QStringLiteral("Steps"), AssistantAgentStructuredSectionKind::keyPoints, {QStringLiteral("one")}}};
    // The confirmed action id is the tool name, a colon and the token. sampleThreadMetadata builds
    // the same text for its undo context and also uses journal `j-1`, so the two describe one undo
    // and have to change together.
    p.nextActions = {{QStringLiteral("undo"), QStringLiteral("Undo"), AssistantAgentStructuredNextActionKind::confirm,
                      AssistantAgentStructuredNextActionStyle::primary, QStringLiteral("Undo it."),
                      {{QStringLiteral("toolName"), QStringLiteral("undo_file_operation")},
                       {QStringLiteral("confirmedActionId"), QStringLiteral("undo_file_operation:") + sampleConfirmationToken()},
                       {QStringLiteral("query"), QStringLiteral("undo the sort")},
                       {QStringLiteral("journalId"), QStringLiteral("j-1")}}}};
    // Each of the four lists holds a different name, so a reader or writer that swaps two of them
    // produces a visible difference.
    p.executionReceipt = AssistantAgentStructuredExecutionReceiptPayload{
        QStringLiteral("Done"), QStringLiteral("3 moved"), QStringLiteral("/home/u"), AssistantFileOrganizationStrategy::hybridTopicType, 3,
        {QStringLiteral("Invoices")}, {QStringLiteral("b.pdf")}, {QStringLiteral("c.tmp")}, {QStringLiteral("d.lock")}};
    return p;
}

// Fills the loop record for sampleRenderPayload, through which it also reaches sampleAgentStep.
// The scores in it (0.875, 91.5, 95.25) are exact binary fractions, so comparing them as doubles
// after a round trip needs no tolerance.
inline AssistantAgentLoopPayload sampleAgentLoop()
{
    AssistantAgentLoopPayload loop;
    loop.version = 1;
    loop.loopId = QStringLiteral("loop-1");
    loop.maxIterations = 6;
    loop.resourceBudget = AssistantAgentResourceBudgetPayload{1, QStringLiteral("bounded"), 6, 12, 65536, 50, 1048576, 2, 3, false, false,
                                                              QStringLiteral("default")};
    loop.coordinator = {QStringLiteral("single"), QStringLiteral("plan_then_act"), QStringLiteral("sort files")};
    loop.specialist = {QStringLiteral("files"), QStringLiteral("Files"), QStringLiteral("local"), QStringLiteral("find_files")};
    loop.delegation = AssistantAgentLoopDelegationPayload{QStringLiteral("handoff-v1"), QStringLiteral("files"), QStringLiteral("find_files"),
                                                          {QStringLiteral("find_files")}, {QStringLiteral("run_command")},
                                                          {QStringLiteral("in:1")}, {QStringLiteral("out:1")}, QStringLiteral("files")};
    loop.iterations = {{1, QStringLiteral("act"), QStringLiteral("specialist"), QStringLiteral("done"), QStringLiteral("found 3")}};
    loop.reflection = {QStringLiteral("ok"), 0.875, QStringLiteral("none"), QStringLiteral("finish")};
    // The status says `not_needed`, yet a retry text and an error code follow: the aim is a value
    // in each field, not a state that a real run would reach.
    loop.repair = AssistantAgentLoopRepairPayload{QStringLiteral("not_needed"), 0, 2, true, QStringLiteral("Try again"),
                                                  QStringLiteral("not_found"), QStringLiteral("ENOENT")};
    loop.guardrails = {true, true, true, false};
    loop.stopCondition = QStringLiteral("answered");
    // The graph holds one node, `p1`, while `p2` is only named by id in the two lists before it.
    // The node's `sa-1` is the subagent that sampleSpawner selects.
    loop.planGraph = AssistantAgentPlanGraphPayload{
        QStringLiteral("linear"), QStringLiteral("sort"), QStringLiteral("running"), 2, 1, {QStringLiteral("p2")}, {QStringLiteral("p2")},
        {{QStringLiteral("p1"), 1, QStringLiteral("act"), QStringLiteral("specialist"), QStringLiteral("done"), QStringLiteral("find_files"),
          QStringLiteral("sa-1"), {}, {QStringLiteral("in:1")}, {QStringLiteral("out:1")}, QStringLiteral("read only"), QStringLiteral("find")}}};
    loop.evaluation = AssistantAgentLoopEvaluationPayload{
        1, QStringLiteral("rubric"), 91.5, true,
        {{QStringLiteral("c1"), QStringLiteral("Scope"), QStringLiteral("passed"), 95.25, QStringLiteral("in scope"), {QStringLiteral("e:1")}}},
        {QStringLiteral("none")}, QStringLiteral("finish"), QStringLiteral("good")};
    return loop;
}

// `sa-1` ties the record together: it appears in the dispatch policy, the selection, the execution
// order and the candidate, as well as in the plan node of sampleAgentLoop. `sa-2` and `sa-0` are
// named only as ids and have no candidate of their own.
inline AssistantAgentSubagentSpawnerPayload sampleSpawner()
{
    AssistantAgentSubagentSpawnerPayload s;
    s.version = 1;
    s.status = QStringLiteral("ran");
    s.strategy = QStringLiteral("bounded");
    s.spawnMode = QStringLiteral("sequential");
    s.maxConcurrent = 2;
    s.dispatchPolicy = AssistantAgentSubagentDispatchPolicyPayload{
        QStringLiteral("dag"), QStringLiteral("serial"), 1, 2, true, {QStringLiteral("sa-1")}, {QStringLiteral("sa-2")},
        QStringLiteral("promoted"), QStringLiteral("read only"), QStringList{QStringLiteral("proof:1")}, QStringLiteral("policy")};
    s.parallelExecution = AssistantAgentSubagentParallelExecutionPayload{
        1, QStringLiteral("done"), QStringLiteral("fan_out"), QStringLiteral("g-1"), 2, 2, {QStringLiteral("find_files")},
        {QStringLiteral("i-1")}, QStringList{QStringLiteral("tc:1")}, QStringList{QStringLiteral("tr:1")}, QStringList{QStringLiteral("p:1")},
        QStringLiteral("parallel")};
    s.spawnedCount = 1;
    s.selectedSubagentIds = {QStringLiteral("sa-1")};
    s.executionOrder = QList<AssistantAgentSubagentExecutionStepPayload>{
        {1, QStringLiteral("sa-1"), {QStringLiteral("find_files")}, {}, {QStringLiteral("h:1")}}};
    s.candidates = {{QStringLiteral("sa-1"), QStringLiteral("Finder"), QStringLiteral("local"), QStringLiteral("selected"), 1,
                     QStringList{QStringLiteral("sa-0")}, {QStringLiteral("find_files")}, {QStringLiteral("find_files")},
                     {QStringLiteral("in:1")}, {QStringLiteral("out:1")}, QStringList{QStringLiteral("h:1")}, QStringLiteral("best")}};
    s.guardrails = {true, true, true, true};
    s.reason = QStringLiteral("one is enough");
    return s;
}

// A finished answer with every frame: `fileCount` file results and a group of `groupEntryCount`
// entries (as many as file results unless given).
inline AssistantAgentRenderPayload sampleRenderPayload(int fileCount = 2, int groupEntryCount = -1)
{
    // Any negative count means "as many as file results". Zero is a real request: it gives a group
    // without entries.
    if (groupEntryCount < 0)
        groupEntryCount = fileCount;
    AssistantAgentRenderPayload p;
    p.query = QStringLiteral("sort my downloads");
    p.markdown = QStringLiteral("Sorted **3** files.");
    p.structuredPayload = sampleStructuredPayload();
    p.reasoningDetails = QStringLiteral("reasoning");
    p.progressSummary = QStringLiteral("Done");
    p.progressSteps = {{sampleUuid(1), QStringLiteral("Looking"), QStringLiteral("Downloads"), AssistantAgentProgressStepState::completed}};
    p.toolTraces = {{sampleUuid(2), QStringLiteral("open_file"), QStringLiteral("Open file"), QStringLiteral("{\"path\":\"/a\"}"),
                     QStringLiteral("{\"opened\":false}"), false}};
    // The last value is the number of files the group leaves out. With 5 files and 2 entries it is
    // 3; with 2 files and 5 entries the difference would be -3, so it is held at 0.
    AssistantAgentFileGroupPayload group{sampleUuid(3), QStringLiteral("Invoices"), QStringLiteral("PDF"), fileCount, 1 << 20, {},
                                         std::max(0, fileCount - groupEntryCount)};
    // One pass fills both lists, so a group never gets more than `fileCount` entries, even when
    // more were asked for. The other parts of the payload are fixed: the text still says 3 files
    // whatever the counts are.
    for (int i = 0; i < fileCount; ++i) {
        const QString name = QStringLiteral("file-%1.pdf").arg(i);
        // Result and entry share a name but differ in id, folder, kind, size and date, so mixing
        // them up shows. The two id ranges stay apart up to 9900 files; the next one would get 100
        // + 9900 = 10000, the id of the first group entry.
        p.fileResults << AssistantAgentFileResultPayload{sampleUuid(100 + i), name, QStringLiteral("/home/u/Downloads/") + name,
                                                         AssistantAgentFileEntryKind::file, 1000 + i, Date(7.5e8 + i)};
        if (i < groupEntryCount)
            group.items << AssistantAgentFileEntryPayload{sampleUuid(10000 + i), name, QStringLiteral("/home/u/Invoices/") + name,
                                                      AssistantAgentFileEntryKind::folder, 2000 + i, Date(7.6e8 + i)};
    }
    // The list takes a copy of the group, so this has to come after the loop; entries added to
    // `group` later would not reach the payload.
    p.fileGroups = {group};
    p.fileOperationMode = AssistantFileOperationMode::execute;
    p.filePlan = AssistantAgentFilePlanPayload{
        QStringLiteral("/home/u/Downloads"), AssistantFileOrganizationStrategy::byType, 3, 1,
        {{sampleUuid(4), QStringLiteral("PDF"), QStringLiteral("/home/u/Downloads/PDF"), 3, {QStringLiteral("a.pdf")}}}};
    // The last three lists are left empty here, while the receipt in sampleStructuredPayload fills
    // its lists, so both cases are covered.
    p.fileExecutionReceipt = AssistantAgentFileExecutionReceiptPayload{
        QStringLiteral("/home/u/Downloads"), AssistantFileOrganizationStrategy::byType, 3, {QStringLiteral("PDF")}, {}, {}, {}};
    p.actionConfirmations = {{sampleUuid(5), QStringLiteral("Moved 3 files"), QStringLiteral("to PDF"), true}};
    p.taskFrame = AssistantAgentTaskFramePayload{
        QStringLiteral("sort"), QStringLiteral("act"), QStringLiteral("find_files"), QStringLiteral("local"), QStringLiteral("move"),
        {true, true, false, true}, {true, QStringLiteral("ctx-1"), QStringLiteral("earlier"), 3, 4},
        {{QStringLiteral("t1"), QStringLiteral("Find"), QStringLiteral("done")}}, {true, QStringLiteral("passed"), QStringLiteral("ok")},
        QStringLiteral("finish")};
    // The pool's 20 and 12 return in its assembly step, whose text says `12 left`; change them
    // together.
    p.toolPool = AssistantAgentToolPoolPayload{
        20, 12, QStringLiteral("find_files"), QStringLiteral("local"), QStringLiteral("ask"),
        AssistantAgentPermissionPolicyPayload{QStringLiteral("strict"), QStringLiteral("deny"), QStringLiteral("allow"), QStringLiteral("ask"),
                                              true, {QStringLiteral("ask")}, {QStringLiteral("run_command")},
                                              {QStringLiteral("move_file")}, QStringLiteral("policy")},
        QList<AssistantAgentToolPoolAssemblyStepPayload>{{QStringLiteral("a1"), QStringLiteral("Enumerate"), QStringLiteral("done"), 20, 12,
                                                          QStringLiteral("12 left")}},
        {QStringLiteral("read_only")}, true,
        {{QStringLiteral("find_files"), QStringLiteral("local"), true, true, false, 0.5, QStringLiteral("fits")}}};
    p.agentLoop = sampleAgentLoop();
    p.subagentSpawner = sampleSpawner();
    // `loop-1` is the id set in sampleAgentLoop, which makes this the transcript of that loop. The
    // numbers agree as well: 12 less 8 is the 4 after the flag.
    p.sidechainTranscript = AssistantAgentSidechainTranscriptPayload{
        1, QStringLiteral("tr-1"), QStringLiteral("loop"), QStringLiteral("loop-1"), 12, 8, true, 4,
        {{1, QStringLiteral("tool"), QStringLiteral("specialist"), QStringLiteral("ok"), QStringLiteral("found"), QStringLiteral("find_files"),
          QStringLiteral("ptr:1")}}};
    p.contextCompaction = AssistantAgentContextCompactionPayload{
        1, QStringLiteral("layers"), QStringLiteral("ok"), true, 900000, 65536, {QStringLiteral("ptr:1")},
        {{QStringLiteral("l1"), QStringLiteral("Recent"), QStringLiteral("kept"), QStringLiteral("recent"), QStringLiteral("in:1"),
          QStringLiteral("out:1")}}};
    p.memoryFrame = AssistantAgentMemoryFramePayload{1, QStringLiteral("workspace"), QStringLiteral("loaded"), QStringLiteral("/home/u/.mem"),
                                                     2048, 65536, QStringLiteral("sha256:00"), QStringLiteral("ptr:m"), 1,
                                                     {{1, QStringLiteral("fact"), QStringLiteral("likes PDFs"), QStringLiteral("ptr:a")}},
                                                     QStringLiteral("memory")};
    // `pc-1` stands both as the chosen id and as the id of the only candidate, so looking up the
    // choice finds it.
    p.plannerFrame = AssistantAgentPlannerFramePayload{
        1, QStringLiteral("rank"), QStringLiteral("pc-1"), 1,
        {{QStringLiteral("pc-1"), QStringLiteral("Find"), QStringLiteral("selected"), 0.75, QStringLiteral("find_files"),
          QStringLiteral("local"), QStringLiteral("best"), {QStringLiteral("e:1")}}},
        {true, true, true}};
    p.errors = {{sampleUuid(6), QStringLiteral("2 files were hidden"), true}};
    return p;
}

// Nests a file artifact inside a turn and the turn inside the thread's metadata. The dates end in
// quarters and halves, which a double holds exactly at this size, so a format that drops the
// fraction is noticed while a faithful one compares equal.
inline AssistantThreadMetadata sampleThreadMetadata()
{
    AssistantSessionFileArtifact artifact{sampleUuid(7), QStringLiteral("sort"), QStringLiteral("/home/u"), Date(7.7e8 + 0.25), {}, 2};
    // Two results, matching the 2 that closes the artifact. They have the ids 100 and 101, the
    // same as in any payload built with at least two files.
    artifact.items = sampleRenderPayload(2).fileResults;
    AssistantToolBackedTurnMetadata turn{QStringLiteral("sort"), true, false, Date(7.7e8 + 0.5), sampleFileOperation(), {artifact},
                                         AssistantUndoFollowUpContext{QStringLiteral("undo the sort"),
                                                                      QStringLiteral("undo_file_operation:") + sampleConfirmationToken(),
                                                                      QStringLiteral("j-1"), QStringLiteral("/home/u/.journal")}};
    return {sampleUuid(8), QStringLiteral("we sorted files"), QStringLiteral("conv-1"), QStringLiteral("files"),
            AssistantConversationRoutingMode::conversationalWithTools, turn};
}

// A reminder request that also carries a file operation and a clarifying question. No single
// request needs them all, but a field left empty could be lost in conversion unnoticed.
inline AssistantActionRequest sampleActionRequest()
{
    return {sampleUuid(9), AssistantActionIntent::createReminder, QStringLiteral("Create reminder"), QStringLiteral("call Mo"),
            {{QStringLiteral("text"), QStringLiteral("call Mo")}}, false, AssistantActionExecutionMode::confirmRequired,
            AssistantActionResolvedFeature::reminders, AssistantActionResultKind::clarification, sampleFileOperation(),
            QStringLiteral("When?"), true};
}

// The two fractions, 0.5 and 0.25, differ so that swapping them shows. A work timer source with a
// calendar connector is again a mix made for coverage.
inline AssistantSourceReference sampleSourceReference()
{
    return {sampleUuid(10), AssistantKnowledgeSourceType::workTimer, QStringLiteral("Focus"), QStringLiteral("45 min"), Date(7.8e8),
            0.5, QStringLiteral("timer:1"), AssistantConnectorProvider::outlookCalendar, AssistantKnowledgeDomain::connector, 0.25,
            AssistantKnowledgeSyncState::stale};
}

// The row has two ids, 11 and 12, kept different so that code using one in place of the other
// fails a comparison.
inline AssistantStructuredResultPayload sampleStructuredResult()
{
    return {QStringLiteral("Reminders"), AssistantStructuredResultKind::mixed,
            {{sampleUuid(11), AssistantStructuredResultRowKind::reminder, sampleUuid(12), QStringLiteral("Call Mo"), QStringLiteral("today"),
              QStringLiteral("open"), false}},
            QStringLiteral("1 open")};
}

// Uses the `direct` execution mode, where sampleActionRequest uses `confirmRequired`.
inline AssistantActionSuggestion sampleSuggestion()
{
    return {sampleUuid(13), AssistantActionSuggestionType::createReport, QStringLiteral("Report"), QStringLiteral("write a report"),
            QStringLiteral("note:1"), AssistantActionExecutionMode::direct};
}

// Sets the optional fields and the eight frames that stepSummary looks for, although a final
// answer would not need tool fields. The error flag is set to false, which is different from
// leaving it unset.
inline AgentStep sampleAgentStep()
{
    AgentStep step;
    step.id = sampleUuid(14);
    step.kind = AgentStepKind::finalAnswer;
    step.timestamp = Date(7.9e8 + 0.125);
    step.toolName = QStringLiteral("find_files");
    step.toolArguments = QStringLiteral("{}");
    step.toolResultContent = QStringLiteral("[]");
    step.toolResultIsError = false;
    step.text = QStringLiteral("Done");
    step.conversationId = QStringLiteral("conv-1");
    // Built once and then copied from frame by frame. The frames do not depend on the file count,
    // so 1 merely keeps the unused file lists short.
    const AssistantAgentRenderPayload render = sampleRenderPayload(1);
    step.taskFrame = render.taskFrame;
    step.toolPool = render.toolPool;
    step.agentLoop = render.agentLoop;
    step.subagentSpawner = render.subagentSpawner;
    step.sidechainTranscript = render.sidechainTranscript;
    step.contextCompaction = render.contextCompaction;
    step.memoryFrame = render.memoryFrame;
    step.plannerFrame = render.plannerFrame;
    return step;
}

}  // namespace ploxen::test
