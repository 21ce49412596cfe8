/*
 * Checks what a presenter shows and returns for each kind of agent command event: trust states,
 * progress, steps and final outcomes. A small fake application hands the presenter callbacks that
 * write to one ordered journal, so a test compares the whole list of effects, including their
 * order and the absence of extra ones. For a final outcome the returned receipt is checked too:
 * what to keep of the conversation and how the command completed. Later tests cover the shortening
 * of status texts, the live wiring with its banner and log, and a presenter with no operations at
 * all.
 */
#include "agent/AgentCommandEffectPresenter.h"

#include "agent/CommandHintBannerService.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ploxen {
namespace {

using Presenter = AgentCommandEffectPresenter;
using Receipt = Presenter::Receipt;
using Completion = Presenter::Completion;
using Persistence = Presenter::Persistence;
using Outcome = AgentCommandOutcome;

// The application as the presenter sees it: every operation writes one journal line.
struct AgentCommandEffectPresenterApp {
    // Shared by all the callbacks below, so the order of lines is the order in which the presenter
    // made its calls.
    QStringList journal;
    bool summaryAnswer = false;
    // Set by default so that a step has something to show; a test sets it to nullopt to stand for
    // a step without a label.
    std::optional<QString> stepLabel = QStringLiteral("Reading files");
    QStringList toolNames;

    // Builds a new presenter on each call. The callbacks hold this object's address, so it must
    // stay in place and outlive the presenter. They read the fields when called, not when built,
    // so a test may change an answer after this returns.
    Presenter presenter()
    {
        Presenter::Operations ops;
        ops.updateProcessingStatus = [this](const QString& text, const QString& code) { journal << QStringLiteral("status(%1,%2)").arg(text, code); };
        // The number is written in its shortest form, so 4.0 seconds reads "4" and 3.5 reads "3.5"
        // in the expected lines.
        ops.showHint = [this](const QString& text, double seconds) { journal << QStringLiteral("hint(%1,%2)").arg(text).arg(seconds); };
        ops.openAssistantChat = [this] { journal << QStringLiteral("chat"); };
        // The question is journaled before it is answered, so a test can tell "asked and refused"
        // from "never asked". Tool names are joined in the order given, with repeats kept.
        ops.shouldOpenWorkflowSummary = [this](const QString& query, const QString& message, const QStringList& tools) {
            journal << QStringLiteral("summary?(%1,%2,%3)").arg(query, message, tools.join(QLatin1Char('+')));
            return summaryAnswer;
        };
        ops.openWorkflowSummary = [this](const QString& query, const QString& message) { journal << QStringLiteral("summary(%1,%2)").arg(query, message); };
        ops.logNotReady = [this](const QString& message) { journal << QStringLiteral("notReadyLog(%1)").arg(message); };
        // Only two readers are filled in. The summary routing rule stays unset, because the
        // shouldOpenWorkflowSummary operation above gives that answer here.
        Presenter::ResultReading reading;
        reading.progressLabel = [this](const AgentStep&) { return stepLabel; };
        reading.executedToolNames = [this](const AssistantAgentExecutionOutcome&) { return toolNames; };
        return Presenter(std::move(ops), std::move(reading));
    }
};

// Makes a finished workflow that differs between success and failure only in its status and final
// message, so a difference in the presenter's effects comes from those two.
AssistantAgentExecutionOutcome workflowOutcome(bool succeeded, const QString& finalMessage)
{
    AssistantAgentExecutionOutcome outcome;
    outcome.query = QStringLiteral("tidy downloads");
    outcome.finalMessage = finalMessage;
    outcome.actionStatus = succeeded ? AssistantActionResultStatus::success : AssistantActionResultStatus::failed;
    // The proposal is present for failures as well, giving the outcome a nested value that the
    // receipt has to carry along.
    outcome.pendingProposal = AssistantAgentPendingProposalPayload{.query = outcome.query, .title = QStringLiteral("Move 3 files")};
    return outcome;
}

TEST(AgentCommandEffectPresenter, TrustStatesShowTheirWordWithTheEllipsisCharacter)
{
    // The expected texts are plain UTF-8 bytes and must go through fromUtf8, as the ellipsis takes
    // three bytes there but is one character in a QString. The finished states, Done and Failed,
    // have no ellipsis.
    const struct {
        TrustStateLanguage state;
        const char* expected;
    } cases[] = {
        {TrustStateLanguage::listening, "status(Listening…,native_tool_listening)"},
        {TrustStateLanguage::planning, "status(Planning…,native_tool_planning)"},
        {TrustStateLanguage::searching, "status(Searching…,native_tool_searching)"},
        {TrustStateLanguage::acting, "status(Working…,native_tool_acting)"},
        {TrustStateLanguage::verifying, "status(Verifying…,native_tool_verifying)"},
        {TrustStateLanguage::done, "status(Done,native_tool_done)"},
        {TrustStateLanguage::error, "status(Failed,native_tool_error)"},
    };
    for (const auto& c : cases) {
        AgentCommandEffectPresenterApp app;
        // The presenter is a temporary that is gone after this statement, so its effect has to be
        // in the journal by the time apply returns.
        app.presenter().apply(c.state);
        // Comparing the whole list also proves that nothing else happened, such as a hint or the
        // chat opening.
        EXPECT_EQ(app.journal, QStringList{QString::fromUtf8(c.expected)}) << c.expected;
        EXPECT_FALSE(app.journal.join(QString()).contains(QStringLiteral("..."))) << "one ellipsis character, not three periods";
    }
}

TEST(AgentCommandEffectPresenter, ProgressShowsItsStatusAndCode)
{
    // Texts are compared exactly: answering ends in three periods while the others use the
    // ellipsis character, so making them uniform in the presenter would fail here. The notReady
    // text is the caller's own; only its code is fixed.
    const struct {
        AgentCommandProgress progress;
        const char* expected;
    } cases[] = {
        {AgentCommandProgress::answering(), "status(Answering...,agent_help)"},
        {AgentCommandProgress::starting(), "status(Starting agent…,agent_starting)"},
        {AgentCommandProgress::thinking(), "status(Agent thinking…,agent_direct)"},
        {AgentCommandProgress::notReady(QStringLiteral("Agent runtime is starting…")), "status(Agent runtime is starting…,agent_not_ready)"},
    };
    for (const auto& c : cases) {
        AgentCommandEffectPresenterApp app;
        app.presenter().apply(c.progress);
        EXPECT_EQ(app.journal, QStringList{QString::fromUtf8(c.expected)}) << c.expected;
    }
}

// While a change waits for the user's Confirm, the pill says so, in an agent phase (shown as
// written), not the last working word.
TEST(AgentCommandEffectPresenter, AChangeWaitingForTheUsersConfirmSaysSo)
{
    AgentCommandEffectPresenterApp app;
    // This state has its own method and takes no argument, so both the text and the code come from
    // the presenter.
    app.presenter().applyAwaitingConfirmation();
    EXPECT_EQ(app.journal, QStringList{QStringLiteral("status(Needs confirmation,agent_needs_confirmation)")});
}

TEST(AgentCommandEffectPresenter, AStepShowsItsLabelWithTheCodeOfItsKind)
{
    const struct {
        AgentStepKind kind;
        // Matters for toolResult only in this table: true gives agent_tool_result_error, while
        // false and nullopt both give agent_tool_result. An unknown result is thus not shown as an
        // error.
        std::optional<bool> toolResultIsError;
        std::optional<QString> label;
        const char* expected;  // empty: nothing shown
    } cases[] = {
        {AgentStepKind::thinking, std::nullopt, QStringLiteral("Thinking"), "status(Thinking,agent_thinking)"},
        {AgentStepKind::toolCall, std::nullopt, QStringLiteral("Listing files"), "status(Listing files,agent_tool_call)"},
        {AgentStepKind::toolResult, true, QStringLiteral("Listing failed"), "status(Listing failed,agent_tool_result_error)"},
        {AgentStepKind::toolResult, false, QStringLiteral("Listed"), "status(Listed,agent_tool_result)"},
        {AgentStepKind::toolResult, std::nullopt, QStringLiteral("Listed"), "status(Listed,agent_tool_result)"},
        {AgentStepKind::textChunk, std::nullopt, QStringLiteral("Writing"), "status(Writing,agent_streaming)"},
        {AgentStepKind::finalAnswer, std::nullopt, QStringLiteral("Done"), "status(Done,agent_final)"},
        {AgentStepKind::error, std::nullopt, QStringLiteral("Failed"), "status(Failed,agent_error)"},
        {AgentStepKind::toolCall, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        AgentCommandEffectPresenterApp app;
        // The label comes from this field whatever the step holds, so the table can pair any kind
        // with any text; the kind only selects the code.
        app.stepLabel = c.label;
        AgentStep step;
        step.kind = c.kind;
        step.toolResultIsError = c.toolResultIsError;
        app.presenter().apply(step);
        // Tests the first byte. An empty expectation must become an empty list, since a list
        // holding one empty string would not equal an untouched journal.
        const QStringList expected = *c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList();
        EXPECT_EQ(app.journal, expected) << c.expected;
    }

    // Without the result parser no step has a label: nothing changes.
    AgentCommandEffectPresenterApp app;
    // Takes the working operations but no result reader. The copied callbacks still write to this
    // app's journal, so an empty journal shows that none was called.
    Presenter withoutParser(app.presenter().operations().value());
    // The app's label is still "Reading files" here, so a presenter that somehow reached the
    // reader would leave a status line.
    withoutParser.apply(AgentStep{});
    EXPECT_TRUE(app.journal.isEmpty());
}

// Each row gives an outcome and the answer to the summary question, then the exact effects and the
// receipt. The receipt has two optional halves: the conversation to keep and the completion to
// report.
TEST(AgentCommandEffectPresenter, EachOutcomeHasItsEffectsAndReceipt)
{
    const QString query = QStringLiteral("tidy downloads");
    const AssistantAgentExecutionOutcome succeeded = workflowOutcome(true, QStringLiteral("Moved 3 files."));
    const AssistantAgentExecutionOutcome failed = workflowOutcome(false, QStringLiteral("Could not reach the folder."));
    const QString found = QStringLiteral("Found 1 file matching \"tax return\": tax-return-2025.pdf in Documents.");
    const QString nothing = QStringLiteral("No files found matching \"ferry\".");
    // The response is the same in all three rows that use this, so the hint stays "Opened Files."
    // and only the success flag and error text change the completion. The find rows build their
    // result directly, as they need the fourth field set to true.
    const auto native = [](bool ok, std::optional<QString> error) {
        return Outcome::native(AgentCommandNativeResult{QStringLiteral("Opened Files."), ok, std::move(error)},
                               Outcome::nativeDoneReason());
    };
    const struct {
        const char* name;
        Outcome outcome;
        // Also true in rows where the question must not be asked, such as unsupported and
        // cancelled: asking would add a "summary?" line and fail the row. For the failed workflow
        // it is asked and answered yes, yet the chat opens.
        bool summaryAnswer;
        // Order counts: the hint comes before the chat, the not-ready log before its hint, and the
        // summary question before the place it selects.
        QStringList journal;
        // The last field of each half is judged separately. When native fails with "No such app.",
        // the kept text "Opened Files." was the hint, so its flag is true, but the error was never
        // shown, so the completion's flag is false. Without an error text the response is reported
        // instead and both are true. A blank response still shows its hint but keeps no
        // conversation. The two notReady rows differ only in their message, and only the agent-off
        // message is kept and opens the chat.
        Receipt receipt;
    } cases[] = {
        {"capabilities", Outcome::capabilities(QStringLiteral("I can move files.")), false, {QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::capabilityConversation, query, QStringLiteral("I can move files."), std::nullopt},
                 Completion{true, std::nullopt, QStringLiteral("agentCommand_capabilities")}}},
        // What a native tool did is kept under its request, whatever became of it: the hint goes.
        // What the hint said is not said again by the chat (the receipt's last field).
        {"native succeeded, its task's error text is not reported", native(true, QStringLiteral("stale")), false,
         {QStringLiteral("hint(Opened Files.,4)")},
         Receipt{Persistence{Persistence::Kind::changeConversation, query, QStringLiteral("Opened Files."), std::nullopt, true},
                 Completion{true, std::nullopt, QStringLiteral("nativeTool_done"), true}}},
        {"native failed without an error text reports the response", native(false, std::nullopt), false,
         {QStringLiteral("hint(Opened Files.,4)")},
         Receipt{Persistence{Persistence::Kind::changeConversation, query, QStringLiteral("Opened Files."), std::nullopt, true},
                 Completion{false, QStringLiteral("Opened Files."), QStringLiteral("nativeTool_done"), true}}},
        {"native failed with an error text", native(false, QStringLiteral("No such app.")), false,
         {QStringLiteral("hint(Opened Files.,4)")},
         Receipt{Persistence{Persistence::Kind::changeConversation, query, QStringLiteral("Opened Files."), std::nullopt, true},
                 Completion{false, QStringLiteral("No such app."), QStringLiteral("nativeTool_done"), false}}},
        {"native without a sentence keeps nothing",
         Outcome::native(AgentCommandNativeResult{QStringLiteral(" "), true, std::nullopt}, Outcome::nativeDoneReason()), false,
         {QStringLiteral("hint( ,4)")}, Receipt{std::nullopt, Completion{true, std::nullopt, QStringLiteral("nativeTool_done"), true}}},
        // A find's result is an answer: it stays in the chat and is kept, the hint only tells it first.
        {"native find answers and is kept",
         Outcome::native(AgentCommandNativeResult{found, true, std::nullopt, true}, Outcome::nativeDoneReason()), false,
         {QStringLiteral("hint(%1,4)").arg(found), QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::answerConversation, query, found, std::nullopt, true},
                 Completion{true, std::nullopt, QStringLiteral("nativeTool_done"), true}}},
        {"native find that found nothing answers too",
         Outcome::native(AgentCommandNativeResult{nothing, false, std::nullopt, true}, Outcome::nativeDoneReason()), false,
         {QStringLiteral("hint(%1,4)").arg(nothing), QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::answerConversation, query, nothing, std::nullopt, true},
                 Completion{false, nothing, QStringLiteral("nativeTool_done"), true}}},
        {"unsupported", Outcome::unsupported(QStringLiteral("Ploxen can't delete files yet")), true,
         {QStringLiteral("hint(Ploxen can't delete files yet,4)")},
         Receipt{std::nullopt, Completion{false, QStringLiteral("Ploxen can't delete files yet"),
                                          QStringLiteral("agentCommand_unsupportedDestructive"), true}}},
        {"notReady", Outcome::notReady(QStringLiteral("Agent starting...")), false,
         {QStringLiteral("notReadyLog(Agent starting...)"), QStringLiteral("hint(Agent starting...,3.5)")},
         Receipt{std::nullopt, Completion{false, QStringLiteral("Agent starting..."), QStringLiteral("agentCommand_notReady"), true}}},
        // The agent switched off: the request and how to turn the agent on stay in the chat.
        {"notReady with the agent off", Outcome::notReady(UserCommandReadiness::agentOff().userMessage()), false,
         {QStringLiteral("notReadyLog(%1)").arg(UserCommandReadiness::agentOff().userMessage()),
          QStringLiteral("hint(%1,3.5)").arg(UserCommandReadiness::agentOff().userMessage()), QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::agentOffConversation, query, UserCommandReadiness::agentOff().userMessage(), std::nullopt,
                             true},
                 Completion{false, UserCommandReadiness::agentOff().userMessage(), QStringLiteral("agentCommand_notReady"), true}}},
        {"workflow that succeeded, routed to the summary", Outcome::workflow(succeeded), true,
         {QStringLiteral("summary?(tidy downloads,Moved 3 files.,list_files+move_file+list_files)"),
          QStringLiteral("summary(tidy downloads,Moved 3 files.)")},
         Receipt{Persistence{Persistence::Kind::workflowConversation, query, QString(), succeeded},
                 Completion{true, std::nullopt, QStringLiteral("agentCommand_completed")}}},
        {"workflow that succeeded, not routed", Outcome::workflow(succeeded), false,
         {QStringLiteral("summary?(tidy downloads,Moved 3 files.,list_files+move_file+list_files)"), QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::workflowConversation, query, QString(), succeeded},
                 Completion{true, std::nullopt, QStringLiteral("agentCommand_completed")}}},
        {"workflow that failed opens the chat even when routed, and still carries its outcome", Outcome::workflow(failed), true,
         {QStringLiteral("summary?(tidy downloads,Could not reach the folder.,list_files+move_file+list_files)"), QStringLiteral("chat")},
         Receipt{Persistence{Persistence::Kind::workflowConversation, query, QString(), failed},
                 Completion{false, QStringLiteral("Could not reach the folder."), QStringLiteral("agentCommand_completed")}}},
        {"cancelled", Outcome::cancelled(), true, {}, Receipt::cancelled()},
    };
    for (const auto& c : cases) {
        AgentCommandEffectPresenterApp app;
        app.summaryAnswer = c.summaryAnswer;
        // The repeated name is deliberate: the expected line list_files+move_file+list_files fails
        // if the presenter removes duplicates or sorts.
        app.toolNames = {QStringLiteral("list_files"), QStringLiteral("move_file"), QStringLiteral("list_files")};
        const Receipt receipt = app.presenter().apply(c.outcome, query);
        // The case name is added to the failure text because all rows share these two checks.
        EXPECT_EQ(app.journal, c.journal) << c.name;
        EXPECT_EQ(receipt, c.receipt) << c.name;
    }
    // The cancelled row compares the presenter's receipt with this same factory, so these checks
    // pin down what it holds: nothing to keep and nothing to report.
    EXPECT_FALSE(Receipt::cancelled().persistence);
    EXPECT_FALSE(Receipt::cancelled().completion);
}

// The limit is 34 characters. "Searching the web for the latest n" has exactly 34 and stays whole;
// one more letter cuts it to its first 31 plus three periods, again 34.
TEST(AgentCommandEffectPresenter, LoadingLabelShortensAgentStatusTexts)
{
    const QString forty = QStringLiteral("Reading the quarterly report and the notes");
    // Fails at once if the text is edited, since the row using left(40) needs a text longer than
    // 40 to cut.
    ASSERT_EQ(forty.size(), 42);
    const QString combining = QString(QStringLiteral("e\u0301")).repeated(34);  // 34 characters, 68 code units
    // Length is counted in visible characters, not code units. The 34 accented letters stay whole
    // at 68 units; with one more, 31 letters (62 units) remain before the periods, so no accent is
    // split from its letter. A blank status gives no label, and the two generic agent texts become
    // "Thinking" whatever their case. In the row with four spaces, the first 31 characters end in
    // three of them, which are trimmed before the periods are added, leaving "Reading the
    // quarterly report...".
    const struct {
        QString status;
        std::optional<QString> label;
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("Agent thinking…"), QStringLiteral("Thinking")},
        {QStringLiteral("  AGENT WORKING...\n"), QStringLiteral("Thinking")},
        {QStringLiteral("Starting agent…"), QStringLiteral("Starting agent...")},
        {QStringLiteral("Reading\nfiles…"), QStringLiteral("Reading files...")},
        {QStringLiteral("Searching the web for the latest n"), QStringLiteral("Searching the web for the latest n")},
        {QStringLiteral("Searching the web for the latest ne"), QStringLiteral("Searching the web for the lates...")},
        {QStringLiteral("Moving report_final_2026.pdf now to Archive"), QStringLiteral("Moving report_final_2026.pdf no...")},
        {forty.left(40), QStringLiteral("Reading the quarterly report an...")},
        {QStringLiteral("Reading the quarterly report    and more words"), QStringLiteral("Reading the quarterly report...")},
        {combining, combining},
        {combining + QStringLiteral("e"), combining.left(62) + QStringLiteral("...")},
    };
    for (const auto& c : cases) {
        // Compares optionals, so a missing label and an empty one are different results.
        EXPECT_EQ(Presenter::loadingLabel(c.status), c.label) << c.status.toStdString();
    }
}

// The banner as the agent command flow reaches it, in a test.
struct AgentCommandEffectPresenterBanner final : CommandHintBannerService {
    QStringList shown;
    // Records the call in place of drawing anything, with the seconds in the same short form as
    // the fake application uses.
    void show(const QString& text, double seconds) override { shown << QStringLiteral("%1,%2").arg(text).arg(seconds); }
};

TEST(AgentCommandEffectPresenter, LiveShowsHintsOnTheBannerLogsNotReadyAndAsksTheSummaryRules)
{
    // Created before any presenter call so that it sees the log lines those calls write.
    test::LogCapture logs;
    QStringList journal;
    // Supplies only the status, chat and summary callbacks. Hints, the not-ready log and the
    // summary decision come from live itself, which is what this test is about. Each call gives a
    // new presenter, but all write to the one journal.
    const auto live = [&journal](Presenter::ResultReading reading) {
        return Presenter::live([&journal](const QString& text, const QString& code) { journal << text + QLatin1Char(',') + code; },
                               [&journal] { journal << QStringLiteral("chat"); },
                               [&journal](const QString& query, const QString& message) { journal << QStringLiteral("summary(%1,%2)").arg(query, message); },
                               std::move(reading));
    };
    {
        // Lives only inside this block. It is installed by address, and its destruction at the
        // closing brace sets up the check that follows.
        AgentCommandEffectPresenterBanner banner;
        CommandHintBannerService::install(&banner);
        const Receipt receipt = live({}).apply(Outcome::notReady(QStringLiteral("Agent runtime is offline")), QStringLiteral("q"));
        EXPECT_EQ(banner.shown, QStringList{QStringLiteral("Agent runtime is offline,3.5")});
        EXPECT_EQ(logs.count({QStringLiteral("🤖 [Ploxen] Agent command not ready: Agent runtime is offline")}), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
        // Stops the test here if there is no completion, because the next line dereferences it.
        ASSERT_TRUE(receipt.completion);
        EXPECT_EQ(receipt.completion->wakeWordReason, QStringLiteral("agentCommand_notReady"));
    }
    // A banner that went away is no longer reached.
    logs.clear();
    // With no banner the hint has nowhere to go; the call must still return normally and leave a
    // log line naming what is unbound.
    live({}).apply(Outcome::unsupported(QStringLiteral("No.")), QStringLiteral("q"));
    EXPECT_TRUE(logs.contains(QStringLiteral("unbound: command hint banner")));

    // Without the research presentation rules a workflow's answer goes to the chat; with them, the
    // rules decide, never forcing the summary.
    const Outcome workflow = Outcome::workflow(workflowOutcome(true, QStringLiteral("Done.")));
    live({}).apply(workflow, QStringLiteral("tidy"));
    // The journal has not been cleared since the start, so a single "chat" also shows that the two
    // hint calls above neither opened the chat nor set a status.
    EXPECT_EQ(journal, QStringList{QStringLiteral("chat")});
    journal.clear();
    Presenter::ResultReading reading;
    reading.executedToolNames = [](const AssistantAgentExecutionOutcome&) { return QStringList{QStringLiteral("web_search")}; };
    // Tools come before the message here, the reverse of shouldOpenWorkflowSummary; both calls
    // must keep their own order. The force flag is journaled as a number, so the expected 0 means
    // false.
    reading.routesWorkflowOutputToSummaryWorkspace = [&journal](const QString& query, const QStringList& tools, const QString& message, bool force) {
        journal << QStringLiteral("rules(%1,%2,%3,%4)").arg(query, tools.join(QLatin1Char('+')), message).arg(force);
        return true;
    };
    live(reading).apply(workflow, QStringLiteral("tidy"));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("rules(tidy,web_search,Done.,0)"), QStringLiteral("summary(tidy,Done.)")}));
}

// A default-constructed presenter has no callbacks, yet callers still get a usable receipt for
// every outcome tried here.
TEST(AgentCommandEffectPresenter, WithoutOperationsItAnswersAsAnAbsentPresenter)
{
    Presenter absent;
    // Nothing can be observed, so the check is simply that the call returns.
    absent.apply(TrustStateLanguage::acting);
    EXPECT_EQ(absent.apply(Outcome::cancelled(), QStringLiteral("q")), Receipt::cancelled());
    // The completion still carries the message and reason, but nothing is kept, and the last field
    // is left at its default where the table's notReady rows set true: no hint could be shown.
    EXPECT_EQ(absent.apply(Outcome::notReady(QStringLiteral("Agent starting...")), QStringLiteral("q")),
              (Receipt{std::nullopt, Completion{false, QStringLiteral("Agent starting..."), QStringLiteral("agentCommand_notReady")}}));
    // The workflow outcome is empty, so the error text checked here is the presenter's own fixed
    // message and not one taken from the outcome.
    EXPECT_EQ(absent.apply(Outcome::workflow({}), QStringLiteral("q")).completion->errorMessage, Presenter::unavailableMessage());
}

}  // namespace
}  // namespace ploxen
