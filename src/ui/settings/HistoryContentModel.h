#pragma once

// The History tab of the "More settings" pages: the ten newest dictations of the store, each
// with how long ago, its latency, its word count and where it was recognised, under a
// "Recent (N)" title counting them all, and one action that empties the history.

#include "ui/settings/SettingsValues.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantList>

#include <functional>

namespace ploxen {

class SettingsStore;

class HistoryContentModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // {id, text, age, latency, words, origin, isLocal, divider} for the listed dictations.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static constexpr int kListed = 10;

    struct Services {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        QLocale locale;
    };

    HistoryContentModel(SettingsStore& store, Services services, QObject* parent = nullptr);

    bool empty() const;
    QString title() const;
    QVariantList rows() const;

    // The ages move on: the page calls it every second while shown.
    Q_INVOKABLE void tick() { Q_EMIT changed(); }
    // Empties the history at once, without asking (the store applies it to the account current now).
    Q_INVOKABLE void clearHistory();

private:
    SettingsStore& store_;
    Services s_;
};

}  // namespace ploxen
