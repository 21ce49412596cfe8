// The real executable signs in with a browser against the loopback backend: a second launch asks
// for Google sign-in, the running instance opens the authorize page in "the browser" (a stand-in
// xdg-open that writes down the address), and a third launch hands back the callback URL, which
// is exchanged with the verifier the running instance kept.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace ploxen;

namespace {

QString accountExecutableRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

bool accountExecutableWrite(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

TEST(AccountSignInExecutable, ABrowserSignInCompletesThroughTheCallbackOfASecondLaunch)
{
    if (const QString reason = test::FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    test::FakeSupabaseBackend backend;
    ASSERT_TRUE(backend.start()) << backend.errorString().toStdString();

    QTemporaryDir home;
    QTemporaryDir work;
    ASSERT_TRUE(home.isValid() && work.isValid());
    const QString binary = test::ploxenUnderOwnPath(work.path());
    ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
    QProcessEnvironment environment = test::isolatedPloxenEnvironment(home.path());
    ASSERT_FALSE(environment.isEmpty());

    // The backend's certificate is trusted for the backend only; "the browser" writes down what it
    // was asked to open.
    const QString certificates = work.filePath(QStringLiteral("backend-ca.pem"));
    ASSERT_TRUE(accountExecutableWrite(certificates, test::FakeHttpServer::certificate().toPem(),
                                       QFile::ReadOwner | QFile::WriteOwner));
    const QString bin = work.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opened = work.filePath(QStringLiteral("opened-url.txt"));
    ASSERT_TRUE(accountExecutableWrite(bin + QStringLiteral("/xdg-open"),
                                       QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(opened).toUtf8(),
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("PLOXEN_SUPABASE_URL"), backend.projectURL().toString());
    environment.insert(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"), backend.anonKey());
    environment.insert(QStringLiteral("PLOXEN_BACKEND_CA_CERTIFICATES"), certificates);
    // The automation switch: the requested provider starts without a click.
    environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    environment.insert(QAAutomationAutorunPolicy::kSkipAudioPrewarm, QStringLiteral("1"));

    QProcess app;
    QByteArray log;
    QObject::connect(&app, &QProcess::readyReadStandardError, [&] { log += app.readAllStandardError(); });
    app.setProcessEnvironment(environment);
    app.setProgram(binary);
    app.start();
    ASSERT_TRUE(app.waitForStarted(10000));
    const auto logText = [&] { return QString::fromUtf8(log); };
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("Started successfully!")); }, std::chrono::seconds(60)))
        << logText().toStdString();

    const auto launch = [&](const QString& url) {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(binary, {url});
        EXPECT_TRUE(second.waitForFinished(20000)) << url.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << QString::fromUtf8(second.readAllStandardError()).toStdString();
    };
    launch(QStringLiteral("ploxen://auth/start?provider=google"));
    ASSERT_TRUE(test::waitUntil([&] { return !accountExecutableRead(opened).isEmpty(); }, std::chrono::seconds(30)))
        << logText().toStdString();
    const QUrl authorize(accountExecutableRead(opened));

    const auto callback = backend.completeAuthorization(authorize, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback) << authorize.toString().toStdString();
    launch(callback->toString(QUrl::FullyEncoded));
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("Social sign in successful: Google")); },
                                std::chrono::seconds(30)))
        << logText().toStdString();
    EXPECT_EQ(backend.codeExchangeCount(), 1);
    // The device token follows the sign-in, and neither the address nor the code reaches the log.
    EXPECT_TRUE(test::waitUntil([&] { return backend.issuedDeviceTokenCount() == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(logText().contains(QStringLiteral("grace@example.com")));
    const QString code = QUrlQuery(*callback).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    EXPECT_FALSE(logText().contains(code));

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(15000));
}

}  // namespace
