#pragma once

// The aurora border over a rounded view: the palette's colours evenly spaced from the leading to
// the trailing edge, stroked inside the view's bounds, at opacity 0.95 while active. The hue phase
// takes its resting value (0.5, a 2 degree turn) when the item is shown while active; where
// repeating idle animations are allowed it turns instead, once every 7.4 s, on the UI frame clock.
//   AuroraBorder { anchors.fill: parent; cornerRadius: 12; isActive: true }

#include "ui/theme/FrameTimer.h"

#include <QQuickPaintedItem>

namespace ploxen {

class AuroraBorderItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY changed)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(double phase READ phase NOTIFY changed)
    // Where repeating idle animations are allowed (off on this platform; tests turn it on).
    Q_PROPERTY(bool repeats READ repeats WRITE setRepeats NOTIFY changed)
    Q_PROPERTY(double borderOpacity READ borderOpacity NOTIFY changed)

public:
    static constexpr double cyclePeriod = 7.4;

    explicit AuroraBorderItem(QQuickItem* parent = nullptr);
    ~AuroraBorderItem() override;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool isActive() const { return active_; }
    void setActive(bool active);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    double phase() const { return phase_; }
    bool repeats() const { return repeats_; }
    void setRepeats(bool repeats);
    double borderOpacity() const { return active_ ? 0.95 : 0; }
    bool isTurning() const { return timer_.isActive(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void appeared();

    double cornerRadius_ = 0;
    bool active_ = false;
    double lineWidth_ = 1.2;
    double phase_ = 0;
    bool repeats_;
    FrameTimer timer_;
};

}  // namespace ploxen
