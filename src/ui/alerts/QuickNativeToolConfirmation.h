#pragma once

// The confirmation alert on screen: a Qt Quick dialog window, application modal and above other
// applications' windows. It takes the keyboard as it opens only from a window of ours; while the
// user is in another application's field it leaves the keyboard there until the user clicks it,
// and Escape pressed in that field answers no. Each ask has its own
// alert. Cancel is the default button and holds the focus, so a Return typed for another window
// never approves an action. Without a display nobody can answer: no alert opens and the answer is
// no. Under automation the alert opens all the same, and only a click on it confirms. When the application quits, or this object goes away, every alert
// still open closes and answers no. Main thread only.

#include "platform/SharedPromise.h"
#include "ui/alerts/NativeToolConfirmation.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class QuickNativeToolConfirmation final : public QObject, public NativeToolConfirmation {
    Q_OBJECT
public:
    struct Environment {
        bool hasDisplay = false;
        bool underAutomation = false;

        // The running process: a display unless offscreen or minimal; automation when the
        // dictation automation switch or an automation variable (TUSKEL_QA_*) is set.
        static Environment current();
    };

    explicit QuickNativeToolConfirmation(Environment environment = Environment::current(), QObject* parent = nullptr);
    ~QuickNativeToolConfirmation() override;

    QCoro::Task<bool> confirmNativeToolAction(QString message) override;
    void declineWaiting() override;

    // Inspection: the alerts open now, oldest first, and what kept one from being built.
    QList<QQuickWindow*> openAlerts() const;
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void alertAnswered(bool confirmed);

private:
    struct Alert {
        std::unique_ptr<QQuickWindow> window;
        SharedPromise<bool> answer;
    };

    std::unique_ptr<QQuickWindow> makeAlertWindow(const QString& message);
    void finish(QQuickWindow* window, bool confirmed);
    // Closes every open alert; each answers no.
    void closeAll();

    Environment environment_;
    std::unique_ptr<QQmlEngine> engine_;
    std::vector<Alert> alerts_;
    // Answered alerts' windows, deleted once their signal has returned.
    QList<QPointer<QObject>> retired_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
