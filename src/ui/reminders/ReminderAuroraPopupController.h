#pragma once

// The one floating panel through which a due reminder reaches the user outside the main window:
// 420 by 150 points, horizontally centred, its centre 100 points above the line a third of the way
// down the main screen's available area, above ordinary windows on every desktop. It shows "Time
// Is Up", when the reminder was scheduled, its text, "Stop Sound" (only when shown with its alarm),
// "Snooze 10m", "Done" and a close button, with the reminder's looping alarm when asked for. Each
// answer stops the alarm, runs the caller's action, then fades the panel out; "Stop Sound" only
// silences it. Escape, a
// press outside the panel, the window manager's close and another panel coming over it put it
// away without an answer: the alarm stops and the caller hears which of them it was.
//
// On X11 there is no application-local key monitor, and the panel never takes the keyboard as it
// shows (it would take it from the field the user types in): it takes it once the user clicks
// it, and Escape reaches it from then on. A presentation made while an earlier one fades out, or by the
// action of an answer, stays: a closing step belongs to the presentation it ends. Main thread only.

#include "notes/reminders/ReminderAlertSurfaces.h"

#include <QLocale>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;
class GlobalPointerMonitor;
class TopOfScreenLayout;

class ReminderAuroraPopupController final : public QObject, public ReminderDueAlertPanel {
    Q_OBJECT
public:
    static constexpr double kWidth = 420;
    static constexpr double kHeight = 150;
    static constexpr double kFadeInSeconds = 0.22;
    static constexpr double kFadeOutSeconds = 0.18;

    struct Services {
        // The reminder's looping alarm ("timerAlarm", owner reminderDue), started and stopped for
        // that owner only.
        std::function<void()> playAlarmLoop;
        std::function<void()> stopAlarmLoop;
        // Hears presses outside the panel; may be absent.
        GlobalPointerMonitor* pointer = nullptr;
        // The available area of the main screen; none without a screen.
        std::function<std::optional<QRectF>()> visibleFrame;
        QLocale locale = QLocale();
        // The owner of the places at the top of the screen, which moves the popup out from under
        // the pill and its card; none: the popup keeps its own place.
        TopOfScreenLayout* layout = nullptr;
        // Says to a screen reader what an answer the user gave on the card did (a button, or
        // Escape with the keyboard in it), as the card goes: its own window goes with it, so one
        // that stays up says it (the pill). May be absent.
        std::function<void(const QString&)> announce = {};
    };

    explicit ReminderAuroraPopupController(Services services, QObject* parent = nullptr);
    ~ReminderAuroraPopupController() override;

    void showDueAlert(const QString& text, Date dueAt, bool playSound, std::function<void()> onDone,
                      std::function<void()> onSnooze, std::function<void()> onDismiss,
                      std::function<void(AlertCardDeparture)> onWentAway) override;
    void hide() override;

    bool isVisible() const;
    FloatingCardWindow* window() const { return panel_.get(); }
    // Where the card rests on the screen while it is up (also while it fades in or moves); none
    // once it is put away. Told by shownFrameChanged().
    std::optional<QRectF> shownFrame() const;
    // Where a popup of `size` rests on a screen whose available area is `visible`.
    static QRectF frameForPopup(const QSizeF& size, const QRectF& visible);
    // "Scheduled " and the due time of day in the locale's short style.
    static QString scheduledText(Date dueAt, const QLocale& locale);

Q_SIGNALS:
    void shownFrameChanged();

public Q_SLOTS:
    void cardDoneClicked();
    void cardSnoozeClicked();
    void cardCloseClicked();
    void cardStopSoundClicked();

    // What each answer of the card is said as.
    static QString snoozedWords();
    static QString doneWords();
    static QString putAwayWords();

private:
    void answer(const std::function<void()>& action);
    void say(const QString& words);
    // Put away without an answer: the caller hears how, and the panel goes.
    void wentAway(AlertCardDeparture departure);
    void installDismissMonitors();
    void removeDismissMonitors();
    void stopSound();

    Services services_;
    std::unique_ptr<FloatingCardWindow> panel_;
    std::function<void()> onDone_, onSnooze_, onDismiss_;
    std::function<void(AlertCardDeparture)> onWentAway_;
    // Counts presentations: a fade-out ends the panel only while no newer one has started.
    quint64 presentation_ = 0;
    // Between a show and the hide that ends it: only then may the layout move the popup.
    bool presented_ = false;
};

}  // namespace ploxen
