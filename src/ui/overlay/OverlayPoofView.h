#pragma once

// The release poof: a soft violet, cyan and pink glow that blooms out of the pill and fades within
// its duration (0.75 s on release), drawn in a transparent window of its own behind the pill. It
// never shows above the pill's top edge and never through the pill. `start` runs it from progress
// 0 on the UI frame clock; it stops itself at the end and calls `onComplete` once; `stop` ends it
// at once without the call.

#include "ui/theme/FrameTimer.h"

#include <QQuickPaintedItem>

#include <functional>

namespace ploxen {

class OverlayPoofView final : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit OverlayPoofView(QQuickItem* parent = nullptr);
    ~OverlayPoofView() override;

    QRectF pillRect;      // the pill in this view's coordinates
    double duration = 0.75;
    std::function<void()> onComplete;

    void start();
    void stop();
    bool isRunning() const { return tick_.isActive(); }
    double progress() const { return t_; }
    bool didComplete() const { return didComplete_; }

    void paint(QPainter* painter) override;
    // One frame at progress `t` for a pill, into any painter (tests draw it into an image).
    static void paintPoof(QPainter& painter, const QRectF& bounds, const QRectF& pillRect, double t);

private:
    void frame();

    FrameTimer tick_;
    SteadyTime startTime_{};
    double t_ = 0;
    bool didComplete_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
