#include "platform/SecretStore.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

namespace ploxen {
// Failure messages name the error, not its number.
void PrintTo(SecretStoreError error, std::ostream* os) { *os << describe(error).toStdString(); }
}  // namespace ploxen

using namespace ploxen;
using namespace std::chrono_literals;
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
//
// With libsecret installed, qtkeychain talks to the Secret Service (org.freedesktop.secrets)
// through it, except on a Plasma 5 session whose kwalletd5 answers: the keyrings below are fakes
// of both, played by the parent process on a private bus.
namespace {

struct ChildRun {
    bool passed = false;
    QString output;
};

// Also without QT_NO_GLIB: libsecret finishes its calls through the GLib main context of the
// keychain thread, which only Qt's GLib event loop runs.
QProcessEnvironment environmentWithoutDesktop()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                             "QT_NO_GLIB"})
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
// Its configuration names no service folders, so no name on it can start a real keyring daemon.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !folder_.isValid())
            return;
        const QString config = folder_.filePath(QStringLiteral("bus.conf"));
        QSaveFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:dir=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(folder_.path().toHtmlEscaped())
                       .toUtf8());
        if (!file.commit())
            return;
        // The bus ends with this process even when the process is killed.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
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
    QTemporaryDir folder_{qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus-XXXXXX")};
    QProcess daemon_;
    QString address_;
};

// --- A Secret Service of our own ---

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const WireSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(WireSecret)

namespace {

using Attributes = QMap<QString, QString>;
using SecretsByItem = QMap<QDBusObjectPath, WireSecret>;

// QtDBus hands compound arguments over as QDBusArgument and simple ones as values.
template <typename T>
T argumentAs(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kItemPrefix = QStringLiteral("/org/freedesktop/secrets/collection/login/");
const QString kPromptPrefix = QStringLiteral("/org/freedesktop/secrets/prompt/");
const QString kIsLocked = QStringLiteral("org.freedesktop.Secret.Error.IsLocked");

// The attributes qtkeychain gives a text item it stores through libsecret.
Attributes storedItemAttributes(const QString& service, const QString& account)
{
    return {{QStringLiteral("user"), account},
            {QStringLiteral("server"), service},
            {QStringLiteral("type"), QStringLiteral("plaintext")},
            {QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")}};
}

// Plays the Secret Service over the "plain" session, with one collection that is the default.
//   Silent: owns the name and never answers anything (a keyring hung behind its unlock dialog).
//   Unlocked: an ordinary unlocked keyring.
//   DismissesUnlock: a locked keyring whose every unlock prompt the user dismisses.
//   RefusesUnlock: a locked keyring that answers every unlock with IsLocked (no prompt possible).
class FakeSecretService : public QDBusVirtualObject {
public:
    enum class Behaviour { Silent, Unlocked, DismissesUnlock, RefusesUnlock };

    explicit FakeSecretService(Behaviour behaviour)
        : behaviour_(behaviour), collectionLocked_(behaviour != Behaviour::Unlocked)
    {
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<SecretsByItem>();
        qDBusRegisterMetaType<Attributes>();
    }

    struct Item {
        Attributes attributes;
        QByteArray value;
        bool locked = false;
    };

    void addItem(Item item) { items_.insert(kItemPrefix + QString::number(++lastItem_), std::move(item)); }
    const QMap<QString, Item>& items() const { return items_; }
    // Values of accepted CreateItem calls, in order.
    const QList<QByteArray>& storedValues() const { return storedValues_; }
    int promptsShown() const { return promptsShown_; }
    // "path interface.member" of every call received, to explain a failure.
    QString calls() const { return calls_.join(QLatin1Char('\n')); }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls_ << message.path() + QLatin1Char(' ') + message.interface() + QLatin1Char('.') + message.member();
        if (behaviour_ == Behaviour::Silent)
            return true;  // and never answer
        connection.send(answer(message, connection));
        return true;
    }

private:
    QDBusMessage answer(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString path = message.path();
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("GetAll"))
            return message.createReply(QVariant::fromValue(QVariantMap()));

        if (path == kServicePath && member == QLatin1String("OpenSession")) {
            if (args.value(0).toString() != QLatin1String("plain"))
                return message.createErrorReply(QDBusError::NotSupported, QStringLiteral("only plain sessions"));
            return message.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                        QVariant::fromValue(QDBusObjectPath(kServicePath + QStringLiteral("/session/1")))});
        }
        if (path == kServicePath && member == QLatin1String("SearchItems")) {
            const auto wanted = argumentAs<Attributes>(args.value(0));
            QList<QDBusObjectPath> unlocked, locked;
            for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
                const bool matches = std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(), [&](const auto& entry) {
                    return it->attributes.value(entry.first) == entry.second;
                });
                if (matches)
                    (it->locked ? locked : unlocked) << QDBusObjectPath(it.key());
            }
            return message.createReply({QVariant::fromValue(unlocked), QVariant::fromValue(locked)});
        }
        if (path == kServicePath && member == QLatin1String("Unlock")) {
            switch (behaviour_) {
            case Behaviour::RefusesUnlock:
                return message.createErrorReply(kIsLocked, QStringLiteral("the keyring cannot be unlocked"));
            case Behaviour::DismissesUnlock:
                return message.createReply(
                    {QVariant::fromValue(QList<QDBusObjectPath>()),
                     QVariant::fromValue(QDBusObjectPath(kPromptPrefix + QString::number(promptsShown_ + 1)))});
            default:
                return message.createReply({args.value(0), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
            }
        }
        if (path == kServicePath && member == QLatin1String("GetSecrets")) {
            SecretsByItem secrets;
            for (const QDBusObjectPath& item : argumentAs<QList<QDBusObjectPath>>(args.value(0))) {
                const auto it = items_.constFind(item.path());
                if (it != items_.cend() && !it->locked)
                    secrets.insert(item, {argumentAs<QDBusObjectPath>(args.value(1)), {}, it->value,
                                          QStringLiteral("text/plain")});
            }
            return message.createReply(QVariant::fromValue(secrets));
        }
        if (member == QLatin1String("CreateItem")) {
            if (collectionLocked_)
                return message.createErrorReply(kIsLocked, QStringLiteral("the collection is locked"));
            const auto properties = argumentAs<QVariantMap>(args.value(0));
            Item item{argumentAs<Attributes>(properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes"))),
                      argumentAs<WireSecret>(args.value(1)).value};
            storedValues_ << item.value;
            for (auto it = items_.begin(); it != items_.end(); ++it) {
                if (it->attributes == item.attributes) {
                    *it = item;
                    return message.createReply({QVariant::fromValue(QDBusObjectPath(it.key())),
                                                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
                }
            }
            addItem(std::move(item));
            return message.createReply({QVariant::fromValue(QDBusObjectPath(items_.lastKey())),
                                        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
        }
        if (path.startsWith(kItemPrefix) && member == QLatin1String("Delete")) {
            const auto it = items_.find(path);
            if (it == items_.end())
                return message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"), path);
            if (it->locked)
                return message.createErrorReply(kIsLocked, QStringLiteral("the item is locked"));
            items_.erase(it);
            return message.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))));
        }
        if (path.startsWith(kPromptPrefix) && member == QLatin1String("Prompt")) {
            ++promptsShown_;
            // The user closes the unlock dialog: the prompt completes dismissed, unlocking nothing.
            QDBusMessage completed =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
            completed << true << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QList<QDBusObjectPath>())));
            connection.send(message.createReply());
            return completed;
        }
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    }

    Behaviour behaviour_;
    bool collectionLocked_;
    QMap<QString, Item> items_;
    int lastItem_ = 0;
    QList<QByteArray> storedValues_;
    int promptsShown_ = 0;
    QStringList calls_;
};

// Plays KWallet, which qtkeychain prefers to the Secret Service on a Plasma 5 session once
// kwalletd5 answers its probe: this one answers, then refuses to open the wallet.
class RefusingWallet : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")
public Q_SLOTS:
    QString networkWallet() { return QStringLiteral("kdewallet"); }
    int open(const QString&, qlonglong, const QString&) { return -1; }
};

bool haveDbusDaemon()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

// What the store must give for one keyring, for a write, a read, a remove and a second read,
// in that order (nullopt: the call succeeds; a successful read gives back what was written).
struct ServiceCase {
    const char* name;
    std::optional<FakeSecretService::Behaviour> behaviour;  // nullopt: nothing owns the name
    std::chrono::milliseconds timeout;
    std::optional<SecretStoreError> write, read, remove, readAgain;
};

using B = FakeSecretService::Behaviour;
using E = SecretStoreError;
const ServiceCase kServiceCases[] = {
    {"NoSecretServiceOnTheBus", std::nullopt, 5s, E::Unavailable, E::Unavailable, E::Unavailable, E::Unavailable},
    // The first call waits out the time limit; the later ones queue behind it inside qtkeychain.
    {"ServiceThatNeverAnswers", B::Silent, 250ms, E::TimedOut, E::TimedOut, E::TimedOut, E::TimedOut},
    {"UnlockedKeyring", B::Unlocked, 5s, std::nullopt, std::nullopt, std::nullopt, E::NotFound},
    // libsecret clears only unlocked items, so a remove on a locked keyring succeeds and leaves
    // the item; it also reads a locked item whose unlock was dismissed as no item.
    {"LockedKeyringWhoseUnlockIsDismissed", B::DismissesUnlock, 5s, E::Denied, E::NotFound, std::nullopt,
     E::NotFound},
    {"LockedKeyringThatRefusesToUnlock", B::RefusesUnlock, 5s, E::Denied, E::Denied, std::nullopt, E::Denied},
};

const char kCaseVariable[] = "PLOXEN_TEST_SECRET_SERVICE_CASE";

void PrintTo(const ServiceCase& scenario, std::ostream* os) { *os << scenario.name; }

}  // namespace

TEST(KeychainSecretStore, WithoutASessionBusEveryCallFailsAtOnceFromAnyThread)
{
    QProcessEnvironment env = environmentWithoutDesktop();
    // A bus address that cannot connect: the child must not find the desktop's bus by itself.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/no-bus"));
    const ChildRun run = runChild(QStringLiteral("NoBus"), env);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

class KeychainSecretStoreOverSecretService : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(KeychainSecretStoreOverSecretService, GivesTheErrorThatMatchesTheKeyring)
{
    if (!haveDbusDaemon())
        PLOXEN_MISSING_REAL_COMPONENT() << "dbus-daemon is not installed";
    const ServiceCase& scenario = GetParam();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "could not start a private dbus-daemon";
    QDBusConnection connection = bus.connection();
    ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();

    std::optional<FakeSecretService> keyring;
    const FakeSecretService::Item earlier{storedItemAttributes(kService, kAccount), "saved-before-the-lock",
                                          /*locked=*/true};
    if (scenario.behaviour) {
        keyring.emplace(*scenario.behaviour);
        if (*scenario.behaviour == B::DismissesUnlock || *scenario.behaviour == B::RefusesUnlock)
            keyring->addItem(earlier);
        ASSERT_TRUE(connection.registerVirtualObject(kServicePath, &*keyring, QDBusConnection::SubPath));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.secrets")))
            << connection.lastError().message().toStdString();
    }
    QProcessEnvironment env = environmentWithoutDesktop();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QString::fromLatin1(kCaseVariable), QString::fromLatin1(scenario.name));
    const ChildRun run = runChild(QStringLiteral("SecretServiceCase"), env);
    if (keyring)
        connection.unregisterObject(kServicePath, QDBusConnection::UnregisterTree);
    EXPECT_TRUE(run.passed) << run.output.toStdString() << "\ncalls to the keyring:\n"
                            << (keyring ? keyring->calls().toStdString() : "none");
    if (!keyring)
        return;

    switch (*scenario.behaviour) {
    case B::Silent:
        EXPECT_FALSE(keyring->calls().isEmpty()) << "the child never reached the keyring";
        break;
    case B::Unlocked:
        EXPECT_EQ(keyring->storedValues(), QList<QByteArray>{kSecret.toUtf8()});
        EXPECT_TRUE(keyring->items().isEmpty());
        break;
    case B::DismissesUnlock:
    case B::RefusesUnlock:
        // Nothing was overwritten or removed behind the lock.
        EXPECT_TRUE(keyring->storedValues().isEmpty());
        ASSERT_EQ(keyring->items().size(), 1);
        EXPECT_EQ(keyring->items().first().value, earlier.value);
        if (*scenario.behaviour == B::DismissesUnlock) {
            EXPECT_GE(keyring->promptsShown(), 1) << "no unlock was ever asked for";
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keyrings, KeychainSecretStoreOverSecretService, ::testing::ValuesIn(kServiceCases),
                         [](const ::testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.name); });

TEST(KeychainSecretStore, AKWalletThatRefusesToOpenGivesDenied)
{
    if (!haveDbusDaemon())
        PLOXEN_MISSING_REAL_COMPONENT() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "could not start a private dbus-daemon";
    RefusingWallet wallet;
    QDBusConnection connection = bus.connection();
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/modules/kwalletd5"), &wallet, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.kde.kwalletd5")))
        << connection.lastError().message().toStdString();
    QProcessEnvironment env = environmentWithoutDesktop();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    const ChildRun run = runChild(QStringLiteral("RefusingWallet"), env);
    connection.unregisterObject(QStringLiteral("/modules/kwalletd5"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// --- Children: run only inside a process started by the tests above. ---

namespace {

template <typename R>
std::optional<SecretStoreError> errorOf(const R& result)
{
    return result.ok() ? std::nullopt : std::optional(result.error());
}

// Times each call made through `lap`.
class CallTimer {
public:
    CallTimer() { timer_.start(); }

    template <typename Call>
    auto lap(Call&& call)
    {
        timer_.restart();
        auto result = call();
        const std::chrono::milliseconds elapsed(timer_.elapsed());
        slowest = std::max(slowest, elapsed);
        quickest = std::min(quickest, elapsed);
        return result;
    }

    std::chrono::milliseconds slowest{0}, quickest{std::chrono::hours(1)};

private:
    QElapsedTimer timer_;
};

struct TimedCalls {
    std::optional<SecretStoreError> read, write, remove;  // nullopt: the call succeeded
    std::chrono::milliseconds slowest, quickest;
};

// One read, write and remove through a new store, each timed.
TimedCalls callEachOnce(std::chrono::milliseconds timeout)
{
    KeychainSecretStore store(timeout);
    CallTimer timer;
    TimedCalls calls;
    calls.read = timer.lap([&] { return errorOf(store.read(kService, kAccount)); });
    calls.write = timer.lap([&] { return errorOf(store.write(kService, kAccount, kSecret)); });
    calls.remove = timer.lap([&] { return errorOf(store.remove(kService, kAccount)); });
    calls.slowest = timer.slowest;
    calls.quickest = timer.quickest;
    return calls;
}

}  // namespace

TEST(KeychainSecretStoreChild, DISABLED_NoBus)
{
    constexpr auto timeout = 3s;
    test::LogCapture log;
    // Each round uses a new store, so this also shows that a second store still gets answers
    // after the first one is gone.
    TimedCalls fromMain = callEachOnce(timeout);
    TimedCalls fromWorker;
    std::thread worker([&] { fromWorker = callEachOnce(timeout); });
    worker.join();

    for (const auto& [where, calls] : {std::pair{"main thread", fromMain}, std::pair{"worker thread", fromWorker}}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(calls.read, SecretStoreError::Unavailable);
        EXPECT_EQ(calls.write, SecretStoreError::Unavailable);
        EXPECT_EQ(calls.remove, SecretStoreError::Unavailable);
        EXPECT_LT(calls.slowest, 1s);
    }

    const QStringList lines = log.texts();
    ASSERT_FALSE(lines.empty());
    for (const QString& line : lines) {
        EXPECT_THAT(line.toStdString(), HasSubstr("[SecretStore]"));
        EXPECT_THAT(line.toStdString(), HasSubstr(kService.toStdString()));
        EXPECT_THAT(line.toStdString(), HasSubstr(kAccount.toStdString()));
        EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
    }
}

TEST(KeychainSecretStoreChild, DISABLED_SecretServiceCase)
{
    const QString name = qEnvironmentVariable(kCaseVariable);
    const auto found = std::find_if(std::begin(kServiceCases), std::end(kServiceCases),
                                    [&](const ServiceCase& c) { return name == QLatin1String(c.name); });
    ASSERT_NE(found, std::end(kServiceCases)) << "unknown case " << name.toStdString();
    const ServiceCase& scenario = *found;

    KeychainSecretStore store(scenario.timeout);
    CallTimer timer;
    const auto write = timer.lap([&] { return store.write(kService, kAccount, kSecret); });
    const auto read = timer.lap([&] { return store.read(kService, kAccount); });
    const auto remove = timer.lap([&] { return store.remove(kService, kAccount); });
    const auto readAgain = timer.lap([&] { return store.read(kService, kAccount); });

    EXPECT_EQ(errorOf(write), scenario.write);
    EXPECT_EQ(errorOf(read), scenario.read);
    if (read.ok()) {
        EXPECT_EQ(read.value(), kSecret);
    }
    EXPECT_EQ(errorOf(remove), scenario.remove);
    EXPECT_EQ(errorOf(readAgain), scenario.readAgain);
    if (scenario.write == SecretStoreError::TimedOut) {
        EXPECT_GE(timer.quickest, scenario.timeout);
    }
    EXPECT_LT(timer.slowest, std::min<std::chrono::milliseconds>(scenario.timeout + 1s, 2s));
}

TEST(KeychainSecretStoreChild, DISABLED_RefusingWallet)
{
    const TimedCalls calls = callEachOnce(5s);
    EXPECT_EQ(calls.read, SecretStoreError::Denied);
    EXPECT_EQ(calls.write, SecretStoreError::Denied);
    EXPECT_EQ(calls.remove, SecretStoreError::Denied);
    EXPECT_LT(calls.slowest, 2s);
}

#include "SecretStoreTests.moc"
