/*
 * Runs AgentCommandCoordinator against scripted operations and checks which of them it calls, in
 * what order, and how the run ends. A command tries capabilities, a rule-based plan, the refusal
 * of deletions, the classifier and lastly an agent workflow. ScriptedOperations records each call,
 * while the fixture supplies the callbacks and a virtual clock that lets prompts stay open without
 * real waiting. Other tests end the dictation cycle part-way, follow trust states and streamed
 * steps to the caller, and use the coordinator's default operations. The last ones cover the small
 * record types.
 */
#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"

#include "agent/TrustStateDelegate.h"
#include "platform/Async.h"
#include "platform/MainThread.h"
#include "support/EventLoop.h"
#include "support/EverydayFileRequests.h"
#include "support/KeptDocuments.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace ploxen {

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of
// AgentCommandOutcome. Inside the unnamed namespace below it would not be found, and failed
// comparisons would lose this readable text.
inline void PrintTo(const AgentCommandOutcome& outcome, std::ostream* os)
{
    *os << outcome.description().toStdString();
}

namespace {

using Coordinator = AgentCommandCoordinator;
using Progress = AgentCommandProgress;
using Outcome = AgentCommandOutcome;

AgentVoiceControlPlan plan(const char* intent)
{
    return AgentVoiceControlPlan{QString::fromUtf8(intent), false};
}

// The title "Agent" shows up again in the recorded calls, as in "executeWorkflow Agent open my
// downloads".
AssistantActionRequest workflowRequest(QMap<QString, QString> payload)
{
    AssistantActionRequest request;
    request.id = QUuid::createUuid();
    request.intent = AssistantActionIntent::agentWorkflow;
    request.title = QStringLiteral("Agent");
    request.payload = std::move(payload);
    return request;
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Turns a report into text so that a whole sequence can be compared as one string list. Just
// notReady carries a message, and that is appended after the word.
QString progressText(const Progress& progress)
{
    switch (progress.kind()) {
    case Progress::Kind::notReady:
        return QStringLiteral("notReady ") + progress.message();
    case Progress::Kind::answering:
        return QStringLiteral("answering");
    case Progress::Kind::starting:
        return QStringLiteral("starting");
    case Progress::Kind::thinking:
        return QStringLiteral("thinking");
    }
    return {};
}

// Operations answering as scripted, noting each call with the arguments that matter.
struct ScriptedOperations {
    QStringList calls;
    // While unset, the command does not count as a question about capabilities and the run goes on
    // to the next route.
    std::optional<AssistantActionRequest> capabilitiesRequest;
    ActionResult capabilitiesResult = ActionResult::success(QStringLiteral("I can open apps and find files."));
    std::optional<AgentVoiceControlPlan> rulePlan;
    bool destructive = false;
    std::optional<AgentVoiceControlPlan> classifiedPlan;
    // The file the model's plan found for a question that finding does not answer.
    std::optional<AgentVoiceControlPlan> fileToRead;
    AgentCommandNativeResult nativeResult{QStringLiteral("Opened Downloads."), true, std::nullopt};
    // What the dispatcher does while it runs: trust states it reports, then prompts it asks.
    std::vector<TrustStateLanguage> trustStates;
    bool reportFromWorkerThread = false;
    QStringList prompts;
    std::vector<bool> promptAnswers;  // what the guarded confirmation answered, per prompt
    // Called after the trust states are reported and before the first prompt, so a test can end
    // the cycle or look at the state at exactly that point.
    std::function<void()> whileDispatching;
    QMap<QString, QString> workflowPayload{{QStringLiteral("query"), QStringLiteral("q")}};
    UserCommandReadiness readiness = UserCommandReadiness::ready();
    std::vector<AgentStep> streamedSteps;
    std::function<void()> whileWorkflowRuns;
    AssistantAgentExecutionOutcome executed{{}, QStringLiteral("q"), QStringLiteral("Done."),
                                            AssistantActionResultStatus::success, false};

    // Plays the native dispatcher in a fixed order: trust states, then the hook, then the prompts.
    // Each prompt is awaited before the next is asked, and the answers are stored in the same
    // order. The result does not depend on the answers.
    QCoro::Task<AgentCommandNativeResult> dispatch(std::shared_ptr<TrustStateDelegate> delegate,
                                                   Coordinator::ConfirmationHandler confirm)
    {
        const auto report = [this, delegate] {
            for (TrustStateLanguage state : trustStates)
                delegate->setTrustState(state);
        };
        // The join ensures that all states have been reported before the hook runs. It says
        // nothing about when the caller receives them.
        if (reportFromWorkerThread)
            std::thread(report).join();
        else
            report();
        if (whileDispatching)
            whileDispatching();
        for (const QString& prompt : prompts)
            promptAnswers.push_back(co_await confirm(prompt));
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return AgentCommandNativeResult(nativeResult);
    }

    // All steps are sent before the hook runs, so the hook can check that they have already
    // arrived while the workflow is still going.
    QCoro::Task<AssistantAgentExecutionOutcome> runWorkflow(Coordinator::StepHandler onStep)
    {
        for (const AgentStep& step : streamedSteps)
            onStep(step);
        if (whileWorkflowRuns)
            whileWorkflowRuns();
        // Tests build their expected outcome from this field after the run, so it has to keep its
        // value.
        co_return AssistantAgentExecutionOutcome(executed);
    }

    // Wraps a value in a task for operations that must return one. The parameter is taken by
    // value, so the scripted field keeps its own copy and can be read again afterwards.
    template <typename T>
    static QCoro::Task<T> ready(T value)
    {
        co_return value;
    }

    // The lambdas hold a pointer to this object, which therefore has to outlive the run. Each one
    // notes its call before it answers, so the order of the entries is the order in which the
    // coordinator asked.
    Coordinator::Operations operations()
    {
        Coordinator::Operations ops;
        ops.routeCapabilities = [this](const QString& text) {
            calls << QStringLiteral("routeCapabilities ") + text;
            return capabilitiesRequest;
        };
        ops.executeAction = [this](AssistantActionRequest request) {
            calls << QStringLiteral("executeAction ") + request.title;
            return ready(capabilitiesResult);
        };
        ops.nativeVoicePlan = [this](const QString& text) {
            calls << QStringLiteral("nativeVoicePlan ") + text;
            return rulePlan;
        };
        // A missing front application is written as "-", which keeps it distinct from an empty
        // name.
        ops.classify = [this](QString text, bool selection, std::optional<QString> front) {
            calls << QStringLiteral("classify %1 selection=%2 front=%3")
                         .arg(text, flag(selection), front.value_or(QStringLiteral("-")));
            return ready(AgentVoicePlanUnderstood{classifiedPlan, fileToRead});
        };
        // The last argument is ignored and so does not appear in the record; a test cannot check
        // it through calls.
        ops.dispatchNative = [this](QString text, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate> delegate,
                                    Coordinator::ConfirmationHandler confirm, std::optional<QString>) {
            calls << QStringLiteral("dispatchNative %1 %2").arg(text, plan.intent);
            return dispatch(std::move(delegate), std::move(confirm));
        };
        ops.isUnsupportedDestructiveCommand = [this](const QString& text) {
            calls << QStringLiteral("isUnsupportedDestructiveCommand ") + text;
            return destructive;
        };
        // The fileToRead suffix is added just when a plan is passed, so the ordinary workflow
        // entries also prove that none was handed over.
        ops.makeWorkflowRequest = [this](const QString& text, bool canary, const std::optional<AgentVoiceControlPlan>& file) {
            calls << QStringLiteral("makeWorkflowRequest %1 canary=%2").arg(text, flag(canary))
                         + (file ? QStringLiteral(" fileToRead=") + file->intent : QString());
            return workflowRequest(workflowPayload);
        };
        // The callback parameter is neither called nor recorded. Just the flag for the model
        // provider is noted.
        ops.ensureReady = [this](bool requiresModelProvider, std::function<void()>) {
            calls << QStringLiteral("ensureReady requiresModelProvider=%1").arg(flag(requiresModelProvider));
            return ready(readiness);
        };
        ops.executeWorkflow = [this](AssistantActionRequest request, QString text, Coordinator::StepHandler onStep) {
            calls << QStringLiteral("executeWorkflow %1 %2").arg(request.title, text);
            return runWorkflow(std::move(onStep));
        };
        return ops;
    }
};

// Holds the scripted operations, the callbacks and what they recorded. A test sets up script,
// calls run for a complete command, or calls start and moves the clock itself when it needs to act
// in the middle.
class AgentCommandCoordinatorTest : public ::testing::Test {
protected:
    Coordinator::Callbacks callbacks()
    {
        Coordinator::Callbacks cb;
        // Counts each question and can turn stale after a set number of them. With
        // currentChecksAllowed at 2, the first two checks say yes and the third says no, leaving
        // currencyChecks at 3. A negative limit leaves the decision to current alone.
        cb.isCurrent = [this] {
            ++currencyChecks;
            return current && (currentChecksAllowed < 0 || currencyChecks <= currentChecksAllowed);
        };
        // Notes the thread as well as the state, because the worker-thread test has to know where
        // the callback ran.
        cb.setTrustState = [this](TrustStateLanguage state) {
            appliedTrustStates.push_back(state);
            trustStatesOffMainThread += isMainThread() ? 0 : 1;
        };
        // The answer is fixed from userApproves when the prompt opens. Changing that field while
        // the prompt is open has no effect, unlike current, which is read at each check.
        cb.confirm = [this](QString prompt) {
            askedPrompts << prompt;
            return confirmAfter(userApproves);
        };
        cb.progress = [this](const Progress& progress) { reported << progressText(progress); };
        cb.agentStep = [this](const AgentStep& step) { receivedSteps.push_back(step); };
        return cb;
    }

    // The user answers after some time with the prompt open.
    QCoro::Task<bool> confirmAfter(bool answer)
    {
        // Waits on the virtual scheduler, so an open prompt stays open until the test moves the
        // clock past promptOpenFor.
        co_await sleepFor(time.scheduler(), promptOpenFor);
        co_return answer;
    }

    // Starts a run; the result appears in `outcome` once it ends.
    void start(AgentCommandRequest request = {})
    {
        // A request without words gets the default query, which lets most tests call run with no
        // arguments.
        if (request.query.isEmpty())
            request.query = query;
        Coordinator coordinator(script.operations(), sanitizer);
        // The task is kept in a member because the run may be suspended when start returns.
        // Storing a new one replaces the task of the previous run.
        collector.emplace(test::storeResult(coordinator.run(std::move(request), callbacks()), &outcome));
    }

    Outcome run(AgentCommandRequest request = {})
    {
        start(std::move(request));
        time.settle();
        EXPECT_TRUE(outcome.has_value()) << "the run did not finish";
        // The fallback just avoids reading an empty optional; the expectation above has already
        // failed by then.
        return outcome.value_or(Outcome::cancelled());
    }

    test::LogCapture logs;
    test::VirtualTime time;
    ScriptedOperations script;
    Coordinator::UserFacingSanitizer sanitizer;
    const QString query = QStringLiteral("open my downloads");
    bool current = true;
    int currentChecksAllowed = -1;  // -1: always current
    int currencyChecks = 0;
    bool userApproves = true;
    Duration promptOpenFor = 0s;
    std::vector<TrustStateLanguage> appliedTrustStates;
    int trustStatesOffMainThread = 0;
    QStringList askedPrompts;
    QStringList reported;
    std::vector<AgentStep> receivedSteps;
    std::optional<Outcome> outcome;
    // Declared last so that it is destroyed first. A task that is still suspended then goes away
    // before the outcome, script and clock it refers to.
    std::optional<QCoro::Task<void>> collector;
};

// ---- the order of decisions ----

TEST_F(AgentCommandCoordinatorTest, EachCommandTakesTheFirstRouteThatAppliesAndOnlyItsOperationsRun)
{
    const QString q = query;
    const QString route = QStringLiteral("routeCapabilities ") + q;
    const QString rulePlan = QStringLiteral("nativeVoicePlan ") + q;
    const QString destructive = QStringLiteral("isUnsupportedDestructiveCommand ") + q;
    const QString classify = QStringLiteral("classify ") + q + QStringLiteral(" selection=true front=Finder");
    // The expected outcome is a function because it is built from the script after the run. The
    // call lists are complete, so an operation that runs without need fails the row just as a
    // missing one does. The last row shows that a workflow with a failed status still ends as a
    // workflow outcome.
    const struct Case {
        const char* name;
        std::function<void(ScriptedOperations&)> set;
        std::function<Outcome(const ScriptedOperations&)> expected;
        QStringList calls;
        QStringList progress;
    } cases[] = {
        {"a capabilities question wins over a rule-based plan",
         [](ScriptedOperations& s) {
             // Both routes are set up, yet nativeVoicePlan is missing from the calls: the first
             // match ends the search.
             s.capabilitiesRequest = workflowRequest({});
             s.capabilitiesRequest->title = QStringLiteral("Agent capabilities");
             s.rulePlan = plan("openFolder");
         },
         [](const ScriptedOperations& s) { return Outcome::capabilities(s.capabilitiesResult.userMessage); },
         {route, QStringLiteral("executeAction Agent capabilities")},
         {QStringLiteral("answering")}},
        {"a rule-based plan wins over the refusal of a destructive command",
         [](ScriptedOperations& s) {
             // The destructive check would say yes here, but it is not reached once a rule has
             // produced a plan.
             s.rulePlan = plan("trashFile");
             s.destructive = true;
         },
         [](const ScriptedOperations& s) { return Outcome::native(s.nativeResult, QStringLiteral("nativeTool_done")); },
         {route, rulePlan, QStringLiteral("dispatchNative ") + q + QStringLiteral(" trashFile")},
         {}},
        {"a destructive command without a rule-based plan is refused before the classifier is asked",
         [](ScriptedOperations& s) {
             // The classifier would have offered a plan for this command. Its absence from the
             // calls shows that the refusal comes first.
             s.destructive = true;
             s.classifiedPlan = plan("trashFile");
         },
         [](const ScriptedOperations&) {
             return Outcome::unsupported(QStringLiteral("Ploxen can't delete files yet — do that one manually for now."));
         },
         {route, rulePlan, destructive},
         {}},
        {"a classified plan runs natively as understood",
         [](ScriptedOperations& s) { s.classifiedPlan = plan("openApp"); },
         [](const ScriptedOperations& s) {
             return Outcome::native(s.nativeResult, QStringLiteral("nativeTool_understood"));
         },
         {route, rulePlan, destructive, classify, QStringLiteral("dispatchNative ") + q + QStringLiteral(" openApp")},
         {}},
        {"a failed native run is still a native outcome",
         [](ScriptedOperations& s) {
             s.rulePlan = plan("openFolder");
             // The failure stays on this route: the calls end with the dispatch, and neither the
             // classifier nor a workflow is tried afterwards.
             s.nativeResult = {QStringLiteral("Could not open it."), false, QStringLiteral("No such folder")};
         },
         [](const ScriptedOperations& s) { return Outcome::native(s.nativeResult, QStringLiteral("nativeTool_done")); },
         {route, rulePlan, QStringLiteral("dispatchNative ") + q + QStringLiteral(" openFolder")},
         {}},
        {"the file the classifier found for a question it does not answer is handed to the workflow to read",
         [](ScriptedOperations& s) { s.fileToRead = plan("manageFiles"); },
         [](const ScriptedOperations& s) { return Outcome::workflow(s.executed); },
         {route, rulePlan, destructive, classify,
          QStringLiteral("makeWorkflowRequest ") + q + QStringLiteral(" canary=true fileToRead=manageFiles"),
          QStringLiteral("ensureReady requiresModelProvider=true"), QStringLiteral("executeWorkflow Agent ") + q},
         {QStringLiteral("starting"), QStringLiteral("thinking")}},
        {"otherwise a workflow runs once the runtime is ready",
         [](ScriptedOperations& s) { s.executed.actionStatus = AssistantActionResultStatus::failed; },
         [](const ScriptedOperations& s) { return Outcome::workflow(s.executed); },
         {route, rulePlan, destructive, classify, QStringLiteral("makeWorkflowRequest ") + q + QStringLiteral(" canary=true"),
          QStringLiteral("ensureReady requiresModelProvider=true"), QStringLiteral("executeWorkflow Agent ") + q},
         {QStringLiteral("starting"), QStringLiteral("thinking")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the script clears its calls and settings for the next row. The progress list
        // belongs to the fixture and has to be cleared separately.
        script = ScriptedOperations{};
        reported.clear();
        c.set(script);
        // The selection flag, the front application and the canary flag given here come back in
        // the expected classify and makeWorkflowRequest entries.
        const Outcome result = run({q, true, QStringLiteral("Finder"), true});
        EXPECT_EQ(result, c.expected(script));
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(reported, c.progress);
    }
}

// Every route reads the request without the padding said around it; the workflow is handed the
// words as recognised, which the conversation records as asked.
TEST_F(AgentCommandCoordinatorTest, EveryRouteReadsTheCommandWithoutItsPadding)
{
    const QString said = QStringLiteral("Um, could you please open my downloads, thanks");
    const QString command = QStringLiteral("open my downloads");
    AgentCommandRequest request{said, false, std::nullopt, false};
    // The trimmed command is set beside the full query. Other tests leave it unset, and there the
    // query itself reaches each route.
    request.commandText = command;
    run(std::move(request));
    // Route, plan, refusal check, classifier and request builder all get the trimmed words. Just
    // the last call, executeWorkflow, has the full sentence.
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("routeCapabilities ") + command, QStringLiteral("nativeVoicePlan ") + command,
                                         QStringLiteral("isUnsupportedDestructiveCommand ") + command,
                                         QStringLiteral("classify ") + command + QStringLiteral(" selection=false front=-"),
                                         QStringLiteral("makeWorkflowRequest ") + command + QStringLiteral(" canary=false"),
                                         QStringLiteral("ensureReady requiresModelProvider=true"),
                                         QStringLiteral("executeWorkflow Agent ") + said}));
}

TEST_F(AgentCommandCoordinatorTest, CapabilitiesAnswerIsSanitisedThenTrimmed)
{
    // Drops a leading reasoning block, as the assistant's sanitizer does with model scaffolding.
    const Coordinator::UserFacingSanitizer dropReasoning = [](const QString& text) {
        // The closing tag is eight characters long, hence end + 8. Text without the closing tag is
        // returned unchanged.
        const qsizetype end = text.indexOf(QStringLiteral("</think>"));
        return text.startsWith(QStringLiteral("<think>")) && end >= 0 ? text.mid(end + 8) : text;
    };
    // The first row shows why trimming comes second: removing the block leaves a line break and
    // two spaces in front of the answer. Text that ends up empty still gives a capabilities
    // outcome, with an empty message.
    const struct {
        const char* message;
        bool sanitize;
        const char* expected;
    } cases[] = {
        {"<think>list tools</think>\n  I can open apps.  \n", true, "I can open apps."},
        {" \n\t ", true, ""},
        {"<think>x</think>", true, ""},
        // without the sanitizer the text is only trimmed
        {"\n I can open apps. ", false, "I can open apps."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        script = ScriptedOperations{};
        script.capabilitiesRequest = workflowRequest({});
        script.capabilitiesResult = ActionResult::success(QString::fromUtf8(c.message));
        // A default-constructed function is empty and stands for having no sanitizer at all.
        sanitizer = c.sanitize ? dropReasoning : Coordinator::UserFacingSanitizer();
        EXPECT_EQ(run(), Outcome::capabilities(QString::fromUtf8(c.expected)));
    }
}

TEST_F(AgentCommandCoordinatorTest, ModelProviderIsNotRequiredOnlyForExactFileOrFetchFlags)
{
    // Either of two flags is enough to do without a model provider, as the row with one false and
    // one true shows. The value must be exactly "true": capitals, "yes" or a leading space do not
    // count, and neither does the flag for local app tools.
    const struct {
        QMap<QString, QString> payload;
        bool requiresModelProvider;
    } cases[] = {
        {{{QStringLiteral("requiresFetchTools"), QStringLiteral("true")}}, false},
        {{{QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")}}, false},
        {{{QStringLiteral("requiresFilesystemTools"), QStringLiteral("false")},
          {QStringLiteral("requiresFetchTools"), QStringLiteral("true")}},
         false},
        {{{QStringLiteral("requiresFetchTools"), QStringLiteral("TRUE")}}, true},
        {{{QStringLiteral("requiresFetchTools"), QStringLiteral("yes")}}, true},
        {{{QStringLiteral("requiresFilesystemTools"), QStringLiteral(" true")}}, true},
        {{{QStringLiteral("requiresLocalAppTools"), QStringLiteral("true")}}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the trace is put together from their keys and values.
        SCOPED_TRACE(QStringList(c.payload.keys()).join(',').toStdString() + "="
                     + QStringList(c.payload.values()).join(',').toStdString());
        script = ScriptedOperations{};
        script.workflowPayload = c.payload;
        run();
        EXPECT_TRUE(script.calls.contains(QStringLiteral("ensureReady requiresModelProvider=%1")
                                              .arg(flag(c.requiresModelProvider))))
            << script.calls.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(AgentCommandCoordinatorTest, ARuntimeThatIsNotReadyEndsTheCommandWithItsMessage)
{
    // Starting has a fixed message, while the other two states pass on the text they were made
    // with.
    const struct {
        UserCommandReadiness readiness;
        const char* message;
    } cases[] = {
        {UserCommandReadiness::starting(), "Agent starting..."},
        {UserCommandReadiness::notConfigured(QStringLiteral("Add an API key, then start the agent again.")),
         "Add an API key, then start the agent again."},
        {UserCommandReadiness::failed(QStringLiteral("Node.js is missing.")), "Node.js is missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        script = ScriptedOperations{};
        script.readiness = c.readiness;
        reported.clear();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(run(), Outcome::notReady(message));
        // The same message reaches the caller twice, as the last progress report and as the
        // outcome. "thinking" is missing because the workflow was never started.
        EXPECT_EQ(reported, (QStringList{QStringLiteral("starting"), QStringLiteral("notReady ") + message}));
        EXPECT_FALSE(script.calls.last().startsWith(QStringLiteral("executeWorkflow")));
    }
}

// ---- the dictation cycle ----

TEST_F(AgentCommandCoordinatorTest, ACycleThatEndsDuringAnAwaitedOperationDropsItsResult)
{
    const auto capabilities = [](ScriptedOperations& s) { s.capabilitiesRequest = workflowRequest({}); };
    const auto rulePlan = [](ScriptedOperations& s) { s.rulePlan = plan("openFolder"); };
    const auto classified = [](ScriptedOperations& s) { s.classifiedPlan = plan("openApp"); };
    const auto workflow = [](ScriptedOperations&) {};
    // Each row lets the cycle pass a given number of checks and then go stale. For the rule-based
    // run one check passes at the start; routing, planning and dispatch make 3 calls; the second
    // check fails and the result is dropped. The full workflow passes 3 checks and makes 7 calls
    // before the fourth check fails.
    const struct Case {
        const char* name;
        std::function<void(ScriptedOperations&)> set;
        int currentChecks;   // how many times the cycle still answers current
        int callsMade;       // operations called before the run gave up
        int progressReports;
    } cases[] = {
        {"not current at the start: nothing is called", workflow, 0, 0, 0},
        {"after the capabilities answer", capabilities, 1, 2, 1},
        {"after a rule-based native run", rulePlan, 1, 3, 0},
        {"after the classification", classified, 1, 4, 0},
        {"after a classified native run", classified, 2, 5, 0},
        {"after the readiness wait", workflow, 2, 6, 1},
        {"after the workflow", workflow, 3, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = ScriptedOperations{};
        script.trustStates = {TrustStateLanguage::planning};
        c.set(script);
        reported.clear();
        appliedTrustStates.clear();
        currencyChecks = 0;
        // Set together with the counter above, since the limit is compared with the number of
        // checks counted so far. A count left over from the previous row would end the cycle too
        // early.
        currentChecksAllowed = c.currentChecks;
        EXPECT_EQ(run(), Outcome::cancelled());
        EXPECT_EQ(script.calls.size(), c.callsMade) << script.calls.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(reported.size(), c.progressReports) << reported.join(QStringLiteral(" | ")).toStdString();
        // One more than the number that passed: the first stale answer ends the run, and nothing
        // asks again after it.
        EXPECT_EQ(currencyChecks, c.currentChecks + 1);
    }
    // The first row proves a stale cycle reaches no callback at all.
    currencyChecks = 0;
    currentChecksAllowed = 0;
    script = ScriptedOperations{};
    reported.clear();
    run();
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(askedPrompts.isEmpty());
}

TEST_F(AgentCommandCoordinatorTest, ConfirmationIsGuardedByTheCycleBeforeAndAfterThePrompt)
{
    // The dispatcher receives an answer in all three rows, even where no prompt is shown. A
    // declined prompt does not cancel the run; just an ended cycle does.
    const struct Case {
        const char* name;
        bool currentWhenAsked;
        bool userApproves;
        bool promptShown;
        bool answer;
    } cases[] = {
        {"approved while current", true, true, true, true},
        {"declined", true, false, true, false},
        {"cycle already over: the user is not asked", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = ScriptedOperations{};
        script.rulePlan = plan("moveFile");
        script.prompts = {QStringLiteral("Move 3 files to Archive?")};
        // Runs between the start of the run and the first prompt, so the cycle is still current
        // when the command begins and may be over when the confirmation is requested.
        script.whileDispatching = [this, &c] { current = c.currentWhenAsked; };
        // A row can leave this false, and the next run would then stop at its first check without
        // dispatching anything.
        current = true;
        userApproves = c.userApproves;
        askedPrompts.clear();
        const Outcome result = run();
        EXPECT_EQ(askedPrompts.size(), c.promptShown ? 1 : 0);
        // With the cycle over, the guard answers false by itself although userApproves is true in
        // that row.
        EXPECT_EQ(script.promptAnswers, std::vector<bool>{c.answer});
        EXPECT_EQ(result.kind(), c.currentWhenAsked ? Outcome::Kind::native : Outcome::Kind::cancelled);
    }
}

TEST_F(AgentCommandCoordinatorTest, ApprovalGivenAfterTheCycleEndedWhileThePromptWasOpenIsRefused)
{
    script.rulePlan = plan("moveFile");
    script.prompts = {QStringLiteral("Move 3 files to Archive?")};
    // The prompt opens at 0 s and is looked at after 5 s, when the run must still be waiting. The
    // second advance brings the clock to 25 s, past the 20 s at which the user's answer arrives.
    promptOpenFor = 20s;
    start();
    time.advance(5s);
    ASSERT_EQ(askedPrompts, QStringList{script.prompts});
    ASSERT_FALSE(outcome.has_value()) << "the run must wait for the user";

    current = false;  // the user pressed Escape while the prompt was open
    time.advance(20s);

    ASSERT_TRUE(outcome.has_value());
    // The simulated user approved, but the cycle is checked again after the answer, and that turns
    // the approval into a refusal.
    EXPECT_EQ(script.promptAnswers, std::vector<bool>{false});
    EXPECT_EQ(*outcome, Outcome::cancelled());
}

TEST_F(AgentCommandCoordinatorTest, TrustStatesReachTheCallerLaterInTheirOwnTurnsAndInOrder)
{
    script.rulePlan = plan("openFolder");
    script.trustStates = {TrustStateLanguage::planning, TrustStateLanguage::acting, TrustStateLanguage::done};
    // Starts at a value that is not zero, so the check below also fails if the hook never runs.
    std::size_t appliedWhileDispatching = 99;
    script.whileDispatching = [&] { appliedWhileDispatching = appliedTrustStates.size(); };

    start();
    // The run is already finished although the clock has not moved. The trust states are still
    // waiting at this point and arrive during settle.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(appliedWhileDispatching, 0u) << "a trust state was applied inside the dispatcher's call";
    time.settle();
    EXPECT_EQ(appliedTrustStates, script.trustStates);
}

TEST_F(AgentCommandCoordinatorTest, TrustStatesReportedFromAnotherThreadAreAppliedOnTheMainThread)
{
    script.rulePlan = plan("openFolder");
    script.trustStates = {TrustStateLanguage::searching, TrustStateLanguage::verifying};
    script.reportFromWorkerThread = true;

    start();
    // The states come in after the worker thread has ended, so the test waits for their number
    // instead of assuming that they are there when start returns.
    ASSERT_TRUE(test::waitUntil([&] { return appliedTrustStates.size() == script.trustStates.size(); }));
    EXPECT_EQ(appliedTrustStates, script.trustStates);
    // The callback counts each state that it receives on a thread other than the main one.
    EXPECT_EQ(trustStatesOffMainThread, 0);
}

// Steps are passed on at once and are not taken back when the cycle ends. Just the outcome of the
// workflow is dropped.
TEST_F(AgentCommandCoordinatorTest, StreamedStepsGoStraightToTheCallerEvenWhenTheCycleThenEnds)
{
    AgentStep call = AgentStep::make(AgentStepKind::toolCall, time.clock());
    call.toolName = QStringLiteral("find_files");
    AgentStep answer = AgentStep::make(AgentStepKind::finalAnswer, time.clock());
    answer.text = QStringLiteral("Found 2 files.");
    script.streamedSteps = {call, answer};
    script.whileWorkflowRuns = [this] {
        // The hook runs inside the workflow, so finding both steps here shows that they were not
        // held back until its end.
        EXPECT_EQ(receivedSteps.size(), 2u) << "steps must arrive while the workflow runs";
        current = false;
    };

    EXPECT_EQ(run(), Outcome::cancelled());
    EXPECT_EQ(receivedSteps, script.streamedSteps);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("starting"), QStringLiteral("thinking")}));
}

// ---- the default (live) form ----

TEST_F(AgentCommandCoordinatorTest, TheDefaultFormEndsNotReadyOrRefusedAndNeverPretendsSuccess)
{
    // Built without arguments, so the coordinator uses its own operations and script plays no
    // part. The callbacks are still the fixture's.
    const Coordinator coordinator;
    // The task is a local variable, so the run has to finish within settle, before the lambda
    // returns.
    const auto runLive = [&](const char* text) {
        std::optional<Outcome> out;
        auto task = test::storeResult(coordinator.run({QString::fromUtf8(text), false, std::nullopt, false}, callbacks()), &out);
        time.settle();
        EXPECT_TRUE(out.has_value());
        return out.value_or(Outcome::cancelled());
    };

    const Outcome workflow = runLive("summarise my downloads folder");
    EXPECT_EQ(workflow.kind(), Outcome::Kind::notReady);
    // The wording is not fixed here. It must just be non-empty and the same in the outcome and the
    // progress report.
    EXPECT_FALSE(workflow.text().isEmpty());
    EXPECT_EQ(reported, (QStringList{QStringLiteral("starting"), QStringLiteral("notReady ") + workflow.text()}));

    EXPECT_EQ(runLive("Please delete the old screenshots"), Outcome::unsupported(Coordinator::unsupportedDestructiveMessage()));
    // Nothing reads the calendar: said so before any model or run is asked.
    reported.clear();
    // The words "um," in front do not hide the question from the calendar rule, although no
    // trimmed command is given.
    EXPECT_EQ(runLive("um, what's on my calendar next week?"), Outcome::unsupported(AgentRequestRouting::calendarNotReadableMessage()));
    EXPECT_EQ(runLive("do I have any meetings tomorrow"), Outcome::unsupported(AgentRequestRouting::calendarNotReadableMessage()));
    // The refusals come before the workflow is begun, so not even "starting" is reported.
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char(',')).toStdString();
    // A question of the calendar's shape that names a document the user keeps is the document's:
    // it goes on to the agent, which is not there to answer.
    ASSERT_TRUE(test::writeKeptDocuments(QDir::homePath()));
    for (const QString& question : EverydayFileRequests::calendarQuestionsNamingWhatIsThere())
        EXPECT_EQ(runLive(question.toUtf8().constData()).kind(), Outcome::Kind::notReady) << question.toStdString();
    // The loop above uses expectations that do not leave the test, so this line is reached even
    // after a mismatch and the documents do not stay behind for later tests.
    test::removeKeptDocuments(QDir::homePath());
}

TEST(AgentDestructiveCommandRule, RefusesOnlyCommandsThatStartWithADeletingVerb)
{
    // The verb must be the first word once outer spaces, quotes, a following comma and a leading
    // "please" or "Bitte" are set aside. Letter case does not matter, and "lösche" may be spelled
    // with "oe". The whole word has to match, so "deleted" and "undelete" are let through, as is a
    // verb that comes later in the sentence. A lone "please" leaves no verb to judge.
    const struct {
        const char* text;
        bool destructive;
    } cases[] = {
        {"delete the report", true},
        {"  TRASH it", true},
        {"Delete, the report from yesterday", true},
        {"please delete old screenshots", true},
        {"Bitte lösche die Datei", true},
        {"loesche alles", true},
        {"\"delete\" everything", true},
        {"deleted files list", false},
        {"undelete the draft", false},
        {"show me what I can delete", false},
        {"please", false},
        {"", false},
        {" \n ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Coordinator::isUnsupportedDestructiveFileCommand(QString::fromUtf8(c.text)), c.destructive) << c.text;
}

// ---- records ----

TEST(AgentCommandRecords, ReadinessMessagesAndExecutionSuccess)
{
    EXPECT_EQ(UserCommandReadiness::ready().userMessage(), QStringLiteral("Agent ready."));
    EXPECT_EQ(UserCommandReadiness::starting().userMessage(), QStringLiteral("Agent starting..."));
    EXPECT_EQ(UserCommandReadiness::failed(QStringLiteral("x")).userMessage(), QStringLiteral("x"));
    EXPECT_EQ(UserCommandReadiness::notConfigured(QStringLiteral("a")), UserCommandReadiness::notConfigured(QStringLiteral("a")));
    // Two states with the same message still differ when their kinds differ, and two of the same
    // kind differ by message. Equality covers both.
    EXPECT_NE(UserCommandReadiness::notConfigured(QStringLiteral("a")), UserCommandReadiness::failed(QStringLiteral("a")));
    EXPECT_NE(UserCommandReadiness::failed(QStringLiteral("a")), UserCommandReadiness::failed(QStringLiteral("b")));

    // Success follows the status alone: the first row is marked as cancelled and still counts as
    // succeeded.
    const struct {
        AssistantActionResultStatus status;
        bool cancelled;
        bool succeeded;
    } outcomes[] = {
        {AssistantActionResultStatus::success, true, true},
        {AssistantActionResultStatus::success, false, true},
        {AssistantActionResultStatus::failed, false, false},
        {AssistantActionResultStatus::unavailable, false, false},
    };
    for (const auto& c : outcomes) {
        AssistantAgentExecutionOutcome outcome;
        outcome.actionStatus = c.status;
        outcome.wasCancelled = c.cancelled;
        EXPECT_EQ(outcome.didSucceed(), c.succeeded) << toString(c.status).toStdString();
    }
}

TEST(AgentCommandRecords, EveryNewStepHasItsOwnIdAndTheClockTime)
{
    test::VirtualTime time;
    const AgentStep first = AgentStep::make(AgentStepKind::toolCall, time.clock());
    // Moving the virtual clock by 1500 ms between the two steps is what makes the difference of
    // exactly 1.5 seconds below.
    time.advance(1500ms);
    const AgentStep second = AgentStep::make(AgentStepKind::toolCall, time.clock());
    EXPECT_FALSE(first.id.isNull());
    // Both steps have the same kind, so the ids must come from something other than the arguments
    // that describe the step.
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.timestamp, Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC)));
    EXPECT_DOUBLE_EQ(second.timestamp.secondsSince(first.timestamp), 1.5);
    // Optional fields start unset, and whoever makes the step fills in what applies, as the
    // streaming test does with toolName.
    EXPECT_FALSE(first.conversationId.has_value());
    EXPECT_FALSE(first.toolName.has_value());
}

}  // namespace
}  // namespace ploxen
