#pragma once

// The countdown-finished card in the upper middle of the screen: 430 by 170 points, its centre
// 190 points above the centre of the screen's available area, "Countdown Finished" over the
// countdown's label, "Time is up.", "Stop Sound" and "Done", with the countdown's looping alarm; a
// card shown silently (brought back by the user, or left waiting by an earlier run) offers no
// "Stop Sound".
// It comes to the front leaving the keyboard where it is, unless the user chose it, and takes it
// once the user clicks it;
// Escape there, a press elsewhere, the window
// manager's close or another panel coming over it silence the alarm, put it away and tell the
// caller which of them it was. With a reminder's due alert up, it stands under that one instead
// of over it (the top-of-screen layout places both). Main thread only.

#include "ui/timers/CountdownDuePopup.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;
class GlobalPointerMonitor;
class TopOfScreenLayout;

class CountdownAuroraPopupController final : public QObject, public CountdownDuePopup {
    Q_OBJECT
public:
    static constexpr double kWidth = 430;
    static constexpr double kHeight = 170;
    static constexpr double kAboveCentre = 190;
    static constexpr double kFadeInSeconds = 0.22;
    static constexpr double kFadeOutSeconds = 0.18;

    struct Services {
        // The countdown's looping alarm ("timerAlarm"), started and stopped for its owner only.
        std::function<void()> playAlarmLoop;
        std::function<void()> stopAlarmLoop;
        // Hears presses outside the card; may be absent.
        GlobalPointerMonitor* pointer = nullptr;
        // The available area of the main screen; none without a screen.
        std::function<std::optional<QRectF>()> visibleFrame;
        // Where the alerts at the top of the screen go; none: the card keeps its own place.
        TopOfScreenLayout* layout = nullptr;
        // Says to a screen reader that the user answered the card (Done, or Escape with the
        // keyboard in it), as the card goes: its own window goes with it, so one that stays up
        // says it (the pill). May be absent.
        std::function<void(const QString&)> announce = {};
    };

    explicit CountdownAuroraPopupController(Services services, QObject* parent = nullptr);
    ~CountdownAuroraPopupController() override;

    void showDueAlert(const QString& label, bool playSound, DueAlertOpening opening, std::function<void()> onStopSound,
                      std::function<void()> onDismiss, std::function<void(AlertCardDeparture)> onWentAway) override;
    void hide() override;

    bool isVisible() const;
    FloatingCardWindow* window() const { return panel_.get(); }
    // The label the card shows: trimmed, "Countdown" when nothing is left.
    static QString shownLabel(const QString& label);
    // Where the card rests on a screen whose available area is `visible`.
    static QRectF cardFrame(const QRectF& visible);

public Q_SLOTS:
    // The card's buttons: "Stop Sound", and "Done" or the close button.
    void cardStopSoundClicked();
    void cardCloseClicked();

private:
    // Put away without an answer: the card goes, then the caller hears how.
    void wentAway(AlertCardDeparture departure);
    void removeDismissMonitors();
    void stopSound();

    Services services_;
    std::unique_ptr<FloatingCardWindow> panel_;
    std::function<void()> onStopSound_;
    std::function<void()> onDismiss_;
    std::function<void(AlertCardDeparture)> onWentAway_;
    // Between a show and the hide that ends it: only then may the layout move the card.
    bool presented_ = false;
};

}  // namespace ploxen
