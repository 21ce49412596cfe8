#pragma once

// The timer pill at the notch area: a small dark capsule with the timer's (or a reminder's)
// symbol, its name and its time. A click on it hides it and grows the expanded timer card out of its frame; while the
// card is open, updates go to the card, and the pill comes back with the first update after the
// card has closed. Never takes the keyboard focus. Where the recording pill would cover it, it
// hangs just under it instead. Main thread only.

#include "ui/notch/TimerNotch.h"
#include "ui/timers/NotchTimerPanelViewModel.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>

namespace ploxen {

class FloatingCardWindow;
class NotchTimerPanelController;
class TopOfScreenLayout;

class NotchTimerPresentation final : public QObject, public TimerNotch {
    Q_OBJECT
public:
    static constexpr double kPillContentWidth = 228;

    struct Services {
        NotchTimerPanelController* panel = nullptr;
        // The notch area now.
        std::function<QRectF()> notchArea;
        // The owner of the places at the top of the screen, which moves the pill out from under
        // the recording pill; none: the pill keeps the notch area.
        TopOfScreenLayout* layout = nullptr;
    };

    explicit NotchTimerPresentation(Services services, QObject* parent = nullptr);
    ~NotchTimerPresentation() override;

    void showCountdownCompact(const std::optional<QString>& label, WorkTimerState state, double remainingSeconds,
                              Action onPause, Action onResume, Action onStop) override;
    void showWorkTimerCompact(const QString& taskName, WorkTimerState state, double elapsedSeconds, Action onPause,
                              Action onResume, Action onStop) override;
    void hideWorkTimerCompact(bool animated) override;
    void showReminderCompact(const QString& text, double remainingSeconds, Action onSnooze, Action onDone) override;
    void hideReminderCompact(bool animated) override;

    bool isPillVisible() const;
    FloatingCardWindow* pill() const { return pill_.get(); }
    // What a click on the pill does: the card grows out of it.
    void expand();

public Q_SLOTS:
    void pillTapped();

private:
    struct Content {
        QString name;
        NotchTimerMode mode = NotchTimerMode::work;
        WorkTimerState state = WorkTimerState::idle;
        double seconds = 0;
        Action onPause;
        Action onResume;
        Action onStop;
    };
    void show(Content content);
    QRectF pillFrame() const;
    void hidePill();

    Services services_;
    std::unique_ptr<FloatingCardWindow> pill_;
    std::optional<Content> current_;
};

}  // namespace ploxen
