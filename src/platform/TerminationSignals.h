#pragma once

#include <QObject>

class QSocketNotifier;

namespace ploxen {

// Turns SIGINT and SIGTERM into a Qt signal on the main thread, so that the application quits
// through its normal shutdown (settings saved, workers stopped) instead of dying mid-write.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ploxen
