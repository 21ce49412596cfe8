#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <QObject>

#include <map>
#include <mutex>
#include <vector>

namespace ploxen {

struct NotificationRegistry {
    struct Entry {
        QString name;
        const void* sender = nullptr;
        NotificationCenter::Observer observer;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    mutable std::mutex mutex;
    quint64 nextId = 1;
    std::map<quint64, Entry> entries;

    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        entries.erase(id);
    }
};

NotificationCenter::Token::Token(std::weak_ptr<NotificationRegistry> registry, quint64 id)
    : registry_(std::move(registry))
    , id_(id)
{
}

NotificationCenter::Token::Token(Token&& other) noexcept
    : registry_(std::move(other.registry_))
    , id_(std::exchange(other.id_, 0))
{
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept
{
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
    std::lock_guard lock(registry_->mutex);
    const quint64 id = registry_->nextId++;
    registry_->entries.emplace(id, NotificationRegistry::Entry{name, sender, std::move(observer), context, context != nullptr});
    return Token(registry_, id);
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    Notification notification{name, sender, userInfo};
    if (isMainThread()) {
        deliver(notification);
        return;
    }
    std::weak_ptr<NotificationRegistry> weak = registry_;
    postToMainThread([this, weak, notification] {
        if (weak.lock())
            deliver(notification);
    });
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Observers may add or remove observers (or post) while we deliver: take the matching ids
    // first and look each one up again just before calling it.
    std::vector<quint64> ids;
    {
        std::lock_guard lock(registry_->mutex);
        for (const auto& [id, entry] : registry_->entries) {
            if (entry.name == notification.name && (!entry.sender || entry.sender == notification.sender))
                ids.push_back(id);
        }
    }
    for (quint64 id : ids) {
        NotificationCenter::Observer observer;
        {
            std::lock_guard lock(registry_->mutex);
            auto it = registry_->entries.find(id);
            if (it == registry_->entries.end())
                continue;
            if (it->second.hasContext && !it->second.context) {
                registry_->entries.erase(it);
                continue;
            }
            observer = it->second.observer;
        }
        observer(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(registry_->mutex);
    int count = 0;
    for (const auto& [id, entry] : registry_->entries) {
        if (entry.name == name && (!entry.hasContext || entry.context))
            ++count;
    }
    return count;
}

}  // namespace ploxen
