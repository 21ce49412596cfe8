// The running application's hand-off to the agent over the real readers of other subsystems: the
// intent router keeps text transforms away from the agent, the utility parser quick answers, the
// router its capabilities question and inline writing; file and web work go to the agent. A spoken
// agent command takes the first of its routes that applies, the language model read last.

#include "app/live/LiveAgentHandOff.h"

#include "app/live/LiveAssistantActions.h"
#include "commands/TranscriptionCommandRouting.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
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
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    LiveAssistantActions::use({nullptr, &scope});
    struct Uninstall {
        ~Uninstall() { LiveAssistantActions::use({}); }
    } uninstall;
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
        AgentCommandCoordinator::Operations ops =
            LiveAgentHandOff::agentCommandOperations(AgentCommandCoordinator::Operations::live(), scope, classify);
        // What the routes start is only noted: no native tool runs, and the runtime is ready at once.
        ops.dispatchNative = [](QString, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate>,
                                AgentCommandCoordinator::ConfirmationHandler, std::optional<QString>) -> QCoro::Task<AgentCommandNativeResult> {
            co_return AgentCommandNativeResult{plan.operation.value_or(QString()), true, std::nullopt};
        };
        ops.ensureReady = [](bool) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
        ops.executeWorkflow = [](AssistantActionRequest request, QString, AgentCommandCoordinator::StepHandler)
            -> QCoro::Task<AssistantAgentExecutionOutcome> {
            AssistantAgentExecutionOutcome outcome;
            outcome.request = request;
            outcome.actionStatus = AssistantActionResultStatus::success;
            co_return outcome;
        };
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

// A question about what the files say, said on the agent's keys however it is put, goes to the
// agent's workflow with the file tools, where its read tools answer it: never to the native search,
// which finds files by name and would refuse it, and never to the model's reading of the words,
// which could only make a native search of it. The command is read as the preflight reads it.
TEST(LiveAgentHandOff, AContentQuestionSaidOnTheAgentKeysGoesToTheAgentsReadTools)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    LiveAssistantActions::use({nullptr, &scope});
    struct Uninstall {
        ~Uninstall() { LiveAssistantActions::use({}); }
    } uninstall;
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
        AgentCommandCoordinator::Operations ops =
            LiveAgentHandOff::agentCommandOperations(AgentCommandCoordinator::Operations::live(), scope, classify);
        ops.dispatchNative = [](QString, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate>,
                                AgentCommandCoordinator::ConfirmationHandler, std::optional<QString>) -> QCoro::Task<AgentCommandNativeResult> {
            co_return AgentCommandNativeResult{plan.operation.value_or(QString()), true, std::nullopt};
        };
        ops.ensureReady = [](bool) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
        std::optional<AssistantActionRequest> ran;
        ops.executeWorkflow = [&ran](AssistantActionRequest request, QString, AgentCommandCoordinator::StepHandler)
            -> QCoro::Task<AssistantAgentExecutionOutcome> {
            ran = request;
            AssistantAgentExecutionOutcome outcome;
            outcome.request = request;
            outcome.actionStatus = AssistantActionResultStatus::success;
            co_return outcome;
        };
        const AgentCommandCoordinator coordinator(std::move(ops));
        TranscriptionCommandPreflightRequest heard;
        heard.rawText = wording.text;
        heard.inputMode = DictationJobInputMode::agentCommand;
        AgentCommandRequest request{wording.text, false, std::nullopt, false};
        request.commandText = TranscriptionCommandRoutingCoordinator::preflight(heard).intentCommandText;
        const AgentCommandOutcome outcome = test::finishOnEventLoop(coordinator.run(request, {}));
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

}  // namespace
