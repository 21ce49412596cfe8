// The local agent runtime as shipped in the resources, provisioned by npm and run by the real
// `node` on free loopback ports.

#include "support/BuildPaths.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <memory>
#include <optional>

namespace ploxen {
namespace agentRuntimeProgramTest {

const QString runtimeToken = QStringLiteral("r7+Q/token=");

bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// One request on its own connection; the status code, or 0 when no answer came.
int statusOf(quint16 port, const QByteArray& method, const QByteArray& path, const std::optional<QByteArray>& authorization)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return 0;
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (authorization)
        request += "Authorization: " + *authorization + "\r\n";
    request += "Content-Length: 0\r\n\r\n";
    socket.write(request);
    QByteArray answer;
    while (socket.waitForReadyRead(3000))
        answer += socket.readAll();
    answer += socket.readAll();
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
}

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
        const auto number = QVersionNumber::fromString(QString::fromLatin1(version.readAllStandardOutput()).trimmed().mid(1));
        if (number.majorVersion() < 18)
            PLOXEN_MISSING_REAL_COMPONENT() << "Node.js 18 or later, found " << qPrintable(number.toString());
        node_ = node;

        ASSERT_TRUE(home_.isValid());
        folder_ = home_.filePath(QStringLiteral("tuskel-agent"));
        ASSERT_TRUE(copyFolder(test::resourcesFolder() + QStringLiteral("/agent-runtime"), folder_));
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("npm_config_cache"), home_.filePath(QStringLiteral("npm-cache")));
        install.setProcessEnvironment(environment);
        install.setWorkingDirectory(folder_);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(npm, {QStringLiteral("install"), QStringLiteral("--offline")});
        ASSERT_TRUE(install.waitForFinished(60000)) << "npm install did not end";
        ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        ASSERT_TRUE(QFile::exists(folder_ + QStringLiteral("/node_modules/tuskel-agent-support/index.js")));
    }

    std::unique_ptr<QProcess> launch(quint16 port, const QString& token = runtimeToken)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("TUSKEL_AGENT_PORT"), QString::number(port));
        environment.insert(QStringLiteral("TUSKEL_AGENT_TOKEN"), token);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder_);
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
        while (waited.elapsed() < 10000 && process.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            process.waitForFinished(100);
        }
        return false;
    }

    QTemporaryDir home_;
    QString folder_;
    QString node_;
};

struct AgentRuntimeBearerCase {
    const char* name;
    std::optional<QByteArray> authorization;
    QByteArray path;
    int status;
};

TEST_F(AgentRuntimeProgram, AnswersOnlyTheLaunchsBearerTokenOnEveryRoute)
{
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
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    auto runtime = launch(port);
    ASSERT_TRUE(listening(*runtime, port)) << runtime->readAll().toStdString();
    for (const AgentRuntimeBearerCase& c : cases)
        EXPECT_EQ(statusOf(port, "GET", c.path, c.authorization), c.status) << c.name;
    runtime->terminate();
    ASSERT_TRUE(runtime->waitForFinished(5000));
    EXPECT_EQ(runtime->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runtime->exitCode(), 0);
    EXPECT_FALSE(runtime->readAll().contains(runtimeToken.toUtf8())) << "the runtime printed its token";
}

TEST_F(AgentRuntimeProgram, ExitsWithAFailureWhenItsPortIsTaken)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    auto runtime = launch(squatter.serverPort());
    ASSERT_TRUE(runtime->waitForFinished(10000)) << "the runtime kept running on a taken port";
    EXPECT_EQ(runtime->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(runtime->exitCode(), 0);
}

TEST_F(AgentRuntimeProgram, RefusesToStartWithoutAToken)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    auto runtime = launch(port, QString());
    ASSERT_TRUE(runtime->waitForFinished(10000)) << "the runtime started with no token";
    EXPECT_NE(runtime->exitCode(), 0);
}

}  // namespace agentRuntimeProgramTest
}  // namespace ploxen
