// Undo said in everyday words on the agent's keys: the command as the chord's reader hands it on
// (without the padding said around it) is the undo tool's, which asks before it takes a copy
// away and names a change it cannot undo. Never a new copy, a search or a model's guess.

#include "agent/AssistantActionRouter.h"
#include "commands/TranscriptionCommandRouting.h"
#include "support/EverydayFileRequests.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The command as the agent chord's reader takes it: without the padding said around it.
QString agentChordCommand(const QString& said)
{
    TranscriptionCommandPreflightRequest request;
    request.rawText = said;
    request.inputMode = DictationJobInputMode::agentCommand;
    const TranscriptionCommandPreflightSnapshot preflight = TranscriptionCommandRoutingCoordinator::preflight(request);
    return preflight.intentCommandText.isEmpty() ? said : preflight.intentCommandText;
}

AssistantActionRouter::VoicePlanContext afterAChange()
{
    AssistantActionRouter::VoicePlanContext context;
    context.recentUserMessages = [] { return QStringList(); };
    context.hasUndoableTask = [] { return true; };
    return context;
}

}  // namespace

TEST(SpokenUndo, EveryEverydayWordingOnTheAgentKeysReachesTheUndoOfTheNewestChangeAndACopyStaysACopy)
{
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> wordings = EverydayFileRequests::undos();
    for (const EverydayFileRequests::Wording& wording : wordings) {
        const std::optional<AgentVoiceControlPlan> plan = AssistantActionRouter::nativeVoicePlan(agentChordCommand(wording.text), afterAChange());
        if (!plan || plan->operation != QLatin1String("undo_last_action"))
            wrong << (plan ? plan->operation.value_or(QStringLiteral("no operation")) : QStringLiteral("no tool")) + QStringLiteral(": ")
                         + wording.told();
    }
    // What is no undo stays what it is: a copy, a move, a file named as a copy.
    for (const char* said : {"make a copy of the budget file on the desktop", "copy the invoice to my desktop",
                             "move the copy of the invoice to documents", "copy the copy of the lease to my desktop",
                             "take the copy of the lease to my documents", "remove the copy of the invoice from my downloads"}) {
        const std::optional<AgentVoiceControlPlan> plan =
            AssistantActionRouter::nativeVoicePlan(agentChordCommand(QString::fromUtf8(said)), afterAChange());
        if (plan && plan->operation == QLatin1String("undo_last_action"))
            wrong << QStringLiteral("an undo: ") + QString::fromUtf8(said);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " read wrong:\n" << wrong.join(u'\n').toStdString();
}
