#pragma once

// The question whether Ploxen may add events to the user's calendar (the calendar file in its data
// folder that calendar programs import): a small Qt Quick window, centred on the screen and brought
// to the front, with "Don't Allow" and "Allow". Closing it answers nothing. A second question asked
// while one is open waits for the same answer. Main thread only.

#include "platform/SharedPromise.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class QuickCalendarConsentDialog final : public QObject {
    Q_OBJECT
public:
    explicit QuickCalendarConsentDialog(QObject* parent = nullptr);
    ~QuickCalendarConsentDialog() override;

    // True for "Allow", false for "Don't Allow", none when the window was closed or could not be
    // shown.
    QCoro::Task<std::optional<bool>> ask();

    // Inspection: the window while it shows, and what kept it from being built.
    QQuickWindow* window() const;
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void allowClicked();
    void refuseClicked();
    void windowClosed();

private:
    void answer(std::optional<bool> granted);

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::optional<SharedPromise<std::optional<bool>>> pending_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
