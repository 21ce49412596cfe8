#pragma once

// The preferences a settings page binds, for QML: `values` maps each preference's name to its
// current value, and `set(name, value)` assigns it through the store, whose setter saves it and
// carries its side effects. After every write `values` is announced again, also when the store
// refused or corrected the value, so a switch or picker the user moved snaps back to what the
// store holds. A change made elsewhere is announced once the store has taken it.
//
// Pages derive from it and add their own actions and view state. Main thread only.

#include "settings/Published.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace ploxen {

class SettingsValues : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)

public:
    explicit SettingsValues(QObject* parent = nullptr);
    ~SettingsValues() override;

    // One entry of a page's picker, as its QML reads it.
    static QVariantMap choice(const QVariant& value, const QString& title)
    {
        return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
    }

    QVariantMap values() const;
    // Assigns a preference; an unknown name or a value of the wrong type changes nothing.
    Q_INVOKABLE void set(const QString& name, const QVariant& value);

    // A preference read and written through its own functions; `observe` registers a callback
    // for changes made elsewhere and returns what ends the registration.
    void add(const QString& name, std::function<QVariant()> read, std::function<void(const QVariant&)> write,
             std::function<std::function<void()>(std::function<void()>)> observe = {});

    void add(Published<bool>& preference);
    void add(Published<int>& preference);
    void add(Published<QString>& preference);
    // An enumeration kept as its raw text.
    template <typename T>
    void addRaw(Published<T>& preference, QString (*toRaw)(T), std::optional<T> (*fromRaw)(const QString&))
    {
        add(
            preference.name(), [&preference, toRaw] { return QVariant(toRaw(preference())); },
            [&preference, fromRaw](const QVariant& v) {
                if (const auto parsed = fromRaw(v.toString()))
                    preference = *parsed;
            },
            observing(preference));
    }

    // What `add` passes as `observe` for a published preference.
    template <typename T>
    static std::function<std::function<void()>(std::function<void()>)> observing(Published<T>& preference)
    {
        return [&preference](std::function<void()> changed) -> std::function<void()> {
            const quint64 id = preference.observe([changed](const T&) { changed(); });
            return [&preference, id] { preference.removeObserver(id); };
        };
    }

    // Announces `values` again on the next turn (several changes together announce once). The
    // store tells its observers before it stores a value, so a synchronous read would be stale.
    void announceLater();

Q_SIGNALS:
    void changed();

private:
    struct Entry {
        QString name;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> write;
        std::function<void()> unobserve;
    };
    std::vector<Entry> entries_;
    bool announceQueued_ = false;
};

}  // namespace ploxen
