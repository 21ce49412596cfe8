#pragma once

#include "platform/UserDefaults.h"

#include <QVariantMap>

#include <mutex>
#include <utility>

namespace ploxen {

// The values of one defaults domain held in memory behind a mutex, with the rules both forms share
// (which values and keys can be stored, and in which form). The in-memory form is this map alone;
// the file form adds persistence through `didChange` and `synchronize`.
class DefaultsMap : public UserDefaults {
public:
    explicit DefaultsMap(QString suiteName);

    QString suiteName() const override { return suiteName_; }
    QVariant value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

    // The form in which `value` is kept: bool, qint64, finite double, QString, QStringList,
    // QByteArray, QJsonObject or QJsonArray (other integer and floating types are widened, a JSON
    // value or document holding an object or array is unwrapped). Invalid when it cannot be kept.
    static QVariant storableValue(const QVariant& value);
    // Keys are stored as given; the file form's settings layer would fold empty path parts ("a//b",
    // "/a"), so such keys are refused in both forms alike.
    static bool isStorableKey(const QString& key);

protected:
    // Called after each change, outside the lock, on the thread that made it.
    virtual void didChange() {}

    // A copy of the values with the number of changes made so far.
    std::pair<QVariantMap, quint64> snapshot() const;
    // Replaces every value without counting it as a change (loading from disk).
    void loadValues(QVariantMap values);
    // Adds the values whose keys are not set, without counting a change (a file read late, under
    // the values set since).
    void loadMissingValues(const QVariantMap& values);
    // Removes every key; true when there were any.
    bool clearValues();

private:
    const QString suiteName_;
    mutable std::mutex mutex_;
    QVariantMap values_;
    quint64 changeCount_ = 0;
};

// Logs a suite name refused by DefaultsDomain::isValidSuiteName.
void logRefusedSuiteName(const QString& name);

}  // namespace ploxen
