// The live bindings of the agent command coordinator. The rule planner's plans that a native tool
// carries out go to the native tool dispatcher; a workflow request carries the tool families, file
// operation and plan the router reads in the words. The language-model classifier lives above this
// layer: here it finds no plan, and the running application binds it. The application also binds
// `ensureReady` and `executeWorkflow` to its agent runtime; the defaults here stand for a build
// without one, so a spoken agent command ends as "not ready" (or refused, for a destructive one)
// with a message that says so.

#include "agent/AgentCommandCoordinator.h"

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "agent/NativeToolDispatcher.h"
#include "agent/TrustStateDelegate.h"
#include "platform/Unbound.h"
#include "platform/AppPaths.h"
#include "platform/BrowserLauncher.h"
#include "platform/InstalledApplications.h"
#include "settings/AccountDataScope.h"

#include <QDir>

#include <QStringList>

#include <algorithm>
#include <array>

namespace ploxen {

namespace {

// The live form binds the agent runtime in place of these two; reaching them is a wiring fault.
QString agentUnavailableMessage()
{
    logUnbound(QStringLiteral("agent runtime of the agent command coordinator"));
    return unboundFailureText();
}

// The account's task store is held for the whole run: an account switch while the user is being
// asked leaves this run on the store it started with.
QCoro::Task<AgentCommandNativeResult> dispatchNatively(const FileSelection* selection,
                                                       std::shared_ptr<const NativeToolDispatcher::Environment> tools, QString text,
                                                       AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate> trustStates,
                                                       AgentCommandCoordinator::ConfirmationHandler confirm,
                                                       std::optional<QString> cardActionId)
{
    const std::shared_ptr<TaskStateStore> store = TaskStateStore::forAccount(AccountDataScope::shared());
    static DesktopBrowserLauncher browser;
    static GioInstalledApplications applications;
    NativeToolDispatcher::Environment environment = tools ? *tools : NativeToolDispatcher::Environment{};
    environment.home = QDir::homePath();
    environment.selection = selection;
    environment.browser = &browser;
    environment.applications = &applications;
    environment.shortcutsFile = AppPaths::config() + QStringLiteral("/shortcuts.json");
    const NativeToolDispatcher dispatcher(std::move(environment));
    const auto dispatched =
        co_await dispatcher.dispatch(std::move(text), std::move(plan), *store, std::move(trustStates), std::move(confirm),
                                     std::move(cardActionId));
    co_return AgentCommandNativeResult{dispatched.response,
                                       dispatched.task.lifecycle == TaskLifecycle::done && dispatched.task.failCount == 0,
                                       dispatched.task.errorMessage,
                                       dispatched.task.resolvedToolName == QStringLiteral("find_files")};
}

template <typename T>
QCoro::Task<T> answered(T value)
{
    co_return value;
}

// The word with anything that is neither letter nor digit taken off both ends ("Delete," ->
// "delete").
QString bareWord(const QString& word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && !word.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !word.at(end - 1).isLetterOrNumber())
        --end;
    return word.mid(begin, end - begin);
}

}  // namespace

bool AgentCommandCoordinator::isUnsupportedDestructiveFileCommand(const QString& text)
{
    const QStringList words = text.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype index = 0;
    while (index < words.size() && (bareWord(words.at(index)) == QLatin1String("please")
                                    || bareWord(words.at(index)) == QLatin1String("bitte")))
        ++index;
    if (index >= words.size())
        return false;
    static const std::array<QString, 4> kDestructiveVerbs{QStringLiteral("delete"), QStringLiteral("trash"),
                                                          QStringLiteral("lösche"), QStringLiteral("loesche")};
    const QString first = bareWord(words.at(index));
    return std::find(kDestructiveVerbs.begin(), kDestructiveVerbs.end(), first) != kDestructiveVerbs.end();
}

AgentCommandCoordinator::Operations AgentCommandCoordinator::Operations::live(
    const FileSelection* selection, std::shared_ptr<const NativeToolDispatcher::Environment> tools)
{
    Operations ops;
    // The capabilities question is the one action the command flow routes itself; it is answered
    // for the account signed in now.
    ops.routeCapabilities = [](const QString& text) { return AssistantActionRouter::routeAgentCapabilitiesIntentIfNeeded(text); };
    ops.executeAction = [](AssistantActionRequest request) -> QCoro::Task<ActionResult> {
        AccountDataScope& scope = AccountDataScope::shared();
        AssistantActionRouter::Operations actions;
        actions.isCurrent = [&scope](const AccountDataLease& lease) { return scope.isCurrent(lease); };
        const AssistantActionRouter router(std::move(actions));
        QCoro::Task<ActionResult> running = router.execute(std::move(request), scope.current());
        ActionResult result = co_await std::move(running);
        co_return result;
    };
    ops.nativeVoicePlan = [](const QString& text) {
        return AssistantActionRouter::nativeVoicePlan(text, AssistantActionRouter::VoicePlanContext::live());
    };
    ops.classify = [](QString, bool, std::optional<QString>) { return answered(AgentVoicePlanUnderstood{}); };
    ops.dispatchNative = [selection, tools](QString text, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate> trustStates,
                                            ConfirmationHandler confirm, std::optional<QString> cardActionId) {
        return dispatchNatively(selection, tools, std::move(text), std::move(plan), std::move(trustStates), std::move(confirm),
                                std::move(cardActionId));
    };

    ops.isUnsupportedDestructiveCommand = &AgentCommandCoordinator::isUnsupportedDestructiveFileCommand;
    // Nothing reads the calendar: a question about what is on it is told so, as the chat tells it.
    ops.unanswerable = [](const QString& text) -> std::optional<QString> {
        if (AgentRequestRouting::asksWhatIsOnTheCalendar(text))
            return AgentRequestRouting::calendarNotReadableMessage();
        return std::nullopt;
    };
    // The workflow request with the tool families, file operation and voice plan the words call for.
    ops.makeWorkflowRequest = [](const QString& text, bool useAssistant2Canary, const std::optional<AgentVoiceControlPlan>& fileToRead) {
        return AgentExecutionCoordinator(AgentExecutionCoordinator::routedBy(AssistantActionRouter::VoicePlanContext::live()))
            .makeWorkflowRequest(QStringLiteral("Agent"), text, useAssistant2Canary, std::nullopt, fileToRead);
    };
    // Replaced by the agent runtime's own when the application binds it.
    ops.ensureReady = [](bool, std::function<void()>) { return answered(UserCommandReadiness::failed(agentUnavailableMessage())); };
    ops.executeWorkflow = [](AssistantActionRequest request, QString text, StepHandler) {
        AssistantAgentExecutionOutcome outcome;
        outcome.query = text.trimmed();
        outcome.request = std::move(request);
        outcome.finalMessage = agentUnavailableMessage();
        outcome.actionStatus = AssistantActionResultStatus::unavailable;
        return answered(std::move(outcome));
    };
    return ops;
}

}  // namespace ploxen
