#pragma once

// The media players of the desktop, as far as they publish themselves on the session bus
// (MPRIS). A player is named by its bus name, e.g. "org.mpris.MediaPlayer2.spotify".

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;

    // Bus names of the players running now, in a stable (sorted) order.
    virtual QStringList runningPlayers() const = 0;
    // "Playing", "Paused" or "Stopped"; nothing when the player cannot be asked.
    virtual std::optional<QString> playbackStatus(const QString& player) const = 0;
    // Explicit commands (never the toggle), so a player the user paused is never started by us.
    virtual bool pause(const QString& player) = 0;
    virtual bool play(const QString& player) = 0;
};

// MPRIS over D-Bus. Calls block the calling thread for at most `timeoutMs`, so a hung player
// delays only its caller.
class MprisMediaPlayers final : public MediaPlayers {
public:
    static constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";

    explicit MprisMediaPlayers(QDBusConnection connection = QDBusConnection::sessionBus(), int timeoutMs = 1500);

    QStringList runningPlayers() const override;
    std::optional<QString> playbackStatus(const QString& player) const override;
    bool pause(const QString& player) override;
    bool play(const QString& player) override;

private:
    bool call(const QString& player, const QString& method);

    QDBusConnection connection_;
    int timeoutMs_;
};

}  // namespace ploxen
