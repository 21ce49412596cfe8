#include "platform/Keyring.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <mutex>
#include <utility>

namespace ploxen {
namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kNoObject = QStringLiteral("/");

using Attributes = QMap<QString, QString>;

// A connection of the keyring's own: the application's shared session connection delivers no
// signal until the main thread's event loop has run once, and the prompt's answer is a signal.
QDBusConnection bus()
{
    static const QString name = QStringLiteral("ploxen-keyring");
    static std::once_flag connected;
    std::call_once(connected, [] { QDBusConnection::connectToBus(QDBusConnection::SessionBus, name); });
    return QDBusConnection(name);
}

QDBusMessage call(const QString& path, const QString& interface, const QString& member, const QVariantList& arguments,
                  int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, member);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, timeoutMs);
}

bool noAnswer(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

QString objectPathOf(const QVariant& value)
{
    return value.value<QDBusObjectPath>().path();
}

QList<QDBusObjectPath> pathsOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

// The path of the default keyring: empty when there is none, nullopt when the service did not
// give an answer (`state` says why).
std::optional<QString> defaultCollection(int timeoutMs, KeyringState* state)
{
    if (!bus().isConnected()) {
        *state = KeyringState::absent;
        return std::nullopt;
    }
    const QDBusMessage reply = call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")}, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *state = noAnswer(reply) ? KeyringState::notAnswering : KeyringState::absent;
        return std::nullopt;
    }
    const QString path = objectPathOf(reply.arguments().constFirst());
    return path == kNoObject ? QString() : path;
}

KeyringState keyringState(int timeoutMs)
{
    KeyringState state = KeyringState::absent;
    const auto collection = defaultCollection(timeoutMs, &state);
    if (!collection)
        return state;
    if (collection->isEmpty())
        return KeyringState::missing;
    const QDBusMessage reply = call(*collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {kCollectionInterface, QStringLiteral("Locked")}, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return noAnswer(reply) ? KeyringState::notAnswering : KeyringState::absent;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool() ? KeyringState::locked : KeyringState::ready;
}

// The one thread on which the desktop's windows are asked for and their answers heard: it runs
// an event loop for the prompt's Completed signal whatever thread asked.
class PromptThread {
public:
    static PromptThread& shared()
    {
        // Left alive on purpose, as the keychain thread: stopped from the application's post routine.
        static PromptThread* instance = new PromptThread;
        return *instance;
    }

    bool post(std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || !QCoreApplication::instance())
            return false;
        if (!thread_) {
            thread_ = new QThread;
            thread_->setObjectName(QStringLiteral("ploxen.keyring"));
            context_ = new QObject;
            context_->moveToThread(thread_);
            thread_->start();
            qAddPostRoutine(&PromptThread::stopShared);
        }
        return QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
    }

    QObject* context() const { return context_; }

private:
    static void stopShared() { shared().stop(); }

    void stop()
    {
        QThread* thread = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            thread = std::exchange(thread_, nullptr);
            if (context_)
                context_->deleteLater();
            context_ = nullptr;
        }
        if (!thread)
            return;
        thread->quit();
        if (thread->wait(QDeadlineTimer(3000)))
            delete thread;
    }

    std::mutex mutex_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;
    bool stopped_ = false;
};

}  // namespace

// Hears one prompt's end: its Completed signal, or the service leaving the bus. Lives on the
// prompt thread and deletes itself once it has told.
class KeyringPromptWatch : public QObject {
    Q_OBJECT
public:
    KeyringPromptWatch(QString promptPath, std::function<void()> answered)
        : promptPath_(std::move(promptPath))
        , answered_(std::move(answered))
    {
        QDBusConnection connection = bus();
        connection.connect(kService, promptPath_, kPromptInterface, QStringLiteral("Completed"), this,
                           SLOT(completed(bool, QDBusVariant)));
        auto* watcher = new QDBusServiceWatcher(kService, connection, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { finish(QStringLiteral("the Secret Service left the bus")); });
    }

    void start(int timeoutMs)
    {
        // The window belongs to no window of ours: an empty window id.
        const QDBusMessage reply = call(promptPath_, kPromptInterface, QStringLiteral("Prompt"), {QString()}, timeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage)
            finish(QStringLiteral("the prompt could not be shown: ") + reply.errorName());
    }

public Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant&)
    {
        // gnome-keyring also ends a prompt it had no way to show as dismissed.
        finish(dismissed ? QStringLiteral("dismissed or not shown") : QStringLiteral("completed"));
    }

private:
    void finish(const QString& how)
    {
        if (!answered_)
            return;
        bus().disconnect(kService, promptPath_, kPromptInterface, QStringLiteral("Completed"), this,
                                                 SLOT(completed(bool, QDBusVariant)));
        LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("🔐")).text(QStringLiteral("Keyring window closed")).kv(QStringLiteral("how"), how);
        std::exchange(answered_, nullptr)();
        deleteLater();
    }

    QString promptPath_;
    std::function<void()> answered_;
};

// Hears every change of a keyring the Secret Service announces (an unlock among them: the
// service signals CollectionChanged when a collection's lock changes) and tells `unlocked` when
// the default keyring is then unlocked. Lives on the prompt thread for the rest of the run.
class KeyringUnlockWatch : public QObject {
    Q_OBJECT
public:
    KeyringUnlockWatch(int timeoutMs, std::function<void()> unlocked)
        : timeoutMs_(timeoutMs)
        , unlocked_(std::move(unlocked))
    {
        bus().connect(kService, kServicePath, kServiceInterface, QStringLiteral("CollectionChanged"), this,
                      SLOT(collectionChanged(QDBusObjectPath)));
    }

public Q_SLOTS:
    void collectionChanged(const QDBusObjectPath&)
    {
        if (keyringState(timeoutMs_) == KeyringState::ready)
            unlocked_();
    }

private:
    int timeoutMs_;
    std::function<void()> unlocked_;
};

const char* keyringStateName(KeyringState state)
{
    switch (state) {
    case KeyringState::ready: return "ready";
    case KeyringState::locked: return "locked";
    case KeyringState::missing: return "missing";
    case KeyringState::absent: return "absent";
    case KeyringState::notAnswering: return "notAnswering";
    }
    return "absent";
}

SecretServiceKeyring::SecretServiceKeyring(int timeoutMs)
    : timeoutMs_(timeoutMs)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    });
}

SecretServiceKeyring::~SecretServiceKeyring() = default;

KeyringState SecretServiceKeyring::state()
{
    return keyringState(timeoutMs_);
}

bool SecretServiceKeyring::holdsLockedItem(const QString& service, const QString& account)
{
    // The attributes qtkeychain gives the items it stores.
    const Attributes attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
    const QDBusMessage reply =
        call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)}, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return false;
    // An unlocked copy is read without the user.
    return pathsOf(reply.arguments().at(0)).isEmpty() && !pathsOf(reply.arguments().at(1)).isEmpty();
}

void SecretServiceKeyring::watchUnlock(std::function<void()> unlocked)
{
    const int timeoutMs = timeoutMs_;
    auto work = [timeoutMs, unlocked = std::move(unlocked)]() mutable {
        // Heard for the run: a child of the thread's context, deleted with it as the thread stops.
        auto* watch = new KeyringUnlockWatch(timeoutMs, std::move(unlocked));
        watch->setParent(PromptThread::shared().context());
    };
    if (!PromptThread::shared().post(std::move(work)))
        LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keyring unlocks are not heard: the keyring thread is not running (no application object)"));
}

void SecretServiceKeyring::askUser(KeyringState state, std::function<void()> answered)
{
    const int timeoutMs = timeoutMs_;
    auto work = [state, timeoutMs, answered]() mutable {
        QString prompt;
        QString failed;
        KeyringState found = KeyringState::absent;
        const auto collection = defaultCollection(timeoutMs, &found);
        QDBusMessage reply;
        if (state == KeyringState::locked && collection && !collection->isEmpty()) {
            reply = call(kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                         {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(*collection)})}, timeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2)
                prompt = objectPathOf(reply.arguments().at(1));
        } else if (state == KeyringState::missing && collection && collection->isEmpty()) {
            // Named as the desktop names the keyring it makes at login.
            const QVariantMap properties{{kCollectionInterface + QStringLiteral(".Label"), QStringLiteral("Login")}};
            reply = call(kServicePath, kServiceInterface, QStringLiteral("CreateCollection"),
                         {QVariant::fromValue(properties), QStringLiteral("default")}, timeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2)
                prompt = objectPathOf(reply.arguments().at(1));
        } else {
            failed = QStringLiteral("the keyring is no longer ") + QLatin1String(keyringStateName(state));
        }
        if (failed.isEmpty() && reply.type() != QDBusMessage::ReplyMessage)
            failed = QStringLiteral("the Secret Service refused: ") + reply.errorName();
        if (!failed.isEmpty() || prompt.isEmpty() || prompt == kNoObject) {
            // Nothing to show: unlocked or made without a window, or no window possible.
            if (!failed.isEmpty())
                LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("No keyring window shown"))
                    .kv(QStringLiteral("reason"), failed);
            answered();
            return;
        }
        LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("🔐"))
            .text(state == KeyringState::locked ? QStringLiteral("Asking the user to unlock the keyring")
                                                : QStringLiteral("Asking the user to create a keyring"));
        auto* watch = new KeyringPromptWatch(prompt, std::move(answered));
        watch->start(timeoutMs);
    };
    if (!PromptThread::shared().post(std::move(work))) {
        LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("No keyring window shown: the keyring thread is not running (no application object)"));
        answered();
    }
}

}  // namespace ploxen

#include "SecretServiceKeyring.moc"
