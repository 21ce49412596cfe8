/*
 * Plays the user's side of a keyring prompt over D-Bus, without showing anything. Each incoming
 * call is acknowledged at once, and the outcome goes back later as a separate call to the callback
 * object the caller named. A prompt counts as open while its callback path is held; cancelling,
 * answering or the caller's stop clears that path, so a prompt is answered at most once. Replies
 * to a prompt carry text from one exchange object that lives as long as the prompter.
 */
#include "support/KeyringPrompter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

namespace ploxen::test {

namespace {

const QString kName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString kPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString kInterface = QStringLiteral("org.gnome.keyring.internal.Prompter");
const QString kCallbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");

// A nested map arrives from the bus still marshalled as a QDBusArgument, which toMap() alone would
// not unpack.
QVariantMap mapOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString textOf(const QVariant& value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString() : value.toString();
}

}  // namespace

// The random suffix gives each instance its own connection, since connectToBus hands back an
// existing one when the name is already in use.
KeyringPrompter::KeyringPrompter(const QString& busAddress, bool dismissAtOnce)
    : connectionName_(QStringLiteral("keyring-prompter-") + QUuid::createUuid().toString(QUuid::Id128))
    , connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
    , dismissAtOnce_(dismissAtOnce)
    , exchange_(std::make_unique<KeyringSecretExchange>())
{
    if (!connection_.isConnected()) {
        error_ = QStringLiteral("cannot connect to the bus at ") + busAddress;
        return;
    }
    // The object is registered before the service name, so a caller that sees the name finds the
    // object there.
    if (!connection_.registerVirtualObject(kPath, this, QDBusConnection::SingleNode)) {
        error_ = QStringLiteral("cannot register the prompter object");
        return;
    }
    // Without queueing, a name that is already taken is reported at once.
    if (connection_.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement)
            .value() != QDBusConnectionInterface::ServiceRegistered)
        error_ = QStringLiteral("another prompter owns ") + kName;
}

KeyringPrompter::~KeyringPrompter()
{
    connection_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

void KeyringPrompter::dismiss()
{
    if (openCallback_.isEmpty())
        return;
    // std::exchange empties the stored path while passing it on, so the prompt is closed from here
    // on.
    callBack(QStringLiteral("PromptReady"), {QStringLiteral("no"), QVariant::fromValue(QVariantMap()), exchange_->opening()},
             std::exchange(openCallback_, QString()));
}

bool KeyringPrompter::answer(const QString& password)
{
    if (openCallback_.isEmpty())
        return false;
    // Sealed before the path is cleared: if this fails, the prompt stays open and can still be
    // answered or dismissed.
    const auto exchange = exchange_->sealed(peerExchange_, password.toUtf8());
    if (!exchange)
        return false;
    callBack(QStringLiteral("PromptReady"), {QStringLiteral("yes"), QVariant::fromValue(QVariantMap()), *exchange},
             std::exchange(openCallback_, QString()));
    return true;
}

void KeyringPrompter::dismissEveryWindow()
{
    dismissAtOnce_ = true;
    dismiss();
}

QString KeyringPrompter::introspect(const QString&) const
{
    return {};
}

bool KeyringPrompter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves the message unhandled, for Qt to answer.
    if (message.interface() != kInterface)
        return false;
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const QString callback = args.value(0).value<QDBusObjectPath>().path();
    // callBack() sends to this name, so it has to be set before any branch below calls back.
    caller_ = message.service();
    // The reply goes first, so the caller's method call is finished before PromptReady reaches it.
    connection.send(message.createReply());
    if (member == QLatin1String("BeginPrompting")) {
        // Ready for the caller's window.
        callBack(QStringLiteral("PromptReady"), {QString(), QVariant::fromValue(QVariantMap()), exchange_->opening()}, callback);
    } else if (member == QLatin1String("PerformPrompt")) {
        const QVariantMap properties = mapOf(args.value(2));
        QStringList parts;
        // A missing property adds an empty line, so each entry keeps three parts: a title alone
        // gives "title", then two empty ones.
        for (const char* key : {"title", "message", "description"})
            parts << textOf(properties.value(QString::fromLatin1(key)));
        texts_ << parts.join(QLatin1Char('\n'));
        peerExchange_ = args.value(3).toString();
        // Has to be set before dismiss(), which does nothing without an open callback.
        openCallback_ = callback;
        if (dismissAtOnce_)
            dismiss();
    } else if (member == QLatin1String("StopPrompting")) {
        // A stop for another callback leaves the open prompt alone.
        if (openCallback_ == callback)
            openCallback_.clear();
    }
    // Other members of this interface count as handled too, as they already have their empty
    // reply.
    return true;
}

void KeyringPrompter::callBack(const QString& member, const QVariantList& arguments, const QString& callback)
{
    QDBusMessage call = QDBusMessage::createMethodCall(caller_, callback, kCallbackInterface, member);
    call.setArguments(arguments);
    // Not waited for, so the event loop stays free to handle the caller's next message.
    connection_.asyncCall(call);
}

}  // namespace ploxen::test
