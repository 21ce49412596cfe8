#pragma once

// Animated numbers for QML: `value` follows `to`, stepped by the shared integrator on the UI frame
// clock. Views bind to them where a Part asks for a spring or a timed curve (QML's own animations
// take other parameters and run on a clock tests cannot step):
//   SpringValue { id: chevron; to: open ? 180 : 0; response: 0.3; dampingFraction: 0.7 }
//   rotation: chevron.value
//   TimedValue { id: fall; to: shown ? 1 : 0; duration: 2.5; easing: "easeOut" }
// A `delay` holds each new target back for that long before the value sets off, as an
// entrance choreography staggers its items:
//   SpringValue { id: heading; to: entered ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.1 }

#include "platform/Scheduler.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ploxen {

// The scheduler that drives every view animation of the UI layer (tests swap in virtual time).
Scheduler& uiFrameScheduler();
void setUiFrameSchedulerForTesting(Scheduler* scheduler);

// What the two kinds share: the target, the value, the delay, the frame clock.
class MotionValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(double to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // False: `value` jumps to `to` (the first assignment always jumps).
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY parametersChanged)
    // Seconds between a change of `to` and the start of the motion towards it.
    Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY parametersChanged)
    // Moving, or waiting out its delay.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr double frameInterval = 1.0 / 60.0;

    ~MotionValue() override;

    double to() const { return to_; }
    void setTo(double to);
    double value() const { return value_.value(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    double delay() const { return delay_; }
    void setDelay(double seconds);
    bool isRunning() const { return timer_.isActive() || delayed_.isValid(); }

    // Value and target become `value` at once, nothing moving: the start of a motion that
    // begins somewhere else than where the last one ended.
    Q_INVOKABLE void jumpTo(double value);

Q_SIGNALS:
    void toChanged();
    void valueChanged();
    void parametersChanged();
    void runningChanged();

protected:
    explicit MotionValue(QObject* parent);
    // Sets `value` moving towards `to` along this kind's curve.
    virtual void startMotion(AnimatedValue& value, double to) = 0;

private:
    void setOff();
    void tick();
    void cancelDelay();

    double to_ = 0;
    bool hasTarget_ = false;
    bool enabled_ = true;
    double delay_ = 0;
    AnimatedValue value_;
    FrameTimer timer_;
    TimerHandle delayed_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// Along a damped spring given by its response (seconds) and damping fraction.
class SpringValue : public MotionValue {
    Q_OBJECT
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY parametersChanged)
    Q_PROPERTY(double dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY parametersChanged)

public:
    explicit SpringValue(QObject* parent = nullptr);

    double response() const { return response_; }
    void setResponse(double response);
    double dampingFraction() const { return damping_; }
    void setDampingFraction(double damping);

protected:
    void startMotion(AnimatedValue& value, double to) override;

private:
    double response_ = 0.3;
    double damping_ = 0.7;
};

// Along a timing curve over `duration` seconds: "easeInOut" (the default), "easeOut", "easeIn"
// or "linear".
class TimedValue : public MotionValue {
    Q_OBJECT
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY parametersChanged)
    Q_PROPERTY(QString easing READ easing WRITE setEasing NOTIFY parametersChanged)

public:
    explicit TimedValue(QObject* parent = nullptr);

    double duration() const { return duration_; }
    void setDuration(double seconds);
    QString easing() const { return easing_; }
    void setEasing(const QString& easing);

protected:
    void startMotion(AnimatedValue& value, double to) override;

private:
    double duration_ = 0.3;
    QString easing_ = QStringLiteral("easeInOut");
};

}  // namespace ploxen
