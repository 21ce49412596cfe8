#pragma once

// One API-key field of a settings page. What the user types stays in the field; it is committed
// (Return, the field losing focus, or 0.8 s without typing) to the secret store off the main
// thread, and the field says how that went: saved, removed, or kept for this run only because
// the secure storage is unavailable or refused. A key with a control character is refused and
// never stored. A result that comes back after the page closed changes nothing.

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "settings/Published.h"

#include <QObject>
#include <QString>

namespace ploxen {

class SettingsStore;

class SecretKeyEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message reports a problem (red) rather than a success.
    Q_PROPERTY(bool problem READ problem NOTIFY messageChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY messageChanged)

public:
    static constexpr Duration kIdleCommitDelay = std::chrono::milliseconds(800);

    SecretKeyEditor(SettingsStore& store, Published<QString>& key, Scheduler& scheduler, QObject* parent = nullptr);
    ~SecretKeyEditor() override;

    QString text() const { return text_; }
    QString message() const { return message_; }
    bool problem() const { return problem_; }
    bool saving() const { return saving_; }

    // The user typed: the text is committed once typing pauses.
    Q_INVOKABLE void edit(const QString& text);
    // Return or focus out: commits now, unless the text is what the store already holds.
    Q_INVOKABLE void commit();

Q_SIGNALS:
    void textChanged();
    void messageChanged();

private:
    void setMessage(const QString& message, bool problem, bool saving);

    SettingsStore& store_;
    Published<QString>& key_;
    Scheduler& scheduler_;
    QString text_;
    QString message_;
    bool problem_ = false;
    bool saving_ = false;
    TimerHandle idleCommit_;
    quint64 observer_ = 0;
};

}  // namespace ploxen
