/*
 * Finds and commands media players through blocking D-Bus method calls. The bus daemon's list of
 * names yields the players, and such a name is then the destination for status queries and
 * commands. Each call is bounded by the same timeout, and a failure becomes an empty result or
 * false rather than an exception, so callers need no D-Bus error handling of their own.
 */
#include "platform/MediaPlayers.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>

namespace ploxen {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

MprisMediaPlayers::MprisMediaPlayers(QDBusConnection connection, int timeoutMs)
    : connection_(std::move(connection)), timeoutMs_(timeoutMs)
{
}

QStringList MprisMediaPlayers::runningPlayers() const
{
    QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("ListNames"));
    const QDBusReply<QStringList> reply = connection_.call(request, QDBus::Block, timeoutMs_);
    // An unreachable bus or a timeout looks the same to the caller as a desktop with no players.
    if (!reply.isValid()) return {};
    QStringList players;
    for (const QString& name : reply.value()) {
        // The prefix ends in a dot, so a name must continue after "MediaPlayer2" to match.
        if (name.startsWith(QLatin1String(kNamePrefix))) players.append(name);
    }
    std::sort(players.begin(), players.end());
    return players;
}

std::optional<QString> MprisMediaPlayers::playbackStatus(const QString& player) const
{
    QDBusMessage request = QDBusMessage::createMethodCall(player, kObjectPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    request << kPlayerInterface << QStringLiteral("PlaybackStatus");
    const QDBusReply<QDBusVariant> reply = connection_.call(request, QDBus::Block, timeoutMs_);
    if (!reply.isValid()) return std::nullopt;
    // The Get method wraps the property in a variant, hence the two steps: value() gives the D-Bus
    // wrapper, variant() the string inside it.
    return reply.value().variant().toString();
}

bool MprisMediaPlayers::pause(const QString& player) { return call(player, QStringLiteral("Pause")); }

bool MprisMediaPlayers::play(const QString& player) { return call(player, QStringLiteral("Play")); }

bool MprisMediaPlayers::call(const QString& player, const QString& method)
{
    const QDBusMessage request = QDBusMessage::createMethodCall(player, kObjectPath, kPlayerInterface, method);
    const QDBusMessage reply = connection_.call(request, QDBus::Block, timeoutMs_);
    // A timeout also arrives here as an error message, made locally by Qt, so this one test covers
    // a refusing player and a silent one.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        LogLine("[MediaController]", "⚠️").text("Player command failed").kv("player", player).kv("method", method)
            .kv("error", reply.errorMessage());
        return false;
    }
    // True means that the player answered the command without an error; its playback status is not
    // read back.
    return true;
}

}  // namespace ploxen
