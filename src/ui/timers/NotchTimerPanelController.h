#pragma once

// The expanded timer card that hangs under the notch: 360 by 182 points, its top 126 points below
// the notch area, grown out of the compact pill (or the notch-sized strip) and shrunk back into it
// on closing. It shows the work timer, a countdown or a reminder (NotchTimerPanelViewModel) and
// closes on its close button, a stop, snooze or done, Escape, the window manager's close and any
// press outside it, each telling its close callback. It never takes the keyboard focus away from
// the user's application. The top-of-screen layout keeps the hint banner and the alert cards
// from lying over it. Main thread only.

#include "ui/timers/NotchTimerPanelViewModel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;
class GlobalPointerMonitor;
class TopOfScreenLayout;

class NotchTimerPanelController final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    static constexpr double kWidth = 360;
    static constexpr double kHeight = 182;
    static constexpr double kGapBelowNotch = 126;
    static constexpr double kAnchorContentWidth = 228;
    static constexpr double kOpenSeconds = 0.22;
    static constexpr double kCloseSeconds = 0.18;

    struct Services {
        // Hears presses outside the card; may be absent (only the card's own buttons close it).
        GlobalPointerMonitor* pointer = nullptr;
        // The notch area now.
        std::function<QRectF()> notchArea;
        // Where the surfaces at the top of the screen go; none: the card keeps its own place.
        TopOfScreenLayout* layout = nullptr;
    };

    explicit NotchTimerPanelController(Services services, QObject* parent = nullptr);
    ~NotchTimerPanelController() override;

    // Opens the card, or updates it in place while it shows (content and actions; never its
    // frame). `onDidClose` replaces the stored close callback in either case.
    void showIfNeeded(const QString& taskName, NotchTimerMode mode, WorkTimerState state, double elapsedSeconds,
                      std::optional<QRectF> sourceFrame, Action onPause, Action onResume, Action onStop, Action onDidClose);
    // Only the content and actions of an existing model; frame and visibility stay.
    void updateVisibleContent(const QString& taskName, NotchTimerMode mode, WorkTimerState state, double elapsedSeconds,
                              Action onPause, Action onResume, Action onStop);
    // A card that is missing or hidden: nothing happens, not even the close callback.
    void close(bool animated);
    bool isVisible() const;

    NotchTimerPanelViewModel* viewModel() const { return viewModel_; }
    FloatingCardWindow* window() const { return panel_.get(); }
    std::optional<QRectF> retractAnchorFrame() const { return retractAnchorFrame_; }
    // Where the open card rests.
    QRectF finalFrame() const;

private:
    void installDismissMonitors();
    void removeDismissMonitors();
    void finishClosing();
    // The card no longer holds its place at the top of the screen.
    void releasePlace();

    Services services_;
    std::unique_ptr<FloatingCardWindow> panel_;
    QPointer<NotchTimerPanelViewModel> viewModel_;
    Action onDidClose_;
    std::optional<QRectF> retractAnchorFrame_;
    // From an opening to the closing that ends it: only then may the layout move the card.
    bool placed_ = false;
};

}  // namespace ploxen
