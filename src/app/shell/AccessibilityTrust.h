#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ploxen {

// Whether this process may use the accessibility interface (read the focused element and the
// selection of other applications, synthesise paste), and the request to be allowed.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
    // Asks for trust. Returns without waiting for an answer; `isTrusted` tells later.
    virtual void requestTrust() = 0;
    // `changed` is called whenever the answer changes, for as long as `alive` lives. A trust that
    // only answers when asked never calls it.
    virtual void observeChanges(std::weak_ptr<void> alive, std::function<void(bool trusted)> changed)
    {
        (void)alive;
        (void)changed;
    }
};

// The accessibility bus's switch: trusted while org.a11y.Status.IsEnabled is true on the session
// bus (applications expose their accessible trees only then); the request turns it on, which is
// what assistive tools on this desktop do. The main thread never waits for the bus: the answer is
// the last one heard, and every check asks again in the background (changes announced by the bus
// arrive at once).
class AtSpiAccessibilityTrust final : public QObject, public AccessibilityTrust {
    Q_OBJECT
public:
    // The connection name of a session bus already connected (QDBusConnection); empty for the
    // default session bus. `timeout`: how long a question to the bus is waited for.
    explicit AtSpiAccessibilityTrust(QString connectionName = {}, QObject* parent = nullptr,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(2));

    bool isTrusted() const override;
    void requestTrust() override;
    void observeChanges(std::weak_ptr<void> alive, std::function<void(bool trusted)> changed) override;

Q_SIGNALS:
    // The answer changed (the bus announced it, or a check heard it).
    void trustChanged(bool trusted);

private Q_SLOTS:
    void handlePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                 const QStringList& invalidated);

private:
    void refresh() const;
    void setTrusted(bool trusted) const;

    QString connectionName_;
    int timeoutMs_;
    mutable bool trusted_ = false;
    mutable bool refreshing_ = false;
    // Counts the bus's change announcements and switch requests; older answers are dropped.
    quint64 generation_ = 0;
    std::vector<std::pair<std::weak_ptr<void>, std::function<void(bool)>>> observers_;
};

}  // namespace ploxen
