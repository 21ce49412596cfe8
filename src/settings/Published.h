#pragma once

#include "platform/Log.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>

namespace ploxen {

// A published preference or collection of the settings store: a value with a name (also its
// storage key), observers told of every assignment, and change handling that runs after every
// assignment, also when the value did not change. Handling may assign a corrected value to the
// property itself; such nested assignments are bounded so that a value that never settles (a NaN
// that fails every range check) cannot loop forever.
template <typename T>
class Published {
public:
    using DidSet = std::function<void(const T& oldValue)>;
    using Observer = std::function<void(const T& newValue)>;

    Published(QString name, T initial)
        : name_(std::move(name))
        , value_(std::move(initial))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const QString& name() const { return name_; }
    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    // Assigns, tells the observers and runs the change handling.
    void set(T value)
    {
        if (depth_ >= kMaxNestedAssignments) {
            LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Nested assignment limit reached; value kept"))
                .kv(QStringLiteral("property"), name_);
            return;
        }
        ++depth_;
        // Observers hear of the change before the value is stored, as subscribers of the store
        // always have; they get the new value as the argument.
        notify(value);
        T old = std::exchange(value_, std::move(value));
        if (didSet_)
            didSet_(old);
        --depth_;
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }
    // Changes a copy in place and assigns it (runs the change handling once).
    template <typename F>
    void mutate(F&& change)
    {
        T copy = value_;
        change(copy);
        set(std::move(copy));
    }

    // Sets the value while loading: observers are told, the change handling does not run.
    void load(T value)
    {
        notify(value);
        value_ = std::move(value);
    }

    void setDidSet(DidSet didSet) { didSet_ = std::move(didSet); }

    quint64 observe(Observer observer)
    {
        const quint64 id = nextObserverId_++;
        observers_.emplace(id, std::move(observer));
        return id;
    }
    void removeObserver(quint64 id) { observers_.erase(id); }

private:
    static constexpr int kMaxNestedAssignments = 8;

    void notify(const T& value)
    {
        if (observers_.empty())
            return;
        const auto observers = observers_;
        for (const auto& [id, observer] : observers)
            observer(value);
    }

    QString name_;
    T value_;
    DidSet didSet_;
    std::map<quint64, Observer> observers_;
    quint64 nextObserverId_ = 1;
    int depth_ = 0;
};

}  // namespace ploxen
