#include "platform/FreedesktopNotifications.h"

#include "platform/ControlCharacters.h"
#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QVariantMap>

namespace ploxen {
namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage notificationsBusCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return call;
}

QDBusMessage notificationsServerCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath, kNotificationsInterface, method);
    call.setArguments(arguments);
    return call;
}

// Runs `then` with the reply once it arrives, while `context` lives.
void whenNotificationsAnswered(const QDBusPendingCall& call, QObject* context, std::function<void(const QDBusMessage&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->reply());
    });
}

bool isNotificationsError(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty();
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString appName, QObject* parent)
    : DesktopNotifications(parent)
    , bus_(std::move(bus))
    , appName_(std::move(appName))
{
    if (bus_.isConnected())
        listening_ = bus_.connect(kNotificationsService, kNotificationsPath, kNotificationsInterface, QStringLiteral("NotificationClosed"), this,
                                  SLOT(notificationClosed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications()
{
    if (listening_)
        bus_.disconnect(kNotificationsService, kNotificationsPath, kNotificationsInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
}

void FreedesktopNotifications::serverState(std::function<void(ServerState)> completion)
{
    if (!bus_.isConnected()) {
        QTimer::singleShot(0, this, [completion = std::move(completion)] { completion(ServerState::absent); });
        return;
    }
    whenNotificationsAnswered(bus_.asyncCall(notificationsBusCall(QStringLiteral("NameHasOwner"), {kNotificationsService})), this,
                 [this, completion = std::move(completion)](const QDBusMessage& owner) mutable {
                     if (!isNotificationsError(owner) && owner.arguments().constFirst().toBool()) {
                         completion(ServerState::running);
                         return;
                     }
                     whenNotificationsAnswered(bus_.asyncCall(notificationsBusCall(QStringLiteral("ListActivatableNames"))), this,
                                  [completion = std::move(completion)](const QDBusMessage& names) {
                                      const bool activatable =
                                          !isNotificationsError(names) && names.arguments().constFirst().toStringList().contains(kNotificationsService);
                                      completion(activatable ? ServerState::activatable : ServerState::absent);
                                  });
                 });
}

void FreedesktopNotifications::show(const Message& message, std::function<void(std::optional<quint32>)> completion)
{
    if (!bus_.isConnected()) {
        QTimer::singleShot(0, this, [completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // Whether the body is read as markup is the server's choice, announced in its capabilities.
    whenNotificationsAnswered(bus_.asyncCall(notificationsServerCall(QStringLiteral("GetCapabilities"))), this,
                 [this, message, completion = std::move(completion)](const QDBusMessage& reply) mutable {
                     const bool markup = !isNotificationsError(reply)
                                         && reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
                     notify(message, markup, std::move(completion));
                 });
}

void FreedesktopNotifications::notify(const Message& message, bool markup, std::function<void(std::optional<quint32>)> completion)
{
    QVariantMap hints;
    if (message.playSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // The texts are often outside text (a reminder's words, a model's answer): what would act
    // instead of showing goes, and a NUL no longer ends them early.
    const QString summary = withoutControlCharacters(message.summary, ControlCharacterLines::joined);
    const QString plainBody = withoutControlCharacters(message.body);
    const QString body = markup ? escapedNotificationBody(plainBody) : plainBody;
    const QVariantList arguments{appName_,      uint(0), QString(),  summary,
                                 body,          QStringList(), hints, int(-1)};
    whenNotificationsAnswered(bus_.asyncCall(notificationsServerCall(QStringLiteral("Notify"), arguments)), this,
                 [completion = std::move(completion)](const QDBusMessage& reply) {
                     if (isNotificationsError(reply)) {
                         // The text stays out of the log: it is the user's own.
                         LogLine(QStringLiteral("[Notifications]"), QStringLiteral("⚠️"), LogLevel::Warning)
                             .text(QStringLiteral("The notification server did not show a notification"))
                             .kv(QStringLiteral("error"), reply.errorName());
                         completion(std::nullopt);
                         return;
                     }
                     completion(reply.arguments().constFirst().toUInt());
                 });
}

void FreedesktopNotifications::close(quint32 id)
{
    if (bus_.isConnected())
        bus_.asyncCall(notificationsServerCall(QStringLiteral("CloseNotification"), {uint(id)}));
}

void FreedesktopNotifications::notificationClosed(uint id, uint /*reason*/)
{
    Q_EMIT closed(id);
}

}  // namespace ploxen
