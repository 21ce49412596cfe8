#pragma once

// The window of the compact capsule: a frameless, transparent, always-on-top window that never
// takes the focus, centred on the notch with its top flush with the notch area and 26 points
// taller than it. The window keeps one size per model; inside it the capsule grows from a little
// smaller and higher to 3 points past its frame (0.18 s, 0.16 s when already showing), settles
// back (0.12 s) and fades up 6 points on hiding (0.16 s). Delayed hides are guarded by a
// generation: any later show, update or hide wins. Without a compositor the window is cut to the
// capsule's outline, so the screen around it stays visible and clickable; a capsule with nothing
// to open, cancel or show on hover lets every click through. Animations run on the UI frame clock.
// Main thread only.

#include "ui/notch/NotchCompactPanel.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>

#include <memory>

namespace ploxen {

class FloatingCardWindow;
class Scheduler;
class TopOfScreenLayout;

class NotchCompactController final : public QObject, public NotchCompactPanel {
    Q_OBJECT
public:
    static constexpr double detailRowHeight = 26;
    // Where the capsule's body rests inside its window: 3 points of overshoot room on each side
    // and 1 below.
    static constexpr double overshootSide = 3;
    static constexpr double overshootBottom = 1;

    struct Services {
        // The notch area now; empty: the geometry of the active screen.
        std::function<QRectF()> notchArea;
        // The owner of the places at the top of the screen (the capsule takes the timer pill's
        // place under the recording pill); none: it keeps its own place.
        TopOfScreenLayout* layout = nullptr;
    };

    explicit NotchCompactController(Services services, QObject* parent = nullptr);
    ~NotchCompactController() override;

    void show(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer) override;
    void update(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer) override;
    void hide(double afterSeconds, bool animated) override;
    bool isVisible() const override;
    std::optional<QRectF> currentFrame() const override;

    const NotchCompactModel& currentModel() const { return model_; }
    FloatingCardWindow* window() const { return window_.get(); }
    // The capsule's frame for `model` on the screen now.
    QRectF frameFor(const NotchCompactModel& model) const;
    // The capsule's body as it shows now, in screen coordinates.
    QRectF bodyFrame() const;
    // Lets go of the window of a capsule that has hidden, with its QML engine, view and backing
    // store (about 1 MB that a meeting or a countdown left until Ploxen quit), for the application
    // at rest; the next show builds it again. False while it shows or hides.
    bool releaseWhileHidden();

public Q_SLOTS:
    void viewTapped();
    void viewCancelTapped();

private:
    void ensureWindow();
    void present(const NotchCompactModel& model);
    void position(const QRectF& target, bool animated);
    void cancelPendingAutoHide();
    void quiesceHiddenPanel();
    void setBody(const QRectF& windowRect, double opacity);
    void animateBody(const QRectF& windowRect, double opacity, double duration, CubicBezier curve, std::function<void()> done);
    void stepBody();

    Services services_;
    std::unique_ptr<FloatingCardWindow> window_;
    NotchCompactModel model_;
    Action onOpenExpanded_;
    Action onCancelTimer_;
    quint64 autoHideGeneration_ = 0;
    TimerHandle autoHide_;
    std::optional<QRectF> frame_;
    // The body, in window coordinates.
    AnimatedValue bodyX_, bodyY_, bodyWidth_, bodyHeight_, bodyOpacity_{1};
    FrameTimer bodyTimer_;
    std::function<void()> bodyDone_;
    bool hiding_ = false;
};

}  // namespace ploxen
