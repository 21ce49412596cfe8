#pragma once

// A one-shot delay for QML views on the UI frame clock (virtual time in tests), where a view's
// own rule counts seconds (a popover's dismissal countdown):
//   UiTimer { id: dismiss; interval: 1.2; onTriggered: ... }   dismiss.restart()
// Restarting replaces the pending delay, so at most one is ever pending.

#include "platform/Scheduler.h"

#include <QObject>

#include <memory>

namespace ploxen {

class UiTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    explicit UiTimer(QObject* parent = nullptr);
    ~UiTimer() override;

    double interval() const { return interval_; }
    void setInterval(double seconds);
    bool isRunning() const { return pending_.isValid(); }

    Q_INVOKABLE void restart();
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void triggered();
    void intervalChanged();
    void runningChanged();

private:
    Scheduler& scheduler_;
    double interval_ = 1;
    TimerHandle pending_;
    quint64 generation_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
