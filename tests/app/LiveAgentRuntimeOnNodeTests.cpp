// The running application's agent workflow on the real runtime: the runtime as shipped, provisioned
// by npm and run by `node` through the manager, calling back into the application's loopback API
// (free ports, a temporary home), with the agent provider's model scripted by a loopback server.
// A move the agent proposes waits for the user; the confirmation, as the card's click sends it,
// moves the file once. A runtime killed mid-answer fails only that answer, once, and the next
// command starts a fresh runtime. A file command is judged by what its tools returned.

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentPendingProposals.h"
#include "app/live/LiveAgentLoopbackRoutes.h"
#include "app/live/LiveAgentRuntime.h"

#include "platform/Scheduler.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/ManagedBackendHarness.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/ReservedLoopbackPorts.h"
#include "support/SmallPdf.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace ploxen {
namespace liveAgentOnNode {

QJsonObject liveAgentOnNodeTool(const char* tool, const QJsonObject& args)
{
    return {{QStringLiteral("tool"), QString::fromLatin1(tool)}, {QStringLiteral("args"), args}};
}

class LiveAgentOnNode : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "node and npm on PATH (apt install nodejs npm)";
        if (!backend_.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend_.unavailable.toStdString();
        ASSERT_TRUE(home_.isValid());
        home_path_ = QDir(home_.path()).canonicalPath();
        for (const char* folder : {"Documents", "Desktop"})
            ASSERT_TRUE(QDir(home_path_).mkpath(QString::fromLatin1(folder)));
        QFile notes(home_path_ + QStringLiteral("/Documents/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("tide tables") == 11);
        notes.close();

        ASSERT_TRUE(model_.start());
        model_.route("POST", "/v1/chat/completions", [this](const test::RecordedRequest& request) { return turn(request); });

        settings_ = &settingsHarness_.make();
        settings_->proModeEnabled.set(true);
        settings_->proModeLLMProvider.set(QStringLiteral("openai"));
        settings_->proModeLLMModel.set(QStringLiteral("gpt-4o-mini"));
        settings_->proModeOpenAIApiKey.set(QStringLiteral("sk-own-key"));
        runtimePort_ = test::heldLoopbackPort();
        localAPIPort_ = test::heldLoopbackPort();
        ASSERT_TRUE(runtimePort_ != 0 && localAPIPort_ != 0 && runtimePort_ != localAPIPort_);
        settings_->proModeAgentURL.set(QStringLiteral("http://127.0.0.1:%1").arg(runtimePort_));
        startTheApplication();
    }

    // The application's loopback API and its runtime, as a launch makes them: what the one before
    // held in memory is gone, what it kept on disk (the task records, the installed runtime) is
    // there.
    void startTheApplication()
    {
        runtime_.reset();
        loopback_.reset();
        LiveAgentLoopbackRoutes::Services services{*settings_, *backend_.client, Clock::system(), home_path_,
                                                   home_path_ + QStringLiteral("/data")};
        services.http = &http_;
        services.ownKeyChatURLs = {{QStringLiteral("openai"), model_.url(QStringLiteral("/v1/chat/completions")).toString()}};
        loopback_ = std::make_unique<LiveAgentLoopbackRoutes>(std::move(services));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_path_);
        environment.insert(QStringLiteral("npm_config_cache"), home_path_ + QStringLiteral("/npm-cache"));
        environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
        runtime_ = std::make_unique<LiveAgentRuntime>(
            *settings_, Scheduler::main(), nullptr, environment, loopback_.get(), AgentSessionStore::Memory{},
            [this](LocalAgentProcessManager::Setup& setup) {
                setup.runtimeFolder = home_path_ + QStringLiteral("/data/tuskel-agent");
                setup.home = home_path_;
                setup.pidFile = home_path_ + QStringLiteral("/run/agent-runtime.pid");
                setup.runtimePort = runtimePort_;
                setup.localAPIPort = localAPIPort_;
                setup.timing.provisionProbe = std::chrono::milliseconds(200);
                setup.timing.provisionProbes = 60;
            });
    }

    void TearDown() override
    {
        if (runtime_)
            runtime_->stop();
        // A model turn still held ends here, while the loopback API that asked for it is there.
        model_.stop();
        test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    // The model: a move asked for becomes a move proposal; a listing lists Documents and then
    // answers, or holds its answer while `holdAnswer` is set.
    test::FakeHttpServer::Response turn(const test::RecordedRequest& request)
    {
        const QJsonArray messages = request.json().object().value(QStringLiteral("messages")).toArray();
        // The user's words: the first user message (the run may add context around them).
        QString question;
        for (const QJsonValue& m : messages) {
            if (m.toObject().value(QStringLiteral("role")).toString() == QLatin1String("user")) {
                question = m.toObject().value(QStringLiteral("content")).toString();
                break;
            }
        }
        const bool hasResult = messages.last().toObject().value(QStringLiteral("content")).toString().startsWith(QLatin1String("Result of"));
        // A change asked for in so many words: the tool call that proposes it, then, asked to go
        // on after the user confirmed it, nothing more to do.
        if (const std::optional<QJsonObject> scripted = scriptedChange(question)) {
            const QString last = messages.last().toObject().value(QStringLiteral("content")).toString();
            const QJsonObject said = last.startsWith(QLatin1String("The user confirmed it."))
                                         ? QJsonObject{{QStringLiteral("answer"), QStringLiteral("That was all.")}}
                                         : *scripted;
            const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                      {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(said).toJson(QJsonDocument::Compact))}};
            return test::FakeHttpServer::Response::json(
                200, QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}}));
        }
        // Model turns that are not the JSON the runtime asks for, as the question names them.
        for (const auto& [asked, written] : notJsonTurns) {
            if (question.contains(asked)) {
                const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), written}};
                return test::FakeHttpServer::Response::json(
                    200, QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}}));
            }
        }
        QJsonObject said;
        if (question.contains(QLatin1String("without looking"), Qt::CaseInsensitive))
            said = {{QStringLiteral("answer"), QStringLiteral("I can search your Documents folder for you.")}};
        else if (question.contains(QLatin1String("my lease"), Qt::CaseInsensitive) && !hasResult)
            said = liveAgentOnNodeTool("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/lease.pdf")}});
        else if (question.contains(QLatin1String("my lease"), Qt::CaseInsensitive)) {
            // What the read gave, as the model would pass it on.
            const QString result = messages.last().toObject().value(QStringLiteral("content")).toString();
            const QJsonObject read = QJsonDocument::fromJson(result.mid(result.indexOf(QLatin1Char('{'))).toUtf8()).object();
            said = {{QStringLiteral("answer"), QStringLiteral("Your lease says: ") + read.value(QStringLiteral("content")).toString()}};
        } else if (question.contains(QLatin1String("move my notes"), Qt::CaseInsensitive))
            said = liveAgentOnNodeTool("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Documents/notes.txt")},
                                                     {QStringLiteral("destinationPath"), QStringLiteral("~/Desktop/notes.txt")}});
        else if (!hasResult)
            said = liveAgentOnNodeTool("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}});
        else if (holdAnswer_.load())
            return test::FakeHttpServer::Response::stall();
        else
            said = {{QStringLiteral("answer"), QStringLiteral("Documents holds notes.txt.")}};
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(said).toJson(QJsonDocument::Compact))}};
        return test::FakeHttpServer::Response::json(
            200, QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}}));
    }

    AssistantAgentExecutionOutcome run(const QString& text, const AssistantActionRequest& request = {},
                                       QList<AgentStep>* steps = nullptr)
    {
        const auto ready = test::finishOnEventLoop(runtime_->ensureReady(false), std::chrono::seconds(60));
        EXPECT_EQ(ready, UserCommandReadiness::ready()) << ready.userMessage().toStdString();
        // As the command flow builds it: the request carries the user's words.
        AssistantActionRequest asked = request;
        if (!asked.payload.contains(QStringLiteral("query")))
            asked.payload.insert(QStringLiteral("query"), text);
        return test::finishOnEventLoop(runtime_->executeWorkflow(asked, text,
                                                                 [steps](const AgentStep& step) {
                                                                     if (steps)
                                                                         steps->append(step);
                                                                 }),
                                       std::chrono::seconds(30));
    }

    inline static const QList<std::pair<QString, QString>> notJsonTurns{
        {QStringLiteral("in words"), QStringLiteral("Your Documents folder holds a few of your notes.")},
        {QStringLiteral("with an intent"), QStringLiteral(R"({"intent":"none"})")},
        {QStringLiteral("cut off"), QStringLiteral(R"({"tool":"list_directory","args":{"pa)")},
    };
    test::ManagedBackendHarness backend_;
    test::SettingsStoreHarness settingsHarness_;
    SettingsStore* settings_ = nullptr;
    HttpClient http_{Scheduler::main()};
    test::FakeHttpServer model_;
    std::atomic<bool> holdAnswer_{false};
    // The model's tool call for a change, by the words that ask for it (read on the model's
    // server thread).
    void scriptChange(const QString& asked, const QJsonObject& call)
    {
        const QMutexLocker locked(&scriptedMutex_);
        scriptedChanges_.insert(asked, call);
    }
    std::optional<QJsonObject> scriptedChange(const QString& asked)
    {
        const QMutexLocker locked(&scriptedMutex_);
        const auto found = scriptedChanges_.constFind(asked);
        return found == scriptedChanges_.cend() ? std::nullopt : std::optional(found.value());
    }
    QMutex scriptedMutex_;
    QHash<QString, QJsonObject> scriptedChanges_;
    QTemporaryDir home_;
    QString home_path_;
    quint16 runtimePort_ = 0;
    quint16 localAPIPort_ = 0;
    std::unique_ptr<LiveAgentLoopbackRoutes> loopback_;
    std::unique_ptr<LiveAgentRuntime> runtime_;
};

TEST_F(LiveAgentOnNode, AProposedMoveWaitsForTheUsersConfirmationAndIsDoneOnceItArrives)
{
    const QString source = home_path_ + QStringLiteral("/Documents/notes.txt");
    const QString target = home_path_ + QStringLiteral("/Desktop/notes.txt");
    QList<AgentStep> steps;
    const AssistantAgentExecutionOutcome proposed = run(QStringLiteral("move my notes to the desktop"), {}, &steps);
    EXPECT_TRUE(proposed.finalMessage.contains(QLatin1String("once you confirm"))) << proposed.finalMessage.toStdString();
    QString id;
    for (const AgentStep& step : steps) {
        if (step.kind == AgentStepKind::toolResult)
            id = QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object().value(QStringLiteral("confirmationId")).toString();
    }
    ASSERT_TRUE(id.startsWith(QLatin1String("move_file:"))) << id.toStdString();
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_FALSE(QFile::exists(target)) << "moved before the user confirmed";

    // Another card's id, as a click on it would send it, moves nothing.
    AssistantActionRequest other;
    other.payload.insert(QStringLiteral("confirmedActionId"), QStringLiteral("move_file:") + QString(64, QLatin1Char('d')));
    EXPECT_TRUE(run(QString(), other).finalMessage.startsWith(QLatin1String("Nothing was moved")));
    EXPECT_TRUE(QFile::exists(source));

    // The click on this card: the confirmation, with the move the card showed, runs through the
    // application's move route.
    ASSERT_TRUE(proposed.pendingProposal);
    EXPECT_TRUE(proposed.pendingProposal->details.contains(QStringLiteral("To: ") + target)) << proposed.pendingProposal->details.toStdString();
    AssistantActionRequest click;
    click.payload = AgentPendingProposals::confirmationPayload(*proposed.pendingProposal, std::nullopt);
    ASSERT_EQ(click.payload.value(QStringLiteral("confirmedActionId")), id);
    const AssistantAgentExecutionOutcome moved = run(QString(), click);
    EXPECT_EQ(moved.actionStatus, AssistantActionResultStatus::success);
    EXPECT_TRUE(moved.finalMessage.startsWith(QLatin1String("Moved "))) << moved.finalMessage.toStdString();
    EXPECT_FALSE(QFile::exists(source));
    QFile done(target);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), QByteArray("tide tables"));

    // A second click on the same card does nothing more.
    EXPECT_TRUE(run(QString(), click).finalMessage.startsWith(QLatin1String("Nothing was moved")));
}

// A first command on a fresh home waits while npm sets the runtime up and node starts it: each
// step of that reaches the command as it is taken (a slow set-up that moves on is under way), and
// nothing the runtime does once it answered ready does.
TEST_F(LiveAgentOnNode, AFirstCommandHearsEachStepOfTheRuntimesSetUpAndStartUntilItIsReady)
{
    LocalAgentProcessManager& manager = runtime_->manager();
    using Step = AgentRuntimeProvisioner::Step;
    QList<Step> steps;
    int heard = 0;
    const auto ready = test::finishOnEventLoop(runtime_->ensureReady(false,
                                                                     [&] {
                                                                         ++heard;
                                                                         const Step now = manager.provisioner().currentStep();
                                                                         if (steps.isEmpty() || steps.last() != now)
                                                                             steps << now;
                                                                     }),
                                               std::chrono::seconds(60));
    ASSERT_EQ(ready, UserCommandReadiness::ready()) << ready.userMessage().toStdString();
    EXPECT_EQ(steps, (QList<Step>{Step::checkingNode, Step::creatingProject, Step::installingDeps, Step::startingAgent,
                                  Step::healthCheck, Step::done}));
    // The runtime's later changes (its stop here) are its own.
    const int atTheAnswer = heard;
    int announced = 0;
    QObject watch;
    QObject::connect(&manager, &AgentProcessManager::changed, &watch, [&] { ++announced; });
    manager.stop();
    ASSERT_TRUE(test::waitUntil([&] { return announced > 0 && !manager.isOperational(); }, std::chrono::seconds(10)));
    EXPECT_EQ(heard, atTheAnswer);
}

TEST_F(LiveAgentOnNode, ARuntimeKilledMidAnswerFailsThatAnswerOnceAndTheNextCommandStartsAfresh)
{
    holdAnswer_ = true;
    const auto ready = test::finishOnEventLoop(runtime_->ensureReady(false), std::chrono::seconds(60));
    ASSERT_EQ(ready, UserCommandReadiness::ready()) << ready.userMessage().toStdString();
    LocalAgentProcessManager& manager = runtime_->manager();
    const pid_t first = manager.trackedPid();
    int failures = 0;
    AgentProcessManager::Status last = manager.state().status;
    // The watch ends with this test's body: the manager still announces its stop in TearDown,
    // when the counters above are gone.
    QObject watch;
    QObject::connect(&manager, &AgentProcessManager::changed, &watch, [&] {
        const auto now = manager.state().status;
        if (now == AgentProcessManager::Status::error && last != AgentProcessManager::Status::error)
            ++failures;
        last = now;
    });

    int streamed = 0;
    std::optional<AssistantAgentExecutionOutcome> outcome;
    auto collector = test::storeResult(
        runtime_->executeWorkflow({}, QStringLiteral("list my documents"), [&streamed](const AgentStep&) { ++streamed; }), &outcome);
    ASSERT_TRUE(test::waitUntil([&] { return streamed == 2; }, std::chrono::seconds(20))) << "the listing never streamed";
    ASSERT_TRUE(test::signalProcess(first, SIGKILL)) << "the runtime (" << first << ") is not running";
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(outcome->actionStatus, AssistantActionResultStatus::failed);
    // The cut stream is retried once as a whole answer, which finds the runtime gone: the user is
    // told so in their words, not with the connection error.
    EXPECT_TRUE(outcome->finalMessage.startsWith(QStringLiteral("The agent stopped before it could finish this.")))
        << outcome->finalMessage.toStdString();
    EXPECT_FALSE(outcome->finalMessage.contains(QLatin1String("server")) || outcome->finalMessage.contains(QLatin1String("Error")))
        << outcome->finalMessage.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return failures > 0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(manager.state().lastError.value_or(QString()).contains(QLatin1String("exit code 137")))
        << manager.state().lastError.value_or(QString()).toStdString();

    holdAnswer_ = false;
    const AssistantAgentExecutionOutcome next = run(QStringLiteral("list my documents"));
    EXPECT_EQ(next.actionStatus, AssistantActionResultStatus::success);
    EXPECT_EQ(next.finalMessage, QStringLiteral("Documents holds notes.txt."));
    EXPECT_NE(manager.trackedPid(), first);
    EXPECT_GT(manager.trackedPid(), 0);
    EXPECT_EQ(failures, 1) << "the lost answer was reported more than once";
}

// A question about a PDF reaches the model with the PDF's text, as the application's PDF reader
// reads it, though its page is compressed as PDF writers store pages: the answer is made of its
// words, and no model turn carries the file's bytes.
TEST_F(LiveAgentOnNode, AQuestionAboutAPdfIsAnsweredFromItsText)
{
    const QByteArray lease = test::smallPdf(QStringLiteral("Pets are allowed with written consent."), {}, {}, true);
    QFile pdf(home_path_ + QStringLiteral("/Documents/lease.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly) && pdf.write(lease) == lease.size());
    pdf.close();
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const QString asked = QStringLiteral("what does my lease say about pets");
    const AssistantAgentExecutionOutcome read = run(asked, coordinator.makeWorkflowRequest(QStringLiteral("Agent"), asked));
    EXPECT_EQ(read.actionStatus, AssistantActionResultStatus::success) << read.finalMessage.toStdString();
    EXPECT_EQ(read.finalMessage, QStringLiteral("Your lease says: Pets are allowed with written consent."));
    for (const test::RecordedRequest& turn : model_.requests())
        EXPECT_FALSE(turn.body.contains("%PDF")) << "a model turn carried the PDF's bytes";
}

// The request the command flow builds from the words says which tools the run needs, and the run
// is judged by what those tools returned: a listing that ran is answered, a reply that never
// looked at the folder is refused however confident it sounds, and says what truly happened,
// whether the model wrote the JSON asked for, plain words, another object or a cut-off one.
TEST_F(LiveAgentOnNode, AFileCommandIsJudgedByWhatItsToolsReturned)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const QString listing = QStringLiteral("what's in my documents folder");
    const AssistantActionRequest request = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), listing);
    ASSERT_EQ(request.payload.value(QStringLiteral("requiresFilesystemTools")), QStringLiteral("true"));
    ASSERT_EQ(request.payload.value(QStringLiteral("executionLane")), QStringLiteral("local_files"));
    QList<AgentStep> steps;
    const AssistantAgentExecutionOutcome listed = run(listing, request, &steps);
    EXPECT_EQ(listed.actionStatus, AssistantActionResultStatus::success) << listed.finalMessage.toStdString();
    EXPECT_EQ(listed.finalMessage, QStringLiteral("Documents holds notes.txt."));
    EXPECT_TRUE(std::any_of(steps.cbegin(), steps.cend(), [](const AgentStep& step) {
        return step.kind == AgentStepKind::toolResult && step.toolResultIsError != true
            && step.toolResultContent.value_or(QString()).contains(QLatin1String("notes.txt"));
    })) << "the listing's result never arrived";

    // A run that never looked at the files says so, and what the model said when it said
    // something in words; never that the files could not be reached, nor the model's raw JSON.
    const QString answered = QStringLiteral("The agent answered without looking at your files, so nothing was moved or changed. It said: ");
    const QString notLooked = QStringLiteral("The agent did not look at your files this time, so nothing was moved or changed.");
    const struct {
        const char* asked;
        QString told;
    } unlooked[] = {
        {"what's in my documents folder, answer without looking", answered + QStringLiteral("I can search your Documents folder for you.")},
        {"what's in my documents folder, answer in words", answered + QStringLiteral("Your Documents folder holds a few of your notes.")},
        {"what's in my documents folder, answer with an intent", notLooked},
        {"what's in my documents folder, answer cut off", notLooked},
    };
    for (const auto& c : unlooked) {
        const QString asked = QString::fromLatin1(c.asked);
        const AssistantAgentExecutionOutcome hollow = run(asked, coordinator.makeWorkflowRequest(QStringLiteral("Agent"), asked));
        EXPECT_EQ(hollow.actionStatus, AssistantActionResultStatus::failed) << c.asked;
        EXPECT_EQ(hollow.finalMessage, c.told) << c.asked;
    }
}

// A change the runtime proposed waits on its card through whatever ends the runtime meanwhile: a
// sign-out or another account (the application stops the runtime as the credentials change),
// Quit or the idle stop, a crash of the runtime, Ploxen killed and started again. Clicked after,
// the card still makes the change it shows, once: a move, a rename, a new folder, the undo of the
// newest change. A card whose file went meanwhile changes nothing, and its click says why.
TEST_F(LiveAgentOnNode, ACardsChangeIsMadeByItsClickWhateverEndedTheRuntimeSinceItWasProposed)
{
    const QString documents = home_path_ + QStringLiteral("/Documents/");
    const QString desktop = home_path_ + QStringLiteral("/Desktop/");
    const auto write = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("ferry times") == 11;
    };
    struct Ending {
        const char* how;
        std::function<void()> end;
    };
    const std::vector<Ending> endings{
        {"the runtime stopped (a sign-out, another account, Quit, the idle stop)", [this] { runtime_->stop(); }},
        {"the runtime crashed",
         [this] {
             LocalAgentProcessManager& manager = runtime_->manager();
             ASSERT_TRUE(test::signalProcess(manager.trackedPid(), SIGKILL));
             ASSERT_TRUE(test::waitUntil([&] { return manager.state().status != AgentProcessManager::Status::ready; }, std::chrono::seconds(20)));
         }},
        {"Ploxen quit, or was killed, and started again", [this] { startTheApplication(); }},
    };
    const auto tool = [](const char* name, const QJsonObject& args) {
        return QJsonObject{{QStringLiteral("tool"), QString::fromLatin1(name)}, {QStringLiteral("args"), args}};
    };
    int round = 0;
    for (const Ending& ending : endings) {
        const QString n = QString::number(++round);
        const QString moved = QStringLiteral("harbour-%1.txt").arg(n);
        const QString renamed = QStringLiteral("tide-%1.txt").arg(n);
        const QString gone = QStringLiteral("gone-%1.txt").arg(n);
        const QString folder = documents + QStringLiteral("Trips ") + n;
        for (const QString& file : {moved, renamed, gone})
            ASSERT_TRUE(write(documents + file));
        struct Card {
            QString asked;
            QJsonObject call;
            std::function<void()> meanwhile;  // what happens to the files while the card waits
            bool made;
            std::function<bool()> done;  // the disk holds the change (or, not made, is as it was)
        };
        const std::vector<Card> cards{
            {QStringLiteral("move %1 to my desktop").arg(moved),
             tool("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Documents/") + moved},
                                {QStringLiteral("destinationPath"), QStringLiteral("~/Desktop/") + moved}}),
             {}, true, [&] { return QFile::exists(desktop + moved) && !QFile::exists(documents + moved); }},
            {QStringLiteral("rename %1 to final-%1").arg(renamed),
             tool("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Documents/") + renamed},
                                {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/final-") + renamed}}),
             {}, true, [&] { return QFile::exists(documents + QStringLiteral("final-") + renamed) && !QFile::exists(documents + renamed); }},
            {QStringLiteral("make a folder called Trips %1 in my documents").arg(n),
             tool("create_folder", {{QStringLiteral("path"), QStringLiteral("~/Documents/Trips ") + n}}), {}, true,
             [&] { return QFileInfo(folder).isDir(); }},
            // The newest change is the new folder: its undo takes it away again.
            {QStringLiteral("undo that, round %1").arg(n), tool("undo_file_operation", {}), {}, true, [&] { return !QFileInfo::exists(folder); }},
            {QStringLiteral("move %1 to my desktop").arg(gone),
             tool("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Documents/") + gone},
                                {QStringLiteral("destinationPath"), QStringLiteral("~/Desktop/") + gone}}),
             [&] { QFile::remove(documents + gone); }, false, [&] { return !QFile::exists(desktop + gone); }},
        };
        for (const Card& card : cards) {
            SCOPED_TRACE(card.asked.toStdString() + ", " + ending.how);
            scriptChange(card.asked, card.call);
            const AssistantAgentExecutionOutcome proposed = run(card.asked);
            ASSERT_TRUE(proposed.pendingProposal) << proposed.finalMessage.toStdString();
            ending.end();
            if (HasFatalFailure())
                return;
            if (card.meanwhile)
                card.meanwhile();
            AssistantActionRequest click;
            click.payload = AgentPendingProposals::confirmationPayload(*proposed.pendingProposal, std::nullopt);
            const AssistantAgentExecutionOutcome clicked = run(QString(), click);
            EXPECT_EQ(clicked.actionStatus, card.made ? AssistantActionResultStatus::success : AssistantActionResultStatus::failed)
                << clicked.finalMessage.toStdString();
            EXPECT_TRUE(card.done()) << clicked.finalMessage.toStdString();
            EXPECT_FALSE(clicked.finalMessage.contains(QLatin1String("not pending any more"))) << clicked.finalMessage.toStdString();
            if (!card.made) {
                EXPECT_TRUE(clicked.finalMessage.startsWith(QLatin1String("Nothing was moved: That path does not exist.")))
                    << clicked.finalMessage.toStdString();
                continue;
            }
            EXPECT_FALSE(clicked.finalMessage.startsWith(QLatin1String("Nothing"))) << clicked.finalMessage.toStdString();
            // Once: a second click on the same card changes nothing more.
            const AssistantAgentExecutionOutcome again = run(QString(), click);
            EXPECT_TRUE(again.finalMessage.startsWith(QLatin1String("Nothing was")) || again.finalMessage.startsWith(QLatin1String("No folder was")))
                << again.finalMessage.toStdString();
            EXPECT_TRUE(card.done());
        }
    }
}

}  // namespace liveAgentOnNode
}  // namespace ploxen
