#pragma once

// The compact walk-through of the fifteen onboarding steps: per step an emoji, the step's title
// and subtitle, three bullets, and a sample sentence that types itself in a panel, with a step
// counter and Previous, Skip and Next (Get Started on the last step). It asks for nothing and
// starts nothing; finishing records "onboarding_completed", skipping records nothing. Typing runs
// on the injected scheduler and ends with the view. Main thread.

#include "ui/onboarding/guided/OnboardingStep.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace ploxen {

class ImprovedOnboardingModal final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ stepValue NOTIFY stepChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY stepChanged)
    Q_PROPERTY(QString emoji READ emoji NOTIFY stepChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stepChanged)
    Q_PROPERTY(QStringList bullets READ bullets NOTIFY stepChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY stepChanged)
    Q_PROPERTY(bool isFeature READ isFeature NOTIFY stepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stepChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString demoText READ demoText NOTIFY demoChanged)
    Q_PROPERTY(bool isAnimating READ isAnimating NOTIFY demoChanged)
    Q_PROPERTY(bool showCursor READ showCursor NOTIFY demoChanged)

public:
    static constexpr Duration kCharacterInterval = std::chrono::milliseconds(50);

    struct Services {
        Scheduler* scheduler = nullptr;
        // Takes the modal down (the host's open flag set to false).
        std::function<void()> close = [] {};
        // Stores true for "onboarding_completed" in the standard defaults.
        std::function<void()> recordCompleted = [] {};
        // The trigger key as this keyboard names it ("Right Ctrl"): the texts' Fn.
        std::function<QString()> triggerKeyName = [] { return QStringLiteral("Fn"); };
    };

    explicit ImprovedOnboardingModal(Services services, QObject* parent = nullptr);
    ~ImprovedOnboardingModal() override;

    OnboardingStep currentStep() const { return step_; }
    int stepValue() const { return int(step_); }
    int stepCount() const { return OnboardingSteps::kCount; }
    QString counter() const;
    QString emoji() const;
    QString title() const { return OnboardingSteps::title(step_); }
    QString subtitle() const { return OnboardingSteps::subtitle(step_); }
    QStringList bullets() const;
    QString demoSentence() const;
    QString caption() const;
    bool isFeature() const { return OnboardingSteps::isFeature(step_); }
    bool canGoBack() const { return step_ != OnboardingStep::welcome; }
    QString nextTitle() const;
    QString demoText() const { return demoText_; }
    bool isAnimating() const { return isAnimating_; }
    bool showCursor() const { return showCursor_; }

    // The view came on screen: the first typing run starts.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void skip();

Q_SIGNALS:
    void stepChanged();
    void demoChanged();

private:
    void show(OnboardingStep step);
    void animateDemo();
    void cancelTyping();

    Services s_;
    OnboardingStep step_ = OnboardingStep::welcome;
    QString demoText_;
    bool isAnimating_ = false;
    bool showCursor_ = false;
    std::vector<TimerHandle> typing_;
};

}  // namespace ploxen
