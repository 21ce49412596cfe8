// The real executable signs in with a browser against the loopback backend: a second launch asks
// for Google sign-in, the running instance opens the authorize page in "the browser" (a stand-in
// xdg-open that writes down the address), and a third launch hands back the callback URL, which
// is exchanged with the verifier the running instance kept in a real keyring. Without a Secret
// Service the same sign-in goes through on the verifier and the session held in memory, for the
// run only, and nothing of either is written in the home.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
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

// The running executable with "the browser" standing in, the loopback backend and its trust.
struct AccountSignInExecutableRun {
    // Empty when everything started; else why not (a reason to skip or fail on).
    QString prepare()
    {
        if (const QString reason = test::FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
            return reason;
        if (!backend.start())
            return backend.errorString();
        if (!home.isValid() || !work.isValid())
            return QStringLiteral("no temporary folders");
        binary = test::ploxenUnderOwnPath(work.path());
        if (binary.isEmpty())
            return QStringLiteral("build the ploxen target first");
        environment = test::isolatedPloxenEnvironment(home.path());
        if (environment.isEmpty())
            return QStringLiteral("no isolated environment");
        // The backend's certificate is trusted for the backend only; "the browser" writes down
        // what it was asked to open.
        const QString certificates = work.filePath(QStringLiteral("backend-ca.pem"));
        const QString bin = work.filePath(QStringLiteral("bin"));
        opened = work.filePath(QStringLiteral("opened-url.txt"));
        if (!accountExecutableWrite(certificates, test::FakeHttpServer::certificate().toPem(), QFile::ReadOwner | QFile::WriteOwner)
            || !QDir().mkpath(bin)
            || !accountExecutableWrite(bin + QStringLiteral("/xdg-open"),
                                       QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(opened).toUtf8(),
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QStringLiteral("could not write the test files");
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("PLOXEN_SUPABASE_URL"), backend.projectURL().toString());
        environment.insert(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"), backend.anonKey());
        environment.insert(QStringLiteral("PLOXEN_BACKEND_CA_CERTIFICATES"), certificates);
        // The automation switch: the requested provider starts without a click.
        environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        environment.insert(QAAutomationAutorunPolicy::kSkipAudioPrewarm, QStringLiteral("1"));
        return {};
    }

    bool start()
    {
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] { log += app.readAllStandardError(); });
        app.setProcessEnvironment(environment);
        app.setProgram(binary);
        app.start();
        return app.waitForStarted(10000)
               && test::waitUntil([&] { return logText().contains(QStringLiteral("Started successfully!")); }, std::chrono::seconds(60));
    }

    void launch(const QString& url)
    {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(binary, {url});
        EXPECT_TRUE(second.waitForFinished(20000)) << url.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << QString::fromUtf8(second.readAllStandardError()).toStdString();
    }

    QString logText() const { return QString::fromUtf8(log); }

    ~AccountSignInExecutableRun()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(15000))
                app.kill();
        }
    }

    test::FakeSupabaseBackend backend;
    QTemporaryDir home;
    QTemporaryDir work;
    QString binary;
    QString opened;
    QProcessEnvironment environment;
    QProcess app;
    QByteArray log;
};

TEST(AccountSignInExecutable, ABrowserSignInCompletesThroughTheCallbackOfASecondLaunch)
{
    AccountSignInExecutableRun run;
    if (const QString reason = run.prepare(); !reason.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
    // The sign-in is kept by a real keyring on a private session bus.
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();
    test::GnomeKeyring keyring(bus.address(), run.environment);
    if (!keyring.available())
        PLOXEN_MISSING_REAL_COMPONENT() << keyring.whyUnavailable().toStdString();
    run.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(run.start()) << run.logText().toStdString();

    run.launch(QStringLiteral("ploxen://auth/start?provider=google"));
    ASSERT_TRUE(test::waitUntil([&] { return !accountExecutableRead(run.opened).isEmpty(); }, std::chrono::seconds(30)))
        << run.logText().toStdString();
    const QUrl authorize(accountExecutableRead(run.opened));

    const auto callback = run.backend.completeAuthorization(authorize, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback) << authorize.toString().toStdString();
    run.launch(callback->toString(QUrl::FullyEncoded));
    ASSERT_TRUE(test::waitUntil([&] { return run.logText().contains(QStringLiteral("Social sign in successful: Google")); },
                                std::chrono::seconds(30)))
        << run.logText().toStdString();
    EXPECT_EQ(run.backend.codeExchangeCount(), 1);
    // The device token follows the sign-in, and neither the address nor the code reaches the log.
    EXPECT_TRUE(test::waitUntil([&] { return run.backend.issuedDeviceTokenCount() == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(run.logText().contains(QStringLiteral("grace@example.com")));
    const QString code = QUrlQuery(*callback).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    EXPECT_FALSE(run.logText().contains(code));

    run.app.terminate();
    EXPECT_TRUE(run.app.waitForFinished(15000));
}

TEST(AccountSignInExecutable, WithoutASecretServiceTheSignInLastsTheRunAndNothingOfItIsWritten)
{
    AccountSignInExecutableRun run;
    if (const QString reason = run.prepare(); !reason.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
    // No session bus at all, so no Secret Service: the keyring refuses every write.
    run.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + run.work.filePath(QStringLiteral("no-bus")));
    ASSERT_TRUE(run.start()) << run.logText().toStdString();

    run.launch(QStringLiteral("ploxen://auth/start?provider=google"));
    ASSERT_TRUE(test::waitUntil([&] { return !accountExecutableRead(run.opened).isEmpty(); }, std::chrono::seconds(30)))
        << run.logText().toStdString();
    const auto callback = run.backend.completeAuthorization(QUrl(accountExecutableRead(run.opened)), QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    run.launch(callback->toString(QUrl::FullyEncoded));
    ASSERT_TRUE(test::waitUntil([&] { return run.logText().contains(QStringLiteral("Social sign in successful: Google")); },
                                std::chrono::seconds(30)))
        << run.logText().toStdString();
    EXPECT_EQ(run.backend.codeExchangeCount(), 1);
    EXPECT_TRUE(run.logText().contains(QStringLiteral("Session held in memory only"))) << run.logText().toStdString();
    // Nothing of a verifier or a session was written anywhere in the isolated home.
    QDirIterator files(run.home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(accountExecutableRead(path).contains(QStringLiteral("code-verifier"))) << path.toStdString();
        EXPECT_FALSE(accountExecutableRead(path).contains(QStringLiteral("refresh_token"))) << path.toStdString();
    }
}

}  // namespace
