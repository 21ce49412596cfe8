// The running application's hand-off to the agent over the real readers of other subsystems: the
// intent router keeps text transforms away from the agent, the utility parser quick answers, the
// router its capabilities question and inline writing; file and web work go to the agent. A spoken
// agent command takes the first of its routes that applies, the language model read last.

#include "app/live/LiveAgentHandOff.h"

#include "agent/AgentExecutionContext.h"

#include "app/live/LiveAssistantActions.h"
#include "commands/TranscriptionCommandRouting.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "support/CommandRoadWorld.h"
#include "support/EverydayFileRequests.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct LiveHandOffCase {
    const char* input;
    bool prefersAgent;
    std::optional<QString> title;  // of the hand-off request; none: no request
};

TEST(LiveAgentHandOff, TheLiveReadersDecideWhatIsAgentWork)
{
    const LiveHandOffCase cases[] = {
        {"organize my downloads", true, QStringLiteral("Plan file organization")},
        {"check my github notifications", true, QStringLiteral("Agent workflow")},
        {"translate the readme file into German", false, std::nullopt},
        {"what's the weather in Paris", false, std::nullopt},
        {"what can you do on my computer?", false, std::nullopt},
        {"Organize my thoughts: call the bank, tidy my desktop", true, std::nullopt},
    };
    for (const LiveHandOffCase& c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(LiveAgentHandOff::shouldPreferAgentWorkflow(input), c.prefersAgent);
        const std::optional<AssistantActionRequest> request = LiveAgentHandOff::routeToAgentIfAvailable(input);
        EXPECT_EQ(request ? std::optional<QString>(request->title) : std::nullopt, c.title);
    }
}

// The readers of text transforms and quick answers take no file request from the agent, however
// it is worded, and pass no plain question about files to it: the answer router's fast path for a
// spoken command and the chat's hand-off both decide here.
TEST(LiveAgentHandOff, EverydayFileRequestsAreAgentWorkAndPlainQuestionsAreNot)
{
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording :
         EverydayFileRequests::looks() + EverydayFileRequests::writes() + EverydayFileRequests::undos()
             + EverydayFileRequests::contentRequests()) {
        const std::optional<AssistantActionRequest> request = LiveAgentHandOff::routeToAgentIfAvailable(wording.text);
        if (!LiveAgentHandOff::shouldPreferAgentWorkflow(wording.text) || !request
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
            wrong << QStringLiteral("not routed: ") + wording.told();
    }
    for (const QString& question : EverydayFileRequests::plainQuestions()) {
        if (LiveAgentHandOff::shouldPreferAgentWorkflow(question) || LiveAgentHandOff::routeToAgentIfAvailable(question))
            wrong << QStringLiteral("routed: ") + question;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// A signed-in account whose actions the application's action runner carries out, while it lives.
struct SignedInActions {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    SignedInActions()
    {
        scope.transition(QUuid::createUuid());
        LiveAssistantActions::use({nullptr, &scope});
    }
    ~SignedInActions() { LiveAssistantActions::use({}); }
};

// The application's routes for a spoken agent command with `classify` as the model's reading, where
// what they start is only noted: no native tool runs, the runtime is ready at once, and the
// workflow request run goes to `ran` (when given).
AgentCommandCoordinator::Operations notedRoutes(AccountDataScope& scope, AssistantActionRouter::VoicePlanClassifier classify,
                                                std::shared_ptr<std::optional<AssistantActionRequest>> ran)
{
    AgentCommandCoordinator::Operations ops =
        LiveAgentHandOff::agentCommandOperations(AgentCommandCoordinator::Operations::live(), scope, std::move(classify));
    ops.dispatchNative = [](QString, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate>,
                            AgentCommandCoordinator::ConfirmationHandler, std::optional<QString>) -> QCoro::Task<AgentCommandNativeResult> {
        co_return AgentCommandNativeResult{plan.operation.value_or(QString()), true, std::nullopt};
    };
    ops.ensureReady = [](bool, std::function<void()>) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
    ops.executeWorkflow = [ran](AssistantActionRequest request, QString, AgentCommandCoordinator::StepHandler)
        -> QCoro::Task<AssistantAgentExecutionOutcome> {
        if (ran)
            *ran = request;
        AssistantAgentExecutionOutcome outcome;
        outcome.request = request;
        outcome.actionStatus = AssistantActionResultStatus::success;
        co_return outcome;
    };
    return ops;
}

struct LiveAgentCommandRouteCase {
    const char* command;
    std::optional<QString> modelPlan;  // the operation the language model reads in the words
    QString route;                     // where the command ends
    bool modelAsked;
};

// The order a user meets: a question about the agent, then a native plan the rules find, then the
// refusal of a destructive command, then the language model's plan, then the agent's workflow. The
// model reads no command the rules already carry out and none that is refused.
TEST(LiveAgentHandOff, ASpokenCommandTakesItsFirstRouteAndTheModelIsReadLast)
{
    const LiveAgentCommandRouteCase cases[] = {
        {"what can you do on my computer?", QStringLiteral("open_url"), QStringLiteral("capabilities"), false},
        {"open the invoice pdf", QStringLiteral("open_url"), QStringLiteral("native find_open nativeTool_done"), false},
        {"delete the old screenshots", QStringLiteral("move_files"), QStringLiteral("refused"), false},
        {"Please, trash my tax folder", QStringLiteral("move_files"), QStringLiteral("refused"), false},
        {"please help me", QStringLiteral("open_url"), QStringLiteral("native open_url nativeTool_understood"), true},
        {"please help me", std::nullopt, QStringLiteral("workflow"), true},
    };
    SignedInActions signedIn;
    AccountDataScope& scope = signedIn.scope;
    for (const LiveAgentCommandRouteCase& c : cases) {
        SCOPED_TRACE(c.command);
        QStringList asked;
        const auto classify = [&asked, plan = c.modelPlan](QString text, bool hasSelection, std::optional<QString> frontApp)
            -> QCoro::Task<std::optional<AgentVoiceControlPlan>> {
            asked << QStringLiteral("%1|%2|%3").arg(text, hasSelection ? QStringLiteral("selection") : QStringLiteral("none"),
                                                    frontApp.value_or(QStringLiteral("-")));
            if (!plan)
                co_return std::nullopt;
            AgentVoiceControlPlan found;
            found.operation = *plan;
            co_return found;
        };
        // What the routes start is only noted: no native tool runs, and the runtime is ready at once.
        AgentCommandCoordinator::Operations ops = notedRoutes(scope, classify, nullptr);
        const AgentCommandCoordinator coordinator(std::move(ops));
        const AgentCommandOutcome outcome = test::finishOnEventLoop(
            coordinator.run(AgentCommandRequest{QString::fromUtf8(c.command), true, QStringLiteral("Files"), false}, {}));

        QString route = toString(outcome.kind());
        if (outcome.kind() == AgentCommandOutcome::Kind::native)
            route += QLatin1Char(' ') + outcome.nativeResult()->response + QLatin1Char(' ') + outcome.completionReason();
        if (outcome.kind() == AgentCommandOutcome::Kind::unsupported) {
            EXPECT_EQ(outcome.text(), AgentCommandCoordinator::unsupportedDestructiveMessage());
            route = QStringLiteral("refused");
        }
        EXPECT_EQ(route, c.route);
        EXPECT_EQ(asked, c.modelAsked ? QStringList{QString::fromUtf8(c.command) + QStringLiteral("|selection|Files")} : QStringList());
    }
}

// A command said on the agent's keys, read as the preflight reads it, through the application's
// routes with `classify` as the model's reading: where it ends, and the workflow request it ran
// (none: no workflow ran). No native tool runs, and the runtime is ready at once.
std::pair<AgentCommandOutcome, std::optional<AssistantActionRequest>> sayOnTheAgentKeys(
    AccountDataScope& scope, const QString& said, AssistantActionRouter::VoicePlanClassifier classify)
{
    auto ran = std::make_shared<std::optional<AssistantActionRequest>>();
    AgentCommandCoordinator::Operations ops = notedRoutes(scope, std::move(classify), ran);
    const AgentCommandCoordinator coordinator(std::move(ops));
    TranscriptionCommandPreflightRequest heard;
    heard.rawText = said;
    heard.inputMode = DictationJobInputMode::agentCommand;
    AgentCommandRequest request{said, false, std::nullopt, false};
    request.commandText = TranscriptionCommandRoutingCoordinator::preflight(heard).intentCommandText;
    AgentCommandOutcome outcome = test::finishOnEventLoop(coordinator.run(request, {}));
    return {std::move(outcome), *ran};
}

// A question about what the files say, said on the agent's keys however it is put, goes to the
// agent's workflow with the file tools, where its read tools answer it: never to the native search,
// which finds files by name and would refuse it, and never to the model's reading of the words,
// which could only make a native search of it. The command is read as the preflight reads it.
TEST(LiveAgentHandOff, AContentQuestionSaidOnTheAgentKeysGoesToTheAgentsReadTools)
{
    SignedInActions signedIn;
    AccountDataScope& scope = signedIn.scope;
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> wordings = EverydayFileRequests::contentRequests();
    for (const EverydayFileRequests::Wording& wording : wordings) {
        bool modelAsked = false;
        const auto classify = [&modelAsked](QString, bool, std::optional<QString>) -> QCoro::Task<std::optional<AgentVoiceControlPlan>> {
            modelAsked = true;
            AgentVoiceControlPlan found;
            found.operation = QStringLiteral("find_files");
            co_return found;
        };
        const auto [outcome, ran] = sayOnTheAgentKeys(scope, wording.text, classify);
        if (outcome.kind() != AgentCommandOutcome::Kind::workflow || !ran)
            wrong << QStringLiteral("%1 %2: ").arg(toString(outcome.kind()), outcome.nativeResult() ? outcome.nativeResult()->response : QString())
                         + wording.told();
        else if (ran->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
                 || (ran->fileOperation && ran->fileOperation->mode != AssistantFileOperationMode::inspect))
            wrong << QStringLiteral("without the file tools to read: ") + wording.told();
        if (modelAsked)
            wrong << QStringLiteral("the model was asked: ") + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wordings.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

struct ModelReadingCase {
    const char* question;
    std::optional<QString> operation;  // of the model's plan; none: the model finds no plan
    QString target;                    // the file or query the model's plan names
    QString route;                     // where the command ends
    bool fileWork;                     // handed to the agent with its file tools and the model's file
    bool command = false;              // given as a command, not asked
};

// A question about a file our words do not know ("which garage is the car booked at"), said on the
// agent's keys: only the model's plan sees the file in it, finding or opening it. Finding it is not
// all the question asks, so the agent answers it, and is handed it as file work, as a question our
// words know is: its file tools with a search for the file, a look that changes nothing, and the
// file the model named to search for and read, never to open in front of the user. A model's plan
// that is no file's, or none, leaves the hand-off as it was, and a search that is all the words
// ask stays the model's native search.
TEST(LiveAgentHandOff, AQuestionOnlyTheModelSawAFileInIsHandedToTheAgentWithThatFileToRead)
{
    const ModelReadingCase cases[] = {
        {"which garage is the car booked at", QStringLiteral("find_files"), QStringLiteral("car service"),
         QStringLiteral("workflow"), true},
        {"when should the tulips go in", QStringLiteral("open_file"), QStringLiteral("garden plan"), QStringLiteral("workflow"), true},
        {"how many bulbs did we order for the spring beds", QStringLiteral("find_files"), QStringLiteral("bulb order"),
         QStringLiteral("workflow"), true},
        {"what time does the ferry leave on Saturday", QStringLiteral("find"), QStringLiteral("ferry tickets"),
         QStringLiteral("workflow"), true},
        {"what's the code for the gate at the cabin", QStringLiteral("find_open"), QStringLiteral("cabin welcome letter"),
         QStringLiteral("workflow"), true},
        {"how much was the deposit on the flat", QStringLiteral("open_file"), QStringLiteral("tenancy agreement"),
         QStringLiteral("workflow"), true},
        {"who did we get in to fix the boiler last winter", QStringLiteral("find_files"), QStringLiteral("boiler invoice"),
         QStringLiteral("workflow"), true},
        {"what should I cook tonight", std::nullopt, QString(), QStringLiteral("workflow"), false},
        {"play something relaxing", QStringLiteral("open_url"), QStringLiteral("https://radio.example"),
         QStringLiteral("native open_url nativeTool_understood"), false},
        {"dig out the welcome letter from the cabin", QStringLiteral("find_files"), QStringLiteral("cabin welcome letter"),
         QStringLiteral("native find_files nativeTool_understood"), false, true},
    };
    SignedInActions signedIn;
    AccountDataScope& scope = signedIn.scope;
    QStringList wrong;
    int asked = 0;
    for (const ModelReadingCase& c : cases) {
        const QList<EverydayFileRequests::Wording> wordings =
            EverydayFileRequests::padded(c.command ? EverydayFileRequests::commandPaddings() : EverydayFileRequests::questionPaddings(),
                                         {QString::fromUtf8(c.question)});
        for (const EverydayFileRequests::Wording& wording : wordings) {
            // The rows are what only the model reads as about a file.
            if (AgentRequestRouting::asksWhatTheFilesSay(wording.text)) {
                wrong << QStringLiteral("our words know it, so it tests nothing here: ") + wording.told();
                continue;
            }
            bool modelAsked = false;
            const auto classify = [&modelAsked, &c](QString, bool, std::optional<QString>)
                -> QCoro::Task<std::optional<AgentVoiceControlPlan>> {
                modelAsked = true;
                if (!c.operation)
                    co_return std::nullopt;
                // As the intent router reads a model's answer.
                AgentVoiceControlPlan found;
                found.intent = QStringLiteral("manageFiles");
                found.operation = *c.operation;
                found.fileSearchQuery = c.target;
                found.shouldOpenTopLocalFileMatch = c.operation->contains(u"open");
                if (*c.operation == QLatin1String("open_file"))
                    found.apps = {c.target};
                co_return found;
            };
            const auto [outcome, ran] = sayOnTheAgentKeys(scope, wording.text, classify);

            QString route = toString(outcome.kind());
            if (outcome.kind() == AgentCommandOutcome::Kind::native)
                route += QLatin1Char(' ') + outcome.nativeResult()->response + QLatin1Char(' ') + outcome.completionReason();
            if (route != c.route) {
                wrong << QStringLiteral("ended %1: ").arg(route) + wording.told();
                continue;
            }
            asked += modelAsked ? 1 : 0;
            if (!ran)
                continue;
            const std::optional<AgentVoiceControlPlan> plan =
                AgentExecutionChecks::decodedVoicePlanPayload(ran->payload.value(QStringLiteral("voicePlan"), QString()));
            const bool fileTools = ran->payload.value(QStringLiteral("requiresFilesystemTools")) == QLatin1String("true")
                                && ran->payload.value(QStringLiteral("requiresLocalFileSearch")) == QLatin1String("true");
            const bool looks = ran->fileOperation && ran->fileOperation->mode == AssistantFileOperationMode::inspect
                            && !ran->fileOperation->requiresConfirmation;
            const bool theModelsFile = plan && plan->fileSearchQuery == c.target;
            if (c.fileWork) {
                if (!fileTools)
                    wrong << QStringLiteral("without the file tools: ") + wording.told();
                if (!looks)
                    wrong << QStringLiteral("not a look at files: ") + wording.told();
                if (!theModelsFile)
                    wrong << QStringLiteral("without the model's file: ") + wording.told();
                else if (plan->shouldOpenTopLocalFileMatch || plan->operation != QLatin1String("find"))
                    wrong << QStringLiteral("the file would be opened, not read: ") + wording.told();
            } else if (ran->payload.value(QStringLiteral("requiresFilesystemTools")) == QLatin1String("true") || ran->fileOperation
                       || ran->payload.contains(QStringLiteral("voicePlan"))) {
                wrong << QStringLiteral("made file work: ") + wording.told();
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
    EXPECT_GT(asked, 0);
}

}  // namespace

// Every row of the road table held on the agent's keys, of a kind they take, has its effect there:
// the file found, moved, copied, renamed or put back and the document asked about as the chat hands
// it to the agent, the to-do, the note, the note's card and the calendar's card as the AI keys make
// them. Every other kind goes to the agent as its work (or is refused as a deletion), and sets,
// stores and starts nothing of its own.
TEST(LiveAgentHandOff, EveryRowOfTheRoadTableOnTheAgentKeysHasItsEffect)
{
    const QStringList wrong = test::wrongOnTheRoad(CommandRoads::Road::agentKeys, [](const CommandRoads::Row&, const CommandRoads::Effect& seen) {
        namespace Line = CommandRoads::Line;
        return seen.line == Line::kToTheAgent || seen.line == Line::kRefused ? QString() : seen.told() + QStringLiteral(", not the agent's work");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}
