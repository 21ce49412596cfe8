#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

namespace ploxen {

struct Notification {
    QString name;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

// Application-wide notifications by name, inside this process only: nothing here is reachable by
// another process, so a notification that types text or starts a recording cannot be sent from
// outside. Observers run on the main thread: a post on the main thread delivers at once, a post
// from another thread is delivered there later.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    // Removes its observer when destroyed (or on `reset`); copies are not allowed, moves are.
    class Token {
    public:
        Token() = default;
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token();
        void reset();
        bool isActive() const;

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<struct NotificationRegistry> registry, quint64 id);
        std::weak_ptr<struct NotificationRegistry> registry_;
        quint64 id_ = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& shared();

    // Observes `name` from `sender` (any sender when null). With a `context`, the observer also
    // ends when that object is destroyed.
    [[nodiscard]] Token addObserver(const QString& name, const void* sender, Observer observer,
                                    QObject* context = nullptr);
    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    std::shared_ptr<struct NotificationRegistry> registry_;
};

}  // namespace ploxen
