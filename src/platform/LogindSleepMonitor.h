#pragma once

// System sleep and wake from logind: its PrepareForSleep(bool) signal on the system bus, true
// just before the system sleeps and false once it woke. Only the bus name's owner (logind itself)
// is listened to. Without a reachable bus there are no notices; that is logged once.

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

namespace ploxen {

class LogindSleepMonitor final : public QObject {
    Q_OBJECT
public:
    // `bus`: the system bus when none (tests pass a private bus).
    explicit LogindSleepMonitor(std::function<void()> onWillSleep, std::function<void()> onDidWake,
                                std::optional<QDBusConnection> bus = std::nullopt, QObject* parent = nullptr);
    ~LogindSleepMonitor() override;

    // Whether the signal is subscribed.
    bool isListening() const { return listening_; }

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    std::function<void()> onWillSleep_;
    std::function<void()> onDidWake_;
    QDBusConnection bus_;
    bool listening_ = false;
};

}  // namespace ploxen
