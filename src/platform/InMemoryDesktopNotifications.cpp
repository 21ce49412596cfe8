#include "platform/InMemoryDesktopNotifications.h"

#include <QTimer>

namespace ploxen {

void InMemoryDesktopNotifications::serverState(std::function<void(ServerState)> completion)
{
    QTimer::singleShot(0, this, [this, completion = std::move(completion)] { completion(state_); });
}

void InMemoryDesktopNotifications::show(const Message& message, std::function<void(std::optional<quint32>)> completion)
{
    QTimer::singleShot(0, this, [this, message, completion = std::move(completion)] {
        if (state_ == ServerState::absent) {
            completion(std::nullopt);
            return;
        }
        const quint32 id = nextId_++;
        shown_.append(Shown{id, message, true});
        completion(id);
    });
}

void InMemoryDesktopNotifications::close(quint32 id)
{
    dismiss(id);
}

QList<InMemoryDesktopNotifications::Shown> InMemoryDesktopNotifications::open() const
{
    QList<Shown> result;
    for (const Shown& s : shown_) {
        if (s.open)
            result.append(s);
    }
    return result;
}

void InMemoryDesktopNotifications::dismiss(quint32 id)
{
    for (Shown& s : shown_) {
        if (s.id == id && s.open) {
            s.open = false;
            QTimer::singleShot(0, this, [this, id] { Q_EMIT closed(id); });
        }
    }
}

}  // namespace ploxen
