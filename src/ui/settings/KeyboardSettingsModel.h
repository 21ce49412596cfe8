#pragma once

// The Keyboard page: one combination per shortcut action, picked from twelve; a pick that would
// put two actions on one combination is refused with the reason; Reset restores the factory
// table. The bindings are the store's (its setter hands them to the hotkey manager).

#include <QObject>
#include <QVariantList>

namespace ploxen {

class SettingsStore;

class KeyboardSettingsModel final : public QObject {
    Q_OBJECT
    // Per action: {action, title, description, section ("recording", "specialModes", "cancel"),
    // choice, keys}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // {value, title} per choice.
    Q_PROPERTY(QVariantList choiceOptions READ choiceOptions NOTIFY changed)
    Q_PROPERTY(QString conflictMessage READ conflictMessage NOTIFY changed)
    // The key that stands for fn: {value (a keysym name, "" automatic), title} and the one chosen.
    Q_PROPERTY(QVariantList fnKeyOptions READ fnKeyOptions CONSTANT)
    Q_PROPERTY(QString fnKey READ fnKey NOTIFY changed)
    // The heading over that choice, naming the key in force: "Trigger key (Right Ctrl)".
    Q_PROPERTY(QString triggerKeyTitle READ triggerKeyTitle NOTIFY changed)

public:
    explicit KeyboardSettingsModel(SettingsStore& store, QObject* parent = nullptr);
    ~KeyboardSettingsModel() override;

    QVariantList rows() const;
    QVariantList choiceOptions() const;
    QString conflictMessage() const { return conflictMessage_; }

    QVariantList fnKeyOptions() const;
    QString fnKey() const;
    QString triggerKeyTitle() const;
    Q_INVOKABLE void chooseFnKey(const QString& keysymName);
    Q_INVOKABLE void pick(const QString& action, const QString& choiceId);
    Q_INVOKABLE void resetToDefaults();

Q_SIGNALS:
    void changed();

private:
    void storeChanged();

    SettingsStore& store_;
    QString conflictMessage_;
    quint64 bindingsObserver_ = 0;
    quint64 fnKeyObserver_ = 0;
    bool refreshQueued_ = false;
};

}  // namespace ploxen
