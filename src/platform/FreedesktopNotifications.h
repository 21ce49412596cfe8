#pragma once

// Desktop notifications through the org.freedesktop.Notifications service of the session bus.

#include "platform/DesktopNotifications.h"

#include <QDBusConnection>

namespace ploxen {

class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    // `appName`: how the server names the sender.
    FreedesktopNotifications(QDBusConnection bus, QString appName, QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    void serverState(std::function<void(ServerState)> completion) override;
    void show(const Message& message, std::function<void(std::optional<quint32> id)> completion) override;
    void close(quint32 id) override;

private Q_SLOTS:
    void notificationClosed(uint id, uint reason);

private:
    void notify(const Message& message, bool markup, std::function<void(std::optional<quint32>)> completion);

    QDBusConnection bus_;
    QString appName_;
    bool listening_ = false;
};

}  // namespace ploxen
