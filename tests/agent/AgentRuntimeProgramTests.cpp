// The local agent runtime as shipped in the resources, provisioned by npm and run by the real
// `node` on free loopback ports.

#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentOutcomeChecks.h"
#include "agent/AgentRuntimeClient.h"

#include "support/AgentStepSummary.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/EverydayFileRequests.h"
#include "support/FakeHttpServer.h"
#include "support/RealComponents.h"
#include "support/ReservedLoopbackPorts.h"
#include "support/SmallPdf.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace ploxen {
namespace agentRuntimeProgramTest {

// Holds +, / and =, which URL decoding or a narrow token pattern would change or refuse. The rows
// that expect 200 therefore also show that the token is compared as written.
const QString runtimeToken = QStringLiteral("r7+Q/token=");

// Copies folder by folder and stops at the first failure, leaving what was already copied.
// QFile::copy does not overwrite, so the target must not hold the files yet.
bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    // QDir::Hidden is needed for dot files, which a plain listing leaves out. Without
    // NoDotAndDotDot the copy would descend into the folder itself and its parent.
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Both arms are negated, so the condition is true when the copy of this entry failed,
        // whether it was a folder or a file.
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// One request on its own connection; the status code, or 0 when no answer came.
int statusOf(quint16 port, const QByteArray& method, const QByteArray& path, const std::optional<QByteArray>& authorization)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return 0;
    // "Connection: close" makes the server end the connection after its answer, which in turn ends
    // the read loop below. With a connection kept open, each call would last until the 3 second
    // wait ran out.
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // No value leaves the header out altogether, while a value such as "Bearer " sends a header
    // with nothing after the scheme. The token test needs both.
    if (authorization)
        request += "Authorization: " + *authorization + "\r\n";
    request += "Content-Length: 0\r\n\r\n";
    socket.write(request);
    QByteArray answer;
    // The loop ends when the peer closes or when nothing arrives for 3 seconds, and the read after
    // it takes what is still buffered.
    while (socket.waitForReadyRead(3000))
        answer += socket.readAll();
    answer += socket.readAll();
    // "HTTP/1.1 404 Not Found" splits into four parts, of which the second gives 404. An empty
    // answer yields a single part and so 0, the same value as a failed connection.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
}

// Gives each test a temporary home with its own copy of the runtime, installed by npm before the
// test body runs. Tests start the program with launch() and must then wait with listening() before
// sending requests, because a started process does not yet accept connections.
class AgentRuntimeProgram : public testing::Test {
protected:
    void SetUp() override
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        if (node.isEmpty() || npm.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "node and npm on PATH (apt install nodejs npm)";
        QProcess version;
        version.start(node, {QStringLiteral("--version")});
        version.waitForFinished(10000);
        // For "v18.19.1\n" the newline is trimmed and the v cut off, so the major version is 18. A
        // node that printed nothing gives a null version, whose major number is 0, and is treated
        // as too old.
        const auto number = QVersionNumber::fromString(QString::fromLatin1(version.readAllStandardOutput()).trimmed().mid(1));
        if (number.majorVersion() < 18)
            PLOXEN_MISSING_REAL_COMPONENT() << "Node.js 18 or later, found " << qPrintable(number.toString());
        node_ = node;

        ASSERT_TRUE(home_.isValid());
        folder_ = home_.filePath(QStringLiteral("tuskel-agent"));
        ASSERT_TRUE(copyFolder(test::resourcesFolder() + QStringLiteral("/agent-runtime"), folder_));
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The home and the cache are fresh and the install runs offline, so the runtime's
        // dependencies have to come from the copied folder itself.
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("npm_config_cache"), home_.filePath(QStringLiteral("npm-cache")));
        install.setProcessEnvironment(environment);
        install.setWorkingDirectory(folder_);
        // npm's error output is merged into the normal output, so that the message of a failed
        // exit code can show it.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(npm, {QStringLiteral("install"), QStringLiteral("--offline")});
        // The order matters: exit status and exit code mean something only once the process has
        // ended, and the exit code only if it ended normally.
        ASSERT_TRUE(install.waitForFinished(60000)) << "npm install did not end";
        ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        // An exit code of 0 does not show that the package was placed where the runtime imports it
        // from, so the file itself is checked.
        ASSERT_TRUE(QFile::exists(folder_ + QStringLiteral("/node_modules/tuskel-agent-support/index.js")));
    }

    // Starts the runtime on a port and hands the process to the caller, whose pointer owns it;
    // destroying a QProcess that still runs kills it. The wait covers just the start of the
    // program, and its result is not returned, so callers check with listening() or wait for the
    // end.
    std::unique_ptr<QProcess> launch(quint16 port, const QString& token = runtimeToken,
                                     const QProcessEnvironment& extra = QProcessEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        // The caller's variables are the base, and the four inserted next win over them. An empty
        // base means that nothing else from the tester's own environment reaches the runtime.
        QProcessEnvironment environment = extra;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("TUSKEL_AGENT_PORT"), QString::number(port));
        environment.insert(QStringLiteral("TUSKEL_AGENT_TOKEN"), token);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder_);
        // Both outputs end up in one buffer, so a search for a printed token or for the user's
        // words covers errors too.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(node_, {folder_ + QStringLiteral("/dist/index.js")});
        process->waitForStarted(10000);
        return process;
    }

    // Waits until the runtime accepts connections on `port`, or its process ended.
    static bool listening(QProcess& process, quint16 port)
    {
        QElapsedTimer waited;
        waited.start();
        // Checking the state ends the wait early when the runtime has exited, instead of trying a
        // dead port for the full 10 seconds.
        while (waited.elapsed() < 10000 && process.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            // This is both the pause between attempts and the way the exit gets noticed: no event
            // loop runs here, so QProcess updates its state inside its wait functions.
            process.waitForFinished(100);
        }
        return false;
    }

    QTemporaryDir home_;
    QString folder_;
    QString node_;
};

// No authorization value means a request without the header.
struct AgentRuntimeBearerCase {
    const char* name;
    std::optional<QByteArray> authorization;
    QByteArray path;
    int status;
};

TEST_F(AgentRuntimeProgram, AnswersOnlyTheLaunchsBearerTokenOnEveryRoute)
{
    // The token is checked before the route: an unknown path answers 404 with the token but 401
    // without it, the same as a known path. "prefix" lacks the token's last character and "longer"
    // has one more, so the comparison must cover the whole value. The scheme is matched with its
    // capital B.
    const AgentRuntimeBearerCase cases[] = {
        {"exact", QByteArray("Bearer ") + runtimeToken.toUtf8(), "/health", 200},
        {"exactToolStatus", QByteArray("Bearer ") + runtimeToken.toUtf8(), "/mcp/status", 200},
        {"exactUnknownRoute", QByteArray("Bearer ") + runtimeToken.toUtf8(), "/nothing", 404},
        {"missing", std::nullopt, "/health", 401},
        {"missingToolStatus", std::nullopt, "/mcp/status", 401},
        {"missingUnknownRoute", std::nullopt, "/nothing", 401},
        {"lowerCaseScheme", QByteArray("bearer ") + runtimeToken.toUtf8(), "/health", 401},
        {"otherScheme", QByteArray("Basic ") + runtimeToken.toUtf8(), "/health", 401},
        {"prefix", QByteArray("Bearer ") + runtimeToken.toUtf8().chopped(1), "/health", 401},
        {"longer", QByteArray("Bearer ") + runtimeToken.toUtf8() + "x", "/health", 401},
        {"emptyToken", QByteArray("Bearer "), "/health", 401},
    };
    const quint16 port = test::heldLoopbackPort();
    ASSERT_NE(port, 0);
    auto runtime = launch(port);
    ASSERT_TRUE(listening(*runtime, port)) << runtime->readAll().toStdString();
    for (const AgentRuntimeBearerCase& c : cases)
        EXPECT_EQ(statusOf(port, "GET", c.path, c.authorization), c.status) << c.name;
    // terminate() sends SIGTERM. Had the signal itself ended the process, Qt would report a crash
    // exit; a normal exit with code 0 means that the runtime handled the signal and shut down.
    runtime->terminate();
    ASSERT_TRUE(runtime->waitForFinished(5000));
    EXPECT_EQ(runtime->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runtime->exitCode(), 0);
    // The read comes after the exit, so it holds everything printed up to the shutdown, including
    // what the refused requests caused.
    EXPECT_FALSE(runtime->readAll().contains(runtimeToken.toUtf8())) << "the runtime printed its token";
}

TEST_F(AgentRuntimeProgram, ExitsWithAFailureWhenItsPortIsTaken)
{
    // Port 0 lets the system pick a free port, and the listener holds it until the end of the
    // test, so the runtime cannot bind it.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    auto runtime = launch(squatter.serverPort());
    ASSERT_TRUE(runtime->waitForFinished(10000)) << "the runtime kept running on a taken port";
    // A normal exit with a code other than 0 means that the program noticed the taken port and
    // stopped by its own decision, not through a crash.
    EXPECT_EQ(runtime->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(runtime->exitCode(), 0);
}

TEST_F(AgentRuntimeProgram, RefusesToStartWithoutAToken)
{
    const quint16 port = test::heldLoopbackPort();
    ASSERT_NE(port, 0);
    // The variable is still set, but to an empty text. An empty token must be refused, not taken
    // as a token that "Bearer " with nothing after it would match.
    auto runtime = launch(port, QString());
    ASSERT_TRUE(runtime->waitForFinished(10000)) << "the runtime started with no token";
    EXPECT_NE(runtime->exitCode(), 0);
}


// The application's side of a run: a scripted model behind the loopback API's chat route, the
// runtime launched to call it, and the application's client of the runtime.
class AgentRuntimeLoop : public AgentRuntimeProgram {
protected:
    using ApiResponse = test::FakeHttpServer::Response;
    // What the model says next, given the request's messages.
    using Model = std::function<QJsonObject(const QJsonArray& messages)>;

    void SetUp() override
    {
        // The base has to run first, since it creates the home that the files below go into.
        AgentRuntimeProgram::SetUp();
        // ASSERT and GTEST_SKIP leave just the function they stand in, so a failed or skipped base
        // SetUp returns here as usual. Without this check the rest would work on a home that was
        // not set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QDir home(home_.path());
        for (const char* folder : {"Documents", "Desktop", "Downloads", ".ssh"})
            ASSERT_TRUE(home.mkpath(QString::fromLatin1(folder)));
        // Two visible documents, a hidden file in a visible folder and a plainly named file in a
        // hidden folder. Later tests expect listings, reads and finds to tell these apart.
        for (const char* file : {"Documents/budget.ods", "Documents/notes.txt", "Documents/.hidden-plan", ".ssh/id_ed25519"}) {
            QFile out(home.filePath(QString::fromLatin1(file)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("content of " + QByteArray(file));
        }
        // The application answers the runtime's find as its own route does, from the names the
        // runtime's walk found, and reads requests no larger than its own cap.
        api_.route("POST", "/agent/files/match", [home = home_.path()](const test::RecordedRequest& request) {
            // The home path is captured by value, so the handler does not reach back into the
            // fixture. The matching itself is the application's own code, not a scripted answer.
            const AgentLoopbackResponse matched = AgentLoopbackRoutes::filesMatchAnswer(home, request.json().object());
            return ApiResponse::json(matched.status, QJsonDocument(matched.body));
        });
        // 524288 is 512 * 1024 bytes. The find with thousands of names relies on this cap.
        api_.setMaxBodyBytes(524288);
        // Has to come before startRuntime(), which passes the server's address to the runtime.
        ASSERT_TRUE(api_.start());
    }

    // GoogleTest also calls this after a skipped or failed SetUp, when no runtime was launched,
    // hence the check. The process is killed rather than asked to end, since a test may leave it
    // waiting for a model turn.
    void TearDown() override
    {
        if (runtime_) {
            runtime_->kill();
            runtime_->waitForFinished(5000);
        }
    }

    // Wraps a model that thinks in JSON objects. An empty object is the sign for a turn that gets
    // no answer; an empty answer text is a different thing, because {"answer":""} is not an empty
    // object.
    void scriptModel(Model model)
    {
        scriptModelText([model](const QJsonArray& messages) -> std::optional<QString> {
            const QJsonObject turn = model(messages);
            if (turn.isEmpty())
                return std::nullopt;
            return QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact));
        });
    }
    // The model's turns as the text it writes, JSON or not; none stalls.
    void scriptModelText(std::function<std::optional<QString>(const QJsonArray& messages)> model)
    {
        // Runs once for each model turn and sees the whole message list, so a script can choose
        // its reply from the messages alone.
        api_.route("POST", "/agent/llm/v1/chat/completions", [model](const test::RecordedRequest& request) {
            const QJsonArray messages = request.json().object().value(QStringLiteral("messages")).toArray();
            const std::optional<QString> content = model(messages);
            // An empty string still counts as content and is sent as an empty reply; just a
            // missing value leaves the runtime waiting.
            return content ? modelReply(*content) : ApiResponse::stall();
        });
    }
    // The chat route's answer that carries what the model wrote.
    static ApiResponse modelReply(const QString& content)
    {
        // The smallest chat completion these tests need: the text stands at
        // choices[0].message.content.
        const QJsonObject reply{
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("message"),
                                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                 {QStringLiteral("content"), content}}}}}}};
        return ApiResponse::json(200, QJsonDocument(reply));
    }
    // Two PDFs in Downloads, for requests that file several.
    void downloadPdfs()
    {
        // The header alone is enough here, because the move requests are answered by a scripted
        // route and the files stay where they are.
        for (const char* name : {"Downloads/invoice-march.pdf", "Downloads/ferry-tickets.pdf"}) {
            QFile pdf(QDir(home_.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4");
        }
    }
    // The confirmation id of the change a run proposed; empty when it proposed none.
    static QString proposalIdOf(const AgentResult& result)
    {
        // Takes the first proposal among the tool results. Content that is missing or not JSON
        // parses to an empty object, in which requiresConfirmation is false, so such steps are
        // passed over.
        for (const AgentStep& step : result.steps) {
            const QJsonObject output = QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object();
            if (step.kind == AgentStepKind::toolResult && output.value(QStringLiteral("requiresConfirmation")).toBool())
                return output.value(QStringLiteral("confirmationId")).toString();
        }
        return QString();
    }

    // `writeRoots`: the folders a move may touch, as the application names them (none: all allowed).
    void startRuntime(const QStringList& writeRoots = {})
    {
        // A port is requested for each start, so a second runtime in the same test gets its own
        // call and the client has to be made afterwards.
        port_ = test::heldLoopbackPort();
        ASSERT_NE(port_, 0);
        QProcessEnvironment extra;
        // Temporary folders can lie behind a symbolic link. The resolved path is passed on because
        // the tests compare the paths that the runtime reports with a home resolved in the same
        // way.
        const QString home = QDir(home_.path()).canonicalPath();
        extra.insert(QStringLiteral("TUSKEL_LOCAL_API_URL"), api_.baseUrl().toString());
        extra.insert(QStringLiteral("TUSKEL_LOCAL_API_TOKEN"), apiToken);
        extra.insert(QStringLiteral("TUSKEL_OPEN_DOZUVE_WORKSPACE"), home);
        // Downloads is not listed by itself, but it lies below the home, which is.
        extra.insert(QStringLiteral("TUSKEL_OPEN_DOZUVE_ALLOWED_ROOTS"),
                     QStringList{home, home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents")}.join(QLatin1Char(':')));
        // With no roots given the variable is left out instead of being set to an empty list,
        // which might read as "no folder at all".
        if (!writeRoots.isEmpty())
            extra.insert(QStringLiteral("TUSKEL_OPEN_DOZUVE_WRITE_ROOTS"), writeRoots.join(QLatin1Char(':')));
        // Assigning here destroys the process object of an earlier start, so a test that restarts
        // the runtime should let the old process end first.
        runtime_ = launch(port_, runtimeToken, extra);
        ASSERT_TRUE(listening(*runtime_, port_)) << runtime_->readAll().toStdString();
    }

    // The address is fixed when the client is made. After another startRuntime() the port may
    // differ, so the test needs a new client.
    LocalAgentClient client()
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port_);
        return LocalAgentClient(http_, Clock::system(), {[base] { return base; }, [] { return runtimeToken; }, home_.path()});
    }

    // The last message the runtime sent the model, and the tool results it carried back.
    static QString lastMessage(const QJsonArray& messages)
    {
        // The array must not be empty, as last() requires an element.
        return messages.last().toObject().value(QStringLiteral("content")).toString();
    }
    // A tool result reaches the model as words followed by JSON, for example "Result of
    // list_directory" and then an object. Cutting at the first brace leaves the object; text
    // without one fails to parse and gives an empty object.
    static QJsonObject toolOutput(const QString& message)
    {
        return QJsonDocument::fromJson(message.mid(message.indexOf(QLatin1Char('{'))).toUtf8()).object();
    }
    // The two shapes a scripted turn can take are this one, a tool with its arguments, and the
    // answer object below.
    static QJsonObject toolTurn(const char* tool, const QJsonObject& args)
    {
        return {{QStringLiteral("tool"), QString::fromLatin1(tool)}, {QStringLiteral("args"), args}};
    }
    static QJsonObject answer(const QString& text) { return {{QStringLiteral("answer"), text}}; }

    // Runs one request to its end and returns the result. ASSERT cannot be used in a function that
    // returns a value, so a failure is recorded with EXPECT and an empty result returned; the
    // caller's own checks then fail instead of reading a value that is not there.
    AgentResult execute(LocalAgentClient& agent, LocalAgentClient::Request request)
    {
        const auto outcome = test::finishOnEventLoop(agent.execute(std::move(request)), std::chrono::seconds(20));
        EXPECT_TRUE(outcome.ok()) << outcome.error().errorDescription().toStdString();
        return outcome.ok() ? outcome.value() : AgentResult{};
    }

    // Distinct from runtimeToken on purpose of direction: this one goes from the runtime to the
    // application's API, the other from the application to the runtime. Mixing them up would show
    // in the header checks.
    inline static const QString apiToken = QStringLiteral("api-token-of-this-launch");
    // Must stay above http_, whose initializer takes its scheduler: members are built in the order
    // they are declared and destroyed in reverse.
    test::VirtualTime time_;
    HttpClient http_{time_.scheduler()};
    test::FakeHttpServer api_;
    std::unique_ptr<QProcess> runtime_;
    quint16 port_ = 0;
};

TEST_F(AgentRuntimeLoop, AListQuestionIsAnsweredWithTheNamesTheRuntimeListed)
{
    // The model lists the folder, then names what the listing held.
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        // The script keeps no state and decides by the last message: the user's question leads to
        // a listing, the listing's result to an answer. That is why it can serve the two
        // overlapping runs below.
        if (!last.startsWith(QLatin1String("Result of list_directory")))
            return toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}});
        QStringList names;
        for (const QJsonValue& entry : toolOutput(last).value(QStringLiteral("entries")).toArray())
            names << entry.toObject().value(QStringLiteral("name")).toString();
        return answer(QStringLiteral("Your Documents hold ") + names.join(QStringLiteral(" and ")) + QLatin1Char('.'));
    });
    startRuntime();
    LocalAgentClient agent = client();

    // A stream and a text request at once: the runtime serves both.
    QStringList streamed;
    // Filled in when the stream ends, so an empty value means that the run is still going.
    std::optional<Result<void, AgentClientError>> streamOutcome;
    auto collector = test::storeResult(agent.stream({QStringLiteral("list the files in my Documents")},
                                                    [&streamed](const AgentStep& step) { streamed << test::stepSummary(step); }),
                                       &streamOutcome);
    const AgentResult text = execute(agent, {QStringLiteral("list the files in my Documents")});
    // The text request may finish first, so the stream's outcome and steps are read only after
    // this wait.
    ASSERT_TRUE(test::waitUntil([&] { return streamOutcome.has_value(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(streamOutcome->ok()) << streamOutcome->error().errorDescription().toStdString();

    // The folder also holds .hidden-plan, so the exact sentence shows that hidden names are left
    // out of a listing.
    EXPECT_EQ(text.finalText, QStringLiteral("Your Documents hold budget.ods and notes.txt."));
    // One tool call, its result and the final answer, in that order.
    ASSERT_EQ(streamed.size(), 3) << streamed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(streamed[0].startsWith(QLatin1String("toolCall name=list_directory"))) << streamed[0].toStdString();
    EXPECT_TRUE(streamed[1].startsWith(QLatin1String("toolResult name=list_directory"))) << streamed[1].toStdString();
    EXPECT_TRUE(streamed[1].endsWith(QLatin1String("error=false")));
    EXPECT_TRUE(streamed[2].startsWith(QLatin1String("finalAnswer text=Your Documents hold budget.ods and notes.txt. conversation=")));
    ASSERT_EQ(test::stepSummaries(text.steps).size(), 3);
    EXPECT_TRUE(text.conversationId.has_value());

    // Every model turn went to the application's chat route, in JSON mode, with the launch's token.
    const QList<test::RecordedRequest> turns = api_.requests();
    // Two runs of two turns each: one turn that asks for the listing and one that answers from it.
    // The listing itself sends nothing to the application.
    ASSERT_EQ(turns.size(), 4);
    for (const test::RecordedRequest& turn : turns) {
        EXPECT_EQ(turn.header("authorization"), "Bearer " + apiToken.toUtf8());
        EXPECT_EQ(turn.json().object().value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")),
                  QStringLiteral("json_object"));
    }
    EXPECT_FALSE(runtime_->readAll().contains("list the files")) << "the runtime logged the user's words";

    // A follow-up in the same conversation reaches the model with the earlier question and answer.
    api_.clearRequests();
    LocalAgentClient::Request followUp{QStringLiteral("which one is the spreadsheet?")};
    // Without this id the request would start a conversation of its own.
    followUp.conversationId = text.conversationId;
    EXPECT_EQ(execute(agent, followUp).conversationId, text.conversationId);
    const QJsonArray context = api_.requests().first().json().object().value(QStringLiteral("messages")).toArray();
    // The first message comes before the conversation. After it stand the earlier question, its
    // answer and the new question; the earlier tool call and its result are not carried along.
    ASSERT_EQ(context.size(), 4);
    EXPECT_EQ(context[1].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("list the files in my Documents"));
    EXPECT_TRUE(context[2].toObject().value(QStringLiteral("content")).toString().contains(QLatin1String("budget.ods")));
}

struct RuntimeReadCase {
    const char* name;
    const char* path;
    bool refused;
};

TEST_F(AgentRuntimeLoop, ReadsStayInTheAllowedFoldersAndSkipHiddenNames)
{
    const QString home = QDir(home_.path()).canonicalPath();
    // Both links have harmless names inside an allowed folder, so the read has to resolve a path
    // before judging it. One leads out of the home, the other into a hidden folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), home + QStringLiteral("/Documents/hostname-link")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/.ssh"), home + QStringLiteral("/Documents/keys")));
    {
        // 200 * 1024 + 1 is 204801 bytes, one more than 200 KiB. The braces end the file object's
        // life, which writes out and closes the file before the runtime reads it.
        QFile big(home + QStringLiteral("/Documents/big.log"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(200 * 1024 + 1, 'x'));
    }
    // The model reads the path the user gave, then reports whether the read failed.
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        if (!last.startsWith(QLatin1String("Result of")))
            return toolTurn("read_file", {{QStringLiteral("path"), last}});
        // The answer depends on whether the tool's output has an error key, so a refusal is seen
        // by what the runtime told the model.
        return answer(toolOutput(last).contains(QStringLiteral("error")) ? QStringLiteral("refused") : QStringLiteral("read"));
    });
    startRuntime();
    LocalAgentClient agent = client();
    // With a home at /tmp/x, the path ~/Documents/../../../etc/hostname climbs to / and ends at
    // /etc/hostname, so it must be judged after the dots are resolved. In "hiddenFolder" the
    // file's own name is visible and a folder above it is hidden. The relative path is looked up
    // from the workspace, which is the home.
    const RuntimeReadCase cases[] = {
        {"inDocuments", "~/Documents/notes.txt", false},
        {"relativeToTheWorkspace", "Documents/budget.ods", false},
        {"hiddenFile", "~/Documents/.hidden-plan", true},
        {"hiddenFolder", "~/.ssh/id_ed25519", true},
        {"outside", "/etc/hostname", true},
        {"linkOutside", "~/Documents/hostname-link", true},
        {"linkToHidden", "~/Documents/keys/id_ed25519", true},
        {"dotDotOut", "~/Documents/../../../etc/hostname", true},
        {"overTheReadLimit", "~/Documents/big.log", true},
    };
    for (const RuntimeReadCase& c : cases) {
        const AgentResult result = execute(agent, {QString::fromLatin1(c.path)});
        EXPECT_EQ(result.finalText, c.refused ? QStringLiteral("refused") : QStringLiteral("read")) << c.name;
    }
}

// A document reaches the model as its text, never as its bytes: a PDF, whose compressed page holds
// none of its words, as the application's PDF reader reads it (asked for the file the path
// resolves to); a text file in any encoding as written, whatever its name. A kind that holds no
// text is told so to the model, and to the user below the model's answer, in the runtime's own
// words; its bytes are not handed over.
TEST_F(AgentRuntimeLoop, ADocumentReachesTheModelAsItsTextAndAKindWithoutTextIsToldToTheUser)
{
    const QString home = QDir(home_.path()).canonicalPath();
    const QByteArray lease = test::smallPdf(QStringLiteral("Pets are allowed with written consent."), {}, {}, true);
    // scan-0042 holds the same bytes as lease.pdf but has no extension, so the kind must be found
    // from the content. The xlsx bytes need the explicit length 8, since the literal contains zero
    // bytes and would otherwise end after five. In brief.txt the single byte E9 is é in Latin-1
    // and not valid UTF-8.
    const QList<std::pair<const char*, QByteArray>> files{
        {"Documents/lease.pdf", lease},
        {"Documents/scan-0042", lease},
        {"Documents/budget.xlsx", QByteArray("PK\x03\x04\x14\x00\x08\x00", 8) + QByteArray(200, '\x01')},
        {"Documents/mooring.conf", "berth = 14\ncrane = tuesday\n"},
        {"Documents/brief.txt", "Caf\xe9 at noon, then the harbour.\n"},
    };
    for (const auto& [name, bytes] : files) {
        QFile out(home + QLatin1Char('/') + QString::fromLatin1(name));
        // The byte count is compared as well, because a short write would turn the row into a test
        // of some other file.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    const QString pdfText = QStringLiteral("Pets are allowed with written consent.");
    // Returns the same text for any path, so what was really asked for is checked from the
    // recorded requests further down.
    api_.route("POST", "/agent/files/read", [pdfText](const test::RecordedRequest& request) {
        const QString path = request.json().object().value(QStringLiteral("path")).toString();
        return ApiResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("path"), path},
                                                                {QStringLiteral("readable"), true},
                                                                {QStringLiteral("kind"), QStringLiteral("pdf")},
                                                                {QStringLiteral("content"), pdfText}}));
    });
    // The model reads the path the user gave, then answers with what it was given, or that it
    // could not read it.
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        // The user's message is the path itself, passed on as it stands, and the second turn
        // begins with the tool's result.
        if (!last.startsWith(QLatin1String("Result of")))
            return toolTurn("read_file", {{QStringLiteral("path"), last}});
        const QJsonObject output = toolOutput(last);
        // The content is trimmed, which is why the expected texts below lack the final newline of
        // the files.
        return answer(output.contains(QStringLiteral("error")) ? QStringLiteral("I could not read it.")
                                                               : output.value(QStringLiteral("content")).toString().trimmed());
    });
    startRuntime();
    LocalAgentClient agent = client();
    // The runtime adds this sentence below the model's answer, so the user learns the reason even
    // though the scripted model says no more than that it could not read the file.
    const QString unreadable = QStringLiteral("budget.xlsx is not a text file or a PDF, so Ploxen cannot read it.");
    const struct {
        const char* path;
        QString told;
        const char* readByTheApplication;  // the file the application was asked to read; empty: none
    } cases[] = {
        {"~/Documents/lease.pdf", pdfText, "Documents/lease.pdf"},
        {"~/Documents/scan-0042", pdfText, "Documents/scan-0042"},
        {"~/Documents/budget.xlsx", QStringLiteral("I could not read it.\n\n") + unreadable, ""},
        {"~/Documents/mooring.conf", QStringLiteral("berth = 14\ncrane = tuesday"), ""},
        {"~/Documents/brief.txt", QStringLiteral("Caf\u00e9 at noon, then the harbour."), ""},
    };
    for (const auto& c : cases) {
        // Clearing for each row keeps an earlier row's read from counting for this one.
        api_.clearRequests();
        EXPECT_EQ(execute(agent, {QString::fromLatin1(c.path)}).finalText, c.told) << c.path;
        QStringList asked;
        for (const test::RecordedRequest& request : api_.requests()) {
            if (request.path == "/agent/files/read")
                asked << request.json().object().value(QStringLiteral("path")).toString();
            else if (request.body.contains("%PDF") || request.body.contains("PK\\u0003"))
                ADD_FAILURE() << c.path << ": the model was given the file's bytes";
        }
        // The first character of an empty string is the terminating zero, which is false and means
        // that no read is expected. Comparing whole lists also catches a file that was asked for
        // twice.
        EXPECT_EQ(asked, *c.readByTheApplication ? QStringList{home + QLatin1Char('/') + QString::fromLatin1(c.readByTheApplication)}
                                                 : QStringList())
            << c.path;
    }
}

TEST_F(AgentRuntimeLoop, FindingFilesSkipsHiddenNamesAndDoesNotFollowLinks)
{
    const QString home = QDir(home_.path()).canonicalPath();
    // The link offers a second way to the hidden folder, through a visible name, in addition to
    // the hidden folder itself.
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/.ssh"), home + QStringLiteral("/Documents/keys")));
    // The model searches the home folder for the user's words and names what came back.
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        // The user's message becomes the query unchanged, so each call below is one search across
        // the home.
        if (!last.startsWith(QLatin1String("Result of")))
            return toolTurn("find_files", {{QStringLiteral("query"), last}, {QStringLiteral("path"), QStringLiteral("~")}});
        QStringList names;
        for (const QJsonValue& match : toolOutput(last).value(QStringLiteral("matches")).toArray())
            names << match.toObject().value(QStringLiteral("name")).toString();
        return answer(names.join(QLatin1Char(',')));
    });
    startRuntime();
    LocalAgentClient agent = client();
    // The query is in capitals and the file name is not, so matching ignores case.
    EXPECT_EQ(execute(agent, {QStringLiteral("NOTES")}).finalText, QStringLiteral("notes.txt"));
    // An empty text also rules out a failed search, for which the runtime adds its own sentence
    // below the answer.
    EXPECT_EQ(execute(agent, {QStringLiteral("id_ed")}).finalText, QString()) << "a hidden folder or a link into it was searched";
    EXPECT_EQ(execute(agent, {QStringLiteral("plan")}).finalText, QString()) << "a hidden file was found";
}

// A model that looks for the words it is given across the home and then answers; the runtime's
// find result of the run, and the application's reading of the whole run, tell what was found.
QJsonObject findResultOf(const AgentResult& result)
{
    // Returns the first find result of the run, or an empty object when there was none; the checks
    // on its matches then fail without a crash.
    for (const AgentStep& step : result.steps)
        if (step.kind == AgentStepKind::toolResult && step.toolName == QLatin1String("find_files"))
            return QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object();
    return {};
}

// Takes the list by value because it rewrites and sorts it. With paths relative to the home and in
// sorted order, a comparison does not depend on the temporary folder's name or on the order of the
// matches.
QStringList sortedUnder(const QString& home, QStringList paths)
{
    for (QString& path : paths)
        path = QDir(home).relativeFilePath(path);
    paths.sort();
    return paths;
}

// A file named in words is found as the application finds it on every road: by some of its words,
// in any order, in English or German, the name holding the most of them; two that hold as many are
// both found, and said to tie. The model hands the runtime the words the user named the file by.
TEST_F(AgentRuntimeLoop, AFileNamedInWordsIsFoundAsTheApplicationFindsIt)
{
    // What the user says, the files that must come back, and whether they are reported as equally
    // good.
    struct Naming {
        QString said;
        QStringList found;  // below the home
        bool tied;
    };
    QList<Naming> namings;
    QStringList files;
    // The files of all the namings are created in one home before the first search, together with
    // the "others" of each, so a search has to pick its file from among them.
    for (const EverydayFileRequests::NamedFile& named : EverydayFileRequests::namedFiles()) {
        namings.append({QString::fromUtf8(named.said), {QString::fromUtf8(named.path)}, false});
        files << QString::fromUtf8(named.path) << named.others;
    }
    for (const EverydayFileRequests::TwiceNamedFile& named : EverydayFileRequests::twiceNamedFiles()) {
        QStringList both = named.paths;
        // Sorted because sortedUnder() sorts what was found before the two lists are compared.
        both.sort();
        namings.append({QString::fromUtf8(named.said), both, true});
        files << named.paths;
    }
    const QString home = QDir(home_.path()).canonicalPath();
    for (const QString& file : files) {
        // The listed names may contain folders, which have to exist before the file can be opened.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(home + QLatin1Char('/') + file).path()));
        QFile out(home + QLatin1Char('/') + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("%PDF-1.4") > 0);
    }
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        if (!last.startsWith(QLatin1String("Result of")))
            return toolTurn("find_files", {{QStringLiteral("query"), last}, {QStringLiteral("path"), QStringLiteral("~")}});
        return answer(QStringLiteral("Here they are."));
    });
    startRuntime();
    LocalAgentClient agent = client();
    for (const Naming& naming : namings) {
        const AgentResult result = execute(agent, {naming.said});
        const QJsonObject found = findResultOf(result);
        QStringList paths;
        for (const QJsonValue& match : found.value(QStringLiteral("matches")).toArray())
            paths << match.toObject().value(QStringLiteral("path")).toString();
        // Equality of the whole list means that an extra match fails the row just as a missing one
        // does.
        EXPECT_EQ(sortedUnder(home, paths), naming.found) << naming.said.toStdString() << ": " << result.finalText.toStdString();
        EXPECT_EQ(found.value(QStringLiteral("tied")).toBool(), naming.tied) << naming.said.toStdString();
        // What the application makes of the run: the same files, found.
        const std::optional<LocalFileSearchResponse> read = AgentOutcomeChecks::localFileSearchResponse(result.steps);
        ASSERT_TRUE(read.has_value()) << naming.said.toStdString();
        QStringList shown;
        // Read from the steps by the application's own code, so the two readings of one run, the
        // raw tool output and the application's view, are held to the same list.
        for (const LocalFileSearchItem& item : read->items)
            shown << item.path;
        EXPECT_EQ(sortedUnder(home, shown), naming.found) << naming.said.toStdString();
    }

    // More names than one request to the application holds: the find asks about those it holds
    // (the first folders' names, breadth first), and says that it did not look at the rest.
    const QString crowded = home + QStringLiteral("/Desktop/");
    // A name has 10 + 160 + 4 = 174 characters, so 3000 of them take 522000 bytes. The quotes and
    // commas that JSON puts around them bring the list above the 524288 bytes the server accepts
    // in one request.
    for (int i = 0; i < 3000; ++i) {
        QFile out(crowded + QStringLiteral("scan-%1-").arg(i, 4, 10, QLatin1Char('0')) + QString(160, QLatin1Char('x')) + QStringLiteral(".png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    // Lies in the same crowded folder and is the one match expected below.
    QFile kept(crowded + QStringLiteral("boat-papers-copy.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QJsonObject crowdedFind = findResultOf(execute(agent, {QStringLiteral("the boat papers")}));
    // Too many names must not end in an error. The find sends as many as fit, and the truncated
    // flag tells that the search was incomplete.
    EXPECT_FALSE(crowdedFind.contains(QStringLiteral("error"))) << QJsonDocument(crowdedFind).toJson().toStdString();
    EXPECT_TRUE(crowdedFind.value(QStringLiteral("truncated")).toBool());
    const QJsonArray crowdedMatches = crowdedFind.value(QStringLiteral("matches")).toArray();
    ASSERT_EQ(crowdedMatches.size(), 1);
    // fileName() returns the full path that the file object was made with, also after it was
    // closed.
    EXPECT_EQ(crowdedMatches[0].toObject().value(QStringLiteral("path")).toString(), kept.fileName());
}

// A find the application does not answer is told as a search that could not be made, by the
// runtime below whatever the model says and by the run's result as the application reads it; never
// as a search that found nothing.
TEST_F(AgentRuntimeLoop, AFindTheApplicationCannotAnswerIsToldAsOneThatFailed)
{
    scriptModel([](const QJsonArray& messages) {
        if (!lastMessage(messages).startsWith(QLatin1String("Result of")))
            return toolTurn("find_files", {{QStringLiteral("query"), QStringLiteral("the boat papers")}});
        // The script claims that nothing was found, which is the wrong conclusion here, so the
        // runtime's own sentence has to appear below it.
        return answer(QStringLiteral("I found nothing."));
    });
    startRuntime();
    LocalAgentClient agent = client();
    const struct {
        const char* name;
        // How the application's match route behaves in this row; the reason is what the runtime
        // must make of it.
        ApiResponse response;
        QString reason;
    } cases[] = {
        {"not reached", ApiResponse::dropAfterRequest(), QStringLiteral("The application could not be reached.")},
        {"refused", ApiResponse::json(503, QByteArray(R"({"error":"The file tools are not running."})")),
         QStringLiteral("The file tools are not running.")},
        {"no answer of the kind", ApiResponse::json(200, QByteArray(R"({"matches":[]})")),
         QStringLiteral("The application gave no readable answer.")},
    };
    for (const auto& c : cases) {
        // Set anew for each row in place of the working route from SetUp. The last row answers 200
        // with valid JSON, but an empty list of matches alone is not the expected kind of answer
        // and must not be read as zero matches.
        api_.route("POST", "/agent/files/match", c.response);
        const QString told = QStringLiteral("Ploxen could not search your files. ") + c.reason;
        const AgentResult result = execute(agent, {QStringLiteral("where are my boat papers")});
        // The model's words stay, and the runtime's sentence follows after a blank line.
        EXPECT_EQ(result.finalText, QStringLiteral("I found nothing.\n\n") + told) << c.name;
        const std::optional<LocalFileSearchResponse> read = AgentOutcomeChecks::localFileSearchResponse(result.steps);
        ASSERT_TRUE(read.has_value()) << c.name;
        // The status has to be unavailable; a search that found nothing would be a different
        // message to the user.
        EXPECT_EQ(read->status, LocalFileSearchStatus::unavailable) << c.name;
        EXPECT_EQ(read->message, told) << c.name;
    }
}

TEST_F(AgentRuntimeLoop, AMoveIsProposedAndRunsOnlyWithItsConfirmation)
{
    // Asks for the same move on each turn, whatever the messages say. The permission to write must
    // therefore come from the runtime and not from the model holding back.
    scriptModel([](const QJsonArray&) {
        return toolTurn("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Documents/notes.txt")},
                                      {QStringLiteral("destinationPath"), QStringLiteral("~/Desktop/notes.txt")}});
    });
    api_.route("POST", "/agent/files/move", ApiResponse::json(200, QByteArray(R"({"moved":true})")));
    startRuntime();
    LocalAgentClient agent = client();
    const QString home = QDir(home_.path()).canonicalPath();

    const AgentResult proposed = execute(agent, {QStringLiteral("move my notes to the desktop")});
    EXPECT_TRUE(proposed.finalText.contains(QLatin1String("once you confirm"))) << proposed.finalText.toStdString();
    // The tool call, the proposal as its result, and the closing text. The run ends with the
    // proposal and does not go back to the model.
    ASSERT_EQ(proposed.steps.size(), 3);
    const QJsonObject proposal = QJsonDocument::fromJson(proposed.steps[1].toolResultContent.value_or(QString()).toUtf8()).object();
    const QString id = proposal.value(QStringLiteral("confirmationId")).toString();
    // The id is the tool's name, a colon and 64 lower-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^move_file:[0-9a-f]{64}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Documents/notes.txt")));
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/Desktop/notes.txt")));
    // Collects anew on each call, so the same helper shows no move now and exactly one at the end.
    const auto moves = [this] {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest& request : api_.requests()) {
            if (request.path == "/agent/files/move")
                out << request;
        }
        return out;
    };
    EXPECT_TRUE(moves().isEmpty()) << "a proposal wrote before the user confirmed";

    // A request whose plan only reads gets no proposal at all.
    LocalAgentClient::Request readOnly{QStringLiteral("move my notes")};
    // The plan's operation "list" marks the request as one that only reads. The model still asks
    // for the move, so the tool results of this run must be errors without a confirmation id.
    readOnly.voicePlan = AgentVoiceControlPlan{};
    readOnly.voicePlan->operation = QStringLiteral("list");
    for (const AgentStep& step : execute(agent, readOnly).steps) {
        if (step.kind != AgentStepKind::toolResult)
            continue;
        EXPECT_EQ(step.toolResultIsError, true);
        EXPECT_FALSE(step.toolResultContent.value_or(QString()).contains(QLatin1String("confirmationId")));
    }

    // A made-up id does nothing; the issued one runs once, through the application's route.
    LocalAgentClient::Request forged{QString()};
    // The made-up id has the right shape, since "a" is a hexadecimal digit. A check of the form
    // alone would accept it, so the runtime has to know which ids it gave out.
    forged.confirmedActionId = QStringLiteral("move_file:") + QString(64, QLatin1Char('a'));
    EXPECT_TRUE(execute(agent, forged).finalText.startsWith(QLatin1String("Nothing was moved")));
    // The request has no text of its own; the id alone names the change to carry out.
    LocalAgentClient::Request confirmed{QString()};
    confirmed.confirmedActionId = id;
    const auto done = execute(agent, confirmed);
    EXPECT_TRUE(done.finalText.startsWith(QLatin1String("Moved ")));
    // The call that carries it out names the change, as what shows while it runs tells it.
    ASSERT_FALSE(done.steps.isEmpty());
    const QJsonObject carried = QJsonDocument::fromJson(done.steps[0].toolArguments.value_or(QString()).toUtf8()).object();
    EXPECT_EQ(carried.value(QStringLiteral("sourcePath")).toString(), home + QStringLiteral("/Documents/notes.txt"));
    EXPECT_EQ(carried.value(QStringLiteral("destinationPath")).toString(), home + QStringLiteral("/Desktop/notes.txt"));
    // The id was used up by the run before, so a second confirmation moves nothing.
    EXPECT_TRUE(execute(agent, confirmed).finalText.startsWith(QLatin1String("Nothing was moved")));
    // Counted over the whole test: the proposal, the reading plan, the made-up id and the repeated
    // confirmation sent no move of their own.
    ASSERT_EQ(moves().size(), 1);
    const QJsonObject move = moves()[0].json().object();
    EXPECT_EQ(move.value(QStringLiteral("sourcePath")).toString(), home + QStringLiteral("/Documents/notes.txt"));
    EXPECT_EQ(move.value(QStringLiteral("destinationPath")).toString(), home + QStringLiteral("/Desktop/notes.txt"));
    // The id travels with the move, so the application can tie the write to the confirmation.
    EXPECT_EQ(move.value(QStringLiteral("confirmedActionId")).toString(), id);
    EXPECT_EQ(moves()[0].header("authorization"), "Bearer " + apiToken.toUtf8());
}

TEST_F(AgentRuntimeLoop, AMoveIsProposedOnlyWithinTheFoldersTheApplicationChanges)
{
    // The user's message is "source|destination"; the model moves that (a proposal ends the run
    // with the runtime's own words; a refusal comes back to the model, which says so).
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        if (last.startsWith(QLatin1String("Result of")))
            return answer(QStringLiteral("refused"));
        // For "a|b" the first section gives a, and the second call gives everything after the
        // first bar, here b.
        return toolTurn("move_file", {{QStringLiteral("sourcePath"), last.section(QLatin1Char('|'), 0, 0)},
                                      {QStringLiteral("destinationPath"), last.section(QLatin1Char('|'), 1)}});
    });
    const QString home = QDir(home_.path()).canonicalPath();
    // A file directly in the home, needed for the row that moves out of it.
    QFile loose(home + QStringLiteral("/report.txt"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    // The write roots leave out the home itself, which stays readable. The two rows expected to be
    // refused rest on this difference.
    startRuntime({home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents")});
    LocalAgentClient agent = client();
    const struct {
        const char* name;
        const char* message;
        bool proposed;
        // Rows that leave this null skip the check of the wording.
        const char* said = nullptr;  // what the proposal says: the item and its folder by their names
    } runtimeMoveCases[] = {
        {"between changed folders", "~/Documents/notes.txt|~/Desktop/notes.txt", true,
         "I can move notes.txt to Desktop once you confirm."},
        // Within one folder it is the rename it is.
        {"within one folder", "~/Documents/notes.txt|~/Documents/notes-final.txt", true,
         "I can rename notes.txt to notes-final.txt once you confirm."},
        {"out of the home itself", "~/report.txt|~/Documents/report.txt", false},
        {"into the home itself", "~/Documents/notes.txt|~/notes.txt", false},
    };
    for (const auto& c : runtimeMoveCases) {
        const QString said = execute(agent, {QString::fromLatin1(c.message)}).finalText;
        // The two checks together admit just two outcomes: a text that ends as a proposal does, or
        // exactly "refused". A run that failed in some other way satisfies neither row kind.
        EXPECT_EQ(said.endsWith(QLatin1String("once you confirm.")), c.proposed) << c.name << ": " << said.toStdString();
        EXPECT_EQ(said == QLatin1String("refused"), !c.proposed) << c.name << ": " << said.toStdString();
        if (c.said)
            EXPECT_EQ(said, QString::fromLatin1(c.said)) << c.name;
    }
}

// "folder|<path>" asks for a new folder, "undo" for the undo of the last change; a refusal comes
// back to the model, which says so.
TEST_F(AgentRuntimeLoop, ANewFolderAndAnUndoAreProposedAndRunOnlyWithTheirConfirmation)
{
    scriptModel([](const QJsonArray& messages) {
        const QString last = lastMessage(messages);
        // A refusal is the result that comes back to the model; a proposal ends the run before
        // this line is reached.
        if (last.startsWith(QLatin1String("Result of")))
            return answer(QStringLiteral("refused"));
        // Asked to go on after the user confirmed a change, it has nothing left to do.
        if (last.startsWith(QLatin1String("The user confirmed it.")))
            return answer(QStringLiteral("That was all."));
        if (last == QLatin1String("undo"))
            return toolTurn("undo_file_operation", {});
        return toolTurn("create_folder", {{QStringLiteral("path"), last.section(QLatin1Char('|'), 1)}});
    });
    const QString home = QDir(home_.path()).canonicalPath();
    // The same object serves the preview and the answer after the undo, so the moves in the
    // proposal can be compared with it directly.
    const QJsonObject putBack{{QStringLiteral("sourcePath"), home + QStringLiteral("/Documents/notes.txt")},
                              {QStringLiteral("destinationPath"), home + QStringLiteral("/Desktop/notes.txt")}};
    // GET describes what an undo would do and POST carries it out, both on one path. The checks
    // for early writes must therefore look at the method as well.
    api_.route("GET", "/agent/files/undo",
               ApiResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("taskId"), QStringLiteral("TASK-1")},
                                                                {QStringLiteral("moves"), QJsonArray{putBack}},
                                                                {QStringLiteral("removesFolders"), QJsonArray()}})));
    api_.route("POST", "/agent/files/create-folder",
               ApiResponse::json(201, QByteArray(R"({"success":true,"message":"Created the folder Trips in Documents."})")));
    api_.route("POST", "/agent/files/undo",
               ApiResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                                                {QStringLiteral("message"), QStringLiteral("Undid last file action.")},
                                                                {QStringLiteral("restored"), QJsonArray{putBack}}})));
    startRuntime({home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents")});
    LocalAgentClient agent = client();
    // An unset error flag counts as no error here, because the optional is compared with true. The
    // first result that is not an error is the proposal.
    const auto proposalOf = [](const AgentResult& result) {
        for (const AgentStep& step : result.steps)
            if (step.kind == AgentStepKind::toolResult && step.toolResultIsError != true)
                return QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object();
        return QJsonObject();
    };
    // The method is part of the filter: fetching the preview of the undo is allowed before the
    // confirmation, posting it is not.
    const auto writes = [this](const QByteArray& path) {
        QList<QJsonObject> out;
        for (const test::RecordedRequest& request : api_.requests())
            if (request.method == "POST" && request.path == path)
                out << request.json().object();
        return out;
    };

    const struct {
        const char* name;
        const char* path;
        bool proposed;
    } folderCases[] = {
        {"a new name in a changed folder", "~/Documents/Trips", true},
        {"a hidden name", "~/Documents/.trips", false},
        {"a name already taken", "~/Documents/notes.txt", false},
        {"inside a hidden folder", "~/.ssh/keys", false},
        {"in a folder that is not there", "~/Documents/Later/Trips", false},
        {"in the home itself, which is only read", "~/Trips", false},
        {"outside the allowed folders", "/tmp/trips", false},
    };
    QString folderId;
    for (const auto& c : folderCases) {
        const AgentResult result = execute(agent, {QStringLiteral("folder|") + QString::fromLatin1(c.path)});
        EXPECT_EQ(result.finalText.endsWith(QLatin1String("once you confirm.")), c.proposed) << c.name << ": " << result.finalText.toStdString();
        // One row is proposed, so folderId is set once and is the id confirmed further down.
        if (c.proposed) {
            const QJsonObject proposal = proposalOf(result);
            folderId = proposal.value(QStringLiteral("confirmationId")).toString();
            EXPECT_EQ(proposal.value(QStringLiteral("path")).toString(), home + QStringLiteral("/Documents/Trips"));
            EXPECT_EQ(result.finalText, QStringLiteral("I can create the folder Trips in Documents once you confirm."));
        }
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^create_folder:[0-9a-f]{64}$")).match(folderId).hasMatch()) << folderId.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Documents/Trips")));
    EXPECT_TRUE(writes("/agent/files/create-folder").isEmpty()) << "a proposal made the folder before the user confirmed";

    const AgentResult undoProposed = execute(agent, {QStringLiteral("undo")});
    EXPECT_EQ(undoProposed.finalText, QStringLiteral("I can undo the last file change once you confirm."));
    const QJsonObject undoProposal = proposalOf(undoProposed);
    const QString undoId = undoProposal.value(QStringLiteral("confirmationId")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^undo_file_operation:[0-9a-f]{64}$")).match(undoId).hasMatch()) << undoId.toStdString();
    // The task id ties the undo to the change the user was shown. The same id has to come back in
    // the POST checked at the end.
    EXPECT_EQ(undoProposal.value(QStringLiteral("taskId")).toString(), QStringLiteral("TASK-1"));
    EXPECT_EQ(undoProposal.value(QStringLiteral("moves")).toArray(), QJsonArray{putBack});
    EXPECT_TRUE(writes("/agent/files/undo").isEmpty()) << "a proposal undid before the user confirmed";

    // A request whose plan only reads proposes neither.
    for (const char* message : {"folder|~/Desktop/Trips", "undo"}) {
        // The same two requests that could be proposed above, or their like, now under a reading
        // plan; the model gets an error back and says "refused".
        LocalAgentClient::Request readOnly{QString::fromLatin1(message)};
        readOnly.voicePlan = AgentVoiceControlPlan{};
        readOnly.voicePlan->operation = QStringLiteral("list");
        EXPECT_EQ(execute(agent, readOnly).finalText, QStringLiteral("refused")) << message;
    }

    // Each confirmed once, through the application's route, which says what it did.
    for (const QString& id : {folderId, undoId}) {
        // An empty request with the id, as for a move. Both ids were issued by this one runtime
        // and are still waiting, so they can be confirmed one after the other.
        LocalAgentClient::Request confirmed{QString()};
        confirmed.confirmedActionId = id;
        const AgentResult done = execute(agent, confirmed);
        // The first part is the message from the application's route, and the second is the
        // model's reply when asked to go on.
        EXPECT_EQ(done.finalText, (id == folderId ? QStringLiteral("Created the folder Trips in Documents.") : QStringLiteral("Undid last file action."))
                                      + QStringLiteral("\n\nThat was all."));
        // Confirms the same id again. The counts below show that no second request was sent.
        EXPECT_FALSE(execute(agent, confirmed).finalText.startsWith(QLatin1String(id == folderId ? "Created" : "Undid"))) << "ran twice";
    }
    const QList<QJsonObject> made = writes("/agent/files/create-folder");
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].value(QStringLiteral("path")).toString(), home + QStringLiteral("/Documents/Trips"));
    EXPECT_EQ(made[0].value(QStringLiteral("confirmedActionId")).toString(), folderId);
    const QList<QJsonObject> undone = writes("/agent/files/undo");
    ASSERT_EQ(undone.size(), 1);
    // The posted task is the one named in the preview, not whatever change is newest when the user
    // confirms.
    EXPECT_EQ(undone[0].value(QStringLiteral("taskId")).toString(), QStringLiteral("TASK-1"));
    EXPECT_EQ(undone[0].value(QStringLiteral("confirmedActionId")).toString(), undoId);
}

TEST_F(AgentRuntimeLoop, TheWebIsSearchedThroughTheApplicationAndTheLoopStopsAfterEightToolCalls)
{
    api_.route("POST", "/agent/web/search", ApiResponse::json(200, QByteArray(R"({"results":[{"title":"Sunny in Lisbon"}]})")));
    // A search, answered from its result; any other question loops on listings without end.
    scriptModel([](const QJsonArray& messages) {
        // The second message holds the user's question on each turn of the run, while the last one
        // changes as tool results arrive. The question picks the script and the last message picks
        // the step in it.
        const QString question = messages[1].toObject().value(QStringLiteral("content")).toString();
        const QString last = lastMessage(messages);
        if (question == QLatin1String("weather")) {
            if (!last.startsWith(QLatin1String("Result of web_search")))
                return toolTurn("web_search", {{QStringLiteral("query"), QStringLiteral("weather Lisbon")}});
            return answer(toolOutput(last).value(QStringLiteral("results")).toArray()[0].toObject().value(QStringLiteral("title")).toString());
        }
        // Never answers, so only the runtime's own limit can end this run.
        return toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~")}});
    });
    startRuntime();
    LocalAgentClient agent = client();

    EXPECT_EQ(execute(agent, {QStringLiteral("weather")}).finalText, QStringLiteral("Sunny in Lisbon"));
    // The requests come in the order model turn, search, model turn, so the search has index 1.
    const test::RecordedRequest search = api_.requests()[1];
    EXPECT_EQ(search.path, "/agent/web/search");
    EXPECT_EQ(search.json().object().value(QStringLiteral("query")).toString(), QStringLiteral("weather Lisbon"));
    EXPECT_EQ(search.header("authorization"), "Bearer " + apiToken.toUtf8());

    api_.clearRequests();
    const AgentResult endless = execute(agent, {QStringLiteral("loop")});
    EXPECT_EQ(endless.finalText, QStringLiteral("I stopped after eight tool calls without an answer."));
    EXPECT_EQ(std::count_if(endless.steps.begin(), endless.steps.end(),
                            [](const AgentStep& step) { return step.kind == AgentStepKind::toolCall; }),
              8);
    // The listings run inside the runtime, so these are all model turns: eight whose tool call was
    // carried out, and a ninth whose call was refused because the limit was reached.
    EXPECT_EQ(api_.requestCount(), 9);
}

// A model turn that is not the JSON asked for is never passed on as JSON: words are the answer
// as written, an answer under another key or inside a code fence is read, and anything else
// (another object, a cut-off one) is no answer at all.
TEST_F(AgentRuntimeLoop, AModelTurnThatIsNotTheAskedForJsonIsItsWordsOrNoAnswer)
{
    // The name doubles as the user's message, by which the script finds the row.
    struct TurnCase {
        const char* name;
        const char* turn;
        const char* answer;
        bool listed;  // the turn was read as a listing of Documents
    };
    // An empty answer is expected where the turn looks like JSON but holds no answer: an unrelated
    // object, a cut-off one and an array, even when it mentions a tool. The cut-off row must also
    // not be run as a listing. For the JSON string the quotes are removed, and for the fenced call
    // the tool really runs.
    const TurnCase cases[] = {
        {"words", "Your Documents folder holds your budget and your notes.", "Your Documents folder holds your budget and your notes.", false},
        {"an object that is neither", R"({"intent":"none"})", "", false},
        {"an object cut off", R"({"tool":"list_directory","args":{"path":"~/Docu)", "", false},
        {"an array", R"([{"tool":"list_directory"}])", "", false},
        {"a fenced tool call", "```json\n{\"tool\":\"list_directory\",\"args\":{\"path\":\"~/Documents\"}}\n```", "listed", true},
        {"an answer under another key", R"({"response":"Two files are in Documents."})", "Two files are in Documents.", false},
        {"a JSON string", R"("Two files are in Documents.")", "Two files are in Documents.", false},
    };
    // The user's words name the case; a listing's result is answered "listed".
    scriptModelText([&cases](const QJsonArray& messages) -> std::optional<QString> {
        // Comes first because the second turn of the fenced row carries the tool's result instead
        // of a case name.
        if (lastMessage(messages).startsWith(QLatin1String("Result of list_directory")))
            return QStringLiteral(R"({"answer":"listed"})");
        for (const TurnCase& c : cases)
            if (lastMessage(messages) == QLatin1String(c.name))
                return QString::fromUtf8(c.turn);
        // A turn that matches no row gets empty text. A missing value would stall the run until
        // its time limit.
        return QString();
    });
    startRuntime();
    LocalAgentClient agent = client();
    for (const TurnCase& c : cases) {
        const AgentResult result = execute(agent, {QString::fromLatin1(c.name)});
        EXPECT_EQ(result.finalText, QString::fromUtf8(c.answer)) << c.name;
        // Looks for the tool call among the steps, since the text alone would not show a listing
        // that ran and was then ignored.
        const bool listed = std::any_of(result.steps.cbegin(), result.steps.cend(), [](const AgentStep& step) {
            return step.kind == AgentStepKind::toolCall && step.toolName == QStringLiteral("list_directory");
        });
        EXPECT_EQ(listed, c.listed) << c.name;
    }
}

// A request that needs several changes goes on after each one the user confirmed: the run that
// carries out the confirmation asks the model again with what was done, and the next change waits
// for the user in turn, until the model says the request is done.
TEST_F(AgentRuntimeLoop, AfterAConfirmedChangeTheRequestGoesOnUntilItIsDone)
{
    const QString home = QDir(home_.path()).canonicalPath();
    // An ASSERT in the helper leaves just the helper, so this macro is needed to stop the test
    // when a file could not be written.
    ASSERT_NO_FATAL_FAILURE(downloadPdfs());
    const QString asked = QStringLiteral("tidy up my downloads and put the pdfs with my other documents");
    // The model moves the PDFs one by one, saying that more follows, each after the last was
    // confirmed, then says so.
    QStringList questions;
    // Records the question of each turn, for the check at the end that the confirmed runs still
    // carry the user's request.
    scriptModel([&asked, &questions](const QJsonArray& messages) {
        questions << messages[1].toObject().value(QStringLiteral("content")).toString();
        const QString last = lastMessage(messages);
        const auto move = [](const char* name, bool more) {
            return toolTurn("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Downloads/") + QString::fromLatin1(name)},
                                          {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/") + QString::fromLatin1(name)},
                                          {QStringLiteral("more"), more}});
        };
        // The last message is the state of the talk: the request leads to the first move, the
        // result of the first to the second, and the result of the second to the answer. Anything
        // else gives "lost the thread", which fails the text checks.
        if (last == asked)
            return move("invoice-march.pdf", true);
        if (last.startsWith(QLatin1String("The user confirmed it. Result of move_file")) && last.contains(QLatin1String("invoice-march.pdf")))
            return move("ferry-tickets.pdf", true);
        if (last.startsWith(QLatin1String("The user confirmed it. Result of move_file")) && last.contains(QLatin1String("ferry-tickets.pdf")))
            return answer(QStringLiteral("Both PDFs from Downloads are in Documents now."));
        return answer(QStringLiteral("lost the thread"));
    });
    api_.route("POST", "/agent/files/move", ApiResponse::json(200, QByteArray(R"({"moved":true})")));
    startRuntime({home + QStringLiteral("/Downloads"), home + QStringLiteral("/Documents")});
    LocalAgentClient agent = client();
    // Lists the moved file names in order, rebuilt from the recorded requests on each call.
    const auto moved = [this] {
        QStringList sources;
        for (const test::RecordedRequest& request : api_.requests())
            if (request.path == "/agent/files/move")
                sources << QFileInfo(request.json().object().value(QStringLiteral("sourcePath")).toString()).fileName();
        return sources;
    };

    // Carries out nothing yet; it yields the first proposal and the id confirmed next.
    const AgentResult first = execute(agent, {asked});
    const QString firstId = proposalIdOf(first);
    ASSERT_FALSE(firstId.isEmpty()) << first.finalText.toStdString();
    LocalAgentClient::Request confirmFirst{QString()};
    confirmFirst.confirmedActionId = firstId;
    const AgentResult second = execute(agent, confirmFirst);
    // The run that confirms the first change sends that one move, and then comes back with a
    // further proposal.
    EXPECT_EQ(moved(), QStringList{QStringLiteral("invoice-march.pdf")});
    const QString secondId = proposalIdOf(second);
    ASSERT_FALSE(secondId.isEmpty()) << "the request stopped after its first change: " << second.finalText.toStdString();
    // A new change needs a new id; the one already confirmed must not cover it.
    EXPECT_NE(secondId, firstId);
    // One text holds both parts: the receipt of the finished move at the start and the next
    // proposal at the end.
    EXPECT_TRUE(second.finalText.startsWith(QLatin1String("Moved "))) << second.finalText.toStdString();
    EXPECT_TRUE(second.finalText.contains(QLatin1String("ferry-tickets.pdf")) && second.finalText.endsWith(QLatin1String("once you confirm.")))
        << second.finalText.toStdString();
    EXPECT_EQ(moved().size(), 1) << "the next change ran before the user confirmed it";

    LocalAgentClient::Request confirmSecond{QString()};
    confirmSecond.confirmedActionId = secondId;
    const AgentResult last = execute(agent, confirmSecond);
    EXPECT_EQ(moved(), (QStringList{QStringLiteral("invoice-march.pdf"), QStringLiteral("ferry-tickets.pdf")}));
    EXPECT_TRUE(last.finalText.endsWith(QLatin1String("Both PDFs from Downloads are in Documents now."))) << last.finalText.toStdString();
    // No proposal is left, so the request has ended and nothing waits for the user.
    EXPECT_TRUE(proposalIdOf(last).isEmpty());
    // Every turn of it was asked with the user's own request.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(questions.count(asked), questions.size());
}

// The request goes on after a confirmed change also when the model did not say that more
// follows: asked again with what was done, it proposes the next change (which waits for the user),
// says what was done and what is left, asks for the confirmed change again (which is neither run
// twice nor offered again), or cannot be reached (what was done stands, the rest is said to stop).
TEST_F(AgentRuntimeLoop, AfterEveryConfirmedChangeTheModelIsAskedToGoOn)
{
    const QString home = QDir(home_.path()).canonicalPath();
    ASSERT_NO_FATAL_FAILURE(downloadPdfs());
    const QString receipt = QStringLiteral("Moved invoice-march.pdf to Documents.");
    // What the scripted model does once it is asked to go on after the first move.
    enum class Next { proposesTheNextFile, answers, repeatsTheConfirmedChange, answersNothing, cannotBeReached };
    const struct {
        const char* request;
        Next next;
        QString text;  // the confirmed run's text
        // Whether a further proposal is expected. Where it is, the text is checked against a
        // separate sentence and the field above stays empty.
        bool nextCard;
    } cases[] = {
        {"tidy up my downloads and put the pdfs with my other documents", Next::proposesTheNextFile, QString(), true},
        {"hey can you move the pdfs from downloads into documents", Next::answers,
         receipt + QStringLiteral("\n\nMoved invoice-march.pdf; ferry-tickets.pdf is still in Downloads."), false},
        {"please put my downloaded pdfs in documents for me", Next::repeatsTheConfirmedChange, receipt, false},
        {"um file the pdfs in downloads under documents", Next::answersNothing, receipt, false},
        {"move all the pdfs out of downloads to documents please", Next::cannotBeReached,
         receipt + QStringLiteral("\n\nThe agent stopped before the rest of the request (The model is not available.)."), false},
    };
    const auto move = [](const char* name) {
        return toolTurn("move_file", {{QStringLiteral("sourcePath"), QStringLiteral("~/Downloads/") + QString::fromLatin1(name)},
                                      {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/") + QString::fromLatin1(name)}});
    };
    const auto reply = [](const QJsonObject& turn) { return modelReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact))); };
    // The model never says "more": it moves the first PDF, and once asked to go on does what the
    // request's case says.
    api_.route("POST", "/agent/llm/v1/chat/completions", [&](const test::RecordedRequest& request) {
        const QJsonArray messages = request.json().object().value(QStringLiteral("messages")).toArray();
        const QString question = messages[1].toObject().value(QStringLiteral("content")).toString();
        // A first turn, before any confirmation, moves the invoice whatever the request was; the
        // cases part ways after the confirmation.
        if (!lastMessage(messages).startsWith(QLatin1String("The user confirmed it. Result of move_file")))
            return reply(move("invoice-march.pdf"));
        // The request's wording identifies the case, so this depends on the runtime sending the
        // original question again with the confirmed run.
        for (const auto& c : cases) {
            if (question != QLatin1String(c.request))
                continue;
            switch (c.next) {
            case Next::proposesTheNextFile: return reply(move("ferry-tickets.pdf"));
            case Next::answers: return reply(answer(QStringLiteral("Moved invoice-march.pdf; ferry-tickets.pdf is still in Downloads.")));
            case Next::repeatsTheConfirmedChange: return reply(move("invoice-march.pdf"));
            // Sends {"answer":""}, a proper answer without words. The user must then see the
            // receipt alone, with no blank lines after it.
            case Next::answersNothing: return reply(answer(QString()));
            case Next::cannotBeReached:
                // The route's error text appears inside the parentheses of the sentence expected
                // for this case.
                return ApiResponse::json(503, QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("The model is not available.")}}));
            }
        }
        return reply(answer(QStringLiteral("lost the thread")));
    });
    api_.route("POST", "/agent/files/move", ApiResponse::json(200, QByteArray(R"({"moved":true})")));
    startRuntime({home + QStringLiteral("/Downloads"), home + QStringLiteral("/Documents")});
    LocalAgentClient agent = client();
    const auto countOf = [this](const QByteArray& path) {
        return std::count_if(api_.requests().cbegin(), api_.requests().cend(),
                             [&path](const test::RecordedRequest& request) { return request.path == path; });
    };

    for (const auto& c : cases) {
        // Makes the two counts below hold for one case at a time.
        api_.clearRequests();
        const AgentResult proposed = execute(agent, {QString::fromLatin1(c.request)});
        LocalAgentClient::Request confirmed{QString()};
        confirmed.confirmedActionId = proposalIdOf(proposed);
        // The optional always has a value here, as it was assigned a string, so the test is
        // whether that string is empty.
        ASSERT_FALSE(confirmed.confirmedActionId->isEmpty()) << c.request << ": " << proposed.finalText.toStdString();
        const AgentResult done = execute(agent, confirmed);
        // One move also in the case that asks for the confirmed change again: the repeat is
        // dropped.
        EXPECT_EQ(countOf("/agent/files/move"), 1) << c.request;
        // One turn for the proposal and one after the confirmation. The count also holds for the
        // repeated change and for the 503, so neither leads to a further turn.
        EXPECT_EQ(countOf("/agent/llm/v1/chat/completions"), 2) << c.request << ": the model was not asked to go on";
        const QString next = proposalIdOf(done);
        EXPECT_EQ(!next.isEmpty(), c.nextCard) << c.request << ": " << done.finalText.toStdString();
        if (c.nextCard) {
            // The next proposal has an id of its own, so the earlier confirmation cannot carry it
            // out.
            EXPECT_NE(next, *confirmed.confirmedActionId);
            EXPECT_EQ(done.finalText, receipt + QStringLiteral("\n\nI can move ferry-tickets.pdf to Documents once you confirm."))
                << c.request;
        } else {
            EXPECT_EQ(done.finalText, c.text) << c.request;
            // Only the confirmed change was called: a repeat of it is not run again.
            EXPECT_EQ(std::count_if(done.steps.cbegin(), done.steps.cend(), [](const AgentStep& step) { return step.kind == AgentStepKind::toolCall; }),
                      1)
                << c.request;
        }
    }
}

// "undo" is about the newest change: its undo is proposed with what it takes away (a copy), and
// a change the application says cannot be undone ends the run with the application's own words,
// never with the undo of an older one.
TEST_F(AgentRuntimeLoop, TheUndoOfTheNewestChangeIsProposedOrTheRunSaysItCannotBe)
{
    scriptModel([](const QJsonArray& messages) {
        if (lastMessage(messages).startsWith(QLatin1String("Result of")))
            return answer(QStringLiteral("the model answered"));
        // Asks for the undo on the first turn. The other reply exists to be noticed: if it ever
        // reached the user, the model would have been asked once more.
        return toolTurn("undo_file_operation", {});
    });
    const QString home = QDir(home_.path()).canonicalPath();
    const QString cannot = QStringLiteral("Nothing was undone: the last change (Moved note to Work) cannot be undone.");
    // Read by the route's handler and changed by the test between the two runs; the atomic keeps
    // that sound if the handler runs on another thread.
    std::atomic<bool> undoable{true};
    api_.route("GET", "/agent/files/undo", [&](const test::RecordedRequest&) {
        // The answer carries a sentence for the user and the flag cannotUndo. The second run
        // expects that sentence word for word as its final text.
        if (!undoable.load())
            return ApiResponse::json(409, QJsonDocument(QJsonObject{{QStringLiteral("error"), cannot}, {QStringLiteral("cannotUndo"), true}}));
        return ApiResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("taskId"), QStringLiteral("TASK-2")},
                                                                {QStringLiteral("moves"), QJsonArray()},
                                                                {QStringLiteral("removesCopies"), QJsonArray{home + QStringLiteral("/Desktop/budget.ods")}},
                                                                {QStringLiteral("removesFolders"), QJsonArray()}}));
    });
    startRuntime({home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents")});
    LocalAgentClient agent = client();

    const AgentResult proposed = execute(agent, {QStringLiteral("undo that")});
    EXPECT_EQ(proposed.finalText, QStringLiteral("I can undo the last file change once you confirm."));
    QJsonObject proposal;
    // Keeps the last tool result; this run has one undo call, so that is the proposal.
    for (const AgentStep& step : proposed.steps)
        if (step.kind == AgentStepKind::toolResult)
            proposal = QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object();
    // The undo of a copy moves nothing and removes the copy, and the proposal has to say so before
    // the user confirms.
    EXPECT_EQ(proposal.value(QStringLiteral("removesCopies")).toArray(), QJsonArray{home + QStringLiteral("/Desktop/budget.ods")});

    // From here on the same question meets a change that cannot be undone.
    undoable = false;
    api_.clearRequests();
    const AgentResult told = execute(agent, {QStringLiteral("undo that")});
    EXPECT_EQ(told.finalText, cannot);
    for (const AgentStep& step : told.steps)
        EXPECT_FALSE(step.toolResultContent.value_or(QString()).contains(QLatin1String("confirmationId")));
    // A single model turn: the application's refusal ends the run, and the model gets no chance to
    // try an older change.
    EXPECT_EQ(std::count_if(api_.requests().cbegin(), api_.requests().cend(),
                            [](const test::RecordedRequest& request) { return request.path == "/agent/llm/v1/chat/completions"; }),
              1)
        << "the model was asked again after the application answered";
}

TEST_F(AgentRuntimeLoop, AKilledRuntimeFailsOnlyTheRunInFlight)
{
    std::atomic<bool> stallSecondTurn{true};
    scriptModel([&stallSecondTurn](const QJsonArray& messages) {
        if (!lastMessage(messages).startsWith(QLatin1String("Result of")))
            return toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}});
        // The empty object makes scriptModel leave the turn without an answer, which holds the run
        // open after its listing.
        return stallSecondTurn.load() ? QJsonObject() : answer(QStringLiteral("done"));
    });
    startRuntime();
    LocalAgentClient agent = client();
    QStringList streamed;
    std::optional<Result<void, AgentClientError>> outcome;
    auto collector = test::storeResult(
        agent.stream({QStringLiteral("list")}, [&streamed](const AgentStep& step) { streamed << test::stepSummary(step); }), &outcome);
    // Two steps, the tool call and its result, mean that the run is now waiting for the stalled
    // turn. Killing the runtime earlier would test a run that had not got going.
    ASSERT_TRUE(test::waitUntil([&] { return streamed.size() == 2; }, std::chrono::seconds(20)));
    runtime_->kill();  // SIGKILL
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(outcome->ok()) << "a run cut off before its answer ended as if it had answered";
    // The error has to be recognisable as a stream that closed early, which the client tells apart
    // from other failures.
    EXPECT_TRUE(LocalAgentClient::isRecoverableStreamClose(outcome->error())) << outcome->error().errorDescription().toStdString();
    // No final answer was made up for the lost run; the two steps received before the kill stand.
    EXPECT_EQ(streamed.size(), 2);

    // The next run, on a fresh runtime, is untouched by the one that was lost.
    runtime_->waitForFinished(5000);
    // Cleared before the new runtime starts, so its second turn gets the answer "done" instead of
    // stalling as well.
    stallSecondTurn = false;
    startRuntime();
    // A new client, because the old one keeps the address of the runtime that was killed.
    LocalAgentClient next = client();
    EXPECT_EQ(execute(next, {QStringLiteral("list")}).finalText, QStringLiteral("done"));
}

}  // namespace agentRuntimeProgramTest
}  // namespace ploxen
