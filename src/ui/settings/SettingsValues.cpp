/*
 * Keeps named entries of read and write functions and hands them to QML as one map. The typed
 * `add` overloads build such an entry around a preference and pass it to the general `add`, which
 * also registers for outside changes. `set` announces right after its write, while an observed
 * change goes through `announceLater`.
 */
#include "ui/settings/SettingsValues.h"

#include <QMetaObject>

namespace ploxen {

SettingsValues::SettingsValues(QObject* parent)
    : QObject(parent)
{
}

SettingsValues::~SettingsValues()
{
    // The registered callbacks capture `this`, so they must end here; the observed preferences
    // therefore have to outlive this object.
    for (Entry& entry : entries_) {
        if (entry.unobserve)
            entry.unobserve();
    }
}

QVariantMap SettingsValues::values() const
{
    QVariantMap map;
    for (const Entry& entry : entries_)
        map.insert(entry.name, entry.read());
    return map;
}

void SettingsValues::set(const QString& name, const QVariant& value)
{
    // Names must be unique: `set` writes the first match, while `values` would show the last.
    for (const Entry& entry : entries_) {
        if (entry.name != name)
            continue;
        entry.write(value);
        // Announced also when the store kept or corrected the value: the control shows the truth.
        Q_EMIT changed();
        return;
    }
}

void SettingsValues::add(const QString& name, std::function<QVariant()> read, std::function<void(const QVariant&)> write,
                         std::function<std::function<void()>(std::function<void()>)> observe)
{
    Entry entry{name, std::move(read), std::move(write), {}};
    if (observe)
        entry.unobserve = observe([this] { announceLater(); });
    entries_.push_back(std::move(entry));
}

void SettingsValues::add(Published<bool>& preference)
{
    add(
        preference.name(), [&preference] { return QVariant(preference()); },
        [&preference](const QVariant& v) {
            // The text "true" or the number 1 is ignored.
            if (v.typeId() == QMetaType::Bool)
                preference = v.toBool();
        },
        observing(preference));
}

void SettingsValues::add(Published<int>& preference)
{
    add(
        preference.name(), [&preference] { return QVariant(preference()); },
        [&preference](const QVariant& v) {
            bool ok = false;
            // The text "12" is stored as 12; "abc" leaves the preference alone.
            const int number = v.toInt(&ok);
            if (ok)
                preference = number;
        },
        observing(preference));
}

void SettingsValues::add(Published<QString>& preference)
{
    add(
        preference.name(), [&preference] { return QVariant(preference()); },
        [&preference](const QVariant& v) {
            if (v.canConvert<QString>())
                preference = v.toString();
        },
        observing(preference));
}

void SettingsValues::announceLater()
{
    if (announceQueued_)
        return;
    announceQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change made by a listener queues a new announcement.
            announceQueued_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

}  // namespace ploxen
