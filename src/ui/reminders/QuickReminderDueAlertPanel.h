#pragma once

// The floating due-alert panel of a reminder on screen: a Qt Quick window (420 by 150) at the top
// centre of the screen under the pointer, above other windows, brought to the front when it
// opens. With the alarm asked for, the reminder's looping alarm plays until an answer or "Stop
// Sound". Done, snooze and dismiss each stop that alarm, close the panel and then call their
// action. Main thread only.

#include "notes/reminders/ReminderAlertSurfaces.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class QuickReminderDueAlertPanel final : public QObject, public ReminderDueAlertPanel {
    Q_OBJECT
public:
    struct Alarm {
        std::function<void()> play;  // the reminder's looping alarm
        std::function<void()> stop;  // stops it, and only it
    };

    explicit QuickReminderDueAlertPanel(Alarm alarm, QObject* parent = nullptr);
    ~QuickReminderDueAlertPanel() override;

    void showDueAlert(const QString& text, Date dueAt, bool playSound, std::function<void()> onDone, std::function<void()> onSnooze,
                      std::function<void()> onDismiss) override;
    void hide() override;

    // Inspection: the panel's window while it shows, and what kept it from being built.
    QQuickWindow* window() const;
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void doneClicked();
    void snoozeClicked();
    void dismissClicked();
    void silenceClicked();

private:
    void answer(std::function<void()> action);
    void closeWindow();

    Alarm alarm_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::function<void()> onDone_, onSnooze_, onDismiss_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
