#pragma once

// Desktop notifications held in memory, for tests: what was shown and closed, a server state to
// set, and completions that run on the next turn of the event loop as a real server's replies do.

#include "platform/DesktopNotifications.h"

#include <QList>

namespace ploxen {

class InMemoryDesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    struct Shown {
        quint32 id = 0;
        Message message;
        bool open = true;
    };

    using DesktopNotifications::DesktopNotifications;

    void serverState(std::function<void(ServerState)> completion) override;
    void show(const Message& message, std::function<void(std::optional<quint32> id)> completion) override;
    void close(quint32 id) override;

    void setState(ServerState state) { state_ = state; }
    // Every notification shown, in order, and whether it is still open.
    const QList<Shown>& shown() const { return shown_; }
    QList<Shown> open() const;
    // The user dismisses one: the server reports it closed.
    void dismiss(quint32 id);

private:
    ServerState state_ = ServerState::running;
    QList<Shown> shown_;
    quint32 nextId_ = 1;
};

}  // namespace ploxen
