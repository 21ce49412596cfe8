/*
 * Keeps a cached answer to whether the accessibility bus is switched on, so that callers can read
 * it without blocking. The cache is fed by replies to background Get calls and by
 * PropertiesChanged signals; a Set request is followed by a new Get. New answers pass through one
 * setter, which tells the signal's listeners and the observers when the value differs. A flag
 * limits the questions under way, and a generation counter discards replies that newer events have
 * overtaken.
 */
#include "app/shell/AccessibilityTrust.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace ploxen {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIsEnabled = QStringLiteral("IsEnabled");

// A name that was not connected beforehand gives a disconnected QDBusConnection, which is why
// callers test `isConnected` before using the result.
QDBusConnection busFor(const QString& connectionName)
{
    return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
}

}  // namespace

AtSpiAccessibilityTrust::AtSpiAccessibilityTrust(QString connectionName, QObject* parent, std::chrono::milliseconds timeout)
    : QObject(parent)
    , connectionName_(std::move(connectionName))
    , timeoutMs_(int(timeout.count()))
{
    // Subscribing comes before the first question, so a change that falls between the two is still
    // heard. Until a reply or signal is handled, the answer stays false.
    QDBusConnection bus = busFor(connectionName_);
    if (bus.isConnected()) {
        bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(handlePropertiesChanged(QString,QVariantMap,QStringList)));
    }
    refresh();
}

bool AtSpiAccessibilityTrust::isTrusted() const
{
    // On a connected bus this only starts a question, so the value returned below is the one known
    // before it. Without a bus, `refresh` sets false at once, and listeners may be told during
    // this call.
    refresh();
    return trusted_;
}

void AtSpiAccessibilityTrust::refresh() const
{
    // One question at a time: frequent checks while a reply is outstanding add no further calls.
    if (refreshing_)
        return;
    QDBusConnection bus = busFor(connectionName_);
    if (!bus.isConnected()) {
        setTrusted(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kStatusInterface << kIsEnabled;
    refreshing_ = true;
    // Remembered to recognise an overtaken reply: if a question leaves at generation 4 and an
    // announcement raises it to 5, the reply still carries 4 and is dropped.
    const quint64 generation = generation_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs_), const_cast<AtSpiAccessibilityTrust*>(this));
    QPointer<const AtSpiAccessibilityTrust> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, generation](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (!self)
            return;
        // Cleared ahead of the early returns below, so a dropped or timed-out reply does not block
        // later questions.
        self->refreshing_ = false;
        // An answer to a question asked before the bus announced a change is older than it.
        if (generation != self->generation_)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // A launcher too busy to answer in time has not switched the bus off: the last answer
        // heard stands until one comes (the next check asks again).
        if (reply.isError()
            && (reply.error().type() == QDBusError::NoReply || reply.error().type() == QDBusError::Timeout)) {
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Accessibility bus did not answer in time; its switch is taken as last heard"))
                .kv(QStringLiteral("trusted"), self->trusted_);
            return;
        }
        // No bus launcher answering means nobody exposes an accessible tree: not trusted.
        self->setTrusted(!reply.isError() && reply.value().variant().toBool());
    });
}

void AtSpiAccessibilityTrust::setTrusted(bool trusted) const
{
    // Listeners hear transitions, not answers. As the value starts out false, a first reply of
    // false tells nobody.
    if (trusted_ == trusted)
        return;
    // Stored before anyone is told, so a listener that reads the answer during the call gets the
    // new one.
    trusted_ = trusted;
    Q_EMIT const_cast<AtSpiAccessibilityTrust*>(this)->trustChanged(trusted);
    auto& observers = const_cast<AtSpiAccessibilityTrust*>(this)->observers_;
    std::erase_if(observers, [](const auto& observer) { return observer.first.expired(); });
    // A copy: an observer may add another.
    const auto current = observers;
    // Expiry is tested again here because an observer called earlier in this loop may have
    // released what keeps a later one alive.
    for (const auto& [alive, changed] : current) {
        if (!alive.expired())
            changed(trusted);
    }
}

void AtSpiAccessibilityTrust::observeChanges(std::weak_ptr<void> alive, std::function<void(bool trusted)> changed)
{
    // The present answer is not reported on registration; an observer that needs a starting value
    // has to ask `isTrusted`.
    observers_.emplace_back(std::move(alive), std::move(changed));
}

void AtSpiAccessibilityTrust::requestTrust()
{
    QDBusConnection bus = busFor(connectionName_);
    if (!bus.isConnected()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Accessibility bus unreachable: no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    // Properties.Set expects its third argument as a D-Bus variant, so the bool is wrapped in
    // QDBusVariant; a bare bool would be sent with a different signature.
    call << kStatusInterface << kIsEnabled << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Accessibility bus refused to switch on"))
                .kv(QStringLiteral("error"), finished->error().name());
        }
        // A refresh already under way may have asked before the switch: its answer is dropped and
        // the question asked again.
        ++generation_;
        // With the flag still set, the refresh below would return without asking. This runs after
        // a refused Set too, so the cache follows what the bus reports and not what was requested.
        refreshing_ = false;
        refresh();
    });
}

void AtSpiAccessibilityTrust::handlePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                      const QStringList& invalidated)
{
    if (interfaceName != kStatusInterface)
        return;
    // An announcement that carries the value is used directly, and the raised generation drops a
    // Get reply still on its way. A property listed merely as invalidated comes without its value,
    // so it has to be asked for.
    if (changed.contains(kIsEnabled)) {
        ++generation_;
        setTrusted(changed.value(kIsEnabled).toBool());
    }
    else if (invalidated.contains(kIsEnabled))
        refresh();
}

}  // namespace ploxen
