/*
 * Keeps observers in a registry and calls those that match a posted name and sender. The center
 * owns the registry through a shared pointer, while tokens, context watches and posts from other
 * threads hold weak references, so any of them may outlast the center. An observer ends when its
 * token is reset or destroyed, or when its context object is destroyed; both paths remove the
 * entry by its id. The registry's mutex guards the entries, and observers are called without it so
 * that they can use the center themselves.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <QObject>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace ploxen {

struct NotificationRegistry {
    struct Entry {
        QString name;
        const void* sender = nullptr;
        NotificationCenter::Observer observer;
        QPointer<QObject> context;
        // Tells an observer that never had a context from one whose context is gone, as the
        // pointer above is null in both cases.
        bool hasContext = false;
        QMetaObject::Connection contextWatch;
    };
    mutable std::mutex mutex;
    // Ids start at 1 because 0 marks a token that holds nothing. They are not reused, so a stale
    // id cannot hit a newer entry.
    quint64 nextId = 1;
    std::map<quint64, Entry> entries;

    ~NotificationRegistry()
    {
        // A context may live longer than the registry, and its watch would otherwise stay
        // connected until the context ended.
        for (auto& [id, entry] : entries)
            QObject::disconnect(entry.contextWatch);
    }

    bool isLive(const Entry& entry) const { return !entry.hasContext || entry.context; }

    void remove(quint64 id)
    {
        // The entry is let go outside the lock: its observer may hold tokens whose destruction
        // removes other entries.
        std::optional<Entry> removed;
        {
            std::lock_guard lock(mutex);
            auto it = entries.find(id);
            if (it == entries.end())
                return;
            removed = std::move(it->second);
            entries.erase(it);
        }
        QObject::disconnect(removed->contextWatch);
    }

    void deliver(const Notification& notification)
    {
        // Observers may add or remove observers (or post) while we deliver: take the matching ids
        // first and look each one up again just before calling it.
        std::vector<quint64> ids;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, entry] : entries) {
                if (entry.name == notification.name && (!entry.sender || entry.sender == notification.sender))
                    ids.push_back(id);
            }
        }
        // Ids rise with registration, so observers run in the order they were added. If 1, 2 and 3
        // match, and 1 removes 2 and adds 4, then 1 and 3 run; 4 waits for the next post.
        for (quint64 id : ids) {
            NotificationCenter::Observer observer;
            {
                std::lock_guard lock(mutex);
                auto it = entries.find(id);
                if (it == entries.end() || !isLive(it->second))
                    continue;
                // The copy keeps the callable alive while it runs, even if it removes its own
                // entry. The lock ends before the call because the mutex is not recursive.
                observer = it->second.observer;
            }
            observer(notification);
        }
    }
};

NotificationCenter::Token::Token(std::weak_ptr<NotificationRegistry> registry, quint64 id)
    : registry_(std::move(registry))
    , id_(id)
{
}

// The source's id becomes 0, so its destructor leaves the moved observer registered.
NotificationCenter::Token::Token(Token&& other) noexcept
    : registry_(std::move(other.registry_))
    , id_(std::exchange(other.id_, 0))
{
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept
{
    // Without this test a self-move would reset the token and remove its own observer.
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

NotificationCenter::Token::~Token()
{
    reset();
}

void NotificationCenter::Token::reset()
{
    if (id_ == 0)
        return;
    if (auto registry = registry_.lock())
        registry->remove(id_);
    id_ = 0;
}

bool NotificationCenter::Token::isActive() const
{
    // An entry can go before its token does, when the context is destroyed, so a nonzero id alone
    // does not prove that the observer is still registered.
    auto registry = registry_.lock();
    if (!registry || id_ == 0)
        return false;
    std::lock_guard lock(registry->mutex);
    return registry->entries.count(id_) > 0;
}

NotificationCenter::NotificationCenter()
    : registry_(std::make_shared<NotificationRegistry>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* sender, Observer observer,
                                                          QObject* context)
{
    quint64 id = 0;
    {
        std::lock_guard lock(registry_->mutex);
        id = registry_->nextId++;
        registry_->entries.emplace(id, NotificationRegistry::Entry{name, sender, std::move(observer), context,
                                                                   context != nullptr, {}});
    }
    if (context) {
        // The observer ends with its context at once, not at the next post, so that what it holds
        // is released then.
        std::weak_ptr<NotificationRegistry> weak = registry_;
        auto watch = QObject::connect(context, &QObject::destroyed, [weak, id] {
            if (auto registry = weak.lock())
                registry->remove(id);
        });
        std::lock_guard lock(registry_->mutex);
        // The connection was made without the lock, so the entry may already have been removed by
        // the time its watch is stored.
        if (auto it = registry_->entries.find(id); it != registry_->entries.end())
            it->second.contextWatch = watch;
    }
    return Token(registry_, id);
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    Notification notification{name, sender, userInfo};
    if (isMainThread()) {
        // A local reference: an observer may destroy this center while it is delivering.
        const auto registry = registry_;
        registry->deliver(notification);
        return;
    }
    // A post still waiting in the event queue does not keep the registry alive; if the center goes
    // first, the notification is dropped.
    std::weak_ptr<NotificationRegistry> weak = registry_;
    postToMainThread([weak, notification = std::move(notification)] {
        if (auto registry = weak.lock())
            registry->deliver(notification);
    });
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(registry_->mutex);
    int count = 0;
    for (const auto& [id, entry] : registry_->entries) {
        if (entry.name == name && registry_->isLive(entry))
            ++count;
    }
    return count;
}

}  // namespace ploxen
