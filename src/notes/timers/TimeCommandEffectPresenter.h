#pragma once

// Turns a time command's presentation into ordered effects on the recording overlay, the notch,
// the main window and the timer displays. Built for one outcome, applied once, dropped. Main
// thread only.

#include <QString>

#include <functional>
#include <utility>

namespace ploxen {

class NotificationCenter;
class SoundManager;
class TimeCommandPresentation;

// The recording overlay as time commands use it.
class TimeCommandOverlay {
public:
    virtual ~TimeCommandOverlay() = default;
    // The pill's success state.
    virtual void markSuccess() = 0;
    virtual void showToast(const QString& message, double durationSeconds) = 0;
    // The preview card; `onOpen`, when given, runs when the user opens it.
    virtual void showReminderPreview(const QString& text, double durationSeconds,
                                     std::function<void()> onOpen) = 0;
};

// The notch presentation as time commands use it.
class TimeCommandNotch {
public:
    virtual ~TimeCommandNotch() = default;
    virtual void cancelAndHide(bool force) = 0;
};

class TimeCommandEffectPresenter {
public:
    static constexpr double kToastDurationSeconds = 1.15;
    static constexpr double kReminderPreviewDurationSeconds = 4.0;

    // Main-thread closures, in this order. An unset member is skipped.
    struct Operations {
        std::function<void()> markOverlaySuccess;
        std::function<void(const QString& message, double durationSeconds)> showToast;
        // A reminder set is a saved item; a reminder refused is an error.
        std::function<void()> playNoteSaved;
        std::function<void()> playError;
        std::function<void(const QString& text, double durationSeconds, std::function<void()> onOpen)>
            showReminderPreview;
        std::function<void(bool force)> cancelNotch;
        std::function<void()> openSettings;
        std::function<void()> showWorkTimer;
        std::function<void()> refreshWorkTimerUI;
        std::function<void()> openReminders;
    };

    explicit TimeCommandEffectPresenter(Operations operations) : operations_(std::move(operations)) {}

    // Binds the operations to the application's overlay and notch (either may be absent: its
    // effects are then skipped), its sound manager, the showWorkTimer notification and three
    // closures of the caller. The overlay and notch must outlive the presenter.
    static TimeCommandEffectPresenter live(TimeCommandOverlay* overlayWindow, TimeCommandNotch* notchPresentation,
                                           SoundManager* sounds, NotificationCenter& notifications,
                                           std::function<void()> openSettings,
                                           std::function<void()> openReminders,
                                           std::function<void()> refreshWorkTimerUI);

    // The overlay is marked successful first and the timer displays refreshed last, whatever
    // the presentation, but for a refusal: it only sounds the error, and the dictation's own
    // failure puts its message on the pill.
    void apply(const TimeCommandPresentation& presentation) const;

    const Operations& operations() const { return operations_; }

private:
    Operations operations_;
};

}  // namespace ploxen
