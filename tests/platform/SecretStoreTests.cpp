#include "platform/SecretStore.h"

#include "platform/Log.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>
#include <thread>
#include <vector>

namespace ploxen {
// Failure messages name the error, not its number.
void PrintTo(SecretStoreError error, std::ostream* os) { *os << describe(error).toStdString(); }
}  // namespace ploxen

using namespace ploxen;
using namespace std::chrono_literals;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;

namespace {

const QString kService = QStringLiteral("com.ploxen.tests");
const QString kAccount = QStringLiteral("alice@example.com");
// Shaped so that the log redaction would not hide it: a leak must show in the captured lines.
const QString kSecret = QStringLiteral("violet-otter-4471");

constexpr SecretStoreError kAllErrors[] = {SecretStoreError::NotFound, SecretStoreError::Unavailable,
                                           SecretStoreError::Denied, SecretStoreError::TimedOut,
                                           SecretStoreError::Failed};

}  // namespace

TEST(InMemorySecretStore, RoundTripsAndOverwritesItemsKeyedByServiceAndAccount)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.write(kService, kAccount, QStringLiteral("first")));
    ASSERT_TRUE(store.write(kService, QStringLiteral("bob"), QStringLiteral("bob's")));
    ASSERT_TRUE(store.write(QStringLiteral("com.ploxen.other"), kAccount, QStringLiteral("other service")));
    ASSERT_TRUE(store.write(kService, kAccount, QStringLiteral("second")));

    const auto read = store.read(kService, kAccount);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), QStringLiteral("second"));
    EXPECT_EQ(store.read(kService, QStringLiteral("bob")).value(), QStringLiteral("bob's"));
    EXPECT_EQ(store.read(QStringLiteral("com.ploxen.other"), kAccount).value(), QStringLiteral("other service"));
    EXPECT_EQ(store.itemCount(), 3);
    EXPECT_EQ(store.writeCount(), 4);

    const auto missing = store.read(QStringLiteral("com.ploxen.other"), QStringLiteral("bob"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), SecretStoreError::NotFound);
}

TEST(InMemorySecretStore, RemoveDeletesOneItemAndSucceedsWhenNothingIsThere)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.write(kService, kAccount, kSecret));
    ASSERT_TRUE(store.write(kService, QStringLiteral("bob"), QStringLiteral("kept")));

    EXPECT_TRUE(store.remove(kService, kAccount));
    EXPECT_EQ(store.stored(kService, kAccount), std::nullopt);
    EXPECT_EQ(store.read(kService, kAccount).error(), SecretStoreError::NotFound);
    EXPECT_TRUE(store.remove(kService, kAccount));
    EXPECT_TRUE(store.remove(QStringLiteral("com.ploxen.never"), kAccount));
    EXPECT_EQ(store.stored(kService, QStringLiteral("bob")), QStringLiteral("kept"));
    EXPECT_EQ(store.itemCount(), 1);
}

TEST(InMemorySecretStore, InjectedFailureFailsEveryCallWithoutTouchingItemsUntilCleared)
{
    for (const SecretStoreError error : kAllErrors) {
        SCOPED_TRACE(describe(error).toStdString());
        InMemorySecretStore store;
        ASSERT_TRUE(store.write(kService, kAccount, kSecret));
        store.setFailure(error);

        const auto read = store.read(kService, kAccount);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), error);
        const auto write = store.write(kService, kAccount, QStringLiteral("replacement"));
        ASSERT_FALSE(write.ok());
        EXPECT_EQ(write.error(), error);
        const auto remove = store.remove(kService, kAccount);
        ASSERT_FALSE(remove.ok());
        EXPECT_EQ(remove.error(), error);
        EXPECT_EQ(store.stored(kService, kAccount), kSecret);
        EXPECT_EQ(store.writeCount(), 2);

        store.setFailure(std::nullopt);
        EXPECT_EQ(store.read(kService, kAccount).valueOr(QString()), kSecret);
        EXPECT_TRUE(store.remove(kService, kAccount));
        EXPECT_EQ(store.itemCount(), 0);
    }
}

TEST(SecretStoreError, EachErrorHasItsOwnUserFacingText)
{
    EXPECT_EQ(describe(SecretStoreError::Unavailable), QStringLiteral("Secure storage is not available on this system."));
    std::vector<QString> texts;
    for (const SecretStoreError error : kAllErrors) {
        const QString text = describe(error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text.toStdString();
        texts.push_back(text);
    }
}

// The real store runs in a fresh process of this binary, started by the tests below: qtkeychain
// picks its backend and the session bus once per process, and a test must neither reach the
// desktop's real keyring nor depend on which one the machine has. Each "child" test is disabled
// so that it only runs when a parent test asks for it with the environment it needs.
namespace {

struct ChildRun {
    bool passed = false;
    QString output;
};

QProcessEnvironment environmentWithoutDesktop()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Runs KeychainSecretStoreChild.DISABLED_<name> and handles this process's events meanwhile (a
// fake service of the parent answers the child from here).
ChildRun runChild(const QString& name, const QProcessEnvironment& env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainSecretStoreChild.DISABLED_") + name,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60s);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ChildRun run;
    run.output = QString::fromUtf8(child.readAll());
    // A filter that matches nothing also exits with 0: the child must have run and passed one test.
    run.passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && run.output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return run;
}

// A session bus of our own, so that a child can meet a keyring service that this process plays.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:dir=") + qEnvironmentVariable("XDG_RUNTIME_DIR")});
        if (!test::waitUntil([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("ploxen-test-keyring"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000))
                daemon_.kill();
        }
    }

    QString address() const { return address_; }

    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(address_, QStringLiteral("ploxen-test-keyring"));
    }

private:
    QProcess daemon_;
    QString address_;
};

// Plays KWallet, the one keyring qtkeychain reaches over D-Bus alone: either it never answers (a
// service stuck behind an unlock dialog) or it refuses to open the wallet.
class FakeWallet : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")
public:
    enum class Behaviour { Silent, Refusing };
    explicit FakeWallet(Behaviour behaviour) : behaviour_(behaviour) {}

public Q_SLOTS:
    QString networkWallet()
    {
        if (behaviour_ == Behaviour::Silent)
            setDelayedReply(true);  // and never send it
        return QStringLiteral("kdewallet");
    }
    int open(const QString&, qlonglong, const QString&) { return -1; }

private:
    Behaviour behaviour_;
};

ChildRun runChildAgainstWallet(const QString& name, FakeWallet::Behaviour behaviour)
{
    PrivateBus bus;
    if (bus.address().isEmpty()) {
        ChildRun run;
        run.output = QStringLiteral("could not start a private dbus-daemon");
        return run;
    }
    FakeWallet wallet(behaviour);
    QDBusConnection connection = bus.connection();
    if (!connection.registerObject(QStringLiteral("/modules/kwalletd5"), &wallet, QDBusConnection::ExportAllSlots)
        || !connection.registerService(QStringLiteral("org.kde.kwalletd5"))) {
        ChildRun run;
        run.output = QStringLiteral("could not register the fake wallet: ") + connection.lastError().message();
        return run;
    }
    QProcessEnvironment env = environmentWithoutDesktop();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    ChildRun run = runChild(name, env);
    connection.unregisterObject(QStringLiteral("/modules/kwalletd5"));
    return run;
}

bool haveDbusDaemon()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

}  // namespace

TEST(KeychainSecretStore, WithoutASecretServiceEveryCallFailsAtOnceFromAnyThread)
{
    QProcessEnvironment env = environmentWithoutDesktop();
    // A bus address that cannot connect: the child must not find the desktop's bus by itself.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/no-bus"));
    const ChildRun run = runChild(QStringLiteral("NoService"), env);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(KeychainSecretStore, AServiceThatNeverAnswersGivesTimedOutAfterTheTimeLimit)
{
    if (!haveDbusDaemon())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const ChildRun run = runChildAgainstWallet(QStringLiteral("SilentService"), FakeWallet::Behaviour::Silent);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(KeychainSecretStore, AServiceThatRefusesTheWalletGivesDenied)
{
    if (!haveDbusDaemon())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const ChildRun run = runChildAgainstWallet(QStringLiteral("RefusingService"), FakeWallet::Behaviour::Refusing);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// --- Children: run only inside a process started by the tests above. ---

namespace {

struct TimedCalls {
    std::optional<SecretStoreError> read, write, remove;  // nullopt: the call succeeded
    std::chrono::milliseconds slowest{0}, quickest{std::chrono::hours(1)};
};

template <typename R>
std::optional<SecretStoreError> errorOf(const R& result)
{
    return result.ok() ? std::nullopt : std::optional(result.error());
}

// One read, write and remove through a new store, each timed.
TimedCalls callEachOnce(std::chrono::milliseconds timeout)
{
    KeychainSecretStore store(timeout);
    TimedCalls calls;
    QElapsedTimer timer;
    const auto lap = [&] {
        const std::chrono::milliseconds elapsed(timer.restart());
        calls.slowest = std::max(calls.slowest, elapsed);
        calls.quickest = std::min(calls.quickest, elapsed);
    };
    timer.start();
    calls.read = errorOf(store.read(kService, kAccount));
    lap();
    calls.write = errorOf(store.write(kService, kAccount, kSecret));
    lap();
    calls.remove = errorOf(store.remove(kService, kAccount));
    lap();
    return calls;
}

// Log lines written while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        Log::setSinkForTesting([this](LogLevel, const QString& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~CapturedLog() { Log::setSinkForTesting({}); }

    std::vector<QString> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QString> lines_;
};

}  // namespace

TEST(KeychainSecretStoreChild, DISABLED_NoService)
{
    constexpr auto timeout = 3s;
    CapturedLog log;
    // Each round uses a new store, so this also shows that a second store still gets answers
    // after the first one is gone.
    TimedCalls fromMain = callEachOnce(timeout);
    TimedCalls fromWorker;
    std::thread worker([&] { fromWorker = callEachOnce(timeout); });
    worker.join();

    for (const auto& [where, calls] : {std::pair{"main thread", fromMain}, std::pair{"worker thread", fromWorker}}) {
        SCOPED_TRACE(where);
        const auto unavailableOrFailed = AnyOf(Eq(SecretStoreError::Unavailable), Eq(SecretStoreError::Failed));
        ASSERT_TRUE(calls.read && calls.write && calls.remove) << "a call succeeded with no secret service";
        EXPECT_THAT(*calls.read, unavailableOrFailed);
        EXPECT_THAT(*calls.write, unavailableOrFailed);
        EXPECT_THAT(*calls.remove, unavailableOrFailed);
        EXPECT_LT(calls.slowest, 1s);
    }

    const std::vector<QString> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    for (const QString& line : lines) {
        EXPECT_THAT(line.toStdString(), HasSubstr("[SecretStore]"));
        EXPECT_THAT(line.toStdString(), HasSubstr(kService.toStdString()));
        EXPECT_THAT(line.toStdString(), HasSubstr(kAccount.toStdString()));
        EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
    }
}

TEST(KeychainSecretStoreChild, DISABLED_SilentService)
{
    constexpr auto timeout = 300ms;
    const TimedCalls calls = callEachOnce(timeout);
    EXPECT_EQ(calls.read, SecretStoreError::TimedOut);
    EXPECT_EQ(calls.write, SecretStoreError::TimedOut);
    EXPECT_EQ(calls.remove, SecretStoreError::TimedOut);
    EXPECT_GE(calls.quickest, timeout);
    EXPECT_LT(calls.slowest, timeout + 1s);
}

TEST(KeychainSecretStoreChild, DISABLED_RefusingService)
{
    const TimedCalls calls = callEachOnce(5s);
    EXPECT_EQ(calls.read, SecretStoreError::Denied);
    EXPECT_EQ(calls.write, SecretStoreError::Denied);
    EXPECT_EQ(calls.remove, SecretStoreError::Denied);
    EXPECT_LT(calls.slowest, 2s);
}

#include "SecretStoreTests.moc"
