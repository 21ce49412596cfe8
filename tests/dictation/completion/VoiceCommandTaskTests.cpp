#include "dictation/completion/VoiceCommandTask.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The delegate as the task sees it, and what the task did, in one journal.
struct VoiceCommandTaskApp {
    test::VirtualTime time;
    CommandExecutionResult result;
    bool cycleCurrent = true;
    DictationJobInputMode currentMode = DictationJobInputMode::dictation;
    TextDeliveryDisposition disposition = TextDeliveryDisposition::injectedIntoExternalApp;
    bool copies = true;
    QStringList journal;

    VoiceCommandTask::Operations operations()
    {
        VoiceCommandTask::Operations ops;
        ops.executeAsync = [this](VoiceCommand command) -> QCoro::Task<CommandExecutionResult> {
            journal << QStringLiteral("execute(%1)").arg(command.text());
            co_await sleepFor(time.scheduler(), 1s);
            co_return result;
        };
        ops.mayApplyEffect = [this](const DictationCycleID&) { return cycleCurrent; };
        ops.showContextualToast = [this](const QString& text) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.currentInputMode = [this] { return currentMode; };
        ops.isTriggerKeyRecording = [] { return true; };
        ops.presentAICommandProcessingStatus = [this](const QString& text, const QString& phase) {
            journal << QStringLiteral("aiStatus(%1,%2)").arg(text, phase);
        };
        ops.presentDeterministicLoadingStatus = [this](const QString& text, const QString& phase, const QString& owner) {
            journal << QStringLiteral("loading(%1,%2,%3)").arg(text, phase, owner);
        };
        ops.deliver = [this](const TextDeliveryService::Injection& injection) {
            journal << QStringLiteral("deliver(%1,%2,%3)")
                           .arg(injection.text, toString(injection.injectionMode),
                                ExternalDeliveryPolicies::logName(injection.externalDeliveryPolicy).value_or(QStringLiteral("preview")));
            return disposition;
        };
        ops.completeOverlayAfterFirstInjection = [this](const QString& source) {
            journal << QStringLiteral("injected(%1,%2)").arg(source, DictationCycleTaskContext::cycleID() ? QStringLiteral("bound") : QStringLiteral("-"));
            return true;
        };
        ops.copyTextForManualPaste = [this](const QString& text) {
            journal << QStringLiteral("copy(%1)").arg(text);
            return copies;
        };
        ops.completeOverlayWithoutInjection = [this](bool success, const std::optional<QString>& message, const DictationCycleID&) {
            journal << QStringLiteral("complete(%1,%2)").arg(success).arg(message.value_or(QStringLiteral("-")));
            return true;
        };
        return ops;
    }
};

TEST(VoiceCommandTask, EachResultEndsTheCycleOnceByItsOwnRoad)
{
    using D = TextDeliveryDisposition;
    struct Case {
        const char* name;
        CommandExecutionResult result;
        DictationJobInputMode mode;
        DictationJobInputMode currentMode;
        D disposition;
        bool copies;
        QStringList journal;
    };
    const QString inserted = QStringLiteral("deliver(**x**,append,terminal_result_required)");
    const std::vector<Case> cases{
        {"text that went in ends the cycle as delivered", {true, QString(), QStringLiteral("**x**"), std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::dictation, D::injectedIntoExternalApp, true,
         {QStringLiteral("execute(x)"), inserted, QStringLiteral("injected(voice-command,bound)")}},
        {"a paste still on its way is left to the delivery", {true, QString(), QStringLiteral("**x**"), std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::dictation, D::externalDeliveryPending, true,
         {QStringLiteral("execute(x)"), inserted}},
        {"text nowhere to go is copied and the cycle succeeds", {true, QString(), QStringLiteral("**x**"), std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::dictation, D::failed, true,
         {QStringLiteral("execute(x)"), inserted, QStringLiteral("copy(**x**)"), QStringLiteral("complete(1,-)")}},
        {"text neither inserted nor copied is no success", {true, QString(), QStringLiteral("**x**"), std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::dictation, D::fallbackToPanel, false,
         {QStringLiteral("execute(x)"), inserted, QStringLiteral("copy(**x**)"),
          QStringLiteral("complete(0,%1)").arg(VoiceCommandTask::notCopiedMessage())}},
        {"a command that did not run shows its status as the error", {false, QStringLiteral("Files isn't installed"), std::nullopt, std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::dictation, D::failed, true,
         {QStringLiteral("execute(x)"), QStringLiteral("toast(Files isn't installed)"),
          QStringLiteral("loading(Files isn't installed,voice_command_async,message)"), QStringLiteral("complete(0,Files isn't installed)")}},
        {"an empty status shows nothing", {true, QString(), std::nullopt, std::nullopt}, DictationJobInputMode::dictation,
         DictationJobInputMode::dictation, D::failed, true, {QStringLiteral("execute(x)"), QStringLiteral("complete(1,-)")}},
        {"an AI command's status stays an AI status after the mode moved on", {true, QStringLiteral("Opened"), std::nullopt, std::nullopt},
         DictationJobInputMode::aiCommand, DictationJobInputMode::dictation, D::failed, true,
         {QStringLiteral("execute(x)"), QStringLiteral("toast(Opened)"), QStringLiteral("aiStatus(Opened,voice_command_async)"),
          QStringLiteral("complete(1,-)")}},
        {"an agent command running now takes the AI status too", {true, QStringLiteral("Opened"), std::nullopt, std::nullopt},
         DictationJobInputMode::dictation, DictationJobInputMode::agentCommand, D::failed, true,
         {QStringLiteral("execute(x)"), QStringLiteral("toast(Opened)"), QStringLiteral("aiStatus(Opened,voice_command_async)"),
          QStringLiteral("complete(1,-)")}},
    };
    for (const Case& c : cases) {
        VoiceCommandTaskApp app;
        app.result = c.result;
        app.currentMode = c.currentMode;
        app.disposition = c.disposition;
        app.copies = c.copies;
        startDetached(VoiceCommandTask::run(app.operations(), DictationCycleID(), VoiceCommand::vibeCodingPrompt(QStringLiteral("x")),
                                            c.mode),
                      QStringLiteral("test"));
        EXPECT_EQ(app.journal, QStringList{QStringLiteral("execute(x)")}) << c.name << ": nothing before the command ran";
        app.time.advance(2s);
        EXPECT_EQ(app.journal, c.journal) << c.name;
        EXPECT_FALSE(DictationCycleTaskContext::cycleID()) << c.name << ": the binding ends with the task";
    }
}

TEST(VoiceCommandTask, AResultForACycleThatEndedMeanwhileIsDropped)
{
    test::LogCapture log;
    VoiceCommandTaskApp app;
    app.result = {true, QStringLiteral("Opened"), QStringLiteral("text"), std::nullopt};
    startDetached(VoiceCommandTask::run(app.operations(), DictationCycleID(), VoiceCommand::openApp(QStringLiteral("Files")),
                                        DictationJobInputMode::dictation),
                  QStringLiteral("test"));
    app.cycleCurrent = false;
    app.time.advance(2s);
    EXPECT_EQ(app.journal, QStringList{QStringLiteral("execute(Files)")});
}

TEST(VoiceCommandTask, APlainTriggerKeyDictationNotesWhereTheCommandTextWent)
{
    test::LogCapture log;
    VoiceCommandTaskApp app;
    app.result = {true, QString(), QStringLiteral("four"), std::nullopt};
    app.disposition = TextDeliveryDisposition::failed;
    startDetached(VoiceCommandTask::run(app.operations(), DictationCycleID(), VoiceCommand::edit(EditCommand::undo), DictationJobInputMode::dictation),
                  QStringLiteral("test"));
    app.time.advance(2s);
    EXPECT_EQ(log.texts().filter(QStringLiteral("trigger=plain_fn_delivery outcome=failed panelAllowed=0 panelLanguage=Command textLength=4")).size(), 1);
    EXPECT_EQ(log.texts().filter(QStringLiteral("suppressing_generated_text_panel outcome=failed panelLanguage=Command textLength=4")).size(), 1);
}

}  // namespace
}  // namespace ploxen
