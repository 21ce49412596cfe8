#pragma once

// Notifications on the user's desktop: shown at once by the desktop's notification server, which
// decides how they look and when they go. Anything scheduling, permission or bookkeeping lies with
// the caller; this layer only shows, closes and reports what the server closed. Main thread only;
// every completion is called later on the main thread, never inside the call.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString summary;
        // Plain text. Servers that read markup get it escaped, so it shows as written.
        QString body;
        // The desktop's sound for a new message.
        bool playSound = true;
    };

    // Whether a server can show notifications: one runs now, the bus can start one, or none.
    enum class ServerState { running, activatable, absent };

    using QObject::QObject;

    virtual void serverState(std::function<void(ServerState)> completion) = 0;
    // The server's id of the shown notification; none when it could not be shown.
    virtual void show(const Message& message, std::function<void(std::optional<quint32> id)> completion) = 0;
    // Takes a shown notification away (nothing for an id the server no longer shows).
    virtual void close(quint32 id) = 0;

Q_SIGNALS:
    // The server took a notification away: it expired, the user dismissed it or `close` asked.
    void closed(quint32 id);
};

// Markup-reading servers take "&", "<" and ">" as markup; their escaped forms show as written.
QString escapedNotificationBody(const QString& text);

}  // namespace ploxen
