/*
 * Checks what happens between a process starting and the application being set up: whether the
 * launch counts as a test host, how launches sharing a runtime folder give way to one another, and
 * what remains when the workspace library cannot be used. The launch tests run the real executable
 * as child processes through LaunchedPloxen and judge them by exit code and log text. Each of
 * those tests passes a fresh runtime folder through launchEnvironment, and the lock file and URL
 * socket are looked up in that folder. Order matters there: the running instance must be up before
 * a later launch can find it. The other two tests call ProcessEntry directly in this process.
 */
#include "app/ProcessEntry.h"

#include "app/SingleInstanceLock.h"
#include "app/UrlIngress.h"
#include "diagnostics/RuntimeHealthReporter.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/SummaryWorkspaceSurface.h"
#include "settings/AccountDataScope.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/RealExecutable.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

using namespace ploxen;

namespace {

// One launch to classify. A null variable means that no test key is set, so the process name alone
// decides.
struct TestHostCase {
    const char* name;
    const char* variable;
    QString processName;
    bool expected;
};

TEST(ProcessEntry, RecognisesATestHostByItsKeysOrItsName)
{
    // The last two rows mark the limits of the name match: /opt/xctest-runner has more than the
    // bare name and /xctest/ploxen has it as a folder, so a plain substring search over the path
    // would get both wrong.
    const std::vector<TestHostCase> cases = {
        {"plain launch", nullptr, QStringLiteral("/usr/bin/ploxen"), false},
        {"configuration key", "XCTestConfigurationFilePath", QStringLiteral("ploxen"), true},
        {"session key", "XCTestSessionIdentifier", QStringLiteral("ploxen"), true},
        {"bundle key", "XCTestBundlePath", QStringLiteral("ploxen"), true},
        {"runner by name", nullptr, QStringLiteral("/opt/tools/XCTest"), true},
        {"name only contains it", nullptr, QStringLiteral("/opt/xctest-runner"), false},
        {"folder named like it", nullptr, QStringLiteral("/xctest/ploxen"), false},
    };
    for (const TestHostCase& c : cases) {
        QProcessEnvironment environment;
        // An unrelated variable is present in each row, so the plain launch also shows that a
        // non-empty environment is not taken for a test host.
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
        if (c.variable)
            environment.insert(QString::fromLatin1(c.variable), QString());
        EXPECT_EQ(ProcessEntry::isRunningUnderXCTest(environment, c.processName), c.expected) << c.name;
    }
}

// The real executable, started with its own runtime folder; its log (standard error) is collected.
class LaunchedPloxen {
public:
    // Returns without waiting for the child to be up; callers follow with waitForLog or
    // waitForExit before judging anything.
    LaunchedPloxen(const QProcessEnvironment& environment, const QStringList& arguments = {})
    {
        process_.setProcessEnvironment(environment);
        process_.setProgram(program());
        process_.setArguments(arguments);
        // Connected before start() so that early output is not missed. Reading takes the bytes out
        // of QProcess, so they are appended to log_ and kept there for later searches.
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { log_ += process_.readAllStandardError(); });
        process_.start();
    }
    // A failed ASSERT leaves the test early, and this still ends the child. It kills instead of
    // asking, because a child that hangs might not answer a request to stop.
    ~LaunchedPloxen()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Searches everything logged since the start, so a line that came before the call counts at
    // once. Returns false when the time runs out.
    bool waitForLog(const QString& text, int timeoutMs = 20000)
    {
        return test::waitUntil([&] { return log().contains(text); }, std::chrono::milliseconds(timeoutMs));
    }
    // QProcess::waitForFinished also returns false for a process that has already ended, so false
    // does not prove that it still runs. The extra read collects output still waiting when the
    // process finished.
    bool waitForExit(int timeoutMs = 10000)
    {
        const bool finished = process_.waitForFinished(timeoutMs);
        log_ += process_.readAllStandardError();
        return finished;
    }
    // Decodes the collected bytes as a whole, so a UTF-8 character split between two reads comes
    // out intact.
    QString log() const { return QString::fromUtf8(log_); }
    QProcess& process() { return process_; }

    // One path of this test binary's own for every launch here: launches of one test compete with
    // each other as they should, never with another test's instance running side by side.
    static QString program()
    {
        // Both statics are made at the first call and last until the test program ends, so later
        // launches find the same path. The folder comes first because the second line needs its
        // path.
        static QTemporaryDir folder;
        static const QString placed = test::ploxenUnderOwnPath(folder.path());
        return placed;
    }

private:
    QProcess process_;
    QByteArray log_;
};

QProcessEnvironment launchEnvironment(const QString& runtimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries inside the loop is fine. Variables
    // inherited from the surrounding shell or test runner could otherwise turn an ordinary launch
    // into a test or automation run.
    for (const QString& key : environment.keys()) {
        if (key.startsWith(QLatin1String("TUSKEL_")) || key.startsWith(QLatin1String("XCTest")))
            environment.remove(key);
    }
    // Launches given the same folder compete for one lock; launches given different folders do not
    // meet.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // Qt's offscreen platform lets the child start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Permission bits of the path itself: lstat does not follow a symbolic link. A failure gives -1,
// which no real mode can equal.
int processEntryModeOf(const QString& path)
{
    struct stat info {};
    // The mask drops the file type: a regular file with mode 0100600 gives 0600.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A running instance busy for seconds (a start-up on a loaded machine) still answers: the launch
// that carries a URL waits for that answer and says the URL was handed over.
TEST(ProcessEntry, ALaunchWithAURLWaitsForABusyRunningInstancesAnswer)
{
    ASSERT_TRUE(QFileInfo::exists(test::builtPloxenPath())) << "build the ploxen target first";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The running instance's URL server, answering three seconds after the URL came.
    QLocalServer running;
    // The test process plays the running instance, so it must be listening before the launch looks
    // for it.
    ASSERT_TRUE(running.listen(UrlIngress::serverPathIn(runtime.path()))) << running.errorString().toStdString();
    QByteArray received;
    QObject::connect(&running, &QLocalServer::newConnection, [&] {
        QLocalSocket* client = running.nextPendingConnection();
        // The message may arrive in pieces, so it is gathered until the newline that ends it. With
        // client as context, neither the handler nor the delayed answer runs after the socket is
        // gone.
        QObject::connect(client, &QLocalSocket::readyRead, client, [&received, client] {
            received += client->readAll();
            if (received.endsWith('\n'))
                QTimer::singleShot(3000, client, [client] { client->write("ok\n"); });
        });
    });

    LaunchedPloxen opener(launchEnvironment(runtime.path()), {QStringLiteral("ploxen://qa/recording/toggle")});
    // The server above lives in this thread, and its handlers and three-second timer need the
    // event loop. Blocking in QProcess::waitForFinished would keep the answer from being sent.
    ASSERT_TRUE(test::waitUntil([&] { return opener.process().state() == QProcess::NotRunning; }, std::chrono::seconds(30)))
        << opener.log().toStdString();
    // The process has already ended, so the result says nothing here; the call is made to collect
    // the rest of its log.
    opener.waitForExit();
    EXPECT_EQ(received, QByteArrayLiteral("ploxen://qa/recording/toggle\n"));
    EXPECT_EQ(opener.process().exitCode(), 0);
    EXPECT_TRUE(opener.log().contains(QStringLiteral("Handed the launch URLs to the running instance"))) << opener.log().toStdString();
    // The absence of this line shows that the launch ended before it built an application of its
    // own.
    EXPECT_FALSE(opener.log().contains(QStringLiteral("AppDelegate init() called"))) << opener.log().toStdString();
}

TEST(ProcessEntry, SecondLaunchEndsAtOnceWhileTheFirstRuns)
{
    ASSERT_TRUE(QFileInfo::exists(test::builtPloxenPath())) << "build the ploxen target first";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QProcessEnvironment environment = launchEnvironment(runtime.path());

    LaunchedPloxen first(environment);
    // Later launches must meet an instance that is fully up, so nothing else starts before this
    // line.
    ASSERT_TRUE(first.waitForLog(QStringLiteral("finishLaunching called, starting run loop"))) << first.log().toStdString();
    EXPECT_LT(first.log().indexOf(QStringLiteral("AppDelegate init() called")),
              first.log().indexOf(QStringLiteral("Application bootstrapped, delegate set")));
    EXPECT_EQ(processEntryModeOf(SingleInstanceLock::pathIn(runtime.path())), 0600);
    // The launch with a URL further down needs this server to be there.
    ASSERT_TRUE(first.waitForLog(QStringLiteral("Listening for application URLs")));
    // The child inherits XDG_DATA_HOME through launchEnvironment, so the path built here is the
    // one it uses.
    const QString hubCache = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Ploxen/huggingface/models");
    EXPECT_TRUE(QFileInfo(hubCache).isDir()) << hubCache.toStdString();

    // Started again (from a launcher) while it runs: the second launch tells the first, which
    // opens its main window, and ends.
    LaunchedPloxen second(environment);
    // Blocking is fine here, unlike in the test above: the instance that answers is a process of
    // its own and does not need this thread's event loop.
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains(QStringLiteral("Told the running instance it was opened again"))) << second.log().toStdString();
    EXPECT_TRUE(second.log().contains(QStringLiteral("Another Ploxen instance already holds the launch lock. Exiting before app bootstrap.")));
    EXPECT_FALSE(second.log().contains(QStringLiteral("AppDelegate init() called")));
    EXPECT_FALSE(second.log().contains(QStringLiteral("Application bootstrapped")));
    EXPECT_TRUE(first.waitForLog(QStringLiteral("Opened again while running"), 5000)) << first.log().toStdString();

    // A launch with an application URL (the desktop opening a link) hands it to the first.
    LaunchedPloxen opener(environment, {QStringLiteral("ploxen://qa/recording/toggle")});
    ASSERT_TRUE(opener.waitForExit());
    EXPECT_EQ(opener.process().exitCode(), 0);
    EXPECT_TRUE(opener.log().contains(QStringLiteral("Handed the launch URLs to the running instance"))) << opener.log().toStdString();
    // Told as handed over, then as received: the second line is waited for, not read at once.
    EXPECT_TRUE(first.waitForLog(QStringLiteral("Application URL received scheme=ploxen host=qa path=/recording/toggle"), 5000))
        << first.log().toStdString();

    // An automation run takes no lock, so it runs beside the first.
    QProcessEnvironment automation = environment;
    // The runtime folder stays the same as the first instance's, so running side by side comes
    // from skipping the lock and not from a separate folder.
    automation.insert(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION"), QStringLiteral("1"));
    automation.insert(QStringLiteral("TUSKEL_QA_AUTORUN_RECORDING"), QStringLiteral("1"));
    LaunchedPloxen automated(automation);
    ASSERT_TRUE(automated.waitForLog(QStringLiteral("finishLaunching called, starting run loop"))) << automated.log().toStdString();
    EXPECT_TRUE(automated.log().contains(QStringLiteral("Test/QA autorun detected - skipping single-instance launch lock")));
    // An automation run writes its health into the shared temporary folder, named for its process.
    const QString automatedHealth = RuntimeHealthReporter::defaultFileURL(true, automated.process().processId());
    // The health file's path is taken while the process runs, because QProcess::processId() is 0
    // once it has ended. On Unix terminate() sends SIGTERM, and exit code 0 shows that it led to
    // an orderly stop.
    automated.process().terminate();
    ASSERT_TRUE(automated.waitForExit());
    EXPECT_EQ(automated.process().exitCode(), 0);
    QFile::remove(automatedHealth);

    // The first instance must have outlived the second launch, the URL launch and the automation
    // run.
    ASSERT_EQ(first.process().state(), QProcess::Running);
    first.process().terminate();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_TRUE(first.log().contains(QStringLiteral("Ploxen stopped")));
}

// A workspace library that cannot serve leaves the application without the workspace, says so
// once in the log, and never claims a window.
TEST(ProcessEntry, AWorkspaceLibraryThatCannotServeBuildsNoWindowAndSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(QStringLiteral("libnot-a-library.so"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    // Closed before the load attempt, so that the text is on disk by then.
    text.close();
    // A real library of this build that does not export the entry point.
    const QString withoutEntry = QFileInfo(test::builtPloxenPath()).dir().filePath(QStringLiteral("libploxen_core.so"));
    ASSERT_TRUE(QFileInfo::exists(withoutEntry));

    // The reason tells how far the attempt got: no file, a file that does not load, a library
    // without the entry point. In the last row the first file is absent, so the search must go on
    // to the second to reach its reason.
    const struct {
        QStringList files;
        const char* reason;
    } cases[] = {
        {{folder.filePath(QStringLiteral("absent.so")), QStringLiteral("also-absent.so")}, "its library is missing"},
        {{notALibrary}, "its library could not be loaded"},
        {{folder.filePath(QStringLiteral("absent.so")), withoutEntry}, "its library has no entry point"},
    };
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    for (const auto& c : cases) {
        // A new capture for each row, so the count of one below covers this row alone.
        test::LogCapture log;
        const auto make = ProcessEntry::summaryWorkspaceFromLibrary(c.files);
        EXPECT_EQ(make(scope, [](const QUrl&) {}), nullptr) << c.reason;
        const QStringList lines = log.texts().filter(QStringLiteral("Summary workspace"));
        // Stops here when the list is empty, since first() needs an element. One line is expected
        // even where two files were tried.
        ASSERT_EQ(lines.size(), 1) << c.reason;
        EXPECT_TRUE(lines.first().contains(QStringLiteral("Summary workspace unavailable: ") + QString::fromLatin1(c.reason)))
            << lines.first().toStdString();
    }
}

}  // namespace
