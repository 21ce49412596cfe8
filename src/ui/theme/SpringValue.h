#pragma once

// A spring-animated number for QML: `value` follows `to` along the spring given by `response` and
// `dampingFraction`, stepped by the shared integrator on the UI frame clock. Views bind to it
// where a Part asks for a spring (QML's SpringAnimation takes other parameters):
//   SpringValue { id: chevron; to: open ? 180 : 0; response: 0.3; dampingFraction: 0.7 }
//   rotation: chevron.value

#include "platform/Scheduler.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ploxen {

// The scheduler that drives every view animation of the UI layer (tests swap in virtual time).
Scheduler& uiFrameScheduler();
void setUiFrameSchedulerForTesting(Scheduler* scheduler);

class SpringValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(double to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY parametersChanged)
    Q_PROPERTY(double dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY parametersChanged)
    // False: `value` jumps to `to` (the first assignment always jumps).
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY parametersChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr double frameInterval = 1.0 / 60.0;

    explicit SpringValue(QObject* parent = nullptr);
    ~SpringValue() override;

    double to() const { return to_; }
    void setTo(double to);
    double value() const { return value_.value(); }
    double response() const { return response_; }
    void setResponse(double response);
    double dampingFraction() const { return damping_; }
    void setDampingFraction(double damping);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isRunning() const { return timer_.isActive(); }

Q_SIGNALS:
    void toChanged();
    void valueChanged();
    void parametersChanged();
    void runningChanged();

private:
    void tick();

    double to_ = 0;
    bool hasTarget_ = false;
    double response_ = 0.3;
    double damping_ = 0.7;
    bool enabled_ = true;
    AnimatedValue value_;
    FrameTimer timer_;
};

}  // namespace ploxen
