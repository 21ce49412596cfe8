#pragma once

// A self-running feature demonstration of the guided tour: a few fields of state that a fixed
// script changes at fixed moments, over and over. All steps of one cycle are scheduled at once,
// measured from the cycle's start; the last step resets the fields and starts the next cycle
// 0.5 s later. The script lives with its object: destroying the demo (its view went) cancels every
// pending step, so nothing fires after it and a demo shown again starts one fresh loop.

#include "platform/Scheduler.h"
#include "ui/onboarding/guided/OnboardingStep.h"

#include <QObject>
#include <QVariantMap>

#include <vector>

namespace ploxen {

class DemoScript final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString kind READ kind CONSTANT)

public:
    struct Step {
        Duration at;
        QVariantMap writes;
    };
    struct Script {
        QString kind;
        QVariantMap initial;
        std::vector<Step> steps;  // when it repeats, the last one is the reset
        bool repeats = true;      // false: the script plays once per showing
    };

    static constexpr Duration kRestartDelay = std::chrono::milliseconds(500);

    // The demo of a feature step; none for the steps without one.
    static std::optional<Script> scriptFor(OnboardingStep step);

    DemoScript(Script script, Scheduler& scheduler, QObject* parent = nullptr);
    ~DemoScript() override;

    // The view came on screen: the first cycle starts (once).
    Q_INVOKABLE void start();

    QVariantMap state() const { return state_; }
    QString kind() const { return script_.kind; }
    int pendingSteps() const;

Q_SIGNALS:
    void stateChanged();

private:
    void animateDemo();

    Script script_;
    Scheduler& scheduler_;
    QVariantMap state_;
    std::vector<TimerHandle> pending_;
    bool started_ = false;
};

}  // namespace ploxen
