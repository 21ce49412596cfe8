#pragma once

// The questions a summary workspace export asks (connect a service, choose a destination, a
// channel, a calendar, an event's details), as a Qt Quick dialog in a small window of its own,
// awaited rather than run in a nested event loop. Each answer holds the index of the button
// pressed and what the user left in the fields; the button is -1 when the dialog was declined,
// closed, or called off (an account change cancels its token), or when nobody can answer it (no
// display, an automation run). Main thread only.

#include "platform/CancellationToken.h"
#include "platform/SharedPromise.h"
#include "research/SummaryWorkspaceController.h"

#include <QObject>

#include <qcoro6/qcoro/qcorotask.h>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class QuickWorkspaceExportAlert final : public QObject {
    Q_OBJECT
public:
    explicit QuickWorkspaceExportAlert(bool canAnswer, QObject* parent = nullptr);
    ~QuickWorkspaceExportAlert() override;

    QCoro::Task<SummaryWorkspaceAlertAnswer> ask(SummaryWorkspaceAlert alert, CancellationToken token);
    // Only the button pressed.
    QCoro::Task<int> run(SummaryWorkspaceAlert alert, CancellationToken token);
    // Inspection: the alert open now, if any.
    QQuickWindow* openAlert() const { return open_; }

private Q_SLOTS:
    void alertAnswered(int index);

private:
    QQuickWindow* makeAlertWindow(const SummaryWorkspaceAlert& alert);

    bool canAnswer_;
    SharedPromise<int> pending_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickWindow* open_ = nullptr;
};

}  // namespace ploxen
